#pragma once

// Ctrl+Tab and Ctrl+Shift+Tab switch the tabs from anywhere in window. QTabWidget handles them
// only while the focus is inside it, and a list or a button of the window's bottom row keeps
// them from it; as window shortcuts they reach the tabs wherever the focus is.

class QTabWidget;
class QWidget;

namespace velqo {

void addTabSwitchKeys(QWidget* window, QTabWidget* tabs);

} // namespace velqo
