#pragma once

#include "page.h"
#include "rtu_page.h"

#include <memory>

namespace velqo {

// The RTU page: one read and one write of the whole 40-byte block through the grid. Once the
// device is identified the friendly controls are disabled, and enabled again on B7706
// firmware; each selection of the tab applies the version lock to the grid.
std::unique_ptr<Page> makeRtuPage(Engine& engine, Notifier& notifier, CDLG4* view);

} // namespace velqo
