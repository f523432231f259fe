/*
 * Runs one-shot callbacks on Qt timers, with a map from id to timer that holds just the pending
 * ones. Firing and cancelling both remove the entry, so a used id is no longer found and
 * cancelling it does nothing.
 */
#include "scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

#include <map>

namespace velqo {

struct QtScheduler::Impl {
    QElapsedTimer clock;
    QObject context;
    std::map<TimerId, QTimer*> timers;
    TimerId next = 1;
};

QtScheduler::QtScheduler() : d(new Impl) {
    d->clock.start();
}

QtScheduler::~QtScheduler() {
    for (auto& [id, t] : d->timers)
        delete t;
    delete d;
}

quint64 QtScheduler::now() const {
    return quint64(d->clock.elapsed());
}

Scheduler::TimerId QtScheduler::after(int ms, std::function<void()> fn) {
    const TimerId id = d->next++;
    auto* t = new QTimer(&d->context);
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, &d->context, [this, id, fn = std::move(fn)] {
        auto it = d->timers.find(id);
        if (it == d->timers.end())
            return;
        // Deletion is deferred because this runs inside the timer's own signal. The entry goes
        // before fn runs, so fn may cancel its own id or schedule again.
        it->second->deleteLater();
        d->timers.erase(it);
        fn();
    });
    d->timers.emplace(id, t);
    t->start(ms);
    return id;
}

void QtScheduler::cancel(TimerId id) {
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

} // namespace velqo
