#pragma once

#include <QString>

namespace velqo {

// A message for the user: a message box in the application, a line of the command line's
// output, a record in tests. The texts are their senders'.
struct Message {
    enum class Icon { Information, Warning, Critical, Question };
    QString text;
    QString title;
    Icon icon = Icon::Information;
    bool operator==(const Message&) const = default;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const Message& message) = 0;
};

} // namespace velqo
