#pragma once

// The main window's size and position, kept from one run to the next in the user's own
// settings (QSettings: ~/.config/velqo/window.ini on Linux, the registry's user hive on
// Windows), never in 系统配置.ini, whose keys the Windows tool shares.

class QWidget;

namespace velqo {

// Restores window's last geometry now, and saves it each time the window hides (closing
// hides it first, as does a lost port).
void rememberGeometry(QWidget* window);

// Makes window at most as large as the available part of its screen, and moves it inside it.
void fitToScreen(QWidget* window);

} // namespace velqo
