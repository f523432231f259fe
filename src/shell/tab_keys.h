#pragma once

// Ctrl+Tab and Ctrl+Shift+Tab switch the tabs from anywhere in window. QTabWidget handles them
// only while the focus is inside it, and a list or a button of the window's bottom row keeps
// them from it; as window shortcuts they reach the tabs wherever the focus is.

class QAbstractButton;
class QKeySequence;
class QTabWidget;
class QWidget;

namespace velqo {

void addTabSwitchKeys(QWidget* window, QTabWidget* tabs);

// The button's key (F5, Ctrl+S, ...): pressed anywhere in the button's window, it clicks the
// button while the button is enabled. The button's tooltip names it ("快捷键：F5").
void setButtonKey(QAbstractButton* button, const QKeySequence& key);

} // namespace velqo
