/*
 * Binds the IO view to the generic table page; queries and sets then follow kIoTable.
 */
#include "io_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeIoPage(Engine& engine, Notifier& notifier, CDLG3* view) {
    return makeTablePage<IoRecord>(
        engine, notifier, view, kIoTable, {[view] { return view->record(); },
        [view](const IoRecord& r, std::size_t) { view->show(r); }});
}

} // namespace velqo
