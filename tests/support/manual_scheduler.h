#pragma once

#include "scheduler.h"

#include <algorithm>
#include <map>
#include <utility>

namespace velqo::test {

// Virtual time: callbacks run in due order as the test advances the clock.
class ManualScheduler final : public Scheduler {
public:
    quint64 now() const override { return now_; }
    // Every timer fires this many ms after it is due, as real timers do by a little.
    int lateMs = 0;

    TimerId after(int ms, std::function<void()> fn) override {
        const TimerId id = next_++;
        queue_.emplace(std::make_pair(now_ + quint64(qMax(ms, 0) + lateMs), id), std::move(fn));
        return id;
    }
    void cancel(TimerId id) override {
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->first.second == id) {
                queue_.erase(it);
                return;
            }
    }
    // Runs every callback due up to now + ms, in order, then sets the clock to now + ms.
    void advance(quint64 ms) { runUntil(now_ + ms); }
    void runUntil(quint64 t) {
        while (!queue_.empty() && queue_.begin()->first.first <= t) {
            auto node = queue_.extract(queue_.begin());
            now_ = node.key().first;
            node.mapped()();
        }
        now_ = t;
    }
    // The event loop is busy for ms: timers that come due meanwhile fire once it is free.
    void stall(quint64 ms) {
        const quint64 free = now_ + ms;
        std::map<std::pair<quint64, TimerId>, std::function<void()>> moved;
        for (auto& [key, fn] : queue_)
            moved.emplace(std::make_pair(std::max(key.first, free), key.second), std::move(fn));
        queue_ = std::move(moved);
        now_ = free;
    }
    bool idle() const { return queue_.empty(); }
    size_t pending() const { return queue_.size(); }

private:
    quint64 now_ = 0;
    TimerId next_ = 1;
    std::map<std::pair<quint64, TimerId>, std::function<void()>> queue_;
};

} // namespace velqo::test
