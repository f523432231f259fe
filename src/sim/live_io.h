#pragma once

// The device's live I/O as functions of the device's time (milliseconds on the caller's
// monotonic clock): eight relays, sixteen digital inputs, eight analogue inputs, the clock.

#include "modbus_map.h"

#include <QDateTime>

#include <array>
#include <optional>

namespace velqo::sim {

class LiveIo {
public:
    LiveIo();

    quint8 relays() const { return relays_; }
    void setRelays(quint8 bits) { relays_ = bits; }

    // Digital inputs, bit n = INn. Unless pinned, one input after another is on for a second.
    quint16 digitalInputs(qint64 nowMs) const;
    void pinDigitalInputs(std::optional<quint16> bits) { pinnedInputs_ = bits; }

    // Analogue input k. Unless pinned, a slow wave: 1..9 V on the voltage range, 4..20 mA on
    // the current range.
    float analogue(int k, qint64 nowMs, bool currentRange) const;
    void pinAnalogue(int k, std::optional<float> value);

    // The clock: a date and time with no zone (the device keeps plain fields), running from
    // the value last set.
    QDateTime clock(qint64 nowMs) const;
    void setClock(const QDateTime& value, qint64 atMs);

    // The clock fields as plain numbers, the way the tool reads and sets them.
    static QDateTime clockFromFields(int year, int month, int day, int hour, int minute,
                                     int second);

private:
    quint8 relays_ = 0;
    std::optional<quint16> pinnedInputs_;
    std::array<std::optional<float>, kAnalogueCount> pinnedAnalogue_{};
    QDateTime clockBase_;
    qint64 clockBaseMs_ = 0;
};

} // namespace velqo::sim
