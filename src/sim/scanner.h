#pragma once

// Frame boundaries on the device's input. The device sees one byte stream that carries
// parameter frames, the identity query and Modbus RTU requests; this finds where the frame at
// the front ends, or says that the front byte cannot start one.

#include <QByteArrayView>

namespace velqo::sim {

// Longest parameter payload taken as a frame; a header announcing more is garbage. Larger
// than any area, so a request beyond an area is still consumed whole (and not answered).
inline constexpr int kMaxParamPayload = 0x400;

enum class FrameKind { Param, Identity, Modbus };

struct Scan {
    enum class Status {
        NeedMore, // the bytes so far can begin a frame; wait for the rest
        Garbage,  // the front byte begins no frame
        Frame,    // a whole frame of size bytes, its CRC good where it has one
    };
    Status status = Status::NeedMore;
    FrameKind kind = FrameKind::Param;
    qsizetype size = 0;
};

// Looks at the frame at the front of bytes.
//   4F 3F 2F 1F 5F 6F FF FE ...  parameter frame, size from its header (paramFrameSize)
//   4F 3F 2F 1F 5F 6F 00 07 FA   identity query, 9 bytes, no CRC
//   st fn ...                    Modbus RTU, its size by the function's shape
//                                (modbusRequestSize)
// A frame whose CRC fails is Garbage: the caller drops one byte and looks again.
Scan scanFrame(QByteArrayView bytes);

// The first position after the front where a whole frame lies, or -1. Used when the front
// is waiting for more bytes: a complete frame behind it shows the front to be garbage.
qsizetype nextWholeFrame(QByteArrayView bytes);

} // namespace velqo::sim
