#pragma once

// What the pages show, as one snapshot: each view's record, the packet groups as their sets
// would write them.

#include "device_snapshot.h"

#include <QWidget>

#include <vector>

namespace velqo {

// The views of the pages in any order; a view that is no parameter page (the debug page, a
// placeholder) is passed over, and the fields of a page not among them stay at their defaults.
DeviceSnapshot snapshotFromViews(const std::vector<QWidget*>& views);

} // namespace velqo
