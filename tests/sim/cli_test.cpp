// velqo-cli against the simulator: the tool's own engine, exchange rules and serial link.

#include "frames.h"
#include "memory_file.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::SimThread;

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs velqo-cli processes side by side and waits for all of them.
std::vector<Run> runAll(const std::vector<QStringList>& argLists) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const auto& args : argLists) {
        auto p = std::make_unique<QProcess>();
        p->start(velqo::test::binDir() + QStringLiteral("/velqo-cli"), args);
        procs.push_back(std::move(p));
    }
    std::vector<Run> runs;
    for (auto& p : procs) {
        Run r;
        if (p->waitForFinished(15000) && p->exitStatus() == QProcess::NormalExit)
            r.code = p->exitCode();
        else
            p->kill(), p->waitForFinished(1000);
        r.out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        r.err = QString::fromUtf8(p->readAllStandardError());
        runs.push_back(r);
    }
    return runs;
}

QString hexText(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

QByteArray savedArea(const QString& file, quint8 area) {
    sim::Device d;
    QString why;
    return sim::loadMemoryFile(d, file, &why) ? d.memory(area) : QByteArray();
}

int countLines(const QString& file, const QRegularExpression& re) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (re.match(QString::fromUtf8(line)).hasMatch())
            ++n;
    return n;
}

} // namespace

TEST(Cli, BlocksReadBackWhatACliSetWroteAndTheSaveFileShowsExactlyThoseBytes) {
    struct Block {
        quint8 area;
        quint16 offset;
        quint16 length;
    };
    // One per area, the longest request and the longest reply among them.
    const Block blocks[] = {{1, 0x0006, 19}, {1, 0x0018, 134}, {1, 0x0148, 165}, {1, 0x0126, 26},
                            {1, 0x0107, 16}, {2, 0x0000, 40},  {3, 0x0000, 18}};
    const int n = int(std::size(blocks));
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimThread>> sims;
    std::vector<QByteArray> before, payloads;
    std::vector<QString> saves;
    std::vector<QStringList> writes, reads;
    for (int i = 0; i < n; ++i) {
        const Block& b = blocks[i];
        sims.push_back(std::make_unique<SimThread>());
        saves.push_back(dir.filePath(QStringLiteral("mem%1.json").arg(i)));
        sims[i]->with([&](sim::Simulator& s) { s.setSaveFile(saves[i]); });
        ASSERT_TRUE(sims[i]->start());
        before.emplace_back();
        sims[i]->with([&](sim::Simulator& s) { before[i] = s.device().memory(b.area); });
        QByteArray payload(b.length, '\0');
        for (int k = 0; k < b.length; ++k)
            payload[k] = char((k * 13 + i * 17 + 3) & 0xFF);
        payloads.push_back(payload);
        const QString port = sims[i]->portPath();
        writes.push_back({"--port", port, "write", QString::number(b.area),
                          QStringLiteral("0x%1").arg(b.offset, 0, 16), hexText(payload)});
        reads.push_back({"--port", port, "read", QString::number(b.area), QString::number(b.offset),
                         QString::number(b.length)});
    }
    const auto wrote = runAll(writes);
    const auto read = runAll(reads);
    for (int i = 0; i < n; ++i) {
        const Block& b = blocks[i];
        SCOPED_TRACE(
            QStringLiteral("area %1 offset 0x%2").arg(b.area).arg(b.offset, 0, 16).toStdString());
        EXPECT_EQ(wrote[i].code, 0) << wrote[i].err.toStdString();
        EXPECT_EQ(wrote[i].out, QStringLiteral("设置参数完成！"));
        EXPECT_EQ(read[i].code, 0) << read[i].err.toStdString();
        EXPECT_EQ(read[i].out, hexText(payloads[i]));
        // The save file differs from the start exactly where the payload differs.
        const QByteArray after = savedArea(saves[i], b.area);
        ASSERT_EQ(after.size(), before[i].size());
        QByteArray expected = before[i];
        expected.replace(b.offset, b.length, payloads[i]);
        EXPECT_EQ(after.toHex(' '), expected.toHex(' '));
    }
}

TEST(Cli, PacedAt1200BaudTheLongestWriteAndItsReadBackNeedNoResend) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimThread sim;
    sim.with([&](sim::Simulator& s) {
        s.setPacing(true);
        EXPECT_TRUE(s.setLogFile(log));
    });
    ASSERT_TRUE(sim.start());
    QByteArray payload(134, '\0');
    for (int k = 0; k < 134; ++k)
        payload[k] = char(255 - k);
    const QString port = sim.portPath();
    const QStringList line = {"--port", port, "--line", "1200,N,8,1"};

    const auto wrote = runAll({line + QStringList{"write", "1", "0x0018", hexText(payload)}});
    EXPECT_EQ(wrote[0].code, 0) << wrote[0].err.toStdString();
    EXPECT_EQ(wrote[0].out, QStringLiteral("设置参数完成！"));
    const auto read = runAll({line + QStringList{"read", "1", "0x18", "134"}});
    EXPECT_EQ(read[0].code, 0) << read[0].err.toStdString();
    EXPECT_EQ(read[0].out, hexText(payload));

    // One request of each in the log: no resend.
    const QRegularExpression rx(
        QStringLiteral(" RX +4F 3F 2F 1F 5F 6F FF FE 01 (01|02) 18 00 86 00 "));
    const QRegularExpression tx(
        QStringLiteral(" TX +4F 3F 2F 1F 5F 6F FF FE 01 0[34] 18 00 86 00 "));
    EXPECT_EQ(countLines(log, rx), 2);
    EXPECT_EQ(countLines(log, tx), 2);
}

TEST(Cli, LineMatchHearsTheToolAtARateOutsideTheTermiosConstants) {
    // 14400 has no B-constant: the tool sets it as a plain number, the device reads it so.
    SimThread sim;
    sim.with([](sim::Simulator& s) {
        LineSettings port1;
        port1.baud = 14400;
        port1.parity = LineSettings::Parity::Odd;
        EXPECT_TRUE(s.device().setPort1Settings(port1));
        s.device().setRequireLineMatch(true);
    });
    ASSERT_TRUE(sim.start());
    const auto runs =
        runAll({{"--port", sim.portPath(), "--line", "14400,O,8,1", "read", "1", "0x0006", "2"}});
    EXPECT_EQ(runs[0].code, 0) << runs[0].err.toStdString();
    EXPECT_EQ(runs[0].out, QStringLiteral("07 01"));
    sim::LineState seen;
    sim.with([&](sim::Simulator& s) { seen = s.device().line(); });
    EXPECT_EQ(seen.baud, 14400);
    EXPECT_EQ(seen.stopBits, 1);
}

namespace {

// Times (ms, from the first) of the log lines that match re.
std::vector<qint64> loggedTimes(const QString& file, const QRegularExpression& re) {
    std::vector<qint64> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (!re.match(line).hasMatch())
            continue;
        const QDateTime t = QDateTime::fromString(line.section(u' ', 0, 0), Qt::ISODateWithMs);
        out.push_back(t.toMSecsSinceEpoch());
    }
    for (size_t i = out.size(); i-- > 0;)
        out[i] -= out.front();
    return out;
}

} // namespace

TEST(Cli, SilentDeviceGetsTheSpecifiedSendsThenTheMessageAndExitCode) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimThread sim;
    sim.with([&](sim::Simulator& s) {
        s.device().setSilent(true);
        EXPECT_TRUE(s.setLogFile(log));
    });
    ASSERT_TRUE(sim.start());
    const QStringList port = {"--port", sim.portPath()};
    const auto runs = runAll({port + QStringList{"read", "1", "0x0126", "26"}});
    EXPECT_EQ(runs[0].code, 1);
    EXPECT_TRUE(runs[0].out.isEmpty());
    EXPECT_TRUE(runs[0].err.contains(QStringLiteral("无法查询参数！")))
        << runs[0].err.toStdString();
    const auto reads = loggedTimes(
        log, QRegularExpression(QStringLiteral("4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 1A 00 E2 BF")));
    ASSERT_EQ(reads.size(), 5u);
    for (size_t k = 0; k < reads.size(); ++k)
        EXPECT_NEAR(double(reads[k]), 1200.0 * double(k), 150.0) << "send " << k + 1;

    const auto writes = runAll({port + QStringList{"write", "1", "0x0126", "0101"}});
    EXPECT_EQ(writes[0].code, 1);
    EXPECT_TRUE(writes[0].err.contains(QStringLiteral("设置参数失败！")));
    const auto sets = loggedTimes(
        log, QRegularExpression(QStringLiteral("4F 3F 2F 1F 5F 6F FF FE 01 01 26 01 02 00 ")));
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_NEAR(double(sets[2]), 2400.0, 150.0);

    // A malformed argument is refused before anything is sent.
    const auto bad = runAll({port + QStringList{"read", "1", "0x0126", "12x"}});
    EXPECT_EQ(bad[0].code, 2);
    EXPECT_TRUE(bad[0].err.contains(QStringLiteral("LENGTH")));
    EXPECT_EQ(loggedTimes(log, QRegularExpression(QStringLiteral("4F 3F"))).size(), 8u);
}

TEST(Cli, TwoRunsOnOnePortByTwoPathsTheSecondFindsItBusyAndTheFirstIsUndisturbed) {
    QTemporaryDir dir;
    SimThread sim;
    sim.with([](sim::Simulator& s) { s.device().setReplyDelay(1500); });
    ASSERT_TRUE(sim.start());
    const QString byId = dir.filePath(QStringLiteral("usb-rk60-if00"));
    ASSERT_TRUE(QFile::link(sim.portPath(), byId));
    // The first run holds the port while its slow reply comes; the second starts meanwhile.
    QProcess first;
    first.start(velqo::test::binDir() + QStringLiteral("/velqo-cli"),
                {"--port", sim.portPath(), "read", "1", "0x0126", "26"});
    ASSERT_TRUE(first.waitForStarted());
    QThread::msleep(400);
    const auto second = runAll({{"--port", byId, "read", "1", "0x0126", "26"}});
    EXPECT_EQ(second[0].code, 3);
    EXPECT_TRUE(second[0].err.contains(QStringLiteral("串口被占用"))) << second[0].err.toStdString();
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}

TEST(Cli, IdentifyTimeoutIsNeverCutShort) {
    SimThread sim;
    sim.with([](sim::Simulator& s) { s.device().setSilent(true); });
    ASSERT_TRUE(sim.start());
    for (int seconds : {1, 2}) {
        QElapsedTimer t;
        t.start();
        const auto runs = runAll({{"--port", sim.portPath(), "--timeout", QString::number(seconds),
                                   "identify"}});
        const double elapsed = t.elapsed() / 1000.0;
        EXPECT_EQ(runs[0].code, 1);
        EXPECT_TRUE(runs[0].err.contains(QStringLiteral("within %1 s").arg(seconds)))
            << runs[0].err.toStdString();
        EXPECT_GE(elapsed, seconds) << seconds;
        EXPECT_LE(elapsed, seconds + 0.6) << seconds;
    }
}
