/*
 * Writes a device's profile text to a new file in a private folder and answers with either its
 * path or an error. The file name is built from what is known of the device plus the time, and the
 * attempt is repeated with a counter while the name is taken. A path comes back only after the
 * bytes have been synced to disk.
 */
#include "backup_store.h"

#include "file_sync.h"
#include "tr.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace velqo {

QString backupFolder() {
    // The XDG base directory rules want an absolute path here, so a relative one counts as unset.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/velqo/backups");
}

namespace {

// Letters, digits and '-' only: a value from the device never names a folder.
QString safe(const QString& text) {
    // A run of other characters becomes one '_': "a:/b" gives "a_b".
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9-]+"));
    return QString(text).replace(other, QStringLiteral("_"));
}

} // namespace

SavedBackup saveBackup(const QByteArray& json, const ProfileSource& device, const QDateTime& when,
                       const QString& folder) {
    // A backup holds the device's login and heartbeat packets, APN and servers: the folder and
    // its files are the user's alone, whatever the umask.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {{}, Tr::tr("无法创建备份文件夹 %1").arg(folder)};
    QStringList parts;
    if (!device.mcu.isEmpty())
        parts << safe(modelCode(device.mcu));
    if (device.station)
        parts << QStringLiteral("st%1").arg(*device.station);
    if (!device.mac.isEmpty())
        parts << safe(device.mac);
    parts << when.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString stem = QDir(folder).filePath(parts.join(u'-'));
    for (int n = 1; n < 1000; ++n) {
        const QString path =
            n == 1 ? stem + QStringLiteral(".json") : QStringLiteral("%1-%2.json").arg(stem).arg(n);
        QFile f(path);
        // NewOnly makes the existence check and the creation one step, so another process cannot
        // put a file there in between.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFile::ReadOwner | QFile::WriteOwner)) {
            if (QFile::exists(path))
                continue;
            return {{}, Tr::tr("无法写入备份文件 %1：%2").arg(path, f.errorString())};
        }
        // The mode is set before the first byte goes in, and flush empties QFile's own buffer,
        // without which the sync would miss data.
        const bool written = f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                             f.write(json) == json.size() && f.flush();
        const bool synced = written && syncToDisk(f);
        f.close();
        if (!synced) {
            QFile::remove(path);
            return {{}, Tr::tr("无法写入备份文件 %1").arg(path)};
        }
        return {path, {}};
    }
    return {{}, Tr::tr("无法写入备份文件 %1").arg(stem)};
}

} // namespace velqo
