#pragma once

// The backup of a session: before Velqo first writes to the device it saves the device's
// profile as it was. The blocks come from the replies the engine already accepted (the
// start-up chain, the pages' queries); only a block never read is read first.

#include "device_identity.h"
#include "device_snapshot.h"
#include "engine.h"
#include "notifier.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace velqo {

class SessionBackup final : public QObject {
    Q_OBJECT
public:
    SessionBackup(Engine& engine, Notifier& notifier, QObject* parent = nullptr);

    void setDevice(const DeviceIdentity& device) { device_ = device; }
    const DeviceIdentity& device() const { return device_; }
    void setFolder(const QString& folder) { folder_ = folder; }
    const QString& folder() const { return folder_; }

    // Runs write once the backup is saved (written off the UI thread while the engine is held),
    // or at once when the session has one; writes asked for while it is being saved wait for it. A backup that
    // cannot be saved is shown in a "警告" box, and so is a device that does not answer the
    // read: write is then not called. The engine must be idle.
    void beforeWrite(std::function<void()> write);
    bool saved() const { return !path_.isEmpty(); }
    // Another device: its own backup before its first write, from its own replies.
    void reset() {
        path_.clear();
        replies_.clear();
    }
    const QString& path() const { return path_; }

    // The device as the accepted replies show it; none while some block was never read.
    std::optional<DeviceSnapshot> lastRead() const;

signals:
    // The session's backup is saved at path (once a session, before its first write).
    void backupSaved(const QString& path);

private:
    void record(const QByteArray& request, const QByteArray& reply);
    void save(const DeviceSnapshot& snapshot);

    Engine& engine_;
    Notifier& notifier_;
    DeviceIdentity device_;
    QString folder_;
    QString path_;
    std::map<QByteArray, QByteArray> replies_; // read request frame -> its payload
    std::vector<std::function<void()>> waiting_; // writes while the backup is being saved
};

} // namespace velqo
