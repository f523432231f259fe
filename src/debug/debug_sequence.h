#pragma once

#include "debug_page.h"
#include "page.h"

#include <memory>

namespace velqo {

// Warnings shown before anything is sent.
QString noStationWarning();    // the station edit gives 0, the broadcast address
QString invalidClockWarning(); // the clock edits hold no time the device can keep

// The debug page: one Modbus exchange per button, to the station the edit shows, with the
// page's buttons following the engine's busy signal. It has no query or set of its own; the
// station edit follows the communication page through the window's sync (and starts with the
// station the handshake read).
std::unique_ptr<Page> makeDebugPage(Engine& engine, Notifier& notifier, CDLG5* view);

} // namespace velqo
