#pragma once

// Every page control with a numeric control id (1004, 1010, ...) carries it as the dynamic
// property "ctrlId", so the main window and tests reach controls by id, not by object name.

#include <QWidget>

namespace velqo {

inline constexpr char kCtrlIdProperty[] = "ctrlId";

void setCtrlId(QWidget* widget, int id);

// The first descendant of root whose ctrlId is id; nullptr when none has it. Ids are unique
// within a dialog: the search does not enter a page inside root.
QWidget* findCtrl(QWidget* root, int id);

// The same, as T; nullptr when none has the id or the control is not a T.
template <class T> T* findCtrl(QWidget* root, int id) {
    return qobject_cast<T*>(findCtrl(root, id));
}

} // namespace velqo
