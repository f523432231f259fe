#pragma once

// The debug page's Modbus RTU requests and what their replies carry, as pure functions. Each
// request is a row of the table below, over an item of the device's map (modbus_map.h):
//
//   relay k on/off   0F write coils      st 0F 00 k 00 01 01 (01|00)   reply st 0F 00 k 00 01
//   read relays      01 read coils       st 01 00 00 00 08             reply st 01 01 b
//   read inputs      02 discrete inputs  st 02 00 00 00 10             reply st 02 02 b0 b1
//   read analogue    04 input registers  st 04 75 30 00 10             reply st 04 20 8 x float
//   read clock       03 holding regs     st 03 27 10 00 03             reply st 03 06 Y M D h m s
//   set clock        10 write registers  st 10 27 13 00 04 08 Y M D h m s 01 00
//                                                                      reply st 10 27 13 00 04
// Every frame ends with its CRC; a good reply begins with the bytes shown and its CRC checks
// over everything received. The year travels as year - 2000; the analogue values are
// IEEE-754 singles, least significant byte first.

#include "engine.h"
#include "modbus_map.h"
#include "notifier.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace velqo {

inline constexpr int kClockFieldCount = 6;
// The years the clock keeps: one byte after 2000 on the wire.
inline constexpr int kYearBase = 2000;
inline constexpr int kYearLast = kYearBase + 0xFF;

// The Modbus station the station number text addresses: the low 8 bits of its decimal value
// (read as atoi reads it). None when that is 0 (an empty text, say): 0 is the broadcast
// address, to which every device on the bus would switch its relays without a reply.
std::optional<quint8> stationAddress(QStringView text);

// The device clock as plain numbers.
struct ClockFields {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const ClockFields&) const = default;
};

// The data a write row sends: a relay's one coil, the clock set registers.
QByteArray relayValue(bool on);                  // 01 or 00
QByteArray clockValues(const ClockFields& time); // Y-2000 M D h m s, then 01 00

// What accepted replies carry, read from the zero-filled receive buffer.
std::array<bool, kRelayCount> relayStates(QByteArrayView reply);        // bit k of byte 3
std::array<bool, kDigitalInputCount> inputStates(QByteArrayView reply); // bytes 3, 4, bit 0 first
std::array<float, kAnalogueCount> analogueValues(QByteArrayView reply); // bytes 3..34
ClockFields clockFields(QByteArrayView reply);                          // bytes 3..8

// "%0.02f" of an analogue value.
QString analogueText(float value);
// The clock edits' texts: the year "%04d", the others "%02d".
std::array<QString, kClockFieldCount> clockTexts(const ClockFields& time);
// The clock edits' texts as a time the device can keep: six decimal numbers (spaces around
// them allowed) giving a date and time that exist, the year within 2000..2255 (one byte after
// 2000 on the wire). None otherwise.
std::optional<ClockFields> parseClock(const std::array<QString, kClockFieldCount>& texts);

// The PC's local time as the clock fields.
ClockFields localClock();

// What a give-up message adds for a refusal: " (异常码 02)", the code in hexadecimal as Modbus
// lists its exception codes.
QString exceptionNote(quint8 code);

// What a give-up says for each exchange.
inline const QString kRelayFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法控制继电器输出！"));
inline const QString kReadRelaysFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法查询开关量输出！"));
inline const QString kReadInputsFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法查询开关量输入！"));
inline const QString kReadAnalogueFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法查询模拟量输入！"));
inline const QString kReadClockFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法查询时间！"));
inline const QString kSetClockFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "无法设置时间！"));

// One request of the debug page: the map item it asks for, by the item's read or write
// function, how many of the item's bits or registers from its start, and what its give-up says.
struct DebugRequest {
    enum Kind { Read, Write };
    const ModbusItem& item;
    Kind kind;
    quint16 quantity;
    const QString& failure;

    constexpr quint8 function() const { return kind == Read ? item.read : item.write; }
    // The data bytes a read's reply carries after its byte count, or a write sends.
    constexpr int dataBytes() const { return modbusDataBytes(function(), quantity); }
};

// A read of the whole item; a write of count of its bits or registers.
constexpr DebugRequest readOf(const ModbusItem& item, const QString& failure) {
    return {item, DebugRequest::Read, item.quantity, failure};
}
constexpr DebugRequest writeOf(const ModbusItem& item, quint16 count, const QString& failure) {
    return {item, DebugRequest::Write, count, failure};
}

inline constexpr DebugRequest kRelaySwitch = writeOf(kRelayCoils, 1, kRelayFailure); // relay k
inline constexpr DebugRequest kReadRelays = readOf(kRelayCoils, kReadRelaysFailure);
inline constexpr DebugRequest kReadInputs = readOf(kDigitalInputBits, kReadInputsFailure);
inline constexpr DebugRequest kReadAnalogue = readOf(kAnalogueRegisters, kReadAnalogueFailure);
inline constexpr DebugRequest kReadClock = readOf(kClockReadRegisters, kReadClockFailure);
inline constexpr DebugRequest kSetClock =
    writeOf(kClockSetRegisters, kClockSetRegisters.quantity, kSetClockFailure);

// A read row's request to station.
Request request(const DebugRequest& read, quint8 station);
// A write row's request to station: values (its dataBytes) to the row's quantity from offset
// within the item (relay k: offset k).
Request request(const DebugRequest& write, quint8 station, QByteArrayView values,
                quint16 offset = 0);

// The rows' requests by name.
Request relayRequest(quint8 station, int relay, bool on); // kRelaySwitch at relay
Request readRelaysRequest(quint8 station);
Request readInputsRequest(quint8 station);
Request readAnalogueRequest(quint8 station);
Request readClockRequest(quint8 station);
Request setClockRequest(quint8 station, const ClockFields& time);

// A debug exchange of a row's request: to station() at each send, a write row's with values()
// taken afresh then too, to offset within the item; at most 5 sends.
Exchange modbusExchange(const DebugRequest& row, std::function<quint8()> station,
                        std::function<void(QByteArrayView rx)> accepted,
                        std::function<QByteArray()> values = {}, quint16 offset = 0);
// The exchange, its give-up told through notifier as failure (first, before what it does when
// finished); when the device refused the request, with the exception code.
Exchange toldOnFailure(Exchange e, Notifier& notifier, const QString& failure);

// The station a station edit gives at each call (its text read afresh), or the last station it
// gave while it gives 0: an exchange keeps the station it started with.
std::function<quint8()> followStation(std::function<QString()> stationText, quint8 first);

// Any one request of functions 01..06, 0F and 10 anywhere in the address space: the debug
// page's "Modbus请求" group and velqo-cli modbus. A read asks for count bits or registers; a
// write sends values (a coil 0 or 1, a register 0..65535), one per address from address.
struct ModbusCall {
    quint8 function = kReadHoldingRegisters;
    quint16 address = 0;
    int count = 1;
    std::vector<quint16> values;
    bool operator==(const ModbusCall&) const = default;

    bool writes() const { return writeFunction(function); }
    // The bits or registers the request carries or asks for.
    int quantity() const { return writes() ? int(values.size()) : count; }
};

// What keeps a call from being sent, checked before anything goes.
enum class CallFault {
    None,
    Function,    // not one of 01..06, 0F, 10
    Quantity,    // 0, or past modbusQuantityLimit(function)
    PastEnd,     // address + quantity passes 0xFFFF
    CoilValue,   // a coil's value is not 0 or 1
};
CallFault checkCall(const ModbusCall& call);

// The call's request to station (a call that checkCall passes).
Request callRequest(const ModbusCall& call, quint8 station);

// One address and its value: what a read's accepted reply carries, or what a write sent.
struct CallValue {
    quint16 address;
    quint16 value; // a bit 0 or 1, a register as sent (high byte first)
    bool operator==(const CallValue&) const = default;
};
std::vector<CallValue> callValues(const ModbusCall& call, QByteArrayView reply);

// The "Modbus请求" group's texts as a call: the address and each number "123" or "0x7B", the
// values separated by spaces or commas (a coil 1 or 0). Either the call, or every reason it
// cannot be sent (the field, what it takes, what it holds), each a line.
struct CallFromTexts {
    std::optional<ModbusCall> call;
    QStringList problems;
};
CallFromTexts callFromTexts(quint8 function, const QString& address, const QString& count,
                            const QString& values);

// The Modbus exception's name for its code ("非法数据地址"); empty for a code Modbus does
// not list.
QString modbusExceptionName(quint8 code);

inline const QString kModbusCallFailure =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "Modbus请求无应答！"));
inline const QString kModbusCallRefused =
    QStringLiteral(QT_TRANSLATE_NOOP("velqo", "设备拒绝了Modbus请求：异常码 %1 %2"));

// The call's exchange to station() at each send, at most 5 sends; values gets the addresses
// and their values when it is accepted. It tells nothing.
Exchange callExchange(const ModbusCall& call, std::function<quint8()> station,
                      std::function<void(const std::vector<CallValue>&)> values);
// The call's exchange, its give-up told through notifier: kModbusCallFailure, or when the
// device refused the request, kModbusCallRefused with the exception code and its name.
Exchange toldCallFailure(Exchange e, Notifier& notifier);

using AnalogueValues = std::array<float, kAnalogueCount>;

// The analogue read to station() at each send; values gets what an accepted reply carries.
// It tells nothing: the debug page tells its give-up, the trend window shows it.
Exchange analogueExchange(std::function<quint8()> station,
                          std::function<void(const AnalogueValues&)> values);

} // namespace velqo
