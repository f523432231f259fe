#pragma once

#include "io_page.h"
#include "page.h"

#include <memory>

namespace velqo {

// The IO page: one read and one write of the 16-byte block, shown in and gathered from view.
std::unique_ptr<Page> makeIoPage(Engine& engine, Notifier& notifier, CDLG3* view);

} // namespace velqo
