/*
 * Computes the device's inputs and clock from the time passed in, with no timer. A pinned value
 * replaces the computed one until an empty optional is set. The clock keeps a base and the moment
 * it was set, and adds the time gone by since.
 */
#include "live_io.h"

#include <cmath>
#include <numbers>

namespace velqo::sim {
namespace {

constexpr qint64 kInputStepMs = 1000;
constexpr double kWavePeriodMs = 20000.0;

} // namespace

LiveIo::LiveIo() : clockBase_(clockFromFields(2024, 1, 1, 0, 0, 0)) {}

quint16 LiveIo::digitalInputs(qint64 nowMs) const {
    if (pinnedInputs_)
        return *pinnedInputs_;
    // Times before zero count as step 0, so the shift count never goes negative. At 17500 ms the
    // step is 17, so with sixteen inputs bit 1 is on.
    const qint64 step = nowMs >= 0 ? nowMs / kInputStepMs : 0;
    return quint16(1u << (step % kDigitalInputCount));
}

float LiveIo::analogue(int k, qint64 nowMs, bool currentRange) const {
    if (k < 0 || k >= kAnalogueCount)
        return 0.0f;
    if (pinnedAnalogue_[k])
        return *pinnedAnalogue_[k];
    // The inputs follow one wave, an eighth of a period apart; two decimals, as shown.
    const double phase = 2.0 * std::numbers::pi * (double(nowMs) / kWavePeriodMs + k / 8.0);
    const double s = std::sin(phase);
    const double v = currentRange ? 12.0 + 8.0 * s : 5.0 + 4.0 * s;
    return float(std::round(v * 100.0) / 100.0);
}

void LiveIo::pinAnalogue(int k, std::optional<float> value) {
    if (k >= 0 && k < kAnalogueCount)
        pinnedAnalogue_[k] = value;
}

QDateTime LiveIo::clock(qint64 nowMs) const {
    return clockBase_.addMSecs(nowMs - clockBaseMs_);
}

void LiveIo::setClock(const QDateTime& value, qint64 atMs) {
    // Kept in UTC so that a daylight-saving change never shifts the fields.
    clockBase_ = QDateTime(value.date(), value.time(), Qt::UTC);
    clockBaseMs_ = atMs;
}

QDateTime LiveIo::clockFromFields(int year, int month, int day, int hour, int minute, int second) {
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    // A date or time that does not exist, such as 30 February, gives a null QDateTime.
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t, Qt::UTC);
}

} // namespace velqo::sim
