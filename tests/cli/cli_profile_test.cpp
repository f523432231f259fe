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

#include <csignal>
#include <sys/stat.h>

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
        for (const WriteRange& w : writeRanges(DeviceSnapshot{}, PageSet::every()))
            out += memory(sim, quint8(w.area)).mid(w.offset, w.bytes.size());
        return out + memory(sim, 1).mid(kTargetNameOffset, 60);
    }

    QStringList backups() const {
        return QDir(dir.filePath("data/velqo/backups")).entryList(QDir::Files);
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimThread>> sims;
};

QJsonObject json(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// velqo-cli as a child that a test watches while it runs: its output so far, a signal sent
// at a moment it chooses, stdout to a file, another working folder.
class Child {
public:
    explicit Child(const QStringList& args, const QString& cwd = {},
                   const QString& stdoutFile = {}) {
        p_.setStandardInputFile(QProcess::nullDevice());
        if (!cwd.isEmpty())
            p_.setWorkingDirectory(cwd);
        if (!stdoutFile.isEmpty())
            p_.setStandardOutputFile(stdoutFile);
        p_.start(velqo::test::binDir() + "/velqo-cli", args);
        p_.waitForStarted(5000);
    }
    ~Child() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(2000);
        }
    }
    // Waits until stdout or stderr holds text.
    bool waitFor(const QString& text, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            gather();
            if (run_.out.contains(text) || run_.err.contains(text))
                return true;
            if (p_.state() == QProcess::NotRunning)
                return false;
            p_.waitForReadyRead(50);
        }
        return false;
    }
    void signal(int number) { ::kill(pid_t(p_.processId()), number); }
    CliRun finish(int ms = 30000) {
        if (p_.waitForFinished(ms) && p_.exitStatus() == QProcess::NormalExit)
            run_.code = p_.exitCode();
        gather();
        run_.out = run_.out.trimmed();
        return run_;
    }

private:
    void gather() {
        run_.out += QString::fromUtf8(p_.readAllStandardOutput());
        run_.err += QString::fromUtf8(p_.readAllStandardError());
    }
    QProcess p_;
    CliRun run_;
};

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
    ASSERT_TRUE(a.control("write 1 10A 09").ok); // io.in3.type: a code the list lacks
    const CliRun dump = cli({"--port", a.portPath(), "dump", "--json"});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    const QJsonObject profile = json(dump.out);
    EXPECT_EQ(profile["io"].toObject()["in3"].toObject()["type"], (QJsonObject{{"code", 9}}));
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
    EXPECT_TRUE(apply.out.contains("wrote comm (area 1, offset 0x000f, 4 bytes)"))
        << apply.out.toStdString();
    EXPECT_EQ(apply.out.count("wrote "), 1);
    EXPECT_EQ(memory(a, 1), before);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(cli({"--port", a.portPath(), "diff", file}).code, 0);

    // The backup is the device as it was (group 7): applying it undoes the change.
    const QString backup = dir.filePath("data/velqo/backups/" + backups()[0]);
    // The device's packets and servers are the user's alone, whatever the umask.
    EXPECT_EQ(modeOf(backup), 0600u);
    EXPECT_EQ(modeOf(dir.filePath("data/velqo/backups")), 0700u);
    EXPECT_EQ(cli({"--port", a.portPath(), "apply", backup}).code, 0);
    EXPECT_EQ(memory(a, 1).mid(kGroupOffset, 4).toHex(), "00000007");

    // Another device, set up otherwise, ends byte-identical to the first.
    ASSERT_EQ(cli({"--port", a.portPath(), "apply", file}).code, 0);
    SimThread& b = device();
    for (const char* change :
         {"write 1 F 00000063", "write 1 126 0203", "write 2 0 07070707", "write 1 185 0341424300"})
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
    EXPECT_TRUE(dry.out.contains("would write comm (area 1, offset 0x000f, 4 bytes)"));

    struct Case {
        QByteArray file;
        int code;
        const char* message;
    } cases[] = {
        {R"({"format": "velqo-profile", "version": 1, "comm": {"group": -5}})", 2,
         "comm.group: out of range 0..2147483647"},
        {R"({"format": "velqo-profile", "version": 9})", 2, "version"},
        {R"({"format": "velqo-profile", "version": 1, "comm": {"colour": 5}})", 2,
         "unknown fields: comm.colour"},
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

    // Files refused before anything is sent: a list field null, a FIFO (which would block an
    // open), a file over 4 MiB, UTF-16.
    const QString fifo = dir.filePath("fifo.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = write("large.json", {});
    ASSERT_TRUE(QFile(large).resize(4 * 1024 * 1024 + 1));
    const QByteArray nulls =
        R"({"format": "velqo-profile", "version": 1, "comm": {"port1": {"baud": null,
        "format": null}, "channel1": {"protocol": null}}})";
    const QString utf16 = write("u16.json", QByteArray("\xFF\xFE{\0}\0", 6));
    const struct {
        QString path;
        QStringList messages;
    } files[] = {
        {write("null.json", nulls),
         {"comm.port1.baud: expected one of", "comm.port1.format: ", "comm.channel1.protocol: "}},
        {fifo, {"not a regular file"}},
        {large, {"over the limit of 4 MiB"}},
        {utf16, {"the file is UTF-16, expected UTF-8"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        const CliRun r = cli({"--port", a.portPath(), "apply", f.path});
        EXPECT_EQ(r.code, 2);
        for (const QString& m : f.messages)
            EXPECT_TRUE(r.err.contains(m)) << r.err.toStdString();
    }
    EXPECT_EQ(memory(a, 1), before);

    // A LAN field for a device without the LAN port.
    SimThread& m11 = device([](sim::Simulator& s) { s.control("mcu M11V10"); });
    const CliRun lan =
        cli({"--port", m11.portPath(), "apply",
             write("l.json",
                   R"({"format": "velqo-profile", "version": 1, "lan": {"mask": "255.0.0.0"}})")});
    EXPECT_EQ(lan.code, 2);
    EXPECT_TRUE(lan.err.contains("lan: this device (M11V10) has no LAN port")) << lan.err.toStdString();
}

// A station whose low byte is 0 gives the Modbus address 0, the broadcast address: apply and
// provision say so and write it (the device takes it); any other station is written silently.
TEST_F(CliProfileTest, AStationWithModbusAddressZeroIsWarnedAboutAndWritten) {
    SimThread& a = device();
    const char* warning = "station %1 gives the Modbus address 0, the broadcast address";
    struct Case {
        int station;
        const char* bytes;
        bool warned;
    };
    const Case cases[] = {{256, "0100", true}, {257, "0101", false}, {512, "0200", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        const QString file =
            write("s.json", QStringLiteral(R"({"format": "velqo-profile", "version": 1,
                "comm": {"station": %1}})")
                                .arg(c.station)
                                .toUtf8());
        const CliRun r = cli({"--port", a.portPath(), "apply", file});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(QString::fromLatin1(warning).arg(c.station)), c.warned)
            << r.err.toStdString();
        EXPECT_EQ(memory(a, 1).mid(kCloudOffset + 2, 2).toHex(), c.bytes);
    }
    // Not written again: nothing said.
    const CliRun again = cli({"--port", a.portPath(), "apply", write("t.json", R"(
        {"format": "velqo-profile", "version": 1, "comm": {"station": 512}})")});
    EXPECT_EQ(again.code, 0);
    EXPECT_FALSE(again.err.contains("warning: station")) << again.err.toStdString();

    SimThread& u = device();
    const QString tmpl = write("tp.json", R"({"format": "velqo-profile", "version": 1,
        "taken": {"mcu": "M12V21"}, "comm": {"group": 7}})");
    const QString units =
        write("u.csv", ("port,comm.station\n" + u.portPath() + ",768\n").toUtf8());
    const CliRun p = cli({"provision", tmpl, "--units", units});
    EXPECT_EQ(p.code, 0) << p.err.toStdString();
    EXPECT_TRUE(
        p.err.contains("[" + u.portPath() + "] warning: " + QString::fromLatin1(warning).arg(768)))
        << p.err.toStdString();
    EXPECT_EQ(memory(u, 1).mid(kCloudOffset + 2, 2).toHex(), "0300");
}

// A profile that gives the port the tool talks on other settings: the range holding them goes
// last, the device is followed to its new line, and the output names it; exit 0 when every
// change landed. A port the PC is not on (port 2 here) moves nothing. provision the same.
TEST_F(CliProfileTest, ApplyThatMovesTheLineWritesItLastAndFollowsTheDevice) {
    auto atLine = [](sim::Simulator& s) { s.device().setRequireLineMatch(true); };
    SimThread& a = device(atLine);
    const QString file = write("m.json", R"({"format": "velqo-profile", "version": 1,
        "comm": {"port1": {"baud": 9600, "format": "O-8-2"}, "station": 5, "group": 42,
                 "port2": {"baud": 2400}}})");
    const CliRun r = cli({"--port", a.portPath(), "apply", file, "--json"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = json(r.out);
    EXPECT_EQ(o["line"].toString(), "9600,O,8,2") << r.out.toStdString();
    EXPECT_TRUE(o["verified"].toBool());
    const QJsonArray written = o["written"].toArray();
    ASSERT_EQ(written.size(), 4) << r.out.toStdString();
    // Port 1's range (with the station) last; port 2's range moves nothing and keeps its place.
    EXPECT_EQ(written[0].toObject()["offset"].toInt(), kGroupOffset);
    EXPECT_EQ(written[1].toObject()["offset"].toInt(), kPortsOffset);
    EXPECT_EQ(written[2].toObject()["offset"].toInt(), kStationNumberOffset); // the server page's
    EXPECT_EQ(written[3].toObject()["offset"].toInt(), kCloudHeadOffset);
    EXPECT_TRUE(r.err.contains("warning: the device's port 1, which " + a.portPath() +
                               " talks to at 115200,N,8,1, gets 9600,O,8,2"))
        << r.err.toStdString();
    EXPECT_EQ(memory(a, 1).mid(kCloudHeadOffset, 5).toHex(), "0605000501");
    EXPECT_EQ(memory(a, 1).mid(kGroupOffset, 4).toHex(), "0000002a");

    // Text: the new line as --line takes it, and it works there.
    const CliRun back = cli({"--port", a.portPath(), "--line", "9600,O,8,2", "apply",
                             write("b.json", R"({"format": "velqo-profile", "version": 1,
        "comm": {"port1": {"baud": 19200, "format": "N-8-1"}}})")});
    EXPECT_EQ(back.code, 0) << back.err.toStdString();
    EXPECT_TRUE(back.out.contains("line: 19200,N,8,1")) << back.out.toStdString();
    const CliRun read = cli({"--port", a.portPath(), "--line", "19200,N,8,1", "read", "1", "6", "2"});
    EXPECT_EQ(read.out, "08 00") << read.err.toStdString();

    // A device that stays silent after the move: exit 5 naming the lines tried.
    SimThread& b = device(atLine);
    const QString gone = write("g.json", R"({"format": "velqo-profile", "version": 1,
        "comm": {"port1": {"baud": 4800, "format": "N-8-1"}}})");
    b.with([](sim::Simulator& s) { s.device().setMemory(1, 0x0006, QByteArray::fromHex("0b00")); });
    Child child({"--port", b.portPath(), "apply", gone});
    ASSERT_TRUE(child.waitFor("reaching the device", 15000));
    b.with([](sim::Simulator& s) { s.device().setSilent(true); });
    const CliRun lost = child.finish();
    EXPECT_EQ(lost.code, 5) << lost.err.toStdString();
    EXPECT_TRUE(lost.err.contains("after moving the line: the device answered on none of "
                                  "115200,N,8,1, 4800,N,8,1"))
        << lost.err.toStdString();

    // provision: the unit's line in its summary.
    SimThread& u = device(atLine);
    const QString tmpl = write("tp.json", R"({"format": "velqo-profile", "version": 1,
        "taken": {"mcu": "M12V21"}, "comm": {"port1": {"baud": 57600, "format": "E-8-1"}}})");
    const QString units = write("u.csv", ("port\n" + u.portPath() + "\n").toUtf8());
    const CliRun p = cli({"provision", tmpl, "--units", units});
    EXPECT_EQ(p.code, 0) << p.err.toStdString();
    EXPECT_TRUE(p.out.contains(u.portPath() + ": succeeded")) << p.out.toStdString();
    EXPECT_TRUE(p.out.contains("now at 57600,E,8,1")) << p.out.toStdString();
    EXPECT_TRUE(p.err.contains("[" + u.portPath() + "] device now at 57600,E,8,1"))
        << p.err.toStdString();
}

// The PC on the device's port 2, port 1 elsewhere: the ports range is the move, written after
// the group, and the device is followed there; the warning names port 2.
TEST_F(CliProfileTest, ApplyFollowsTheDeviceWhenThePcIsOnPortTwo) {
    SimThread& a = device([](sim::Simulator& s) {
        ASSERT_TRUE(s.device().setPortSettings(1, *parseLineSettings(QStringLiteral("9600,N,8,1"))));
        ASSERT_TRUE(s.device().setPcPort(2));
        ASSERT_TRUE(s.device().setPcPortSettings(*parseLineSettings(QStringLiteral("115200,N,8,1"))));
        s.device().setRequireLineMatch(true);
    });
    const CliRun r = cli({"--port", a.portPath(), "apply", "--json", write("p2.json", R"(
        {"format": "velqo-profile", "version": 1,
         "comm": {"port2": {"baud": 9600, "format": "O-8-2"}, "group": 42}})")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = json(r.out);
    EXPECT_EQ(o["line"].toString(), "9600,O,8,2") << r.out.toStdString();
    const QJsonArray written = o["written"].toArray();
    ASSERT_EQ(written.size(), 2) << r.out.toStdString();
    EXPECT_EQ(written[0].toObject()["offset"].toInt(), 0x000F);
    EXPECT_EQ(written[1].toObject()["offset"].toInt(), 0x0140);
    EXPECT_TRUE(r.err.contains("the device's port 2, which " + a.portPath() +
                               " talks to at 115200,N,8,1, gets 9600,O,8,2"))
        << r.err.toStdString();
    EXPECT_EQ(memory(a, 1).mid(0x0140, 2).toHex(), "0605");
    EXPECT_EQ(memory(a, 1).mid(0x0006, 2).toHex(), "0600"); // port 1 as it was
    const CliRun read = cli({"--port", a.portPath(), "--line", "9600,O,8,2", "read", "1", "15", "4"});
    EXPECT_EQ(read.out, "00 00 00 2A") << read.err.toStdString();
}

// Units on their own ports at once: each gets the template with its own fields, a silent one
// fails after --timeout while the others succeed, and the report names every unit.
TEST_F(CliProfileTest, ProvisionManyUnitsOneSilent) {
    SimThread& u1 = device();
    SimThread& u2 = device();
    SimThread& silent = device([](sim::Simulator& s) { s.control("silent on"); });
    const QString tmpl = write("t.json", R"({"format": "velqo-profile", "version": 1,
        "taken": {"mcu": "M12V21"}, "comm": {"group": 77}, "lan": {"mask": "255.255.0.0"}})");
    const QString units = write(
        "units.csv", ("port,comm.station,lan.own_ip\n" + u1.portPath() + ",11,10.0.0.11\n" +
                      u2.portPath() + ",12,10.0.0.12\n" + silent.portPath() + ",13,10.0.0.13\n")
                         .toUtf8());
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
    EXPECT_EQ(lines[0], "port,station,mcu,result,error,fields_changed,seconds,backup");
    EXPECT_TRUE(lines[1].startsWith(u1.portPath() + ",11,M12V21,succeeded,,4,"))
        << lines[1].toStdString();
    // The result is the word alone; the reason has its own column.
    EXPECT_TRUE(lines[3].startsWith(
        silent.portPath() + ",,,failed,the device did not complete identification within 5 s"))
        << lines[3].toStdString();

    // A bad cell refuses the whole run before any port is opened.
    const QString bad =
        write("bad.csv", ("port,comm.station\n" + u1.portPath() + ",70000\n").toUtf8());
    const CliRun refused = cli({"provision", tmpl, "--units", bad});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains("comm.station: out of range 0..65535"))
        << refused.err.toStdString();
}

// The README's flow: a template from dump --json and a CSV column comm.station; the template's
// server.station follows the column. A broken template is blamed on the template, a CSV cell
// on its line; a unit whose backup fails has nothing written and says so.
TEST_F(CliProfileTest, ProvisionFromADump) {
    SimThread& u1 = device();
    SimThread& u2 = device();
    const CliRun dump = cli({"--port", u1.portPath(), "dump", "--json"});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    const QString tmpl = write("t.json", dump.out.toUtf8());
    const QString units =
        write("units.csv",
              ("port,comm.station\n" + u1.portPath() + ",11\n" + u2.portPath() + ",12\n").toUtf8());
    const QString report = dir.filePath("report.csv");
    const CliRun r = cli({"provision", tmpl, "--units", units, "--report", report});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(memory(u1, 1).mid(kCloudOffset + 2, 2).toHex(), "000b");
    EXPECT_EQ(memory(u2, 1).mid(kCloudOffset + 2, 2).toHex(), "000c");
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(u1.portPath() + ",11,M12V21,succeeded,,2,"))
        << lines[1].toStdString();

    const QString broken =
        write("broken.json", R"({"format": "velqo-profile", "version": 1, "comm": {"group": []}})");
    const CliRun blamed = cli({"provision", broken, "--units", units});
    EXPECT_EQ(blamed.code, 2);
    EXPECT_TRUE(blamed.err.contains(broken + ": comm.group: expected a number, the file has an array"))
        << blamed.err.toStdString();
    EXPECT_FALSE(blamed.err.contains(units)) << blamed.err.toStdString();

    const QString twice = write(
        "twice.csv", ("port,comm.station,server.station\n" + u1.portPath() + ",11,13\n").toUtf8());
    const CliRun both = cli({"provision", tmpl, "--units", twice});
    EXPECT_EQ(both.code, 2);
    EXPECT_TRUE(both.err.contains(twice + " line 2 (unit " + u1.portPath() +
                                  "): comm.station: disagrees with server.station"))
        << both.err.toStdString();

    // The backup folder cannot be made (a file stands where it goes): nothing is written.
    const QByteArray before = memory(u1, 1);
    write("data2", "not a folder");
    qputenv("XDG_DATA_HOME", dir.filePath("data2").toLocal8Bit());
    const QString change =
        write("c.csv", ("port,comm.group\n" + u1.portPath() + ",4321\n").toUtf8());
    const CliRun noBackup =
        cli({"provision", tmpl, "--units", change, "--report", report, "--json"});
    EXPECT_EQ(noBackup.code, 1);
    EXPECT_EQ(memory(u1, 1), before);
    EXPECT_TRUE(noBackup.err.contains("Cannot create the backup folder")) << noBackup.err.toStdString();
    const QJsonObject unit = json(noBackup.out)["units"].toArray()[0].toObject();
    EXPECT_EQ(unit["result"].toString(), "failed");
    EXPECT_EQ(unit["fields_changed"].toInt(), 0);
    EXPECT_TRUE(unit["error"].toString().contains("Cannot create the backup folder"));
    EXPECT_TRUE(noBackup.out.startsWith(R"({"ok":true,"command":"provision","units":[{"port":)"))
        << noBackup.out.toStdString();
}

// Output that cannot be written ends in a non-zero exit with a message: a report path is
// checked before any port opens, stdout on a full disk is exit 7.
TEST_F(CliProfileTest, OutputThatCannotBeWritten) {
    SimThread& a = device();
    const QByteArray before = memory(a, 1);
    const QString tmpl =
        write("t.json", R"({"format": "velqo-profile", "version": 1, "comm": {"group": 77}})");
    const QString units = write("units.csv", ("port\n" + a.portPath() + "\n").toUtf8());
    const std::pair<QString, QString> reports[] = {
        {"/dev/full", "--report /dev/full: a character device"},
        {dir.filePath("missing/report.csv"), "cannot write " + dir.filePath("missing/report.csv")},
        {dir.path(), "--report " + dir.path() + ": a folder"}};
    for (const auto& [report, said] : reports) {
        SCOPED_TRACE(report.toStdString());
        const CliRun r = cli({"provision", tmpl, "--units", units, "--report", report});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(said)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("[" + a.portPath() + "]")) << "the unit was started";
    }
    EXPECT_EQ(memory(a, 1), before);
    EXPECT_TRUE(backups().isEmpty());

    for (const QStringList& args : {QStringList{"--port", a.portPath(), "read", "1", "0", "16"},
                                    QStringList{"--port", a.portPath(), "dump", "--json"},
                                    QStringList{"--port", a.portPath(), "identify", "--json"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Child c(args, {}, "/dev/full");
        const CliRun r = c.finish();
        EXPECT_EQ(r.code, 7);
        EXPECT_TRUE(r.err.contains("velqo-cli: cannot write the output: No space left on device"))
            << r.err.toStdString();
    }
}

// A value with a slash is a path from the current folder; a bare name is /dev/NAME. A port
// that cannot be opened is named as opened.
TEST_F(CliProfileTest, PortNamesAndPaths) {
    SimThread& a = device();
    ASSERT_TRUE(QDir(dir.path()).mkpath("s1"));
    ASSERT_TRUE(QFile::link(a.portPath(), dir.filePath("s1/tty")));
    Child relative({"--port", "s1/tty", "identify"}, dir.path());
    const CliRun r = relative.finish();
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("mcu: M12V21"));

    struct Case {
        const char* port;
        QString named;
    } cases[] = {
        {"s2/tty", dir.filePath("s2/tty")},
        {"./s2/tty", dir.filePath("s2/tty")},
        {"velqo-no-such-port", "/dev/velqo-no-such-port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        Child missing({"--port", c.port, "identify"}, dir.path());
        const CliRun m = missing.finish();
        EXPECT_EQ(m.code, 3);
        EXPECT_TRUE(m.err.contains("velqo-cli: cannot open " + c.named + ": "))
            << m.err.toStdString();
    }
}

// SIGINT while apply writes: the write out is answered, then the run stops and says what was
// written, what was not and where the backup is (exit 6). What it says is what the device
// holds. With --json the document still comes.
TEST_F(CliProfileTest, InterruptStopsBetweenWrites) {
    const QByteArray change = R"({"format": "velqo-profile", "version": 1, "comm": {"group": 4321},
        "io": {"in0": {"type": "计数器"}}, "rtu": {"period": 1234}, "lan": {"gateway": "10.1.2.3"}})";
    const QString file = write("c.json", change);
    for (bool asJson : {false, true}) {
        SCOPED_TRACE(asJson ? "json" : "text");
        SimThread& a = device();
        ASSERT_TRUE(a.control("delay 150").ok); // time to interrupt between the writes
        QStringList args{"--port", a.portPath(), "apply", file};
        if (asJson)
            args << "--json";
        Child c(args);
        ASSERT_TRUE(c.waitFor("wrote comm", 30000));
        c.signal(SIGINT);
        const CliRun r = c.finish();
        EXPECT_EQ(r.code, 6) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("velqo-cli: interrupted")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("backup: " + dir.filePath("data/velqo/backups/")))
            << r.err.toStdString();
        // Each range is said written exactly when the device holds its new bytes.
        const struct {
            const char* line;
            bool held;
        } ranges[] = {
            {"comm (area 1, offset 0x000f, 4 bytes)",
             memory(a, 1).mid(kGroupOffset, 4).toHex() == "000010e1"},
            {"io (area 1, offset 0x0107", memory(a, 1).at(kIoOffset) == 3},
            {"rtu (area 2, offset 0x0000", memory(a, 2).mid(18, 2).toHex() == "04d2"},
            {"lan (area 1", memory(a, 1).mid(kLanOffset + 22, 4).toHex() == "0302010a"},
        };
        EXPECT_TRUE(ranges[0].held);
        EXPECT_FALSE(ranges[3].held) << "the run did not stop";
        for (const auto& w : ranges) {
            SCOPED_TRACE(w.line);
            EXPECT_TRUE(r.err.contains(
                QStringLiteral("  %1 %2").arg(w.held ? "written:    " : "not written:", w.line)))
                << r.err.toStdString();
        }
        if (asJson) {
            const QJsonObject o = json(r.out);
            EXPECT_FALSE(o["ok"].toBool()) << r.out.toStdString();
            EXPECT_EQ(o["exit"].toInt(), 6);
            EXPECT_TRUE(o["backup"].toString().startsWith(dir.filePath("data/velqo/backups/")));
            EXPECT_FALSE(o["not_written"].toArray().isEmpty());
        } else {
            EXPECT_TRUE(r.out.contains("wrote comm (area 1, offset 0x000f, 4 bytes)"))
                << r.out.toStdString();
        }
    }
}

// A device that stops answering, or a port that goes, after the first of four writes: the
// run says what was written, what was not, the fields written and the backup, in text and in
// the one document; provision counts the field written in fields_changed.
TEST_F(CliProfileTest, AFailureMidApplySaysWhatWasWritten) {
    const QByteArray change = R"({"format": "velqo-profile", "version": 1, "comm": {"group": 4321},
        "io": {"in0": {"type": "计数器"}}, "rtu": {"period": 1234}, "lan": {"gateway": "10.1.2.3"}})";
    const QString file = write("c.json", change);
    const struct {
        const char* control;
        int code;
        const char* error;
    } cases[] = {
        {"silent on", 5, "Writing the parameters failed!\n  written:     comm (area 1, offset 0x000f, 4 bytes)"},
        {"hangup", 4, "velqo-cli: Serial port disconnected: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        SimThread& a = device();
        ASSERT_TRUE(a.control("delay 400").ok); // time to act between the writes, on a busy machine
        Child run({"--port", a.portPath(), "apply", file, "--json"});
        ASSERT_TRUE(run.waitFor("wrote comm", 30000));
        ASSERT_TRUE(a.control(c.control).ok);
        const CliRun r = run.finish();
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(memory(a, 1).mid(kGroupOffset, 4).toHex(), "000010e1");
        EXPECT_TRUE(r.err.contains("  not written: lan (area 1")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("  fields written: comm.group\n")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("  backup: " + dir.filePath("data/velqo/backups/")))
            << r.err.toStdString();
        const QJsonObject o = json(r.out);
        EXPECT_EQ(o["exit"].toInt(), c.code) << r.out.toStdString();
        EXPECT_TRUE(o["error"].toString().startsWith(c.error)) << r.out.toStdString();
        EXPECT_EQ(o["written"].toArray().size(), 1) << r.out.toStdString();
        EXPECT_EQ(o["written"].toArray()[0].toObject()["page"].toString(), "comm");
        EXPECT_EQ(o["not_written"].toArray().size(), 3);
        EXPECT_EQ(o["fields_written"].toArray(), QJsonArray{"comm.group"});
        EXPECT_TRUE(o["backup"].toString().startsWith(dir.filePath("data/velqo/backups/")));
    }

    SimThread& u = device();
    ASSERT_TRUE(u.control("delay 400").ok);
    const QString units = write("u.csv", ("port\n" + u.portPath() + "\n").toUtf8());
    Child run({"provision", file, "--units", units, "--json"});
    ASSERT_TRUE(run.waitFor("wrote comm", 30000));
    ASSERT_TRUE(u.control("silent on").ok);
    const CliRun r = run.finish();
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    const QJsonObject unit = json(r.out)["units"].toArray()[0].toObject();
    EXPECT_EQ(unit["fields_changed"].toInt(), 1) << r.out.toStdString();
    // Worded as apply words them, in its text and in its JSON.
    EXPECT_TRUE(unit["error"].toString().contains(
        "; written: comm (area 1, offset 0x000f, 4 bytes); not written: io (area 1"))
        << unit["error"].toString().toStdString();
    EXPECT_TRUE(r.err.contains("] wrote comm (area 1, offset 0x000f, 4 bytes)\n"))
        << r.err.toStdString();
    const QJsonArray written = unit["written"].toArray();
    ASSERT_EQ(written.size(), 1) << r.out.toStdString();
    EXPECT_EQ(written[0].toObject(), (QJsonObject{{"page", "comm"}, {"area", 1}, {"offset", 15},
                                                  {"length", 4}}));
    EXPECT_EQ(unit["not_written"].toArray().size(), 3) << r.out.toStdString();
}

// A signal before the first write ends the run at once: nothing written, no backup.
TEST_F(CliProfileTest, InterruptBeforeAnyWrite) {
    SimThread& a = device();
    ASSERT_TRUE(a.control("delay 150").ok);
    const QByteArray before = memory(a, 1);
    const QString file =
        write("c.json", R"({"format": "velqo-profile", "version": 1, "comm": {"group": 4321}})");
    Child c({"--port", a.portPath(), "apply", file, "--json"});
    // Identification is under way (its handler for the signal is in place): the device has
    // heard its first request, 150 ms from its reply and well before any write.
    ASSERT_TRUE(velqo::test::waitForRequests(a, 1));
    c.signal(SIGTERM);
    const CliRun r = c.finish();
    EXPECT_EQ(r.code, 6) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("velqo-cli: interrupted\n  nothing was written"))
        << r.err.toStdString();
    EXPECT_EQ(json(r.out)["exit"].toInt(), 6) << r.out.toStdString();
    EXPECT_EQ(memory(a, 1), before);
    EXPECT_TRUE(backups().isEmpty());
}

// SIGTERM during provision: every unit stops between exchanges and the report has a row for
// each, its error saying what was written.
TEST_F(CliProfileTest, InterruptedProvisionReportsEveryUnit) {
    SimThread& u1 = device();
    SimThread& u2 = device();
    for (SimThread* u : {&u1, &u2})
        ASSERT_TRUE(u->control("delay 150").ok);
    const QString tmpl =
        write("t.json", R"({"format": "velqo-profile", "version": 1, "comm": {"group": 4321},
        "io": {"in0": {"type": "计数器"}}, "rtu": {"period": 1234}, "lan": {"gateway": "10.1.2.3"}})");
    const QString units =
        write("units.csv", ("port\n" + u1.portPath() + "\n" + u2.portPath() + "\n").toUtf8());
    const QString report = dir.filePath("report.csv");
    Child c({"provision", tmpl, "--units", units, "--report", report});
    ASSERT_TRUE(c.waitFor("] wrote comm", 30000));
    c.signal(SIGTERM);
    const CliRun r = c.finish();
    EXPECT_EQ(r.code, 6) << r.err.toStdString();
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_TRUE(lines[i].contains(",failed,\"interrupted; written: ")) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].contains("not written: ") && lines[i].contains("lan (area 1"));
    }
    for (SimThread* u : {&u1, &u2})
        EXPECT_NE(memory(*u, 1).mid(kLanOffset + 22, 4).toHex(), "0302010a");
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
