/*
 * Stores a copy of each message in call order for tests to inspect.
 */
#pragma once

#include "notifier.h"

#include <vector>

namespace velqo::test {

class RecordingNotifier final : public Notifier {
public:
    void notify(const Message& m) override { messages.push_back(m); }
    std::vector<Message> messages;
};

} // namespace velqo::test
