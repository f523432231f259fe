#include "session_backup.h"

#include "backup_store.h"
#include "profile_job.h"

#include <QDateTime>

namespace velqo {

SessionBackup::SessionBackup(Engine& engine, QObject* parent)
    : QObject(parent), engine_(engine), folder_(backupFolder()) {
    connect(&engine_, &Engine::replyAccepted, this, &SessionBackup::record);
}

void SessionBackup::record(const QByteArray& request, const QByteArray& reply) {
    if (saved())
        return; // only the device as it was before the first write is ever needed
    for (const BlockRead& r : snapshotReads(true))
        if (readBlock(r.area, r.offset, r.length).frame == request) {
            replies_[request] = reply.mid(kHeaderSize);
            return;
        }
}

std::optional<DeviceSnapshot> SessionBackup::lastRead() const {
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(hasLanPort(device_))) {
        const auto it = replies_.find(readBlock(r.area, r.offset, r.length).frame);
        if (it == replies_.end())
            return std::nullopt;
        r.decode(s, it->second);
    }
    return s;
}

void SessionBackup::beforeWrite(std::function<void()> write) {
    if (saved()) {
        write();
        return;
    }
    if (const auto known = lastRead()) {
        save(*known, write);
        return;
    }
    readDevice(engine_, hasLanPort(device_), [this, write](std::optional<DeviceSnapshot> s) {
        if (s)
            save(*s, write); // a give-up has shown its own message
    });
}

void SessionBackup::save(const DeviceSnapshot& snapshot, const std::function<void()>& write) {
    const QDateTime now = QDateTime::currentDateTime();
    const ProfileSource source = sourceOf(device_, snapshot, now);
    const SavedBackup result =
        saveBackup(profileJson(snapshot, source, hasLanPort(device_)), source, now, folder_);
    if (result.path.isEmpty()) {
        engine_.notifier().notify(
            messages::warning(QStringLiteral("未能保存备份，未写入设备。\n%1").arg(result.error)));
        return;
    }
    path_ = result.path;
    write();
}

} // namespace velqo
