#pragma once

// Where a profile field is shown: its page and its control's label as the window shows them
// ("通讯参数 · 串口2（TTL/485） · 波特率"), found from the pages' own controls: the control whose
// change moves the field's value in the snapshot of the views is the field's control.

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

namespace velqo {

struct ProfileField;

// For each of fields that a control of views shows: path -> "page · group · label". Every
// control is changed and put back with its signals blocked, so no rule or marker sees it.
QHash<QString, QString> fieldLabels(const std::vector<QWidget*>& views,
                                    const std::vector<const ProfileField*>& fields);

} // namespace velqo
