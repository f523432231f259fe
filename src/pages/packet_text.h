#pragma once

// Packet contents typed as hexadecimal byte notation ("01 AB 0F") and back, as pure functions.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velqo {

// Each byte as two upper-case hex digits, bytes separated by one space; no bytes give "".
QString BytesToHexText(QByteArrayView bytes);

// At most capacity bytes from text, scanned whole: two hex digits (either case) make a byte;
// any other character ends a lone pending digit as a byte of its own (0x0..0xF) and is otherwise
// skipped. Scanning stops once capacity bytes are made; a lone digit at the end becomes a byte
// while there is room. "1,2,3" gives 01 02 03, "ABC" AB 0C, "0x12" 00 12.
QByteArray HexTextToBytes(QStringView text, int capacity);

} // namespace velqo
