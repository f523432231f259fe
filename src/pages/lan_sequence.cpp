#include "lan_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeLanPage(Engine& engine, CDLG6* view) {
    return makeBlockPage(
        engine, view, kLanArea, kLanOffset, kLanLength,
        [view](QByteArrayView p) { view->show(decodeLan(p)); },
        [view] { return encodeLan(view->record()); });
}

} // namespace velqo
