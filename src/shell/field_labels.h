#pragma once

// Where a profile field is shown: its page and its control's label as the window shows them
// ("通讯参数 · 串口2（TTL/485） · 波特率"), found from the pages' own controls: a control whose
// change (taken up by the controls that follow it) moves the field's value in the snapshot of
// the views shows the field; of several, the one that shows the field's value itself, then one
// a label on screen names (上传周期 rather than the two grid cells that hold the period). A
// field no one control moves (a packet group that is off with its packet empty) is moved by
// its check box and a control beside it changed together.

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

namespace velqo {

struct ProfileField;

// For each of fields that a control of views shows: path -> "page · group · label". Every
// control is changed and put back with the signals of its page blocked, so no rule or marker
// sees it.
QHash<QString, QString> fieldLabels(const std::vector<QWidget*>& views,
                                    const std::vector<const ProfileField*>& fields);

} // namespace velqo
