#pragma once

#include "lan_page.h"
#include "page.h"

#include <memory>

namespace velqo {

// The LAN page: one read and one write of the 26-byte block, shown in and gathered from view.
std::unique_ptr<Page> makeLanPage(Engine& engine, Notifier& notifier, CDLG6* view);

} // namespace velqo
