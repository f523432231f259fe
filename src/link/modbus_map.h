#pragma once

// The device's Modbus map, the one place that states it: the tool's requests (the debug page,
// velqo-cli, the handshake) and the simulator's replies are all made from these items.
//
//   item              what it is            start  quantity  read  written
//   relays            coils                 0000   8         01    0F
//   digital inputs    discrete inputs       0000   16        02
//   analogue inputs   input registers       7530   16        04             8 floats, 2 each
//   clock             holding registers     2710   3         03             Y-2000 M, D h, m s
//   clock set         holding registers     2713   4               10       as read, 0x0100
//   handshake         holding register      2CDD   1         03    10       written 0x0000
//
// Pure: constants and constexpr functions only.

#include "frames.h"

#include <QByteArrayView>

namespace velqo {

// The Modbus functions of RTU frames: the ones the device answers (01..04, 0F, 10) and the
// single writes, which the traffic view also names.
enum ModbusFunction : quint8 {
    kReadCoils = 0x01,
    kReadDiscreteInputs = 0x02,
    kReadHoldingRegisters = 0x03,
    kReadInputRegisters = 0x04,
    kWriteSingleCoil = 0x05,
    kWriteSingleRegister = 0x06,
    kWriteMultipleCoils = 0x0F,
    kWriteMultipleRegisters = 0x10,
};

// Whether a function's items are single bits (coils, discrete inputs), not 16-bit registers.
constexpr bool bitFunction(quint8 function) {
    return function == kReadCoils || function == kReadDiscreteInputs ||
           function == kWriteSingleCoil || function == kWriteMultipleCoils;
}

// The most bits or registers one request of a function may carry; 0 for a function not
// listed. A PDU is at most 253 bytes (a 256-byte RTU frame less station and CRC):
//   read bits        2000 = 0x07D0   250 data bytes after function and byte count
//   read registers    125 = 0x007D   250 data bytes
//   write bits       1968 = 0x07B0   246 data bytes after function, address, quantity, count
//   write registers   123 = 0x007B   246 data bytes
//   a single write      1            its value in the address's place of a quantity
constexpr int modbusQuantityLimit(quint8 function) {
    switch (function) {
    case kReadCoils:
    case kReadDiscreteInputs:
        return 2000;
    case kReadHoldingRegisters:
    case kReadInputRegisters:
        return 125;
    case kWriteSingleCoil:
    case kWriteSingleRegister:
        return 1;
    case kWriteMultipleCoils:
        return 1968;
    case kWriteMultipleRegisters:
        return 123;
    default:
        return 0;
    }
}

// The data bytes that quantity items of a function take on the wire (after the byte count):
// bits packed eight a byte, registers two bytes each.
constexpr int modbusDataBytes(quint8 function, int quantity) {
    return bitFunction(function) ? (quantity + 7) / 8 : 2 * quantity;
}

// The stations a request addresses one device at: 0 is the broadcast, which no device answers;
// 248..255 are reserved.
inline constexpr int kModbusLastStation = 247;

// What a function's frames carry after station and function, and so how long they are.
//   shape     request                                           reply
//   Read      address, quantity (8 bytes)                       byte count, data (5 + count)
//   Single    address, value (8 bytes)                          its echo (8 bytes)
//   Multiple  address, quantity, byte count, data (9 + count)   address, quantity (8 bytes)
// Every exception reply is station, function | 0x80, code, CRC: 5 bytes.
enum class ModbusShape { Unknown, Read, Single, Multiple };

constexpr ModbusShape modbusShape(quint8 function) {
    switch (function) {
    case kReadCoils:
    case kReadDiscreteInputs:
    case kReadHoldingRegisters:
    case kReadInputRegisters:
        return ModbusShape::Read;
    case kWriteSingleCoil:
    case kWriteSingleRegister:
        return ModbusShape::Single;
    case kWriteMultipleCoils:
    case kWriteMultipleRegisters:
        return ModbusShape::Multiple;
    }
    return ModbusShape::Unknown;
}

// Whether a function writes (its request carries the values), not reads.
constexpr bool writeFunction(quint8 function) {
    return modbusShape(function) == ModbusShape::Single ||
           modbusShape(function) == ModbusShape::Multiple;
}

inline constexpr quint8 kModbusExceptionFlag = 0x80;
// Station, function | 0x80, code, CRC.
inline constexpr int kModbusExceptionSize = 5;
// Station, function, address and quantity or value, CRC.
inline constexpr int kModbusFixedSize = 8;

// Whether front (station, function, ...) begins an exception reply to the function.
constexpr bool modbusException(quint8 function, QByteArrayView front) {
    return front.size() >= 2 && quint8(front[1]) == (function | kModbusExceptionFlag);
}

// The whole size of a request whose first bytes are front (station, function, ...): 0 while
// its size depends on a byte not yet there, -1 for a function of unknown shape.
constexpr int modbusRequestSize(QByteArrayView front) {
    if (front.size() < 2)
        return 0;
    switch (modbusShape(quint8(front[1]))) {
    case ModbusShape::Read:
    case ModbusShape::Single:
        return kModbusFixedSize;
    case ModbusShape::Multiple: // the byte count at 6 after address and quantity
        return front.size() > 6 ? 7 + quint8(front[6]) + kCrcSize : 0;
    case ModbusShape::Unknown:
        break;
    }
    return -1;
}

// The whole size of a reply to a request of the function whose first bytes are front: 0
// while its size depends on a byte not yet there, -1 for a function of unknown shape.
constexpr int modbusReplySize(quint8 function, QByteArrayView front) {
    if (modbusException(function, front))
        return kModbusExceptionSize;
    switch (modbusShape(function)) {
    case ModbusShape::Read: // the byte count at 2 after station and function
        return front.size() > 2 ? 3 + quint8(front[2]) + kCrcSize : 0;
    case ModbusShape::Single:
    case ModbusShape::Multiple:
        return kModbusFixedSize;
    case ModbusShape::Unknown:
        break;
    }
    return -1;
}

// One item of the map: quantity bits or registers from start, read by one function and
// written by another (0: not read, or not written).
struct ModbusItem {
    quint8 read;
    quint8 write;
    quint16 start;
    quint16 quantity;

    // Whether count of them from address lie within the item.
    constexpr bool covers(int address, int count) const {
        return address >= start && address + count <= start + quantity;
    }
};

inline constexpr ModbusItem kRelayCoils{kReadCoils, kWriteMultipleCoils, 0x0000, 8};
inline constexpr ModbusItem kDigitalInputBits{kReadDiscreteInputs, 0, 0x0000, 16};
inline constexpr ModbusItem kAnalogueRegisters{kReadInputRegisters, 0, 0x7530, 16};
inline constexpr ModbusItem kClockReadRegisters{kReadHoldingRegisters, 0, 0x2710, 3};
inline constexpr ModbusItem kClockSetRegisters{0, kWriteMultipleRegisters, 0x2713, 4};
inline constexpr ModbusItem kHandshakeRegister{kReadHoldingRegisters, kWriteMultipleRegisters,
                                               0x2CDD, 1};

// The I/O channels the items hold: a relay a coil, an input a bit, an analogue value an
// IEEE-754 single over two registers.
inline constexpr int kRelayCount = kRelayCoils.quantity;
inline constexpr int kDigitalInputCount = kDigitalInputBits.quantity;
inline constexpr int kAnalogueCount = kAnalogueRegisters.quantity / 2;

} // namespace velqo
