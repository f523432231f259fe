// relay, inputs, analog, clock and modbus: the debug page's Modbus requests and reply checks on the
// same engine, to the station --station names or, without it, the one the device reports.

#include "commands.h"
#include "tr.h"
#include "debug_modbus.h"
#include "exit_codes.h"
#include "outcome_texts.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <memory>

namespace velqo::cli {

namespace {

// The station for the requests: --station as given (no handshake at all), else the station
// number the device answers to the handshake's station query.
void withStation(Session& s, std::function<void(quint8)> then) {
    if (s.command().station) {
        then(*s.command().station);
        return;
    }
    auto station = std::make_shared<quint8>(0);
    Exchange e = queryExchange(
        {Step{stationQuery, [station](QByteArrayView rx) { *station = stationInReply(rx); }}},
        s.output());
    s.run(std::move(e), [&s, station, then = std::move(then)] {
        if (*station == 0) {
            // 0 is the broadcast address: every device on the bus would act, none would reply.
            s.output().failure(NoAnswer,
                               Tr::tr("velqo-cli: 设备报告的站点号为 0，即广播地址；请给出 --station N"));
            s.finish(NoAnswer);
            return;
        }
        then(*station);
    });
}

// The row's exchange, its give-up told as the row's failure.
Exchange rowExchange(Session& s, const DebugRequest& row, std::function<quint8()> station,
                     std::function<void(QByteArrayView)> accepted,
                     std::function<QByteArray()> values = {}, quint16 offset = 0) {
    return toldOnFailure(
        modbusExchange(row, std::move(station), std::move(accepted), std::move(values), offset),
        s.output(), row.failure);
}

// The station of every send: the one found at the start.
std::function<quint8()> fixed(quint8 station) {
    return [station] { return station; };
}

// Opens the port, finds the station and hands it to start.
void onStation(Session& s, std::function<void(quint8)> start) {
    s.open([&s, start = std::move(start)] { withStation(s, start); });
}

template <size_t N>
void printStates(Session& s, quint8 station, const char* prefix, const QString& key,
                 const std::array<bool, N>& on, OrderedJson data = OrderedJson::object()) {
    QStringList lines;
    OrderedJson states = OrderedJson::object(); // in channel order
    for (size_t i = 0; i < N; ++i) {
        const QString name = QLatin1String(prefix) + QString::number(i);
        lines << name + (on[i] ? Tr::tr(" 通") : Tr::tr(" 断"));
        states.insert(name, on[i]);
    }
    data.insert(QStringLiteral("station"), int(station));
    data.insert(key, states);
    s.output().result(lines, data);
    s.finish(Done);
}

void readRelays(Session& s, quint8 station, OrderedJson data) {
    auto on = std::make_shared<std::array<bool, kRelayCount>>();
    s.run(rowExchange(s, kReadRelays, fixed(station),
                      [on](QByteArrayView rx) { *on = relayStates(rx); }),
          [&s, station, on, data] {
              printStates(s, station, "DO", QStringLiteral("relays"), *on, data);
          });
}

} // namespace

void runRelay(Session& s) {
    onStation(s, [&s](quint8 station) {
        const int k = s.command().relay;
        const bool on = s.command().relayOn;
        // The switch, then the relays as the device has them after it.
        s.run(
            rowExchange(
                s, kRelaySwitch, fixed(station), nullptr, [on] { return relayValue(on); },
                quint16(k)),
            [&s, station, k, on] {
                readRelays(s, station, {{QStringLiteral("relay"), k}, {QStringLiteral("on"), on}});
            });
    });
}

void runInputs(Session& s) {
    onStation(s, [&s](quint8 station) {
        auto on = std::make_shared<std::array<bool, kDigitalInputCount>>();
        s.run(rowExchange(s, kReadInputs, fixed(station),
                          [on](QByteArrayView rx) { *on = inputStates(rx); }),
              [&s, station, on] { printStates(s, station, "DI", QStringLiteral("inputs"), *on); });
    });
}

void runAnalog(Session& s) {
    onStation(s, [&s](quint8 station) {
        auto values = std::make_shared<std::array<float, kAnalogueCount>>();
        s.run(rowExchange(s, kReadAnalogue, fixed(station),
                          [values](QByteArrayView rx) { *values = analogueValues(rx); }),
              [&s, station, values] {
                  QStringList lines;
                  OrderedJson inputs = OrderedJson::object(); // in channel order
                  for (int k = 0; k < kAnalogueCount; ++k) {
                      const QString name = QStringLiteral("AI%1").arg(k);
                      const QString text = analogueText((*values)[k]);
                      lines << name + u' ' + text;
                      // The number as shown; JSON has no NaN or infinity.
                      inputs.insert(name, std::isfinite((*values)[k]) ? QJsonValue(text.toDouble())
                                                                      : QJsonValue());
                  }
                  s.output().result(lines, {{QStringLiteral("station"), int(station)},
                                            {QStringLiteral("analog"), inputs}});
                  s.finish(Done);
              });
    });
}

namespace {

void readClock(Session& s, quint8 station, OrderedJson data) {
    auto time = std::make_shared<ClockFields>();
    auto registers = std::make_shared<QByteArray>(); // the reply's data bytes, as they came
    s.run(rowExchange(s, kReadClock, fixed(station),
                      [time, registers](QByteArrayView rx) {
                          *time = clockFields(rx);
                          *registers = rx.sliced(3, 2 * kClockReadRegisters.quantity).toByteArray();
                      }),
          [&s, station, time, registers, data]() mutable {
              const QString text = isoClockText(*time);
              if (!parseClock(clockTexts(*time))) {
                  // A clock that holds no time (a month 13, a 25th hour, 29 February of a
                  // common year) is a fault of the device, not a time to print.
                  const QString raw = QString::fromLatin1(registers->toHex(' ').toUpper());
                  data.insert(QStringLiteral("station"), int(station));
                  data.insert(QStringLiteral("registers"), raw);
                  s.output().failure(
                      NoAnswer,
                      Tr::tr("velqo-cli: 设备时钟没有有效时间（%1）：寄存器 0x%2..0x%3 的值为 %4")
                          .arg(text)
                          .arg(kClockReadRegisters.start, 4, 16, QLatin1Char('0'))
                          .arg(kClockReadRegisters.start + kClockReadRegisters.quantity - 1, 4, 16,
                               QLatin1Char('0'))
                          .arg(raw),
                      data);
                  s.finish(NoAnswer);
                  return;
              }
              data.insert(QStringLiteral("station"), int(station));
              data.insert(QStringLiteral("clock"), text);
              s.output().result({text}, data);
              s.finish(Done);
          });
}

// The PC's local time when the device can keep it.
std::optional<ClockFields> pcClock() {
    return parseClock(clockTexts(localClock()));
}

} // namespace

void runClock(Session& s) {
    const Command& c = s.command();
    if (c.clockSet == Command::ClockSet::None) {
        onStation(s, [&s](quint8 station) { readClock(s, station, {}); });
        return;
    }
    const auto first = c.clockSet == Command::ClockSet::Now ? pcClock() : c.clockTime;
    if (!first) {
        s.output().failure(BadArgs, Tr::tr("velqo-cli: 电脑时钟（%1）超出设备的年份范围 2000..2255")
                                        .arg(isoClockText(localClock())));
        s.finish(BadArgs);
        return;
    }
    onStation(s, [&s, first](quint8 station) {
        // now: every send takes the PC clock afresh, as the page does with "系统时间" ticked.
        auto sent = std::make_shared<ClockFields>(*first);
        const bool now = s.command().clockSet == Command::ClockSet::Now;
        s.run(rowExchange(s, kSetClock, fixed(station), nullptr,
                          [sent, now] {
                              if (now)
                                  *sent = pcClock().value_or(*sent);
                              return clockValues(*sent);
                          }),
              [&s, station, sent] {
                  readClock(s, station, {{QStringLiteral("set"), isoClockText(*sent)}});
              });
    });
}

namespace {

// "0x7530 16256 0x3F80": the address, then the value in decimal and in hex (a bit's one digit,
// a register's four).
QString callLine(const ModbusCall& call, const CallValue& v) {
    const int digits = bitFunction(call.function) ? 1 : 4;
    const auto hex = [](int n, int width) {
        return QStringLiteral("0x") + QString::number(n, 16).toUpper().rightJustified(width, u'0');
    };
    return hex(v.address, 4) + u' ' + QString::number(v.value) + u' ' + hex(v.value, digits);
}

} // namespace

void runModbus(Session& s) {
    onStation(s, [&s](quint8 station) {
        const ModbusCall call = s.command().modbus;
        auto got = std::make_shared<std::vector<CallValue>>();
        s.run(toldCallFailure(callExchange(call, fixed(station),
                                           [got](const std::vector<CallValue>& values) {
                                               *got = values;
                                           }),
                              s.output()),
              [&s, station, call, got] {
                  QStringList lines;
                  OrderedJson values = OrderedJson::array();
                  for (const CallValue& v : *got) {
                      lines << callLine(call, v);
                      values.append({{QStringLiteral("address"), int(v.address)},
                                     {QStringLiteral("value"), int(v.value)}});
                  }
                  OrderedJson data = OrderedJson::object();
                  data.insert(QStringLiteral("station"), int(station));
                  data.insert(QStringLiteral("function"), int(call.function));
                  data.insert(QStringLiteral("address"), int(call.address));
                  data.insert(call.writes() ? QStringLiteral("written") : QStringLiteral("values"),
                              values);
                  s.output().result(lines, data);
                  s.finish(Done);
              });
    });
}

} // namespace velqo::cli
