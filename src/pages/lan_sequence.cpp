/*
 * Builds the LAN page on kLanTable; view is kept by pointer and must outlive its use.
 */
#include "lan_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeLanPage(Engine& engine, Notifier& notifier, CDLG6* view) {
    return makeTablePage<LanRecord>(
        engine, notifier, view, kLanTable, {[view] { return view->record(); },
        [view](const LanRecord& r, std::size_t) { view->show(r); }});
}

} // namespace velqo
