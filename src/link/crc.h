#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velqo {

// CRC-16/MODBUS: init 0xFFFF, reflected polynomial 0xA001 (0x8005), no final XOR.
// On the wire the low byte comes first. crc16("123456789") == 0x4B37.
quint16 crc16Modbus(QByteArrayView data);

// The frame with its CRC appended, low byte first.
QByteArray withCrc(QByteArrayView frame);

// True when the last two bytes are the CRC of the bytes before them; false under 2 bytes.
bool crcOk(QByteArrayView frame);

} // namespace velqo
