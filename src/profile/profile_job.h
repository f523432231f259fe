#pragma once

// Profiles against a device through the engine: read every block, write ranges, apply a
// profile (check, back up, write what changed, read back and verify). Used by the command line
// and the window alike.

#include "backup_store.h"
#include "line_move.h"
#include "engine.h"
#include "profile.h"

#include "notifier.h"

#include <functional>
#include <optional>

namespace velqo {

// Every block of the pages into a snapshot; none when the device gave up on a block (the
// query's give-up message has then been told through notifier).
void readDevice(Engine& engine, Notifier& notifier, const PageSet& pages,
                std::function<void(std::optional<DeviceSnapshot>)> done);

// The ranges in order, with the set's resend limit and its give-up message told through
// notifier; done(true) when every one was accepted. No success message: the caller reports.
// sending(i) as range i is first sent and wrote(i) as it is accepted, when given.
void writeDevice(Engine& engine, Notifier& notifier, const std::vector<WriteRange>& ranges,
                 std::function<void(bool)> done, std::function<void(size_t)> wrote = {},
                 std::function<void(size_t)> sending = {});

ProfileSource sourceOf(const DeviceIdentity& device, const DeviceSnapshot& values,
                       const QDateTime& when);

struct FieldCheck {
    QString path;
    bool held = false;
    QJsonValue device; // as read back
    QJsonValue file;
};

// Whether the device read back holds each value of the profile.
std::vector<FieldCheck> verify(const DeviceSnapshot& readBack, const Profile& profile);

struct ApplyReport;

// The writes of a profile over the device as read: the changed ranges in order, and with the
// line the port is open on, the moves they make, the ranges holding them last.
struct WritePlan {
    std::vector<WriteRange> ranges;
    std::vector<LineMove> moves;
};
WritePlan planWrites(const DeviceSnapshot& before, const DeviceSnapshot& wanted,
                     const PageSet& pages, const std::optional<LineSettings>& openLine);

// The station number the plan writes, when its Modbus address (the low byte) is 0: the
// broadcast address, which the debug functions never send to. A warning: the device takes it.
std::optional<QString> broadcastStationWritten(const ApplyReport& report);

// A step of applyProfile as it happens.
struct ApplyStep {
    enum class Kind {
        Planned,   // read and planned: report.changes and report.ranges are set
        BackedUp,  // report.backupPath is set
        Sending,   // report.ranges[range] is sent (a first time)
        Wrote,     // report.ranges[range] was accepted
        Following, // the ranges moving the line were sent: report.moves, reaching the device
        Followed,  // report.followedTo is where the device answered (none: nowhere)
        Verifying, // every range written; reading back
    };
    Kind kind;
    const ApplyReport& report;
    size_t range = 0;
};

struct ApplyOptions {
    bool dryRun = false;     // stop after planning: nothing written, no backup
    bool verify = true;      // read back and check every field of the profile
    bool checkModel = false; // the profile's MCU model must be the device's
    bool backup = true;      // save the device's profile before writing
    QString backupFolder = velqo::backupFolder();
    // The device as the caller has just read it (the values a diff showed): planned on without
    // reading it again.
    std::optional<DeviceSnapshot> known;
    std::function<void(const ApplyStep&)> progress;
    // The line the port is open on. With it, a range that gives the port holding it other
    // settings (report.moves) is written last, and once it has been sent follow reaches the
    // device: done gets the line it answered on, none when it answered on none. Verification
    // then reads on that line.
    std::optional<LineSettings> openLine;
    std::function<void(const std::vector<LineMove>& moves,
                       std::function<void(std::optional<LineSettings>)> done)>
        follow;
};

struct ApplyReport {
    enum class Result {
        Done,        // written (or nothing to write) and, when asked, verified
        Refused,     // the profile cannot go to this device: nothing written
        NoAnswer,    // the device gave up on a read or a write
        NotVerified, // written, but a field does not read back as the profile has it
        BackupFailed // the backup could not be saved: nothing written
    };
    Result result = Result::Done;
    QStringList refused;                  // Refused, BackupFailed: why
    std::optional<DeviceSnapshot> before; // as read first
    std::optional<DeviceSnapshot> wanted; // planned: the device once the profile is written
    std::optional<DeviceSnapshot> after;  // as read back
    std::vector<FieldDifference> changes; // the fields that differed
    std::vector<WriteRange> ranges;       // planned: written unless the result says otherwise
    std::vector<LineMove> moves;          // planned: the ranges that move the open line (last)
    std::optional<LineSettings> followedTo; // Followed: the line the device answered on
    size_t written = 0;                   // how many of ranges were accepted
    QString backupPath;
    std::vector<FieldCheck> checks; // when verified
};

// The changes of the report whose bytes all lie in the ranges written so far (all of them once
// every range is written): what a failure part way has changed on the device.
std::vector<FieldDifference> changesWritten(const ApplyReport& report, const Profile& profile,
                                            const PageSet& pages);

// Reads the device, plans the writes of the profile's changed ranges, backs up, writes and
// verifies, as options say; done gets the report. The engine must be idle.
void applyProfile(Engine& engine, Notifier& notifier, const DeviceIdentity& device,
                  const Profile& profile, const ApplyOptions& options,
                  std::function<void(ApplyReport)> done);

} // namespace velqo
