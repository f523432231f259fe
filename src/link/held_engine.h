#pragma once

// The engine as the identification handshake and the line scan hold it: acquired outside any
// exchange, one pending timer of the holder's own, and the two waits both take between their
// sends: the line's quiet after the last reply, and a reply within a time.

#include "engine.h"

#include <functional>

namespace velqo {

class HeldEngine {
public:
    explicit HeldEngine(Engine& engine) : engine_(engine) {}
    ~HeldEngine() { cancelTimer(); }
    HeldEngine(const HeldEngine&) = delete;
    HeldEngine& operator=(const HeldEngine&) = delete;

    // Busy is held from here until release or stop; false (nothing done) while busy.
    bool acquire() { return engine_.acquire(); }
    void release() { engine_.release(); }
    // Cancels the pending wait or gather and releases the engine; only while holding it.
    void stop();

    // Calls then once the engine's quiet after the last byte received has passed (fast timing:
    // 100 ms; fixed timing has none). Bytes that come meanwhile push it later, up to giveUpAt
    // (engine time; 0: no limit), where busy is called instead.
    void whenQuiet(std::function<void()> then, quint64 giveUpAt = 0,
                   std::function<void()> busy = {});
    // The reply to the frame just sent, in the engine's timing (Engine::awaitReply); then
    // calls then, the engine's receive buffer holding the bytes.
    void awaitReply(const Request& shape, int withinMs, std::function<void()> then);

    Engine& engine() { return engine_; }

private:
    void cancelTimer();

    Engine& engine_;
    quint64 timer_ = 0; // the pending wait, 0 when none
};

} // namespace velqo
