#pragma once

// Every page control with a numeric control id (1004, 1010, ...) carries it as the dynamic
// property "ctrlId", so the main window and tests reach controls by id, not by object name.

#include <QWidget>

namespace velqo {

inline constexpr char kCtrlIdProperty[] = "ctrlId";

void setCtrlId(QWidget* widget, int id);

// Each page's view is a dialog of its own with ids of its own, which may repeat the main
// window's (the debug page's relay buttons are 1001 and 1002, as are Set and Query). A search
// from the window does not look into a page; a search from the page does.
inline constexpr char kCtrlScopeProperty[] = "ctrlScope";
void setCtrlScope(QWidget* widget);

// The first descendant of root whose ctrlId is id, outside the id scopes below root; nullptr
// when none has it.
QWidget* findCtrl(QWidget* root, int id);

// The same, as T; nullptr when none has the id or the control is not a T.
template <class T> T* findCtrl(QWidget* root, int id) {
    return qobject_cast<T*>(findCtrl(root, id));
}

} // namespace velqo
