#pragma once

#include <QObject>

#include <functional>

namespace velqo {

// Time for the exchange engine: a monotonic millisecond clock and one-shot callbacks.
// Production runs on precise QTimers; tests run on virtual time.
class Scheduler {
public:
    using TimerId = quint64;
    virtual ~Scheduler() = default;
    virtual quint64 now() const = 0;
    virtual TimerId after(int ms, std::function<void()> fn) = 0;
    // Cancelling an id that fired or was cancelled already does nothing.
    virtual void cancel(TimerId id) = 0;
};

// QTimer-backed scheduler. Qt::PreciseTimer: the coarse default fires up to 5 % early.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    quint64 now() const override;
    TimerId after(int ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    Impl* d;
};

} // namespace velqo
