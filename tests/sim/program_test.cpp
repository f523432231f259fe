// The velqo-sim program: its flags, control FIFO, memory file, log and clean stop.

#include "crc.h"
#include "device.h"
#include "frames.h"
#include "memory_file.h"
#include "pty_client.h"
#include "sim_frames.h"
#include "sim_process.h"
#include "sim_test_env.h"
#include "text.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velqo;
using namespace velqo::test;
using velqo::test::PtyClient;
using velqo::test::SimProcess;

namespace {

// Runs the simulator as a separate process and checks it from outside: what it prints, what it
// answers on its pseudo-terminal, what it leaves on disk and how it exits. Where a port is
// expected, a test first reads one printed line, which is the port path and shows that the program
// is ready. Frames then go through PtyClient, while control commands go through a FIFO and are
// acknowledged on the same output the path came from.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

bool isFifo(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The line reaches the FIFO at the latest when f closes at the end of the call, so each call is a
// writer that comes and goes. Opening a FIFO for writing blocks until some process has it open for
// reading. A failed ASSERT_TRUE ends this helper but not the calling test.
void tell(const QString& fifo, const QByteArray& line) {
    QFile f(fifo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(line + '\n');
}

// The memory a save file holds, read back through a fresh device.
QByteArray savedArea(const QString& file, quint8 area) {
    sim::Device d;
    QString why;
    if (!sim::loadMemoryFile(d, file, &why))
        return {};
    return d.memory(area);
}

} // namespace

class ProgramTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(ProgramTest, PrintsThePortAndStopsCleanlyOnSigterm) {
    const QString link = path("rk20"), fifo = path("ctl");
    SimProcess sim({"--link", link, "--control", fifo});
    ASSERT_EQ(sim.line(), link) << sim.errorOutput().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(isFifo(fifo));
    PtyClient client;
    ASSERT_TRUE(client.open(link));
    // 17 bytes are 16 of framing and the one byte read.
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
    client.close();
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(fifo));
}

TEST_F(ProgramTest, WithoutALinkItPrintsTheSlavePath) {
    SimProcess sim({});
    const QString port = sim.line();
    ASSERT_TRUE(port.startsWith(QStringLiteral("/dev/pts/"))) << port.toStdString();
    PtyClient client;
    ASSERT_TRUE(client.open(port));
    EXPECT_EQ(client.exchange(identityQuery(), 17).left(9), identityQuery());
}

TEST_F(ProgramTest, ControlFifoAppliesAndAcknowledgesCommands) {
    const QString fifo = path("ctl");
    SimProcess sim({"--control", fifo});
    const QString port = sim.line();
    PtyClient client;
    ASSERT_TRUE(client.open(port));

    tell(fifo, "drop 1");
    EXPECT_EQ(sim.line(), QStringLiteral("ok drop 1"));
    client.sendNow(kStationRead);
    EXPECT_TRUE(client.receive(20, 150).isEmpty());
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);

    // Two commands in one write: the bad one gets its own error line and the one behind it is
    // still carried out.
    tell(fifo, "frobnicate\nstation 9");
    EXPECT_EQ(sim.line(), QStringLiteral("error frobnicate: unknown command: frobnicate"));
    EXPECT_EQ(sim.line(), QStringLiteral("ok station 9"));
    // The request is still addressed to station 1; only the reply carries station 9.
    EXPECT_EQ(client.exchange(modbus("010100000008"), 6).left(2), hex("0901"));

    // Many writers one after another: each line arrives.
    for (int i = 1; i <= 3; ++i) {
        // Each call closes the FIFO again, so the program must go on reading after its last writer
        // has left.
        tell(fifo, QByteArray("delay ") + QByteArray::number(i));
        EXPECT_EQ(sim.line(), QStringLiteral("ok delay %1").arg(i));
    }

    // A line past 4 KiB is dropped whole with an error; the next one is taken.
    tell(fifo, "delay " + QByteArray(8000, '7') + "\ndelay 4");
    EXPECT_EQ(sim.line(), QStringLiteral("error delay 7777777777777777777777777777777777…: a line "
                                         "longer than 4096 bytes, dropped"));
    EXPECT_EQ(sim.line(), QStringLiteral("ok delay 4"));

    tell(fifo, "hangup");
    EXPECT_EQ(sim.line(), QStringLiteral("ok hangup"));
    EXPECT_TRUE(client.hungUp(1000));
    tell(fifo, "reopen");
    const QString reopened = sim.line();
    ASSERT_TRUE(reopened.startsWith(QStringLiteral("ok reopen /dev/pts/")))
        << reopened.toStdString();
    PtyClient again;
    // Skips the ten characters of "ok reopen " to leave the new slave path.
    ASSERT_TRUE(again.open(reopened.mid(10)));
    EXPECT_EQ(again.exchange(kStationRead, 17), kStationReply);
    EXPECT_EQ(sim.stop(), 0);
}

TEST_F(ProgramTest, SaveFileShowsExactlyTheBytesASetChanged) {
    const QString save = path("memory.json");
    SimProcess sim({"--save", save});
    const QString port = sim.line();
    ASSERT_FALSE(port.isEmpty());
    // The file must be there before any write request. The size check tells a real save from the
    // empty array that a failed load gives.
    const QByteArray before = savedArea(save, 0x01);
    ASSERT_EQ(before.size(), sim::kParamsSize) << "saved at start";

    PtyClient client;
    ASSERT_TRUE(client.open(port));
    const QByteArray lan = hex("0100C800A8C0F6010A0000011F9001A8C0FFFFFF00FE01A8C0AA");
    ASSERT_EQ(lan.size(), 26);
    EXPECT_EQ(client.exchange(writeRequest(Area::Params, 0x0126, lan), 16),
              writeReply(Area::Params, 0x0126, 26));
    // Saved before the reply went out.
    const QByteArray after = savedArea(save, 0x01);
    ASSERT_EQ(after.size(), before.size());
    QList<int> changed;
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.append(i);
    // Bytes of the block that already held the new value don't count as changed, so the expected
    // offsets come from comparing with the old memory, not from the block's length.
    QList<int> expected;
    for (int i = 0; i < 26; ++i)
        if (lan[i] != before[0x0126 + i])
            expected.append(0x0126 + i);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(after.mid(0x0126, 26), lan);
    // The file is readable text: sixteen bytes a line.
    QFile f(save);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(f.readAll()).object();
    // Row 0x12 starts at 0x12 * 16 = 0x0120, so it shows six bytes from before the block and then
    // the block's first ten.
    EXPECT_EQ(json.value(QStringLiteral("area01")).toArray().at(0x12).toString(),
              QStringLiteral("0x0120: ") +
                  QString::fromLatin1(after.mid(0x0120, 16).toHex(' ').toUpper()));
}

TEST_F(ProgramTest, LoadAndDeviceFlags) {
    const QString load = path("device.json");
    {
        QFile f(load);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"mcuVersion": "M11Z", "area02": ["0x0000: 01 02 03"]})");
    }
    SimProcess sim({"--load", load, "--address", "300", "--upv", "W41-0B7706-X", "--line",
                    "9600,E,8,1", "--line-match", "--clock", "2024-12-31T23:59:58"});
    const QString port = sim.line();
    ASSERT_FALSE(port.isEmpty()) << sim.errorOutput().toStdString();
    PtyClient client;
    // With line match on, the client has to open at 9600 to be heard. Its raw mode sets no parity,
    // although the flag asks for E, and the exchanges are still expected to succeed.
    ASSERT_TRUE(client.open(port, B9600));
    EXPECT_EQ(client.exchange(readRequest(Area::Rtu, 0, 3), 19),
              readReply(Area::Rtu, 0, hex("010203")));
    EXPECT_EQ(client.exchange(identityQuery(), 14), identityQuery() + "M11Z" + QByteArray(1, 0));
    EXPECT_EQ(fromAnsiZ(client.exchange(readRequest(Area::UserProgram, 0, 18), 34).mid(14, 18)),
              QStringLiteral("W41-0B7706-X"));
    // 0602 is the 9600,E,8,1 of --line, and 012C is the address: 1 * 256 + 44 = 300. Modbus has
    // one byte for the station, so the next request uses the low byte, 2C.
    EXPECT_EQ(client.exchange(readRequest(Area::Params, 0x0006, 4), 20),
              readReply(Area::Params, 0x0006, hex("0602012C")));
    const QByteArray clock = client.exchange(modbus("2C0327100003"), 11);
    // 18 0C 1F is 24, 12, 31, the date given; the hour, minute and second behind it are not
    // compared.
    EXPECT_EQ(clock.left(6), hex("2C0306180C1F"));
    // At 115200 the device does not hear.
    ASSERT_TRUE(client.setLine(B115200));
    client.sendNow(kStationRead);
    EXPECT_TRUE(client.receive(20, 150).isEmpty());
}

TEST_F(ProgramTest, FaultFlags) {
    SimProcess sim({"--drop", "1", "--delay", "200", "--reply-station", "9", "--exception", "0"});
    const QString port = sim.line();
    PtyClient client;
    ASSERT_TRUE(client.open(port));
    client.sendNow(modbus("010200000010"));
    // Waits longer than the 200 ms delay, so silence means that the reply was dropped and not
    // merely late.
    EXPECT_TRUE(client.receive(20, 400).isEmpty());
    client.sendNow(modbus("010200000010"));
    const auto chunks = client.receiveChunks(30, 1000);
    ASSERT_FALSE(chunks.empty());
    EXPECT_GE(chunks[0].atMs, 190);
    // Function 02 comes back without the 0x80 bit of an exception reply, so code 0 means no
    // exception.
    EXPECT_EQ(chunks[0].bytes.left(3), hex("090202"));
}

TEST_F(ProgramTest, LogHasEveryRequestAndReplyWithTimeAndHex) {
    const QString log = path("sim.log");
    SimProcess sim({"--log", log});
    PtyClient client;
    ASSERT_TRUE(client.open(sim.line()));
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
    EXPECT_EQ(client.exchange(hex("00FF") + kStationRead, 17), kStationReply);
    client.sendNow(hex("55")); // could start a Modbus frame: pending, then dropped

    const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )");
    QString text;
    // Captures text by reference, so it searches whatever the loop below read last. Multiline mode
    // lets ^ and $ match at line ends, which ties the time stamp and the message to one log line.
    auto has = [&](const QString& rest) {
        return QRegularExpression(stamp + rest, QRegularExpression::MultilineOption)
            .match(text)
            .hasMatch();
    };
    const QString expired = QStringLiteral(R"(IGN  55 \| incomplete frame, quiet gap$)");
    QElapsedTimer t;
    t.start();
    // The entry for the lone 55 comes only after the quiet gap, so the file is read again until it
    // appears or 3 s pass. The earlier entries are then checked in the same text.
    do {
        QThread::msleep(50);
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
    } while (!has(expired) && t.elapsed() < 3000);
    EXPECT_TRUE(has(expired)) << text.toStdString();
    EXPECT_TRUE(has(QStringLiteral(
        R"(RX   4F 3F 2F 1F 5F 6F FF FE 01 02 09 00 01 00 B1 5B \| read 01 0x0009\+1$)")))
        << text.toStdString();
    EXPECT_TRUE(has(
        QStringLiteral("TX   ") +
        QRegularExpression::escape(QString::fromLatin1(kStationReply.toHex(' ').toUpper())) + u'$'))
        << text.toStdString();
    EXPECT_TRUE(has(QStringLiteral(R"(IGN  00 FF \| garbage$)"))) << text.toStdString();
    EXPECT_EQ(sim.stop(), 0);
}

TEST_F(ProgramTest, BadArgumentsFailWithAReason) {
    const QString link = path("rk20");
    // Every case also names a link, so one left on disk would show that the port was opened
    // despite the bad argument.
    const QStringList cases[] = {
        {"--drop", "x", "--link", link},
        {"--line", "7,N,8,1", "--link", link},
        {"--load", path("missing.json"), "--link", link},
        {"--clock", "soon", "--link", link},
        {"stray", "--link", link},
    };
    for (const QStringList& args : cases) {
        SimProcess sim(args);
        EXPECT_EQ(sim.finish(), 2) << args.join(u' ').toStdString();
        EXPECT_FALSE(sim.errorOutput().isEmpty()) << args.join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}
