#pragma once

// A read-only edit says why it is, and what unlocks it, in its tooltip (which a screen reader
// announces as its description); an editable one has no such tooltip. How a read-only edit
// looks is the application's one rule (window_behaviour.h).

#include <QString>

class QLineEdit;

namespace velqo {

void setReadOnlyFor(QLineEdit* edit, bool readOnly, const QString& unlock);

// The unlock texts the pages share.
QString tickToEdit(const QString& box);     // 勾选"box"后可编辑
QString pressToEdit(const QString& button); // 点击"button"后可修改

} // namespace velqo
