/*
 * Decides from the bytes alone where the frame at the front of the input ends. scanFrame() picks
 * the branch by the magic, the branch finds the size, and whole() settles waiting, CRC and
 * success. Nothing is kept between calls, so the caller hands in the bytes again from the front
 * once more have arrived.
 */
#include "scanner.h"

#include "crc.h"
#include "frames.h"
#include "modbus_map.h"

namespace velqo::sim {
namespace {

constexpr char kIdentityTail[3] = {'\x00', '\x07', '\xFA'};
constexpr int kMagicShared = 6; // bytes the identity query shares with the parameter magic

Scan needMore() {
    return {Scan::Status::NeedMore, FrameKind::Param, 0};
}
Scan garbage() {
    return {Scan::Status::Garbage, FrameKind::Param, 0};
}

// Bytes behind the frame do no harm: the CRC is taken over the first size bytes only, once all of
// them are there.
Scan whole(QByteArrayView bytes, FrameKind kind, qsizetype size, bool checkCrc) {
    if (bytes.size() < size)
        return {Scan::Status::NeedMore, kind, size};
    if (checkCrc && !crcOk(bytes.first(size)))
        return garbage();
    return {Scan::Status::Frame, kind, size};
}

// Front bytes known to match the six shared magic bytes.
Scan scanMagic(QByteArrayView bytes) {
    const QByteArrayView magic = paramMagic();
    if (bytes.size() <= kMagicShared)
        return needMore();
    const char b6 = bytes[6];
    if (b6 == magic[6]) {
        if (bytes.size() >= 8 && bytes[7] != magic[7])
            return garbage();
        ParamHeader h;
        if (!parseParamHeader(bytes, &h))
            return needMore();
        const int size = paramFrameSize(h);
        if (size == 0 || h.length > kMaxParamPayload)
            return garbage();
        return whole(bytes, FrameKind::Param, size, true);
    }
    if (b6 == kIdentityTail[0]) {
        // Tests as much of the tail as has come: 00 07 waits for the ninth byte, 00 08 is refused
        // at once.
        for (int i = 1; i < 3 && 6 + i < bytes.size(); ++i)
            if (bytes[6 + i] != kIdentityTail[i])
                return garbage();
        return whole(bytes, FrameKind::Identity, kIdentitySize, false);
    }
    return garbage();
}

Scan scanModbus(QByteArrayView bytes) {
    const int size = modbusRequestSize(bytes);
    if (size < 0)
        return garbage();
    if (size == 0)
        return needMore();
    return whole(bytes, FrameKind::Modbus, size, true);
}

} // namespace

Scan scanFrame(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return needMore();
    const QByteArrayView magic = paramMagic();
    if (bytes[0] == magic[0]) {
        const qsizetype n = qMin<qsizetype>(bytes.size(), kMagicShared);
        qsizetype match = 1;
        while (match < n && bytes[match] == magic[match])
            ++match;
        // A short but matching beginning such as 4F 3F also lands here and waits, while 4F 03 goes
        // on to Modbus and 4F 3F 00 is garbage.
        if (match == n)
            return scanMagic(bytes);
        // 0x4F is also a station number; 0x3F is no Modbus function, so a mismatch at
        // byte 1 can only be a Modbus request to station 0x4F.
        if (match > 1)
            return garbage();
    }
    return scanModbus(bytes);
}

qsizetype nextWholeFrame(QByteArrayView bytes) {
    // Only a finished frame counts; a tail that merely needs more bytes proves nothing about the
    // front.
    for (qsizetype i = 1; i < bytes.size(); ++i)
        if (scanFrame(bytes.sliced(i)).status == Scan::Status::Frame)
            return i;
    return -1;
}

} // namespace velqo::sim
