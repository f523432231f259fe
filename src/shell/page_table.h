#pragma once

// The main window's pages, in tab order. The window loops over this table and knows no page
// by its type: each entry says its tab text, its key in the page registry and how the page is
// made; which devices have the page and whether the start-up chain reads it come from the
// registry (device_snapshot.h).

#include "device_snapshot.h"
#include "page.h"

#include <functional>
#include <memory>
#include <vector>

namespace velqo {

struct PageEntry {
    QString tabText;
    // The page's key in the page registry; empty for a page that holds no device parameters
    // (the debug page): always present, not read by the start-up chain.
    QString key;
    // Empty while this version has no such page: the tab shows a placeholder.
    std::function<std::unique_ptr<Page>(Engine&, Notifier&)> make;

    // Whether the device has the page's tab. A page whose tab is absent still exists, hidden,
    // and takes part in the chain.
    bool present(const DeviceIdentity& device) const {
        return key.isEmpty() || PageSet::of(device).has(key);
    }
    bool inChain() const { return !key.isEmpty(); }
};

std::vector<PageEntry> pageTable();


} // namespace velqo
