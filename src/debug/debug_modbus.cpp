#include "debug_modbus.h"

#include "outcome_texts.h"

#include "crc.h"
#include "text.h"
#include "tr.h"

#include <QDateTime>
#include <QtEndian>

namespace velqo {

namespace {

enum Function : quint8 {
    kReadCoils = 0x01,
    kReadDiscreteInputs = 0x02,
    kReadHoldingRegisters = 0x03,
    kReadInputRegisters = 0x04,
    kWriteMultipleCoils = 0x0F,
    kWriteMultipleRegisters = 0x10,
};

constexpr quint16 kAnalogueRegister = 0x7530;  // 16 registers, two per value
constexpr quint16 kClockReadRegister = 0x2710; // 3 registers
constexpr quint16 kClockSetRegister = 0x2713;  // 4 registers, the fourth 0x0100
constexpr int kDataStart = 3;                  // after station, function and byte count
constexpr int kYearBase = 2000;
constexpr int kYearLast = kYearBase + 0xFF;

QByteArray be16(quint16 v) {
    QByteArray out(2, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// Address and quantity, big-endian: the data of a read and the echo of a write.
QByteArray span(quint16 address, quint16 quantity) {
    return be16(address) + be16(quantity);
}

// A write's reply: station, function, the address and quantity echoed, CRC.
constexpr int kEchoReplySize = 2 + 4 + kCrcSize;

QByteArray prefix(quint8 station, quint8 function, QByteArrayView rest) {
    QByteArray out;
    out.append(char(station)).append(char(function)).append(rest.data(), rest.size());
    return out;
}

// A read of quantity items from address whose reply carries byteCount data bytes.
Request readRequest(quint8 station, quint8 function, quint16 address, quint16 quantity,
                    quint8 byteCount) {
    return modbus(station, function, span(address, quantity),
                  prefix(station, function, QByteArray(1, char(byteCount))),
                  3 + byteCount + kCrcSize);
}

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
    const quint8 station = quint8(atoi32(text) & 0xFF);
    if (station == 0)
        return std::nullopt;
    return station;
}

Request relayRequest(quint8 station, int relay, bool on) {
    const QByteArray echo = span(quint16(relay), 1);
    return modbus(station, kWriteMultipleCoils, echo + QByteArray::fromHex(on ? "0101" : "0100"),
                  prefix(station, kWriteMultipleCoils, echo), kEchoReplySize);
}

Request readRelaysRequest(quint8 station) {
    return readRequest(station, kReadCoils, 0, kRelayCount, 1);
}

Request readInputsRequest(quint8 station) {
    return readRequest(station, kReadDiscreteInputs, 0, kDigitalInputCount, 2);
}

Request readAnalogueRequest(quint8 station) {
    return readRequest(station, kReadInputRegisters, kAnalogueRegister, 2 * kAnalogueCount,
                       4 * kAnalogueCount);
}

Request readClockRequest(quint8 station) {
    return readRequest(station, kReadHoldingRegisters, kClockReadRegister, 3, 6);
}

Request setClockRequest(quint8 station, const ClockFields& t) {
    const QByteArray echo = span(kClockSetRegister, 4);
    QByteArray data = echo;
    data.append(char(8));
    for (int v : {t.year - kYearBase, t.month, t.day, t.hour, t.minute, t.second})
        data.append(char(quint8(v)));
    data.append(char(0x01)).append(char(0x00));
    return modbus(station, kWriteMultipleRegisters, data,
                  prefix(station, kWriteMultipleRegisters, echo), kEchoReplySize);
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

Exchange modbusExchange(std::function<Request()> build,
                        std::function<void(QByteArrayView rx)> accepted, const QString& failure) {
    Exchange e = exchangeOf({Step{std::move(build), std::move(accepted)}}, kQueryResends);
    e.report = [failure](const Outcome& o, Notifier& notifier) {
        if (o.accepted)
            return;
        const auto code = o.lastException();
        notifier.notify(
            messages::error(trShown(failure) + (code ? exceptionNote(*code) : QString())));
    };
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
    return modbusExchange([station = std::move(station)] { return readAnalogueRequest(station()); },
                          [values = std::move(values)](QByteArrayView rx) {
                              if (values)
                                  values(analogueValues(rx));
                          },
                          kReadAnalogueFailure);
}

} // namespace velqo
