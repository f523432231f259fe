/*
 * Builds and takes apart the byte frames of the serial line, with no state beyond two constant
 * byte sequences. Parameter frames start from one shared header builder; requests and device-side
 * replies add a payload where they carry one and pass through withCrc last. Replies are recognised
 * by their leading bytes, and a decoded header gives the size of its whole frame.
 */
#include "frames.h"

#include "crc.h"

namespace velqo {
namespace {

constexpr char kMagic[8] = {'\x4F', '\x3F', '\x2F', '\x1F', '\x5F', '\x6F', '\xFF', '\xFE'};
constexpr char kIdentity[kIdentitySize] = {'\x4F', '\x3F', '\x2F', '\x1F', '\x5F',
                                           '\x6F', '\x00', '\x07', '\xFA'};

// Low byte first: 0x0102 goes out as 02 01.
void appendLe16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

QByteArrayView paramMagic() {
    return QByteArrayView(kMagic, sizeof kMagic);
}

QByteArray paramHeader(Area area, Command cmd, quint16 offset, quint16 length) {
    QByteArray h(kMagic, sizeof kMagic);
    h.reserve(kHeaderSize + kCrcSize);
    h.append(char(area));
    h.append(char(cmd));
    appendLe16(h, offset);
    appendLe16(h, length);
    return h;
}

QByteArray readRequest(Area area, quint16 offset, quint16 length) {
    return withCrc(paramHeader(area, Command::ReadRequest, offset, length));
}

// The header's length field has 16 bits, so the payload may hold at most 65535 bytes.
QByteArray writeRequest(Area area, quint16 offset, QByteArrayView payload) {
    QByteArray f = paramHeader(area, Command::WriteRequest, offset, quint16(payload.size()));
    f.append(payload.data(), payload.size());
    return withCrc(f);
}

QByteArray expectedReplyHeader(Area area, Command replyCmd, quint16 offset, quint16 length) {
    return paramHeader(area, replyCmd, offset, length);
}

QByteArray readReply(Area area, quint16 offset, QByteArrayView payload) {
    QByteArray f = paramHeader(area, Command::ReadReply, offset, quint16(payload.size()));
    f.append(payload.data(), payload.size());
    return withCrc(f);
}

QByteArray writeReply(Area area, quint16 offset, quint16 length) {
    return withCrc(paramHeader(area, Command::WriteReply, offset, length));
}

QByteArray identityQuery() {
    // The size is passed because the seventh byte is zero and would end a C string.
    return QByteArray(kIdentity, kIdentitySize);
}

QByteArray modbusRequest(quint8 station, quint8 function, QByteArrayView data) {
    QByteArray f;
    f.reserve(2 + data.size() + kCrcSize);
    f.append(char(station));
    f.append(char(function));
    f.append(data.data(), data.size());
    return withCrc(f);
}

bool replyBeginsWith(QByteArrayView buffer, qsizetype count, QByteArrayView prefix) {
    return count > 0 && buffer.startsWith(prefix);
}

bool parseParamHeader(QByteArrayView bytes, ParamHeader* out) {
    if (bytes.size() < kHeaderSize || !bytes.startsWith(paramMagic()))
        return false;
    out->area = quint8(bytes[8]);
    out->command = quint8(bytes[9]);
    // The quint8 casts keep a byte of 0x80 or more from sign-extending into the high bits. Bytes
    // 02 01 give 0x02 | 0x01 << 8 = 0x0102.
    out->offset = quint16(quint8(bytes[10]) | quint8(bytes[11]) << 8);
    out->length = quint16(quint8(bytes[12]) | quint8(bytes[13]) << 8);
    return true;
}

// In a read request or a write reply, length counts bytes the frame itself does not carry. Reading
// 18 bytes takes a 16-byte request and a 14 + 18 + 2 = 34-byte reply.
int paramFrameSize(const ParamHeader& h) {
    switch (Command(h.command)) {
    case Command::ReadRequest:
    case Command::WriteReply:
        return kHeaderSize + kCrcSize;
    case Command::WriteRequest:
    case Command::ReadReply:
        return kHeaderSize + h.length + kCrcSize;
    }
    return 0;
}

} // namespace velqo
