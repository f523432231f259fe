#pragma once

// The three frame kinds on the device's serial line, as pure functions on bytes.
//
// Parameter frame (multi-byte header fields little-endian):
//   [0..7] magic 4F 3F 2F 1F 5F 6F FF FE, [8] area, [9] command,
//   [10..11] offset, [12..13] length, [14..] payload (write request, read reply), CRC.
// Identity query: the 9 bytes 4F 3F 2F 1F 5F 6F 00 07 FA, no CRC; the reply echoes them and
// carries the MCU version text up to a zero byte.
// Modbus RTU: station, function, data (big-endian), CRC.

#include <QByteArray>
#include <QByteArrayView>

namespace velqo {

enum class Area : quint8 {
    Params = 0x01,      // communication, server, IO and LAN settings; station number
    Rtu = 0x02,         // the 40-byte RTU block
    UserProgram = 0x03, // user-program version text
};

enum class Command : quint8 {
    WriteRequest = 0x01,
    ReadRequest = 0x02,
    ReadReply = 0x03,
    WriteReply = 0x04,
};

inline constexpr int kHeaderSize = 14;
inline constexpr int kCrcSize = 2;
inline constexpr int kIdentitySize = 9;
// Longest request the tool sends: 134 payload bytes (server page) + 16.
inline constexpr int kTxFrameSize = 150;
inline constexpr int kRxFrameSize = 1000;

QByteArrayView paramMagic();

// The 14 header bytes of a parameter frame.
QByteArray paramHeader(Area area, Command cmd, quint16 offset, quint16 length);

QByteArray readRequest(Area area, quint16 offset, quint16 length);
QByteArray writeRequest(Area area, quint16 offset, QByteArrayView payload);

// The header a reply must begin with: the request's area, offset and length, with the reply
// command (ReadReply or WriteReply).
QByteArray expectedReplyHeader(Area area, Command replyCmd, quint16 offset, quint16 length);

// Device side: a read reply with its payload and a write reply (header and CRC).
QByteArray readReply(Area area, quint16 offset, QByteArrayView payload);
QByteArray writeReply(Area area, quint16 offset, quint16 length);

QByteArray identityQuery();

QByteArray modbusRequest(quint8 station, quint8 function, QByteArrayView data);

// Accept rules over a receive buffer (zero-filled past the received bytes) and the number
// of bytes received into it. The leading bytes are compared in the buffer, so a reply shorter
// than the prefix is compared against the zeros after it.
// Something arrived and the buffer begins with the prefix.
bool replyBeginsWith(QByteArrayView buffer, qsizetype count, QByteArrayView prefix);

// Decoded parameter-frame header.
struct ParamHeader {
    quint8 area = 0;
    quint8 command = 0;
    quint16 offset = 0;
    quint16 length = 0;
};

// The header of bytes that begin with the magic and hold at least 14 bytes; false otherwise.
bool parseParamHeader(QByteArrayView bytes, ParamHeader* out);

// Whole size of a parameter frame given its header: 16 for a read request or a write reply,
// 16 + length for a write request or a read reply; 0 for an unknown command.
int paramFrameSize(const ParamHeader& h);

} // namespace velqo
