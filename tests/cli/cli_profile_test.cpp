// dump, diff, apply and provision against simulated devices, through the real velqo-cli.

#include "cli_runner.h"
#include "device_snapshot.h"
#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace velqo;
using velqo::test::CliRun;
using velqo::test::SimThread;

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

class CliProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Backups go under the scratch folder, never to the user's.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    }

    SimThread& device(const std::function<void(sim::Simulator&)>& configure = {}) {
        sims.push_back(std::make_unique<SimThread>());
        EXPECT_TRUE(sims.back()->start(nullptr, configure));
        return *sims.back();
    }

    CliRun cli(const QStringList& args) {
        return velqo::test::runCli(velqo::test::binDir() + "/velqo-cli", {args}).front();
    }

    QString write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }

    static QByteArray memory(SimThread& sim, quint8 area) {
        QByteArray m;
        sim.with([&](sim::Simulator& s) { m = s.device().memory(area); });
        return m;
    }

    // The bytes of every range the pages write.
    static QByteArray pageBytes(SimThread& sim) {
        QByteArray out;
        for (const WriteRange& w : writeRanges(DeviceSnapshot{}, true))
            out += memory(sim, quint8(w.area)).mid(w.offset, w.bytes.size());
        return out + memory(sim, 1).mid(kTargetNameOffset, 60);
    }

    QStringList backups() const {
        return QDir(dir.filePath("data/velqo/backups")).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimThread>> sims;
};

QJsonObject json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

QJsonObject pagesOf(QJsonObject profile) {
    profile.remove("taken");
    return profile;
}

} // namespace

// dump -> change behind the tool's back -> diff names it -> apply writes it back alone, after
// a backup -> diff is clean; and the dump applied to another device leaves it byte-identical
// in every range the pages write.
TEST_F(CliProfileTest, DumpDiffApplyRoundTrip) {
    SimThread& a = device();
    const CliRun dump = cli({"--port", a.portPath(), "dump", "--json"});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    const QJsonObject profile = json(dump.out);
    EXPECT_EQ(profile["format"].toString(), "velqo-profile");
    EXPECT_EQ(profile["comm"]["group"].toInt(), 1001);
    const QString file = write("a.json", dump.out.toUtf8());

    const QByteArray before = memory(a, 1);
    ASSERT_TRUE(a.control("write 1 F 00000007").ok); // comm.group 7
    const CliRun diff = cli({"diff", file, "--port", a.portPath()});
    EXPECT_EQ(diff.code, 1);
    EXPECT_EQ(diff.out, "comm.group: device 7, file 1001");
    const CliRun diffJson = cli({"--json", "--port", a.portPath(), "diff", file});
    EXPECT_EQ(diffJson.code, 1);
    EXPECT_EQ(json(diffJson.out)["differences"].toArray().size(), 1);

    EXPECT_TRUE(backups().isEmpty());
    const CliRun apply = cli({"--port", a.portPath(), "apply", file});
    EXPECT_EQ(apply.code, 0) << apply.err.toStdString();
    EXPECT_TRUE(apply.out.contains("wrote comm area 1 offset 0x000f, 4 bytes")) << apply.out.toStdString();
    EXPECT_EQ(apply.out.count("wrote "), 1);
    EXPECT_EQ(memory(a, 1), before);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(cli({"--port", a.portPath(), "diff", file}).code, 0);

    // The backup is the device as it was (group 7): applying it undoes the change.
    const QString backup = dir.filePath("data/velqo/backups/" + backups()[0]);
    EXPECT_EQ(cli({"--port", a.portPath(), "apply", backup}).code, 0);
    EXPECT_EQ(memory(a, 1).mid(kGroupOffset, 4).toHex(), "00000007");

    // Another device, set up otherwise, ends byte-identical to the first.
    ASSERT_EQ(cli({"--port", a.portPath(), "apply", file}).code, 0);
    SimThread& b = device();
    for (const char* change : {"write 1 F 00000063", "write 1 126 0203", "write 2 0 07070707",
                               "write 1 185 0341424300"})
        ASSERT_TRUE(b.control(change).ok);
    ASSERT_NE(pageBytes(b), pageBytes(a));
    const CliRun applyB = cli({"--port", b.portPath(), "apply", file, "--json"});
    EXPECT_EQ(applyB.code, 0) << applyB.err.toStdString();
    EXPECT_TRUE(json(applyB.out)["verified"].toBool());
    EXPECT_EQ(pageBytes(b), pageBytes(a));
    EXPECT_EQ(pagesOf(json(cli({"--port", b.portPath(), "dump", "--json"}).out)), pagesOf(profile));
}

// Nothing is written on a dry run, for a file that is refused, or for one the device already
// holds; the exit codes say which.
TEST_F(CliProfileTest, ApplyRefusalsAndDryRun) {
    SimThread& a = device();
    const QByteArray before = memory(a, 1);
    const QString change =
        write("c.json", R"({"format": "velqo-profile", "version": 1, "comm": {"group": 5}})");
    const CliRun dry = cli({"--port", a.portPath(), "apply", change, "--dry-run"});
    EXPECT_EQ(dry.code, 0);
    EXPECT_TRUE(dry.out.contains("would write comm area 1 offset 0x000f, 4 bytes"));

    struct Case {
        QByteArray file;
        int code;
        const char* message;
    } cases[] = {
        {R"({"format": "velqo-profile", "version": 1, "comm": {"group": -5}})", 2,
         "comm.group：超出范围 0..2147483647"},
        {R"({"format": "velqo-profile", "version": 9})", 2, "version"},
        {R"({"format": "velqo-profile", "version": 1, "comm": {"colour": 5}})", 2,
         "未知字段：comm.colour"},
        {R"({"format": "velqo-profile", "version": 1, "comm": {"group": 1001}})", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const CliRun r = cli({"--port", a.portPath(), "apply", write("x.json", c.file), "--json"});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_EQ(json(r.out)["ok"].toBool(), c.code == 0) << r.out.toStdString();
    }
    EXPECT_EQ(memory(a, 1), before);
    EXPECT_TRUE(backups().isEmpty());

    // A LAN field for a device without the LAN port.
    SimThread& m11 = device([](sim::Simulator& s) { s.control("mcu M11V10"); });
    const CliRun lan = cli({"--port", m11.portPath(), "apply",
                            write("l.json", R"({"format": "velqo-profile", "version": 1, "lan": {"mask": "255.0.0.0"}})")});
    EXPECT_EQ(lan.code, 2);
    EXPECT_TRUE(lan.err.contains("lan：此设备（M11V10）没有LAN网口")) << lan.err.toStdString();
}

// Units on their own ports at once: each gets the template with its own fields, a silent one
// fails after --timeout while the others succeed, and the report names every unit.
TEST_F(CliProfileTest, ProvisionManyUnitsOneSilent) {
    SimThread& u1 = device();
    SimThread& u2 = device();
    SimThread& silent = device([](sim::Simulator& s) { s.control("silent on"); });
    const QString tmpl = write("t.json", R"({"format": "velqo-profile", "version": 1,
        "taken": {"mcu": "M12V21"}, "comm": {"group": 77}, "lan": {"mask": "255.255.0.0"}})");
    const QString units = write("units.csv",
        ("port,comm.station,lan.own_ip\n" + u1.portPath() + ",11,10.0.0.11\n" + u2.portPath() +
         ",12,10.0.0.12\n" + silent.portPath() + ",13,10.0.0.13\n").toUtf8());
    const QString report = dir.filePath("report.csv");
    const CliRun r = cli({"provision", tmpl, "--units", units, "--report", report});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("2 of 3 units provisioned")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("[" + silent.portPath() + "] FAILED")) << r.err.toStdString();

    EXPECT_EQ(memory(u1, 1).mid(kCloudOffset + 2, 2).toHex(), "000b");
    EXPECT_EQ(memory(u2, 1).mid(kCloudOffset + 2, 2).toHex(), "000c");
    EXPECT_EQ(memory(u2, 1).mid(kLanOffset + 14, 4).toHex(), "0c00000a");
    EXPECT_EQ(memory(u1, 1).mid(kGroupOffset, 4).toHex(), "0000004d");
    EXPECT_EQ(backups().size(), 2);

    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "port,station,mcu,result,fields_changed,seconds");
    EXPECT_TRUE(lines[1].startsWith(u1.portPath() + ",11,M12V21,ok,4,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(silent.portPath() + ",,,")) << lines[3].toStdString();

    // A bad cell refuses the whole run before any port is opened.
    const QString bad = write("bad.csv", ("port,comm.station\n" + u1.portPath() + ",70000\n").toUtf8());
    const CliRun refused = cli({"provision", tmpl, "--units", bad});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains("comm.station：超出范围 0..65535")) << refused.err.toStdString();
}

TEST_F(CliProfileTest, SpecTimingRunsTheHandshakesFixedWaits) {
    // The handshake's four requests: each waits 600 ms with the fixed timers; by default each
    // reply is taken when whole and the next request goes 100 ms after it.
    SimThread& a = device();
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(cli({"--port", a.portPath(), "identify"}).code, 0);
    const qint64 fast = t.restart();
    ASSERT_EQ(cli({"--port", a.portPath(), "identify", "--spec-timing"}).code, 0);
    const qint64 fixed = t.elapsed();
    EXPECT_GE(fixed, 4 * 600);
    EXPECT_LT(fast, 4 * 600);
}
