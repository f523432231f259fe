#include "debug_modbus.h"

#include "outcome_texts.h"

#include "crc.h"
#include "station.h"
#include "text.h"
#include "tr.h"

#include <QDateTime>
#include <QRegularExpression>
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

CallFault checkCall(const ModbusCall& call) {
    const int limit = modbusQuantityLimit(call.function);
    if (limit == 0)
        return CallFault::Function;
    const int n = call.quantity();
    if (n < 1 || n > limit)
        return CallFault::Quantity;
    if (call.address + n > 0x10000)
        return CallFault::PastEnd;
    if (bitFunction(call.function))
        for (quint16 v : call.values)
            if (v > 1)
                return CallFault::CoilValue;
    return CallFault::None;
}

Request callRequest(const ModbusCall& call, quint8 station) {
    Q_ASSERT(checkCall(call) == CallFault::None);
    switch (call.function) {
    case kWriteSingleCoil:
        // A coil on is FF00, off 0000.
        return modbusWriteSingle(station, call.function, call.address,
                                 call.values[0] ? 0xFF00 : 0x0000);
    case kWriteSingleRegister:
        return modbusWriteSingle(station, call.function, call.address, call.values[0]);
    case kWriteMultipleCoils: {
        QByteArray data(modbusDataBytes(call.function, call.quantity()), '\0');
        for (size_t i = 0; i < call.values.size(); ++i)
            if (call.values[i])
                data[qsizetype(i / 8)] = char(quint8(data[qsizetype(i / 8)]) | 1u << (i % 8));
        return modbusWrite(station, call.function, call.address, quint16(call.quantity()), data);
    }
    case kWriteMultipleRegisters: {
        QByteArray data;
        for (quint16 v : call.values)
            data.append(char(v >> 8)).append(char(v & 0xFF));
        return modbusWrite(station, call.function, call.address, quint16(call.quantity()), data);
    }
    default:
        return modbusRead(station, call.function, call.address, quint16(call.count));
    }
}

std::vector<CallValue> callValues(const ModbusCall& call, QByteArrayView reply) {
    std::vector<CallValue> out;
    const int n = call.quantity();
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        quint16 value = 0;
        if (call.writes())
            value = call.values[size_t(i)];
        else if (bitFunction(call.function))
            value = byteAt(reply, kDataStart + i / 8) >> (i % 8) & 1u;
        else
            value = quint16(byteAt(reply, kDataStart + 2 * i) << 8 |
                            byteAt(reply, kDataStart + 2 * i + 1));
        out.push_back({quint16(call.address + i), value});
    }
    return out;
}

namespace {

// "123" or "0x7B" up to max; none for anything else.
std::optional<quint32> modbusNumber(const QString& text, quint32 max) {
    QString t = text.trimmed();
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, base);
    for (const QChar c : t)
        if (c.unicode() > 127 || c == u'+' || c == u'-')
            return std::nullopt;
    if (!ok || v > max)
        return std::nullopt;
    return quint32(v);
}

} // namespace

CallFromTexts callFromTexts(quint8 function, const QString& address, const QString& count,
                            const QString& values) {
    CallFromTexts out;
    ModbusCall call;
    call.function = function;
    const int limit = modbusQuantityLimit(function);
    const bool bits = bitFunction(function);
    const QString items = bits ? Tr::tr("个线圈") : Tr::tr("个寄存器");
    const auto a = modbusNumber(address, 0xFFFF);
    if (!a)
        out.problems << Tr::tr("地址：应为0～65535（十进制或0x开头的十六进制），而不是“%1”")
                            .arg(address);
    else
        call.address = quint16(*a);
    if (!call.writes()) {
        const auto n = modbusNumber(count, 0xFFFF);
        if (!n || *n == 0 || *n > quint32(limit))
            out.problems << Tr::tr("数量：应为1～%1（协议一次最多读%1%2），而不是“%3”")
                                .arg(limit)
                                .arg(items, count);
        else
            call.count = int(*n);
    } else {
        // Spaces, commas, and the full-width comma U+FF0C of a Chinese input method.
        static const QRegularExpression separators(QStringLiteral(u"[\\s,\uFF0C]+"));
        const QStringList words = values.split(separators, Qt::SkipEmptyParts);
        QStringList bad;
        for (const QString& w : words) {
            const auto v = modbusNumber(w, bits ? 1 : 0xFFFF);
            if (v)
                call.values.push_back(quint16(*v));
            else
                bad << QStringLiteral("“%1”").arg(w);
        }
        if (!bad.isEmpty())
            out.problems << (bits ? Tr::tr("写入值：每个线圈应为1或0，而不是%1")
                                  : Tr::tr("写入值：每个寄存器应为0～65535，而不是%1"))
                                .arg(bad.join(Tr::tr("、")));
        else if (words.isEmpty())
            out.problems << Tr::tr("写入值：至少需要一个值");
        else if (int(words.size()) > limit)
            out.problems << Tr::tr("写入值：协议一次最多写%1%2，而这里有%3个")
                                .arg(limit)
                                .arg(items)
                                .arg(words.size());
    }
    if (out.problems.isEmpty() && checkCall(call) == CallFault::PastEnd)
        out.problems << Tr::tr("地址%1起的%2%3超过了最后一个地址65535")
                            .arg(call.address)
                            .arg(call.quantity())
                            .arg(items);
    if (out.problems.isEmpty())
        out.call = call;
    return out;
}

QString modbusExceptionName(quint8 code) {
    switch (code) {
    case 0x01:
        return Tr::tr("非法功能");
    case 0x02:
        return Tr::tr("非法数据地址");
    case 0x03:
        return Tr::tr("非法数据值");
    case 0x04:
        return Tr::tr("从站设备故障");
    case 0x05:
        return Tr::tr("确认");
    case 0x06:
        return Tr::tr("从站设备忙");
    case 0x08:
        return Tr::tr("存储奇偶性差错");
    case 0x0A:
        return Tr::tr("网关路径不可用");
    case 0x0B:
        return Tr::tr("网关目标设备无响应");
    }
    return QString();
}

Exchange callExchange(const ModbusCall& call, std::function<quint8()> station,
                      std::function<void(const std::vector<CallValue>&)> values) {
    return exchangeOf({Step{[call, station = std::move(station)] {
                                return callRequest(call, station());
                            },
                            [call, values = std::move(values)](QByteArrayView rx) {
                                if (values)
                                    values(callValues(call, rx));
                            }}},
                      kQueryResends);
}

Exchange toldCallFailure(Exchange e, Notifier& notifier) {
    alsoWhenFinished(e, [&notifier](const Outcome& o) {
        if (o.accepted)
            return;
        const auto code = o.lastException();
        notifier.notify(messages::error(
            code ? trShown(kModbusCallRefused)
                       .arg(QString::number(*code, 16).toUpper().rightJustified(2, u'0'),
                            modbusExceptionName(*code))
                       .trimmed()
                 : trShown(kModbusCallFailure)));
    });
    return e;
}

} // namespace velqo
