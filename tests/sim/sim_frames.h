#pragma once

// Frames the simulator tests send and expect, built with the tool's own frame code.

#include "crc.h"
#include "frames.h"
#include "hex.h"

#include <QByteArray>

namespace velqo::test {

// A Modbus frame from its bytes before the CRC, in hex.
inline QByteArray modbus(const char* body) {
    return withCrc(hex(body));
}

inline const QByteArray kStationRead = readRequest(Area::Params, 0x0009, 1);
inline const QByteArray kStationReply = readReply(Area::Params, 0x0009, hex("01"));

} // namespace velqo::test
