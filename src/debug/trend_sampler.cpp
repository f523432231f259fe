#include "trend_sampler.h"

#include "outcome_texts.h"

#include "debug_sequence.h"
#include "engine.h"
#include "scheduler.h"
#include "tr.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace velqo {

TrendSampler::TrendSampler(Engine& engine, std::function<QString()> stationText,
                           std::function<qint64()> wallClock, QObject* parent)
    : QObject(parent), engine_(engine), alive_(&engine), stationText_(std::move(stationText)),
      wallClock_(std::move(wallClock)) {
    // Busy ends inside the engine's finish: the read goes out from a fresh timer callback,
    // after every other listener has seen the engine free.
    connect(&engine, &Engine::busyChanged, this, [this](bool busy) {
        if (!busy && running_ && due_ && !retry_)
            retry_ = engine_.scheduler().after(0, [this] {
                retry_ = 0;
                tryRead();
            });
    });
}

TrendSampler::~TrendSampler() {
    cancelTimers();
}

void TrendSampler::cancelTimers() {
    // The main window destroys its engine and scheduler before the pages' widgets, and with
    // them every timer: then there is nothing left to cancel.
    const bool live = alive_;
    for (quint64* id : {&period_, &retry_})
        if (const quint64 timer = std::exchange(*id, 0); timer && live)
            engine_.scheduler().cancel(timer);
}

void TrendSampler::setPeriodMs(int ms) {
    periodMs_ = std::clamp(ms, kTrendPeriodMinMs, kTrendPeriodMaxMs);
    if (running_ && period_) {
        engine_.scheduler().cancel(std::exchange(period_, 0));
        armPeriod();
    }
}

void TrendSampler::start() {
    if (running_)
        return;
    running_ = true;
    armPeriod();
    due();
}

void TrendSampler::stop() {
    ++run_; // a read still on the line ends unheard: a paused curve stays as it was
    running_ = false;
    due_ = false;
    cancelTimers();
}

void TrendSampler::armPeriod() {
    period_ = engine_.scheduler().after(periodMs_, [this] {
        period_ = 0;
        armPeriod();
        due();
    });
}

void TrendSampler::due() {
    due_ = true;
    tryRead();
}

void TrendSampler::tryRead() {
    if (!running_ || !due_ || reading_ || engine_.busy())
        return;
    due_ = false;
    read();
}

void TrendSampler::read() {
    const auto first = stationAddress(stationText_());
    if (!first) {
        emit missed(noStationWarning());
        return;
    }
    Exchange e =
        analogueExchange(followStation(stationText_, *first),
                         [self = QPointer(this), run = run_](const AnalogueValues& values) {
                             if (self && self->run_ == run)
                                 emit self->sampled(self->wallClock_(), values);
                         });
    // A give-up is shown in the trend window, not in a box once a period.
    e.finished = [self = QPointer(this), run = run_](const Outcome& outcome) {
        if (!self)
            return;
        self->reading_ = false;
        if (outcome.accepted || self->run_ != run)
            return; // a period that came due meanwhile is read once busy has ended
        // The next try a whole period after the give-up, not at once for a period that
        // passed while it ran.
        self->due_ = false;
        if (self->running_ && self->period_) {
            self->engine_.scheduler().cancel(std::exchange(self->period_, 0));
            self->armPeriod();
        }
        const auto code = outcome.lastException();
        emit self->missed(outcome.lineBusy ? lineBusyText(*outcome.lineBusy)
                                           : trShown(kReadAnalogue.failure) +
                                                 (code ? exceptionNote(*code) : QString()));
    };
    reading_ = engine_.start(std::move(e));
}

} // namespace velqo
