#include "profile_job.h"

#include "device.h"
#include "device_on_link.h"
#include "manual_scheduler.h"
#include "qt_print.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqo;

namespace {

// applyProfile against the simulated device model in virtual time.
class ProfileJobTest : public testing::Test {
protected:
    void SetUp() override {
        options.backupFolder = backups.filePath("backups");
        link.responder = [this](const QByteArray& bytes) {
            if (quietAfter >= 0 && answered >= quietAfter)
                return;
            // A device that acknowledges writes but keeps its memory: a scratch copy answers.
            sim::Device scratch = device;
            sim::Device& target = forgetfulWrites ? scratch : device;
            answered += velqo::test::feedDevice(target, link, clock.now(), bytes);
        };
    }

    ApplyReport apply(const QByteArray& json, DeviceIdentity id = {"M12V21", "W42", 1}) {
        auto read = readProfile(json);
        EXPECT_TRUE(std::holds_alternative<Profile>(read));
        std::optional<ApplyReport> report;
        applyProfile(engine, notifier, id, std::get<Profile>(read), options,
                     [&](ApplyReport r) { report = std::move(r); });
        clock.advance(120000);
        EXPECT_TRUE(report.has_value());
        EXPECT_FALSE(engine.busy());
        return report.value_or(ApplyReport{});
    }

    std::vector<QByteArray> writes() const {
        std::vector<QByteArray> out;
        for (const auto& s : link.sent)
            if (s.bytes.size() > kHeaderSize + kCrcSize) // a read request is a bare header
                out.push_back(s.bytes);
        return out;
    }

    QStringList backupFiles() const { return QDir(options.backupFolder).entryList(QDir::Files); }

    velqo::test::ManualScheduler clock;
    velqo::test::ScriptedLink link{clock};
    velqo::test::RecordingNotifier notifier;
    Engine engine{link, clock};
    sim::Device device;
    int answered = 0;
    int quietAfter = -1;
    bool forgetfulWrites = false;
    QTemporaryDir backups;
    ApplyOptions options;
};

const QByteArray kChange =
    R"({"format": "velqo-profile", "version": 1,
        "comm": {"group": 4242}, "lan": {"gateway": "192.168.0.254"}})";

} // namespace

// Only the changed ranges are written, after a backup of the device as it was, and the
// read-back holds every field.
TEST_F(ProfileJobTest, WritesOnlyTheChangedRangesAfterABackup) {
    const QByteArray before = device.memory(1);
    const ApplyReport r = apply(kChange);
    EXPECT_EQ(r.result, ApplyReport::Result::Done);
    ASSERT_EQ(r.ranges.size(), 2u);
    EXPECT_EQ(r.ranges[0].offset, kGroupOffset);
    EXPECT_EQ(r.ranges[1].offset, kLanOffset);

    // The device's memory changed in those ranges only.
    const QByteArray after = device.memory(1);
    for (int i = 0; i < before.size(); ++i) {
        const bool inRange = (i >= kGroupOffset && i < kGroupOffset + 4) ||
                             (i >= kLanOffset && i < kLanOffset + kLanLength);
        if (!inRange) {
            ASSERT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(after.mid(kGroupOffset, 4).toHex(), "00001092");
    ASSERT_EQ(r.checks.size(), 2u);
    EXPECT_TRUE(r.checks[0].held && r.checks[1].held);

    // The backup holds the device as it was, and applying it restores it.
    const QStringList files = backupFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QDir(options.backupFolder).filePath(files[0]), r.backupPath);
    EXPECT_TRUE(files[0].startsWith("M12-st1-")) << files[0].toStdString();
    QFile f(r.backupPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    options.backup = false;
    EXPECT_EQ(apply(f.readAll()).result, ApplyReport::Result::Done);
    EXPECT_EQ(device.memory(1), before);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ProfileJobTest, DryRunAndNoChangeWriteNothing) {
    options.dryRun = true;
    const ApplyReport dry = apply(kChange);
    EXPECT_EQ(dry.result, ApplyReport::Result::Done);
    EXPECT_EQ(dry.ranges.size(), 2u);
    EXPECT_EQ(dry.changes.size(), 2u);
    options.dryRun = false;
    const ApplyReport same =
        apply(R"({"format": "velqo-profile", "version": 1, "comm": {"station": 1}})");
    EXPECT_EQ(same.result, ApplyReport::Result::Done);
    EXPECT_TRUE(same.ranges.empty());
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(backupFiles().isEmpty());
}

TEST_F(ProfileJobTest, FailuresAreReportedAndNothingIsWrittenBeforeTheChecks) {
    // A LAN field for a device without the port: refused before anything is sent.
    const ApplyReport noLan = apply(kChange, {"M11V10", "W42", 1});
    EXPECT_EQ(noLan.result, ApplyReport::Result::Refused);
    EXPECT_TRUE(link.sent.empty());

    // A packet text for a group the device has switched off, the file leaving its box out.
    const ApplyReport off = apply(
        R"({"format": "velqo-profile", "version": 1, "server": {"answer": {"packet": "A"}}})");
    EXPECT_EQ(off.result, ApplyReport::Result::Refused);
    EXPECT_TRUE(off.refused.join("").startsWith("server.answer.packet"))
        << off.refused.join("").toStdString();
    EXPECT_TRUE(writes().empty());

    // Writes that are acknowledged but not kept: not verified, named per field.
    forgetfulWrites = true;
    const ApplyReport lost = apply(kChange);
    EXPECT_EQ(lost.result, ApplyReport::Result::NotVerified);
    ASSERT_EQ(lost.checks.size(), 2u);
    EXPECT_FALSE(lost.checks[0].held);
    EXPECT_EQ(lost.checks[0].path, "comm.group");

    // A device that stops answering after the first read: no answer, nothing written.
    forgetfulWrites = false;
    link.sent.clear();
    answered = 0;
    quietAfter = 1;
    EXPECT_EQ(apply(kChange).result, ApplyReport::Result::NoAnswer);
    EXPECT_TRUE(writes().empty());
}

// A caller that has just read the device (the window's diff) is planned on as it is: the
// writes come first, then the read-back.
TEST_F(ProfileJobTest, AKnownDeviceIsNotReadAgain) {
    DeviceSnapshot known;
    for (const BlockRead& r : snapshotReads(PageSet::every()))
        r.decode(known, QByteArrayView(device.memory(quint8(r.area))).sliced(r.offset, r.length));
    options.known = known;
    const ApplyReport r = apply(kChange);
    EXPECT_EQ(r.result, ApplyReport::Result::Done);
    ASSERT_EQ(link.sent.size(), 2 + snapshotReads(PageSet::every()).size());
    EXPECT_EQ(writes().size(), 2u);
    EXPECT_EQ(link.sent[0].bytes, writes()[0]);
}
