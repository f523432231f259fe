/*
 * Keeps one small JSON record of the last trace, which rememberTrace replaces and lastTrace reads
 * back. Both take the location from lastTraceRecordPath, and the keys and date format must match
 * between them.
 */
#include "last_trace.h"

#include "backup_store.h"
#include "input_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace velqo {

QString lastTraceRecordPath() {
    // The data folder the backups live in.
    return QFileInfo(backupFolder()).path() + QStringLiteral("/last-trace.json");
}

bool rememberTrace(const LastTrace& trace) {
    const QString path = lastTraceRecordPath();
    // The data folder may not exist yet when no backup has been made.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    const QJsonObject o{
        {QStringLiteral("path"), trace.path},
        {QStringLiteral("command"), QJsonArray::fromStringList(trace.command)},
        {QStringLiteral("started"), trace.started.toString(Qt::ISODateWithMs)},
    };
    // A save file keeps the older record in place unless commit() succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    return file.commit();
}

std::optional<LastTrace> lastTrace() {
    const InputFile file = readInputFile(lastTraceRecordPath());
    if (!file.error.isEmpty())
        return std::nullopt;
    // Text that is not a JSON object gives an empty object, hence an empty path, which the check
    // below turns into nullopt.
    const QJsonObject o = QJsonDocument::fromJson(file.bytes).object();
    LastTrace t;
    t.path = o.value(QLatin1String("path")).toString();
    for (const QJsonValue& v : o.value(QLatin1String("command")).toArray())
        t.command << v.toString();
    t.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(),
                                      Qt::ISODateWithMs);
    if (t.path.isEmpty() || !QDir::isAbsolutePath(t.path))
        return std::nullopt;
    return t;
}

} // namespace velqo
