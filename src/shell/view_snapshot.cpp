/*
 * Gathers the pages' values by letting each PageView write into one shared snapshot; null views
 * are skipped.
 */
#include "view_snapshot.h"

#include "page_view.h"

namespace velqo {

DeviceSnapshot snapshotFromViews(const std::vector<QWidget*>& views) {
    DeviceSnapshot s;
    for (QWidget* view : views)
        if (auto* page = qobject_cast<PageView*>(view))
            page->intoSnapshot(s);
    return s;
}

} // namespace velqo
