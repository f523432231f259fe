#pragma once

// The station number, the one place that states how it is held and addressed: area 01 at
// 0x0008, 2 bytes big-endian (0..65535); Modbus addresses the device at its low byte, the byte
// at 0x0009. A low byte of 0 is the broadcast address, which no device answers. The
// communication and server blocks, the handshake, the debug page, the communication page and
// the simulator all read and write it through these.
//
// Pure: constants and functions on bytes and typed text.

#include "text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

namespace velqo {

inline constexpr quint16 kStationNumberOffset = 0x0008;
inline constexpr int kStationNumberSize = 2;
// The Modbus address's byte: the number's low byte, the second of its two.
inline constexpr quint16 kModbusAddressOffset = kStationNumberOffset + 1;

// The number held in the first two bytes of p (big-endian); bytes past its end read as zero.
inline quint16 stationFromBytes(QByteArrayView p) {
    const auto at = [&](qsizetype i) { return i < p.size() ? quint8(p[i]) : quint8(0); };
    return quint16(at(0) << 8 | at(1));
}

// The two bytes of the number, high byte first.
inline QByteArray stationBytes(quint16 station) {
    return QByteArray().append(char(station >> 8)).append(char(station & 0xFF));
}

// A typed number as the device's tool reads it (atoi), its low 16 bits.
inline quint16 stationOfText(QStringView text) {
    return quint16(quint32(atoi32(text)) & 0xFFFFu);
}

// The Modbus address of a station number: its low byte.
constexpr quint8 modbusAddressOf(qint64 station) {
    return quint8(station & 0xFF);
}
inline quint8 modbusAddressOf(QStringView text) {
    return modbusAddressOf(qint64(atoi32(text)));
}

} // namespace velqo
