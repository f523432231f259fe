/*
 * Waits on the engine's scheduler for a holder that sends its own frames. The quiet wait keeps one
 * timer and checks the line again when it fires; the reply wait passes straight to the engine.
 */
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

// On a line already quiet, then runs inside this call, before it returns.
void HeldEngine::whenQuiet(std::function<void()> then, quint64 giveUpAt,
                           std::function<void()> busy) {
    const quint64 now = engine_.scheduler().now();
    const quint64 at = engine_.quietUntil();
    if (at <= now) {
        then();
        return;
    }
    if (giveUpAt != 0 && now >= giveUpAt) {
        busy();
        return;
    }
    // With now 1000, quiet at 1100 and a limit of 1050, the timer runs 50 ms and the next check
    // calls busy.
    const quint64 wake = giveUpAt != 0 ? qMin(at, giveUpAt) : at;
    timer_ = engine_.scheduler().after(int(wake - now), [this, giveUpAt, then = std::move(then),
                                                         busy = std::move(busy)]() mutable {
        // This timer has fired; its id must be gone before the check below may store a new one.
        timer_ = 0;
        whenQuiet(std::move(then), giveUpAt, std::move(busy));
    });
}

void HeldEngine::awaitReply(const Request& shape, int withinMs, std::function<void()> then) {
    engine_.awaitReply(shape, withinMs, std::move(then));
}

} // namespace velqo
