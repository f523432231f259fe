#pragma once

// The trend's reads: the debug page's analogue read, once now and then every period, on the
// engine's clock. Reads never overlap and never push another exchange aside: a period that
// comes due while the engine is busy (another page's query, a relay button, the trend's own
// read) is read as soon as the engine is free, and periods that pass meanwhile add no reads.
// A give-up ends in a signal, never a message box, and the next try is a whole period later,
// so a silent device leaves the engine free between tries.

#include "debug_modbus.h"
#include "engine.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace velqo {

inline constexpr int kTrendPeriodMinMs = 500;
inline constexpr int kTrendPeriodMaxMs = 60'000;

class TrendSampler final : public QObject {
    Q_OBJECT
public:
    // stationText: the debug page's station edit. wallClock: milliseconds since the epoch,
    // the time a row is given.
    TrendSampler(Engine& engine, std::function<QString()> stationText,
                 std::function<qint64()> wallClock, QObject* parent = nullptr);
    ~TrendSampler() override;

    // Clamped to kTrendPeriodMinMs..kTrendPeriodMaxMs; while running, the next period is
    // counted from now.
    void setPeriodMs(int ms);
    int periodMs() const { return periodMs_; }

    // start reads at once (or when the engine is free) and then every period; stop ends the
    // periods, and a read already sent ends without a signal.
    void start();
    void stop();
    bool running() const { return running_; }

signals:
    void sampled(qint64 timeMs, const velqo::AnalogueValues& values);
    // The read was not sent (the station edit gives 0) or gave up: what to tell the user.
    void missed(const QString& reason);

private:
    void due();
    void tryRead();
    void read();
    void armPeriod();
    void cancelTimers();

    Engine& engine_;
    QPointer<Engine> alive_; // null once the engine is gone
    std::function<QString()> stationText_;
    std::function<qint64()> wallClock_;
    int periodMs_ = 1000;
    bool running_ = false;
    bool due_ = false;
    bool reading_ = false;
    quint64 run_ = 0;    // counts stops: a read's outcome counts in the run it was sent in
    quint64 period_ = 0; // the pending period's timer, 0 when none
    quint64 retry_ = 0;  // the read after the engine came free, 0 when none
};

} // namespace velqo
