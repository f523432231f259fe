#pragma once

// Backups: the profile of a device as it was before Velqo first wrote to it, one file per
// device and time.

#include "profile.h"

#include <QDateTime>
#include <QString>

namespace velqo {

// $XDG_DATA_HOME/velqo/backups, or ~/.local/share/velqo/backups without it.
QString backupFolder();

struct SavedBackup {
    QString path;  // set when saved
    QString error; // set when not
};

// Writes json as a new file in folder (made when missing) named after the device and the
// time: "M12-st1-00-1A-2B-3C-4D-5E-20261231-120000-123.json"; an existing file is never
// replaced. The folder is made 0700 and the file 0600, whatever the umask (they hold the
// device's packets and servers). The file is flushed to disk before this returns.
SavedBackup saveBackup(const QByteArray& json, const ProfileSource& device, const QDateTime& when,
                       const QString& folder = backupFolder());

} // namespace velqo
