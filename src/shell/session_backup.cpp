/*
 * Keeps accepted read replies by their request frame and holds back writes until a snapshot of the
 * device is on disk. beforeWrite queues the write and gets the snapshot from those replies or a
 * fresh read; save then stores it and runs the queue. A non-empty path_ marks the session as
 * backed up, which ends the recording and lets later writes straight through.
 */
#include "session_backup.h"
#include "outcome_texts.h"

#include "backup_store.h"
#include "file_writer.h"
#include "profile_job.h"
#include "tr.h"

#include <QDateTime>

namespace velqo {

SessionBackup::SessionBackup(Engine& engine, Notifier& notifier, QObject* parent)
    : QObject(parent), engine_(engine), notifier_(notifier), folder_(backupFolder()) {
    connect(&engine_, &Engine::replyAccepted, this, &SessionBackup::record);
}

void SessionBackup::record(const QByteArray& request, const QByteArray& reply) {
    if (saved())
        return; // only the device as it was before the first write is ever needed
    for (const BlockRead& r : snapshotReads(PageSet::every()))
        if (readBlock(r.area, r.offset, r.length).frame == request) {
            // Without the header this is the payload that decode takes in lastRead; a repeated
            // read replaces the earlier reply.
            replies_[request] = reply.mid(kHeaderSize);
            return;
        }
}

std::optional<DeviceSnapshot> SessionBackup::lastRead() const {
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(PageSet::of(device_))) {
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
    waiting_.push_back(std::move(write));
    // Only the first caller starts the backup: a second one makes the size 2 and just joins the
    // queue.
    if (waiting_.size() > 1)
        return; // the backup is on its way
    if (const auto known = lastRead()) {
        save(*known);
        return;
    }
    readDevice(engine_, notifier_, PageSet::of(device_), [this](std::optional<DeviceSnapshot> s) {
        if (s)
            save(*s);
        else
            waiting_.clear(); // a give-up has shown its own message
    });
}

void SessionBackup::save(const DeviceSnapshot& snapshot) {
    const QDateTime now = QDateTime::currentDateTime();
    const ProfileSource source = sourceOf(device_, snapshot, now);
    const QByteArray json = profileJson(snapshot, source, PageSet::of(device_));
    // The engine is held meanwhile: every button that would start an exchange is locked, as
    // while the write itself runs.
    engine_.acquire();
    writeOffThread(
        this, [json, source, now, folder = folder_] { return saveBackup(json, source, now, folder); },
        [this](const SavedBackup& result) {
            engine_.release();
            // Emptied on either outcome, so after a failure the next write starts a new backup
            // instead of joining a queue nobody runs. path_ is set before the writes run, so one
            // that calls beforeWrite again goes straight through.
            const auto writes = std::exchange(waiting_, {});
            if (result.path.isEmpty()) {
                notifier_.notify(
                    messages::warning(Tr::tr("未能保存备份，未写入设备。\n%1").arg(result.error)));
                return;
            }
            path_ = result.path;
            emit backupSaved(path_);
            for (const auto& write : writes)
                write();
        });
}

} // namespace velqo
