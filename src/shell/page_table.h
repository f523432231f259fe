#pragma once

// The main window's pages, in tab order. The window loops over this table and knows no page
// by its type: each entry says its tab text, whether its tab is present for a device, whether
// the start-up chain reads it, and how the page is made.

#include "page.h"

#include <functional>
#include <memory>
#include <vector>

namespace velqo {

struct PageEntry {
    QString tabText;
    // Empty: the tab is always present. A page whose tab is absent still exists, hidden, and
    // takes part in the chain.
    std::function<bool(const DeviceIdentity&)> present;
    bool inChain = true;
    // Empty while this version has no such page: the tab shows a placeholder.
    std::function<std::unique_ptr<Page>(Engine&, Notifier&)> make;
};

std::vector<PageEntry> pageTable();


} // namespace velqo
