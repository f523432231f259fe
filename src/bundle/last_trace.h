#pragma once

// Where velqo-cli's last --trace went, so that `velqo-cli bundle` can take it: a small JSON file
// beside the backups ($XDG_DATA_HOME/velqo/last-trace.json), written when a trace file opens.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqo {

struct LastTrace {
    QString path;        // absolute
    QStringList command; // the run's arguments, after the program's name
    QDateTime started;
};

QString lastTraceRecordPath();
// False when the record cannot be written; the run goes on without it.
bool rememberTrace(const LastTrace& trace);
// Nullopt when no trace was remembered or the record is not one.
std::optional<LastTrace> lastTrace();

} // namespace velqo
