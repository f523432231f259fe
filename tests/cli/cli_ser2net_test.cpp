// velqo-cli through a real serial device server: ser2net on 127.0.0.1, serving the simulated
// device's pty, in raw TCP and in RFC 2217 mode. Skipped where ser2net is not installed.

#include "cli_runner.h"
#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace velqo;
using velqo::test::CliRun;
using velqo::test::SimThread;

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

// Whether something listens on 127.0.0.1:port, from the kernel's table (a probe connection
// would make ser2net open the port).
bool listening(quint16 port) {
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() > 3 && cols[1] == local && cols[3] == "0A") // 0A: LISTEN
            return true;
    }
    return false;
}

// ser2net with one connection: 127.0.0.1:<a free port> to the pty, raw or RFC 2217.
class Ser2net {
public:
    Ser2net(const QTemporaryDir& dir, const QString& pty, bool rfc2217) : rfc2217_(rfc2217) {
        {
            QTcpServer probe;
            EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port_ = probe.serverPort();
        }
        const QString config = dir.filePath(QStringLiteral("ser2net-%1.yaml").arg(port_));
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("%YAML 1.1\n---\nconnection: &device\n"
                               "  accepter: %1tcp,127.0.0.1,%2\n"
                               "  connector: serialdev,%3,115200n81,local\n")
                    .arg(rfc2217 ? QStringLiteral("telnet(rfc2217),") : QString())
                    .arg(port_)
                    .arg(pty)
                    .toUtf8());
        f.close();
        process_.setProgram(QStandardPaths::findExecutable(QStringLiteral("ser2net")));
        process_.setArguments({"-n", "-c", config, "-P", dir.filePath(QStringLiteral("s2n.pid"))});
        process_.start();
        QElapsedTimer t;
        t.start();
        while (!listening(port_) && t.elapsed() < 5000 && process_.state() != QProcess::NotRunning)
            process_.waitForFinished(10);
        ok_ = listening(port_);
    }
    ~Ser2net() { stop(); }
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate(); // SIGTERM to its process id
        if (!process_.waitForFinished(3000))
            process_.kill(), process_.waitForFinished(1000);
    }
    bool ok() const { return ok_; }
    QString address() const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(rfc2217_ ? QStringLiteral("rfc2217") : QStringLiteral("tcp"))
            .arg(port_);
    }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
    quint16 port_ = 0;
    bool rfc2217_ = false;
    bool ok_ = false;
};

class CliSer2netTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("ser2net")).isEmpty())
            GTEST_SKIP() << "ser2net is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(dir.isValid());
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
    static QByteArray memory(SimThread& sim, quint8 area) {
        QByteArray m;
        sim.with([&](sim::Simulator& s) { m = s.device().memory(area); });
        return m;
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimThread>> sims;
};

// identify, dump and apply through each kind give what they give on the pty itself.
TEST_F(CliSer2netTest, IdentifyDumpAndApplyThroughRawTcpAndRfc2217) {
    SimThread& sim = device();
    const CliRun onPty = cli({"--port", sim.portPath(), "dump", "--json"});
    ASSERT_EQ(onPty.code, 0) << onPty.err.toStdString();
    for (const bool rfc2217 : {false, true}) {
        Ser2net server(dir, sim.portPath(), rfc2217);
        ASSERT_TRUE(server.ok()) << server.errors().toStdString();
        const QString port = server.address();
        SCOPED_TRACE(port.toStdString());

        const CliRun id = cli({"--port", port, "identify"});
        EXPECT_EQ(id.code, 0) << id.err.toStdString();
        EXPECT_EQ(id.out, QStringLiteral("station: 1\nmcu: M12V21\nuser program: W42-2B7706-V1.03"));

        const CliRun dump = cli({"--port", port, "dump", "--json"});
        ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
        // The same profile, all but the time it was taken.
        auto profile = [](const QString& text) {
            QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            o.remove(QStringLiteral("taken"));
            return o;
        };
        EXPECT_EQ(profile(dump.out), profile(onPty.out));
        EXPECT_FALSE(profile(dump.out).isEmpty());

        // The group changed behind the tool's back; apply writes the file's back.
        ASSERT_TRUE(sim.control("write 1 F 00000007").ok);
        QFile file(dir.filePath("profile.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(onPty.out.toUtf8());
        file.close();
        const CliRun apply = cli({"--port", port, "apply", file.fileName()});
        EXPECT_EQ(apply.code, 0) << apply.err.toStdString();
        EXPECT_TRUE(apply.out.contains("wrote comm (area 1, offset 0x000f, 4 bytes)"))
            << apply.out.toStdString();
        EXPECT_EQ(memory(sim, 1).mid(0x0F, 4).toHex(), QByteArray("000003e9")); // 1001
    }
}

// 26 bytes of 0xFF, the telnet escape byte, written and read back through RFC 2217: doubled on
// the way there and back, single in the device.
TEST_F(CliSer2netTest, AllOxFFBlockThroughRfc2217) {
    SimThread& sim = device();
    Ser2net server(dir, sim.portPath(), true);
    ASSERT_TRUE(server.ok()) << server.errors().toStdString();
    const QString ff(52, u'F');
    const CliRun write = cli({"--port", server.address(), "write", "1", "0x126", ff});
    ASSERT_EQ(write.code, 0) << write.err.toStdString();
    EXPECT_EQ(memory(sim, 1).mid(0x126, 26), QByteArray(26, '\xFF'));
    const CliRun read = cli({"--port", server.address(), "read", "1", "0x126", "26"});
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
                                       "FF FF FF FF FF FF FF"));
}

// detect sets the far line through RFC 2217; over raw TCP it says the server decides. The
// device's 9600,E,8,1: ser2net clears PARENB for no parity and leaves PARODD as it was, which a
// pty's master then shows as odd (a UART ignores PARODD without PARENB); even clears it.
TEST_F(CliSer2netTest, DetectThroughRfc2217AndRefusedOverRawTcp) {
    SimThread& sim = device([](sim::Simulator& s) {
        ASSERT_TRUE(s.device().setPcPortSettings(*parseLineSettings(QStringLiteral("9600,E,8,1"))));
        s.device().setRequireLineMatch(true);
    });
    {
        Ser2net server(dir, sim.portPath(), true);
        ASSERT_TRUE(server.ok()) << server.errors().toStdString();
        const CliRun detect = cli({"--port", server.address(), "detect", "--json"});
        ASSERT_EQ(detect.code, 0) << detect.err.toStdString();
        const QJsonObject r = QJsonDocument::fromJson(detect.out.toUtf8()).object();
        EXPECT_EQ(r["line"].toString(), QStringLiteral("9600,E,8,1"));
    }
    Ser2net raw(dir, sim.portPath(), false);
    ASSERT_TRUE(raw.ok()) << raw.errors().toStdString();
    const CliRun detect = cli({"--port", raw.address(), "detect"});
    EXPECT_EQ(detect.code, 2);
    EXPECT_TRUE(detect.err.contains("the server's line settings decide")) << detect.err.toStdString();
}

// The server stopped in the middle of a dump: the port failed (exit 4) within a second.
TEST_F(CliSer2netTest, ServerStoppedMidDumpIsTheLostPort) {
    SimThread& sim = device();
    for (const bool rfc2217 : {false, true}) {
        Ser2net server(dir, sim.portPath(), rfc2217);
        ASSERT_TRUE(server.ok()) << server.errors().toStdString();
        SCOPED_TRACE(server.address().toStdString());
        const QString trace = dir.filePath(QStringLiteral("trace-%1.jsonl").arg(rfc2217));
        QProcess cli;
        cli.setStandardInputFile(QProcess::nullDevice());
        cli.start(velqo::test::binDir() + "/velqo-cli",
                  {"--port", server.address(), "--trace", trace, "dump"});
        // Stopped once the dump has had a read accepted after the handshake's.
        QElapsedTimer t;
        t.start();
        auto accepted = [&] {
            QFile f(trace);
            return f.open(QIODevice::ReadOnly) && f.readAll().count("\"param-read\"") >= 4;
        };
        while (!accepted() && t.elapsed() < 10000 && cli.state() != QProcess::NotRunning)
            cli.waitForFinished(5);
        ASSERT_TRUE(accepted());
        t.restart();
        server.stop();
        ASSERT_TRUE(cli.waitForFinished(5000));
        const qint64 ms = t.elapsed();
        EXPECT_EQ(cli.exitCode(), 4) << cli.readAllStandardError().toStdString();
        EXPECT_LT(ms, 1000) << "exit " << ms << " ms after the server stopped";
        std::printf("server stopped: velqo-cli ended %lld ms later\n", static_cast<long long>(ms));
        // The lost port in the one wording a serial port's loss has.
        EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains("velqo-cli: Serial port disconnected: "));
    }
}

} // namespace

namespace {

// provision with a CSV whose port column holds addresses: two simulated device servers, one
// raw and one RFC 2217 (velqo-sim's listener), written in one run; the same server under both
// schemes is one port, and an address that is not one is refused before anything is sent.
TEST_F(CliSer2netTest, ProvisionUnitsByTheirAddresses) {
    SimThread& a = device([](sim::Simulator& s) {
        ASSERT_TRUE(s.setListen(QStringLiteral("tcp://127.0.0.1:0")));
    });
    SimThread& b = device([](sim::Simulator& s) {
        ASSERT_TRUE(s.setListen(QStringLiteral("rfc2217://127.0.0.1:0")));
    });
    ASSERT_TRUE(a.portPath().startsWith("tcp://127.0.0.1:")) << a.portPath().toStdString();
    ASSERT_TRUE(b.portPath().startsWith("rfc2217://127.0.0.1:")) << b.portPath().toStdString();
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString tmpl = write("t.json", R"({"format": "velqo-profile", "version": 1,
        "taken": {"mcu": "M12V21"}, "comm": {"group": 7}})");
    const QString units = write(
        "u.csv", ("port,comm.station\n" + a.portPath() + ",21\n" + b.portPath() + ",22\n").toUtf8());
    const CliRun p = cli({"provision", tmpl, "--units", units});
    EXPECT_EQ(p.code, 0) << p.err.toStdString();
    for (auto [sim, station] : {std::pair{&a, "0015"}, std::pair{&b, "0016"}}) {
        const QByteArray m = memory(*sim, 1);
        EXPECT_EQ(m.mid(0x0F, 4).toHex(), QByteArray("00000007")); // comm.group 7
        EXPECT_EQ(m.mid(0x08, 2).toHex(), QByteArray(station)); // comm.station
    }

    const QString port = a.portPath().section(u':', -1);
    const QString twice = write("twice.csv", ("port\ntcp://127.0.0.1:" + port +
                                              "\nrfc2217://127.0.0.1:" + port + "\n")
                                                 .toUtf8());
    const CliRun same = cli({"provision", tmpl, "--units", twice});
    EXPECT_EQ(same.code, 2);
    EXPECT_TRUE(same.err.contains("line 3: port rfc2217://127.0.0.1:" + port +
                                  " is the port of line 2 (tcp://127.0.0.1:" + port + ")"))
        << same.err.toStdString();

    const QString bad = write("bad.csv", "port\ntcp://127.0.0.1:70000\n");
    const CliRun refused = cli({"provision", tmpl, "--units", bad});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains("line 2: column \"port\": tcp://127.0.0.1:70000: expected a "
                                     "port 1..65535, found \"70000\""))
        << refused.err.toStdString();
}

} // namespace
