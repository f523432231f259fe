#include "rtu_block.h"

#include "codec_rules.h"
#include "text.h"

namespace velqo {

namespace {

bool isFlag(int byte) {
    return byte == kRtuIoExpansion || byte == kRtuUpload;
}

} // namespace

int rtuNumber(const QString& text) {
    return atoi32(text);
}

RtuCells decodeRtu(QByteArrayView payload) {
    const auto b = blockBytes<kRtuLength>(payload);
    RtuCells cells;
    for (int i = 0; i < kRtuLength; ++i)
        cells[i] = QString::number(isFlag(i) && b[i] > 1 ? 1 : b[i]);
    return cells;
}

QByteArray encodeRtu(const RtuCells& cells) {
    QByteArray out(kRtuLength, '\0');
    for (int i = 0; i < kRtuLength; ++i) {
        const quint8 low = quint8(quint32(rtuNumber(cells[i])) & 0xFFu);
        out[i] = char(isFlag(i) ? (low == 1 ? 1 : 0) : low);
    }
    return out;
}

} // namespace velqo
