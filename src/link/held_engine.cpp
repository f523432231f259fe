#include "held_engine.h"

#include "scheduler.h"

#include <utility>

namespace velqo {

void HeldEngine::cancelTimer() {
    if (timer_)
        engine_.scheduler().cancel(timer_);
    timer_ = 0;
}

void HeldEngine::stop() {
    cancelTimer();
    // Cancels a gather in progress and releases busy; the holder holds the engine, so no
    // exchange is running.
    engine_.abort();
}

void HeldEngine::whenQuiet(std::function<void()> then) {
    const quint64 now = engine_.scheduler().now();
    const quint64 at = engine_.quietUntil();
    if (at <= now) {
        then();
        return;
    }
    timer_ = engine_.scheduler().after(int(at - now), [this, then = std::move(then)]() mutable {
        timer_ = 0;
        whenQuiet(std::move(then));
    });
}

void HeldEngine::awaitReply(const Request& shape, int withinMs, std::function<void()> then) {
    engine_.awaitReply(shape, withinMs, std::move(then));
}

} // namespace velqo
