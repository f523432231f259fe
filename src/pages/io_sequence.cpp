#include "io_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeIoPage(Engine& engine, CDLG3* view) {
    return makeBlockPage(
        engine, view, kIoArea, kIoOffset, kIoLength,
        [view](QByteArrayView p) { view->show(decodeIo(p)); },
        [view] { return encodeIo(view->record()); });
}

} // namespace velqo
