#pragma once

// The window's first show in steps. A whole first paint of the window and a full page takes
// about 10 ms, a stall the serial line would feel. The window paints first without the page's
// groups, which then paint one per turn of the event loop (about 1 ms each); the layout stays
// as it is.

class QWidget;

namespace velqo {

// Shows window, page's direct children (page may be null) painting one a turn after it.
void showInSteps(QWidget* window, QWidget* page);

} // namespace velqo
