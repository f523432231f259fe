#include "io_sequence.h"

namespace velqo {

std::unique_ptr<Page> makeIoPage(Engine& engine, CDLG3* view) {
    return makeTablePage<IoRecord>(
        engine, view, kIoTable, {[view] { return view->record(); },
        [view](const IoRecord& r, std::size_t) { view->show(r); }});
}

} // namespace velqo
