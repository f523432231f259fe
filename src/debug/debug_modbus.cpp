#include "debug_modbus.h"

#include "outcome_texts.h"

#include "crc.h"
#include "station.h"
#include "text.h"
#include "tr.h"

#include <QDateTime>
#include <QtEndian>

namespace velqo {

namespace {

constexpr int kDataStart = 3; // after station, function and byte count

quint8 byteAt(QByteArrayView reply, qsizetype i) {
    return i < reply.size() ? quint8(reply[i]) : 0;
}

std::optional<int> number(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t.toInt();
}

} // namespace

std::optional<quint8> stationAddress(QStringView text) {
    const quint8 station = modbusAddressOf(text);
    if (station == 0)
        return std::nullopt;
    return station;
}

QByteArray relayValue(bool on) {
    return QByteArray(1, char(on ? 0x01 : 0x00));
}

QByteArray clockValues(const ClockFields& t) {
    QByteArray data;
    for (int v : {t.year - kYearBase, t.month, t.day, t.hour, t.minute, t.second})
        data.append(char(quint8(v)));
    // The fourth register, which the device does not keep.
    return data.append(char(0x01)).append(char(0x00));
}

Request request(const DebugRequest& read, quint8 station) {
    Q_ASSERT(read.kind == DebugRequest::Read);
    return modbusRead(station, read.function(), read.item.start, read.quantity);
}

Request request(const DebugRequest& write, quint8 station, QByteArrayView values, quint16 offset) {
    Q_ASSERT(write.kind == DebugRequest::Write);
    Q_ASSERT(values.size() == write.dataBytes());
    return modbusWrite(station, write.function(), quint16(write.item.start + offset),
                       write.quantity, values);
}

Request relayRequest(quint8 station, int relay, bool on) {
    return request(kRelaySwitch, station, relayValue(on), quint16(relay));
}

Request readRelaysRequest(quint8 station) {
    return request(kReadRelays, station);
}

Request readInputsRequest(quint8 station) {
    return request(kReadInputs, station);
}

Request readAnalogueRequest(quint8 station) {
    return request(kReadAnalogue, station);
}

Request readClockRequest(quint8 station) {
    return request(kReadClock, station);
}

Request setClockRequest(quint8 station, const ClockFields& time) {
    return request(kSetClock, station, clockValues(time));
}

std::array<bool, kRelayCount> relayStates(QByteArrayView reply) {
    std::array<bool, kRelayCount> out{};
    const quint8 bits = byteAt(reply, kDataStart);
    for (int k = 0; k < kRelayCount; ++k)
        out[k] = bits >> k & 1u;
    return out;
}

std::array<bool, kDigitalInputCount> inputStates(QByteArrayView reply) {
    std::array<bool, kDigitalInputCount> out{};
    for (int n = 0; n < kDigitalInputCount; ++n)
        out[n] = byteAt(reply, kDataStart + n / 8) >> (n % 8) & 1u;
    return out;
}

std::array<float, kAnalogueCount> analogueValues(QByteArrayView reply) {
    std::array<float, kAnalogueCount> out{};
    for (int k = 0; k < kAnalogueCount; ++k) {
        uchar raw[4];
        for (int i = 0; i < 4; ++i)
            raw[i] = byteAt(reply, kDataStart + 4 * k + i);
        out[k] = qFromLittleEndian<float>(raw);
    }
    return out;
}

ClockFields clockFields(QByteArrayView reply) {
    const auto at = [&](int i) { return int(byteAt(reply, kDataStart + i)); };
    return {kYearBase + at(0), at(1), at(2), at(3), at(4), at(5)};
}

QString analogueText(float value) {
    return QString::asprintf("%0.02f", double(value));
}

std::array<QString, kClockFieldCount> clockTexts(const ClockFields& t) {
    return {QString::asprintf("%04d", t.year),   QString::asprintf("%02d", t.month),
            QString::asprintf("%02d", t.day),    QString::asprintf("%02d", t.hour),
            QString::asprintf("%02d", t.minute), QString::asprintf("%02d", t.second)};
}

std::optional<ClockFields> parseClock(const std::array<QString, kClockFieldCount>& texts) {
    std::array<int, kClockFieldCount> v{};
    for (int i = 0; i < kClockFieldCount; ++i) {
        const auto n = number(texts[i]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    const ClockFields t{v[0], v[1], v[2], v[3], v[4], v[5]};
    if (t.year < kYearBase || t.year > kYearLast || !QDate(t.year, t.month, t.day).isValid() ||
        !QTime(t.hour, t.minute, t.second).isValid())
        return std::nullopt;
    return t;
}

ClockFields localClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

QString exceptionNote(quint8 code) {
    return Tr::tr(" (异常码 %1)").arg(QString::number(code, 16).toUpper().rightJustified(2, u'0'));
}

Exchange modbusExchange(const DebugRequest& row, std::function<quint8()> station,
                        std::function<void(QByteArrayView rx)> accepted,
                        std::function<QByteArray()> values, quint16 offset) {
    return exchangeOf(
        {Step{[row, station = std::move(station), values = std::move(values), offset] {
                  return row.kind == DebugRequest::Read ? request(row, station())
                                                        : request(row, station(), values(), offset);
              },
              std::move(accepted)}},
        kQueryResends);
}

Exchange toldOnFailure(Exchange e, Notifier& notifier, const QString& failure) {
    alsoWhenFinished(e, [&notifier, failure](const Outcome& o) {
        if (o.accepted)
            return;
        if (o.lineBusy)
            return notifier.notify(messages::error(lineBusyText(*o.lineBusy)));
        const auto code = o.lastException();
        notifier.notify(
            messages::error(trShown(failure) + (code ? exceptionNote(*code) : QString())));
    });
    return e;
}

std::function<quint8()> followStation(std::function<QString()> stationText, quint8 first) {
    return [text = std::move(stationText), station = first]() mutable {
        station = stationAddress(text()).value_or(station);
        return station;
    };
}

Exchange analogueExchange(std::function<quint8()> station,
                          std::function<void(const AnalogueValues&)> values) {
    return modbusExchange(kReadAnalogue, std::move(station),
                          [values = std::move(values)](QByteArrayView rx) {
                              if (values)
                                  values(analogueValues(rx));
                          });
}

} // namespace velqo
