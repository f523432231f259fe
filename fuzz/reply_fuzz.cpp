// Reply checks: whatever comes over the line, a read or Modbus reply that is accepted is exactly
// the reply the request's device would send (it re-encodes to the same bytes), and an accepted
// write reply begins with the device's header. Half the inputs get their header, size and CRC
// fixed up, so that mutants reach past the cheap checks, with the input's bytes after the reply
// or (mode bit 1) before it. The reply found among bytes of more than one frame is held to the
// same, is accepted on its own and lies within them; bytes accepted whole give it at their start.
//   input: [mode] [kind] [offset lo] [length] bytes...

#include "crc.h"
#include "engine.h"
#include "fuzz_check.h"

#include <QByteArray>

using namespace velqo;

namespace {

QByteArray buffer(const QByteArray& bytes) {
    QByteArray b(kRxFrameSize, '\0');
    b.replace(0, qMin<qsizetype>(bytes.size(), kRxFrameSize), bytes.left(kRxFrameSize));
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const bool fixUp = data[0] & 1;
    const int kind = data[1] % 4;
    const quint16 offset = quint16(0x0100 | data[2]);
    const quint16 length = quint16(1 + data[3] % 134);
    QByteArray rx(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));

    Request request;
    switch (kind) {
    case 0:
        request = readBlock(Area::Params, offset, length);
        break;
    case 1:
        request = writeBlock(Area::Rtu, offset, QByteArray(length, '\0'));
        break;
    case 2: // read coils of station 1: the reply carries one data byte
        request =
            modbus(1, 0x01, QByteArray::fromHex("00000008"), QByteArray::fromHex("010101"), 6);
        break;
    default: // read 8 input registers (16 data bytes)
        request =
            modbus(1, 0x04, QByteArray::fromHex("00000008"), QByteArray::fromHex("010410"), 21);
        break;
    }
    if (fixUp) {
        // A write reply states no size: its header and a CRC.
        const int whole = request.replySize ? request.replySize : kHeaderSize + kCrcSize;
        QByteArray reply = rx.left(whole - kCrcSize);
        reply.resize(whole - kCrcSize, '\0');
        reply.replace(0, request.replyPrefix.size(), request.replyPrefix);
        const QByteArray around = rx.mid(whole - kCrcSize).left(kRxFrameSize - whole);
        rx = data[0] & 2 ? around + withCrc(reply) : withCrc(reply) + around;
    }
    const std::optional<ReplySpan> found = findReply(request, rx);
    if (acceptReply(request, buffer(rx), rx.size()))
        FUZZ_CHECK(found && found->at == 0);
    if (!found)
        return 0;
    FUZZ_CHECK(found->at >= 0 && found->size > 0 && found->at + found->size <= rx.size());
    rx = rx.mid(found->at, found->size);
    FUZZ_CHECK(acceptReply(request, buffer(rx), rx.size()));

    // A write reply is judged on its header alone: that must be the device's, whatever follows.
    if (kind == 1) {
        FUZZ_CHECK(rx.size() >= kHeaderSize &&
                   rx.first(kHeaderSize) ==
                       writeReply(Area::Rtu, offset, length).first(kHeaderSize));
        return 0;
    }
    // Accepted: it must be the reply the device would send, byte for byte.
    QByteArray expected;
    switch (kind) {
    case 0:
        expected = readReply(Area::Params, offset, rx.mid(kHeaderSize, length));
        break;
    case 1:
        expected = writeReply(Area::Rtu, offset, length);
        break;
    default:
        expected = withCrc(request.replyPrefix + rx.mid(3, request.replySize - 5));
        break;
    }
    FUZZ_CHECK(rx == expected);
    return 0;
}
