/*
 * Converts between wire bytes and list indexes, using the same list sizes both ways.
 */
#include "io_block.h"

namespace velqo {

IoRecord decodeIo(QByteArrayView payload) {
    const auto b = blockBytes<kIoLength>(payload);
    IoRecord r;
    for (int i = 0; i < kIoInputs; ++i) {
        // For IN2 the type is byte 2 and the range byte 8 + 2 = 10.
        r.type[i] = listIndex(b[i], kIoTypeCount);
        r.range[i] = listIndex(b[kIoInputs + i], kIoRangeCount);
    }
    return r;
}

QByteArray encodeIo(const IoRecord& r) {
    QByteArray out(kIoLength, '\0');
    for (int i = 0; i < kIoInputs; ++i) {
        out[i] = char(listCode(r.type[i], kIoTypeCount));
        out[kIoInputs + i] = char(listCode(r.range[i], kIoRangeCount));
    }
    return out;
}

} // namespace velqo
