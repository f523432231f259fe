#include "lan_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeLanPage(Engine& engine, CDLG6* view) {
    return makeTablePage<LanRecord>(
        engine, view, kLanTable, {[view] { return view->record(); },
        [view](const LanRecord& r, std::size_t) { view->show(r); }});
}

} // namespace velqo
