#include "block_steps.h"

namespace velqo {

Step readStep(Area area, quint16 offset, quint16 length,
              std::function<void(QByteArrayView payload)> accepted) {
    return {
        [=] { return readBlock(area, offset, length); },
        [accepted = std::move(accepted)](QByteArrayView rx) { accepted(rx.sliced(kHeaderSize)); }};
}

Step writeStep(Area area, quint16 offset, std::function<QByteArray()> payload) {
    return {[=] { return writeBlock(area, offset, payload()); }, nullptr};
}

} // namespace velqo
