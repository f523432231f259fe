#pragma once

// 导出诊断包… in the About box: the diagnostics bundle of the window (see
// diagnostics_bundle.h), with 通信监视's records, through the path dialog.

#include <QStringList>

class QWidget;

namespace velqo {

class TrafficStore;

// Asks where the bundle goes (over parent), then writes it off the UI thread and says where it
// went, or why it could not be written. settings: the settings in use, "name: value" each.
void exportDiagnosticsBundle(QWidget* parent, const TrafficStore& store,
                             const QStringList& settings);

} // namespace velqo
