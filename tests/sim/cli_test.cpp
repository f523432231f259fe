// velqo-cli against the simulator: the tool's own engine, exchange rules and serial link.

#include "cli_runner.h"
#include "frames.h"
#include "memory_file.h"
#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velqo;
using velqo::test::SimThread;

namespace {

// Runs the velqo-cli program against simulated devices and judges it by its exit code, its stdout
// and stderr, and what the device logged or holds in memory afterwards. A test prepares a
// SimThread through with(), passes the port path on the command line and looks into the device
// through with() again. Exit codes keep the causes apart: 2 for refused arguments, 3 for a port
// that does not open, 4 for one lost during the run, 5 for a device that fails to answer, refuses
// or is not accepted, 6 for the deadline. Log counts and times prove what was or was not sent.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

using Run = velqo::test::CliRun;

// The result at index i belongs to the argument list at index i; the tests rely on that when they
// pair runs with devices.
std::vector<Run> runAll(const std::vector<QStringList>& argLists) {
    return velqo::test::runCli(velqo::test::binDir() + QStringLiteral("/velqo-cli"), argLists);
}

// Upper-case pairs with single spaces, as the read command prints them, so the text can be
// compared with stdout directly. The write command takes the same text as one argument.
QString hexText(const QByteArray& b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

// Loads the file into a fresh Device, so the bytes come from what was saved and not from the
// running simulator. A file that does not load gives an empty array, which the caller's size check
// turns into a failure.
QByteArray savedArea(const QString& file, quint8 area) {
    sim::Device d;
    QString why;
    return sim::loadMemoryFile(d, file, &why) ? d.memory(area) : QByteArray();
}

// The pattern may match anywhere in a line. A file that cannot be opened gives -1, so a missing
// log cannot pass for a log without matches where a test expects 0.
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

// Each block gets its own simulator because the blocks are not disjoint: the first covers bytes 6
// to 24 (6 + 19 - 1) and the second starts at 0x18, which is 24. On one shared device the later
// write would spoil the read back of the other.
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
        // Set before start(), so that the file is in place for whatever the device saves from then
        // on.
        sims[i]->with([&](sim::Simulator& s) { s.setSaveFile(saves[i]); });
        ASSERT_TRUE(sims[i]->start());
        // The element must exist before the next line, whose lambda assigns to before[i]. The copy
        // is taken after the start and before the write, so it holds the device's initial memory.
        before.emplace_back();
        sims[i]->with([&](sim::Simulator& s) { before[i] = s.device().memory(b.area); });
        QByteArray payload(b.length, '\0');
        // 13 is odd, so the values repeat only after 256 positions and no byte occurs twice in a
        // payload of up to 165. A shifted or swapped byte therefore shows. Block 0 begins 03 10
        // 1D; the i * 17 makes block 1 begin 14 21 2E.
        for (int k = 0; k < b.length; ++k)
            payload[k] = char((k * 13 + i * 17 + 3) & 0xFF);
        payloads.push_back(payload);
        const QString port = sims[i]->portPath();
        // The offset goes out in hex here and in decimal in the read below, 0x126 and 294 for the
        // same place, so both spellings of a number are tried.
        writes.push_back({"--port", port, "write", QString::number(b.area),
                          QStringLiteral("0x%1").arg(b.offset, 0, 16), hexText(payload)});
        reads.push_back({"--port", port, "read", QString::number(b.area), QString::number(b.offset),
                         QString::number(b.length)});
    }
    // All writes are finished before the first read starts. The read is a separate run of the
    // program, so its bytes can only come from the device.
    const auto wrote = runAll(writes);
    const auto read = runAll(reads);
    for (int i = 0; i < n; ++i) {
        const Block& b = blocks[i];
        SCOPED_TRACE(
            QStringLiteral("area %1 offset 0x%2").arg(b.area).arg(b.offset, 0, 16).toStdString());
        EXPECT_EQ(wrote[i].code, 0) << wrote[i].err.toStdString();
        EXPECT_EQ(wrote[i].out, QStringLiteral("Parameters written!"));
        EXPECT_EQ(read[i].code, 0) << read[i].err.toStdString();
        EXPECT_EQ(read[i].out, hexText(payloads[i]));
        // The save file differs from the start exactly where the payload differs.
        const QByteArray after = savedArea(saves[i], b.area);
        // The sizes must agree before the contents are compared; this is also where a save file
        // that did not load ends the test.
        ASSERT_EQ(after.size(), before[i].size());
        QByteArray expected = before[i];
        // The replacement has the length of the part it replaces, so the rest keeps its place.
        // Comparing the whole area also finds a byte written outside the block.
        expected.replace(b.offset, b.length, payloads[i]);
        EXPECT_EQ(after.toHex(' '), expected.toHex(' '));
    }
}

// At 1200 baud with 10 bits a byte, the 134 data bytes alone take 134 × 10 / 1200, about 1.12 s.
// The sends to a silent device are 1.2 s apart, so a tool that left the transmission time out of
// its wait would be close to resending while the frame is still on its way.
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
    // Counts down from FF to 7A, so again no value occurs twice.
    for (int k = 0; k < 134; ++k)
        payload[k] = char(255 - k);
    const QString port = sim.portPath();
    const QStringList line = {"--port", port, "--line", "1200,N,8,1"};

    const auto wrote = runAll({line + QStringList{"write", "1", "0x0018", hexText(payload)}});
    EXPECT_EQ(wrote[0].code, 0) << wrote[0].err.toStdString();
    EXPECT_EQ(wrote[0].out, QStringLiteral("Parameters written!"));
    const auto read = runAll({line + QStringList{"read", "1", "0x18", "134"}});
    EXPECT_EQ(read[0].code, 0) << read[0].err.toStdString();
    EXPECT_EQ(read[0].out, hexText(payload));

    // One request of each in the log: no resend.
    const QRegularExpression rx(
        QStringLiteral(" RX +4F 3F 2F 1F 5F 6F FF FE 01 (01|02) 18 00 86 00 "));
    // The request has 01 for a write and 02 for a read after the area byte. Offset and length
    // follow with the low byte first: 18 00 is 0x0018 and 86 00 is 134. The replies have 03 or 04
    // in the place of the request's 01 or 02.
    const QRegularExpression tx(
        QStringLiteral(" TX +4F 3F 2F 1F 5F 6F FF FE 01 0[34] 18 00 86 00 "));
    // Two lines are one write and one read. A resend of either would add a third, even though both
    // commands would still have ended with code 0.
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
        EXPECT_TRUE(s.device().setPcPortSettings(port1));
        // With this on, the device answers only at its own port settings, so the successful read
        // already shows that the rate arrived. The line state checked below gives the number the
        // device saw.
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
    // An empty list, not an error: the callers check the number of entries before they use the
    // times.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (!re.match(line).hasMatch())
            continue;
        // The time stamp is the part of the log line before the first space.
        const QDateTime t = QDateTime::fromString(line.section(u' ', 0, 0), Qt::ISODateWithMs);
        out.push_back(t.toMSecsSinceEpoch());
    }
    // Runs from the back so that the first entry stays absolute until all the others have been
    // reduced by it. 1000, 2200, 3400 become 0, 1200, 2400; from the front, the first would turn
    // to 0 at once and the others would keep their full values. An empty list passes through
    // untouched.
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
    // 0x0126 and 26 appear in the request as 26 01 and 1A 00, which is what the pattern below
    // looks for.
    const auto runs = runAll({port + QStringList{"read", "1", "0x0126", "26"}});
    EXPECT_EQ(runs[0].code, 5);
    EXPECT_TRUE(runs[0].out.isEmpty());
    EXPECT_TRUE(runs[0].err.contains(QStringLiteral("Cannot read the parameters!")))
        << runs[0].err.toStdString();
    const auto reads = loggedTimes(
        log, QRegularExpression(QStringLiteral("4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 1A 00 E2 BF")));
    // A read is sent five times, at 0, 1200, 2400, 3600 and 4800 ms. The times count from the
    // first send, so the tolerance of 150 ms holds for each send as a whole and lateness may not
    // add up from one to the next.
    ASSERT_EQ(reads.size(), 5u);
    for (size_t k = 0; k < reads.size(); ++k)
        EXPECT_NEAR(double(reads[k]), 1200.0 * double(k), 150.0) << "send " << k + 1;

    const auto writes = runAll({port + QStringList{"write", "1", "0x0126", "0101"}});
    EXPECT_EQ(writes[0].code, 5);
    EXPECT_TRUE(writes[0].err.contains(QStringLiteral("Writing the parameters failed!")));
    // The log still holds the five reads. The 01 after the area byte, where a read has 02, keeps
    // them out of this count.
    const auto sets = loggedTimes(
        log, QRegularExpression(QStringLiteral("4F 3F 2F 1F 5F 6F FF FE 01 01 26 01 02 00 ")));
    // A write is sent three times, fewer than a read. The size must be certain before sets[2] is
    // used.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_NEAR(double(sets[2]), 2400.0, 150.0);

    // A malformed argument is refused before anything is sent.
    const auto bad = runAll({port + QStringList{"read", "1", "0x0126", "12x"}});
    EXPECT_EQ(bad[0].code, 2);
    EXPECT_TRUE(bad[0].err.contains(QStringLiteral("LENGTH")));
    // 5 reads and 3 writes make the 8 requests already in the log; a send by the refused command
    // would be the ninth.
    EXPECT_EQ(loggedTimes(log, QRegularExpression(QStringLiteral("4F 3F"))).size(), 8u);
}

TEST(Cli, TwoRunsOnOnePortByTwoPathsTheSecondFindsItBusyAndTheFirstIsUndisturbed) {
    QTemporaryDir dir;
    SimThread sim;
    // The slow reply keeps the first run on the port long enough for the second to start and meet
    // it there.
    sim.with([](sim::Simulator& s) { s.device().setReplyDelay(1500); });
    ASSERT_TRUE(sim.start());
    const QString byId = dir.filePath(QStringLiteral("usb-rk60-if00"));
    // The link gives the same port a second name, so a check for a busy port that compared only
    // the path texts would let the second run in.
    ASSERT_TRUE(QFile::link(sim.portPath(), byId));
    // The first run holds the port while its slow reply comes; the second starts meanwhile.
    QProcess first;
    // Started by hand because the second run has to take place while this one is still going.
    first.start(velqo::test::binDir() + QStringLiteral("/velqo-cli"),
                {"--port", sim.portPath(), "read", "1", "0x0126", "26"});
    ASSERT_TRUE(first.waitForStarted());
    // Waiting for the process to start is not enough, as it may not have opened the port yet. A
    // request seen by the device proves that it has.
    ASSERT_TRUE(velqo::test::waitForRequests(sim, 1)); // the first run holds the port
    const auto second = runAll({{"--port", byId, "read", "1", "0x0126", "26"}});
    EXPECT_EQ(second[0].code, 3);
    EXPECT_TRUE(second[0].err.contains(QStringLiteral("port in use")))
        << second[0].err.toStdString();
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}

TEST(Cli, IdentifyTimeoutIsNeverCutShort) {
    SimThread sim;
    sim.with([](sim::Simulator& s) { s.device().setSilent(true); });
    ASSERT_TRUE(sim.start());
    // 0: no --timeout, the default of 5 s, about as long as a query's five sends take.
    for (int seconds : {1, 2, 0}) {
        QElapsedTimer t;
        t.start();
        QStringList args{"--port", sim.portPath(), "identify"};
        // The 0 only decides that the option is left out. The copy then becomes 5, so the message
        // and the time limits below are checked against the default.
        if (seconds)
            args << "--timeout" << QString::number(seconds);
        else
            seconds = 5;
        const auto runs = runAll({args});
        const double elapsed = t.elapsed() / 1000.0;
        EXPECT_EQ(runs[0].code, 5);
        // The step the device left unanswered, in the words of the port dialog.
        EXPECT_TRUE(runs[0].err.contains(
            QStringLiteral("within %1 s (no answer to reading the station number)").arg(seconds)))
            << runs[0].err.toStdString();
        // The lower limit finds a run that gives up before its time, the upper one a run that lets
        // a query finish its sends first. The time includes starting and ending the program, which
        // the 0.6 s allow for.
        EXPECT_GE(elapsed, seconds) << seconds;
        EXPECT_LE(elapsed, seconds + 0.6) << seconds;
    }
}

// --deadline ends any run at its time, as an interrupt does, whatever the other limits say:
// here the identification would wait 30 s for a silent device.
TEST(Cli, TheDeadlineEndsTheRunAsAnInterrupt) {
    SimThread sim;
    sim.with([](sim::Simulator& s) { s.device().setSilent(true); });
    ASSERT_TRUE(sim.start());
    QElapsedTimer t;
    t.start();
    const auto runs = runAll(
        {{"--port", sim.portPath(), "identify", "--timeout", "30", "--deadline", "1", "--json"}});
    const double elapsed = t.elapsed() / 1000.0;
    EXPECT_EQ(runs[0].code, 6);
    EXPECT_TRUE(runs[0].err.contains(
        QStringLiteral("velqo-cli: stopped: the run's deadline of 1 s passed (--deadline)")))
        << runs[0].err.toStdString();
    // With --json the failure is reported twice: as text on stderr and as a document on stdout, so
    // a script gets its answer even from a run cut off by the deadline.
    EXPECT_TRUE(runs[0].out.contains(QStringLiteral("\"exit\":6"))) << runs[0].out.toStdString();
    EXPECT_GE(elapsed, 1.0);
    // Generous for a slow machine, yet far below the 30 s that --timeout alone would allow.
    EXPECT_LE(elapsed, 2.5);
    // 0 is refused as a bad argument with code 2; it does not mean a run without a deadline.
    const auto bad = runAll({{"--port", sim.portPath(), "identify", "--deadline", "0"}});
    EXPECT_EQ(bad[0].code, 2);
    EXPECT_TRUE(bad[0].err.contains(QStringLiteral("--deadline needs a number of seconds")))
        << bad[0].err.toStdString();
}

namespace {

// The station number in area 01 (2 bytes, big-endian); Modbus uses its low byte.
void setStation(SimThread& sim, quint16 station) {
    // The padding to four digits puts the low byte at 0x0009, the byte the handshake reads. 298
    // gives "012a" and the bytes 01 2A; 42 gives "002a". Unpadded, 42 would be the single byte 2A
    // at 0x0008, the high byte.
    sim.with([&](sim::Simulator& s) {
        s.device().setMemory(
            1, 0x0008, QByteArray::fromHex(QByteArray::number(station, 16).rightJustified(4, '0')));
    });
}

using velqo::test::stateLines;

// stdout as one JSON object and nothing else; an empty object (and a failure) otherwise.
QJsonObject jsonOf(const Run& r) {
    // fromJson also reports text after the end of the document as an error, so a stray line or a
    // second document on stdout fails here.
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_TRUE(doc.isObject()) << r.out.toStdString();
    return doc.object();
}

// The station read of the handshake and any Modbus request, as the device's log shows them.
const QRegularExpression
    kStationReadRx(QStringLiteral(" RX +4F 3F 2F 1F 5F 6F FF FE 01 02 09 00 01 00 "));
// Matches the 4F 3F requests as well as Modbus ones. A count of 0 therefore means that the device
// received no request of either kind.
const QRegularExpression kAnyRx(QStringLiteral(" RX "));

// The difference is taken without its sign, since the device's clock may be ahead of the expected
// time or behind it.
qint64 secsFrom(const QDateTime& device, const QDateTime& expected) {
    return qAbs(device.secsTo(expected));
}

} // namespace

// The cases share one device and run in table order, so some build on those before. The relays
// start at 0x05 (DO0 and DO2); switching DO3 on gives 0x0D, then switching DO0 off gives 0x0C.
TEST(Cli, ModbusCommandsWorkTheDeviceWithTheReportedStationOrTheOneGiven) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sim.log"));
    SimThread sim;
    ASSERT_TRUE(sim.start());
    setStation(sim, 0x012A); // station number 298: Modbus address 42
    // Some values test the rounding to two decimals: 0.004 is shown as 0.00, 4.126 as 4.13 and
    // 19.996 as 20.00.
    const float analogue[8] = {1.0f, 0.004f, 4.126f, 20.0f, 19.996f, -1.5f, 0.0f, 9.87f};
    sim.with([&](sim::Simulator& s) {
        EXPECT_TRUE(s.setLogFile(log));
        s.device().io().setRelays(0x05);
        // Bits 0 and 15, the first and the last input, so a reversed or shortened bit order would
        // show.
        s.device().io().pinDigitalInputs(0x8001);
        for (int k = 0; k < 8; ++k)
            s.device().io().pinAnalogue(k, analogue[k]);
        // The clock runs on from here while the cases before the plain clock command are worked
        // through. That case accepts seconds 00 to 09, so slow cases must not be put in front of
        // it.
        s.device().io().setClock(sim::LiveIo::clockFromFields(2024, 12, 31, 23, 59, 0), s.now());
    });
    const QString port = sim.portPath();
    const QDateTime typed = sim::LiveIo::clockFromFields(2031, 7, 15, 12, 34, 56);
    const struct {
        QStringList args;
        QString out; // a whole-match pattern
        std::function<void(sim::Simulator&)> check;
    } cases[] = {
        {{"--port", port, "relay", "3", "on"},
         QRegularExpression::escape(stateLines("DO", 0x0D, 8)),
         [](sim::Simulator& s) { EXPECT_EQ(s.device().io().relays(), 0x0D); }},
        {{"relay", "0", "off", "--station", "42", "--port", port},
         QRegularExpression::escape(stateLines("DO", 0x0C, 8)),
         [](sim::Simulator& s) { EXPECT_EQ(s.device().io().relays(), 0x0C); }},
        {{"--station=42", "inputs", "--port", port},
         QRegularExpression::escape(stateLines("DI", 0x8001, 16)),
         nullptr},
        {{"analog", "--port=" + port},
         QRegularExpression::escape(QStringLiteral("AI0 1.00\nAI1 0.00\nAI2 4.13\nAI3 20.00\n"
                                                   "AI4 20.00\nAI5 -1.50\nAI6 0.00\nAI7 9.87")),
         nullptr},
        {{"--port", port, "clock"}, QStringLiteral("2024-12-31T23:59:0[0-9]"), nullptr},
        // The clock set, then read back from the device.
        {{"clock", "--station", "42", "--set", "2031-07-15T12:34:56", "--port", port},
         QStringLiteral("2031-07-15T12:34:5[6-9]"),
         [&](sim::Simulator& s) { EXPECT_LE(secsFrom(s.device().io().clock(s.now()), typed), 2); }},
        {{"clock", "--set=now", "--port", port},
         QStringLiteral("20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"),
         [](sim::Simulator& s) {
             EXPECT_LE(secsFrom(s.device().io().clock(s.now()), QDateTime::currentDateTime()), 2);
         }},
    };
    int withoutStation = 0;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.args.join(u' ').toStdString());
        const auto r = runAll({tc.args})[0];
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // The pattern has to cover the whole output, so an extra line fails. Fixed texts are
        // escaped in the table, because their dots would otherwise match any character.
        EXPECT_TRUE(
            QRegularExpression(QRegularExpression::anchoredPattern(tc.out)).match(r.out).hasMatch())
            << r.out.toStdString();
        // Cases with nullptr are judged by their output alone; calling an empty std::function
        // would throw.
        if (tc.check)
            sim.with(tc.check);
        // The search also finds the form --station=42. Four of the seven cases name no station, so
        // the log must show four station reads.
        if (!tc.args.join(u' ').contains(QLatin1String("--station")))
            ++withoutStation;
    }
    // --station goes straight to the station: the handshake's station read only without it.
    EXPECT_EQ(countLines(log, kStationReadRx), withoutStation);
}

TEST(Cli, JsonOutputIsExactlyOneDocumentOnStdoutForEveryCommand) {
    SimThread sim;
    ASSERT_TRUE(sim.start());
    setStation(sim, 42);
    sim.with([](sim::Simulator& s) {
        s.device().io().pinDigitalInputs(0x0004);
        s.device().io().pinAnalogue(1, 2.5f);
        // Given to channel 2 to see what the tool does with a number that JSON has no form for.
        s.device().io().pinAnalogue(2, std::numeric_limits<float>::quiet_NaN());
    });
    const QString port = sim.portPath();
    const struct {
        QStringList args;
        int code;
        std::function<void(const QJsonObject&)> check;
    } cases[] = {
        {{"--json", "--port", port, "relay", "6", "on"},
         0,
         [](const QJsonObject& o) {
             EXPECT_EQ(o["relay"].toInt(), 6);
             EXPECT_TRUE(o["on"].toBool());
             EXPECT_EQ(o["station"].toInt(), 42);
             const QJsonObject relays = o["relays"].toObject();
             for (int k = 0; k < 8; ++k)
                 EXPECT_EQ(relays[QStringLiteral("DO%1").arg(k)].toBool(), k == 6) << k;
         }},
        {{"inputs", "--port", port, "--json"},
         0,
         [](const QJsonObject& o) {
             const QJsonObject inputs = o["inputs"].toObject();
             // A missing member reads as false, so the loop alone would not notice that an input
             // was left out. The size does.
             EXPECT_EQ(inputs.size(), 16);
             for (int n = 0; n < 16; ++n)
                 EXPECT_EQ(inputs[QStringLiteral("DI%1").arg(n)].toBool(), n == 2) << n;
         }},
        // A value JSON cannot carry is null, not a broken document.
        {{"--port", port, "--station", "42", "analog", "--json"},
         0,
         [](const QJsonObject& o) {
             const QJsonObject ai = o["analog"].toObject();
             // isNull() is false for a member that does not exist, so the check of AI2 below also
             // requires the key to be there.
             EXPECT_DOUBLE_EQ(ai["AI1"].toDouble(), 2.5);
             EXPECT_TRUE(ai["AI2"].isNull());
         }},
        {{"--json", "clock", "--set", "2030-01-02T03:04:05", "--port", port},
         0,
         [](const QJsonObject& o) {
             EXPECT_EQ(o["set"].toString(), QStringLiteral("2030-01-02T03:04:05"));
             EXPECT_TRUE(o["clock"].toString().startsWith(QStringLiteral("2030-01-02T03:04:0")))
                 << o["clock"].toString().toStdString();
         }},
        {{"--json", "--port", port, "write", "1", "0x0126", "0102"},
         0,
         [](const QJsonObject& o) {
             EXPECT_EQ(o["offset"].toInt(), 0x0126);
             EXPECT_EQ(o["length"].toInt(), 2);
         }},
        {{"--json", "--port", port, "read", "1", "0x0126", "2"},
         0,
         [](const QJsonObject& o) { EXPECT_EQ(o["hex"].toString(), QStringLiteral("01 02")); }},
        {{"--json", "--port", port, "identify"},
         0,
         [](const QJsonObject& o) {
             EXPECT_EQ(o["station"].toInt(), 42);
             EXPECT_EQ(o["mcu"].toString(), QStringLiteral("M12V21"));
             EXPECT_EQ(o["user_program"].toString(), QStringLiteral("W42-2B7706-V1.03"));
         }},
        {{"--json", "--port", port, "relay", "1", "on", "--station", "0"},
         2,
         [](const QJsonObject& o) {
             // Address 0 is the Modbus broadcast, which no device answers. The command is refused
             // as a bad argument.
             EXPECT_TRUE(o["error"].toString().contains(QStringLiteral("broadcast")));
         }},
        {{"--json", "--port", port + "-gone", "inputs"}, 3, nullptr},
    };
    // One run per case, in order: the read expects the bytes 01 02 that the write before it
    // stored.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.args.join(u' ').toStdString());
        const auto r = runAll({tc.args})[0];
        EXPECT_EQ(r.code, tc.code) << r.err.toStdString();
        const QJsonObject o = jsonOf(r);
        // Failed runs owe a document too, with ok false, the exit code and a text, so this holds
        // for the refused argument and the port that does not exist.
        EXPECT_EQ(o["ok"].toBool(), tc.code == 0);
        if (tc.code != 0) {
            EXPECT_EQ(o["exit"].toInt(), tc.code);
            EXPECT_FALSE(o["error"].toString().isEmpty());
        }
        if (tc.check)
            tc.check(o);
    }
}

TEST(Cli, RefusedRequestsEndInExit5AndBadArgumentsSendNothing) {
    QTemporaryDir dir;
    const auto logged = [&](SimThread& sim, const char* name) {
        const QString log = dir.filePath(QLatin1String(name));
        sim.with([&](sim::Simulator& s) { EXPECT_TRUE(s.setLogFile(log)); });
        return log;
    };
    // Each run expected to reach a device has one of its own. The three runs on idle can share it,
    // since they should end without a request.
    SimThread refusing, refusingToo, idle, noStation, other;
    for (SimThread* s : {&refusing, &refusingToo, &idle, &noStation, &other})
        ASSERT_TRUE(s->start());
    for (SimThread* s : {&refusing, &refusingToo, &idle, &other})
        setStation(*s, 42);
    setStation(noStation, 0);
    // The exception code applies to the Modbus requests. The station read still succeeds, which is
    // why the second run, given no --station, gets as far as the refused inputs.
    for (SimThread* s : {&refusing, &refusingToo})
        s->with([](sim::Simulator& s) { s.device().setExceptionCode(2); });
    const QString idleLog = logged(idle, "idle.log");
    const QString noStationLog = logged(noStation, "none.log");

    // The order matters, as the checks below go by index. 2023-02-29 is well formed but not in the
    // calendar, 2023 being no leap year.
    const auto runs = runAll({
        {"relay", "1", "on", "--station", "42", "--port", refusing.portPath()},
        {"--json", "inputs", "--port", refusingToo.portPath()},
        {"--port", idle.portPath(), "relay", "1", "on", "--station", "0"},
        {"--port", idle.portPath(), "clock", "--set", "2023-02-29T00:00:00"},
        {"--port", idle.portPath(), "clock", "--set", "2256-01-01T00:00:00"},
        {"--port", noStation.portPath(), "relay", "1", "on"},
        {"--port", other.portPath(), "inputs", "--station", "7"},
    });
    // The refusal names its exception code, as the debug page's message does.
    EXPECT_EQ(runs[0].code, 5);
    EXPECT_TRUE(runs[0].err.contains(QStringLiteral("Cannot switch the relay output! (exception code 02)")))
        << runs[0].err.toStdString();
    EXPECT_TRUE(runs[0].out.isEmpty());
    EXPECT_EQ(runs[1].code, 5);
    EXPECT_EQ(jsonOf(runs[1])["error"].toString(),
              QStringLiteral("Cannot read the digital inputs! (exception code 02)"));
    EXPECT_TRUE(runs[1].err.contains(QStringLiteral("Cannot read the digital inputs! (exception code 02)")));
    // The refused switch must have left the relay as it was.
    refusing.with([](sim::Simulator& s) { EXPECT_EQ(s.device().io().relays(), 0); });

    for (int i : {2, 3, 4}) {
        EXPECT_EQ(runs[i].code, 2) << i;
        EXPECT_TRUE(runs[i].out.isEmpty()) << i;
    }
    // The log was opened before the runs and countLines gives -1 for a missing file, so 0 really
    // means that no request came.
    EXPECT_EQ(countLines(idleLog, kAnyRx), 0);

    // A device whose station number gives 0: the station read, then nothing to broadcast.
    EXPECT_EQ(runs[5].code, 5);
    EXPECT_TRUE(runs[5].err.contains(QStringLiteral("station 0"))) << runs[5].err.toStdString();
    EXPECT_EQ(countLines(noStationLog, kAnyRx), 1);
    // One request in all and one station read: together they show that no Modbus request followed.
    EXPECT_EQ(countLines(noStationLog, kStationReadRx), 1);

    // Station 7 is not this device: no answer.
    EXPECT_EQ(runs[6].code, 5);
    // The station given is used as it is, without asking the device, which is 42 here. The result
    // is the same as with a silent device.
    EXPECT_TRUE(runs[6].err.contains(QStringLiteral("Cannot read the digital inputs!")));
}

TEST(Cli, AHandshakeWhoseRegisterWriteIsRefusedNamesTheExceptionCode) {
    SimThread sim;
    // Set while the simulator is being started, so the refusal is in force before the first
    // request of the handshake.
    ASSERT_TRUE(sim.start(nullptr, [](sim::Simulator& s) { s.control("exception 2"); }));
    const auto r = velqo::test::runCli(velqo::test::binDir() + QStringLiteral("/velqo-cli"),
                                       {{"--port", sim.portPath(), "identify", "--timeout", "3"}})
                       .front();
    EXPECT_EQ(r.code, 5) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("register 0x2CDD refused (exception code 02)")))
        << r.err.toStdString();
}

TEST(Cli, APortThatHangsUpMidRunEndsInExit4WithOneDocument) {
    SimThread sim;
    // Keeps the request unanswered long enough for the port to be hung up during the wait.
    sim.with([](sim::Simulator& s) { s.device().setReplyDelay(1500); });
    ASSERT_TRUE(sim.start());
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(velqo::test::binDir() + QStringLiteral("/velqo-cli"),
            {"--json", "relay", "2", "on", "--station", "1", "--port", sim.portPath()});
    ASSERT_TRUE(p.waitForStarted());
    // Without this wait the hangup could come before the tool has opened the port, and the run
    // would test a failed opening instead of a lost connection.
    ASSERT_TRUE(velqo::test::waitForRequests(sim, 1)); // mid-run: a request is out
    ASSERT_TRUE(sim.control(QStringLiteral("hangup")).ok);
    ASSERT_TRUE(p.waitForFinished(15000));
    // Filled in by hand, with the output trimmed, so that jsonOf can check it like the result of
    // runAll.
    velqo::test::CliRun r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_EQ(r.code, 4) << p.readAllStandardError().toStdString();
    const QJsonObject o = jsonOf(r);
    EXPECT_EQ(o["exit"].toInt(), 4);
    // One wording whatever the system said, and no log line of the link's beside it.
    EXPECT_TRUE(o["error"].toString().startsWith(QStringLiteral("velqo-cli: Serial port disconnected: ")))
        << o["error"].toString().toStdString();
    // stderr is still complete here: the message of the exit code check above reads it only when
    // that check fails.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(err.count(QStringLiteral("disconnected")), 1) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("velqo.link"))) << err.toStdString();
}

// Scripts and people read the channels in channel order: DI2 before DI10, the document's own
// members first.
TEST(Cli, JsonListsChannelsInChannelOrder) {
    SimThread sim;
    ASSERT_TRUE(sim.start());
    setStation(sim, 42);
    sim.with([](sim::Simulator& s) {
        // Bits 2 and 10, the pair that sorting by name would put the wrong way round, DI10 before
        // DI2.
        s.device().io().pinDigitalInputs(0x0404);
        s.device().io().pinAnalogue(1, 2.5f);
    });
    const QString port = sim.portPath();
    const velqo::test::CliRun runs[] = {
        runAll({{"--json", "--port", port, "inputs"}})[0],
        runAll({{"--json", "--port", port, "--station", "42", "analog"}})[0]};
    ASSERT_EQ(runs[0].code, 0) << runs[0].err.toStdString();
    // Compared as text because QJsonObject keeps its members sorted by key: once parsed, the order
    // in the output is lost.
    EXPECT_EQ(
        runs[0].out,
        R"({"ok":true,"command":"inputs","station":42,"inputs":{"DI0":false,"DI1":false,"DI2":true,)"
        R"("DI3":false,"DI4":false,"DI5":false,"DI6":false,"DI7":false,"DI8":false,"DI9":false,)"
        R"("DI10":true,"DI11":false,"DI12":false,"DI13":false,"DI14":false,"DI15":false}})");
    ASSERT_EQ(runs[1].code, 0) << runs[1].err.toStdString();
    EXPECT_TRUE(
        runs[1].out.startsWith(R"({"ok":true,"command":"analog","station":42,"analog":{"AI0":)"))
        << runs[1].out.toStdString();
    QStringList names;
    // The quotes are part of the name, so only the key itself is found.
    for (int k = 0; k < 8; ++k)
        names << QStringLiteral("\"AI%1\"").arg(k);
    qsizetype at = 0;
    EXPECT_TRUE(runs[1].out.contains(R"("AI1":2.5,"AI2":)"));
    for (const QString& n : names) {
        const qsizetype next = runs[1].out.indexOf(n);
        // A name that is missing gives -1, which is below any earlier position, so this finds a
        // gap as well as a wrong order.
        EXPECT_GE(next, at) << n.toStdString();
        at = next;
    }
}

// A port the user has no right to: the message names the group whose members may open it and
// how to join it. Run as root (CI), velqo-cli runs as nobody on a port of group dialout; run
// as another user, on a port of the user's own group that grants nobody anything.
TEST(Cli, APortWithoutPermissionNamesTheGroupThatGivesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString port = dir.filePath(QStringLiteral("ttyUSB9"));
    // An ordinary file is enough, since opening it already fails for want of permission, before it
    // matters whether it is a serial port.
    QFile file(port);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString program = velqo::test::binDir() + QStringLiteral("/velqo-cli");
    QStringList args;
    QString group;
    // Root may open files whatever their permissions say, so the refusal can only be seen by a
    // process that has given up root's rights.
    if (::geteuid() == 0) {
        // The word struct is needed because the local variable group hides the type of the same
        // name.
        const struct group* dialout = ::getgrnam("dialout");
        if (!dialout)
            GTEST_SKIP() << "no group dialout on this system";
        group = QStringLiteral("dialout");
        ASSERT_EQ(::chown(QFile::encodeName(port).constData(), 0, dialout->gr_gid), 0);
        // Owner and group may read and write, others nothing. The process below is neither root
        // nor in dialout, so it is refused while members of the group would not be.
        ASSERT_TRUE(QFile::setPermissions(port, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::WriteGroup));
        // nobody reaches its own copy of the program (the build tree may be under /root).
        const QString copy = dir.filePath(QStringLiteral("velqo-cli"));
        ASSERT_TRUE(QFile::copy(program, copy));
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(copy, open));
        // A temporary directory is open to its owner only. Others need the execute right on it to
        // reach the copy and the port file inside.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), open));
        // The supplementary groups are cleared too: the process would otherwise keep those of
        // root, and if dialout were among them the port would open.
        args = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), copy};
        program = QStringLiteral("setpriv");
    } else {
        // With no rights at all even the owner is refused, so the program can run as the current
        // user.
        ASSERT_TRUE(QFile::setPermissions(port, {}));
        group = QFileInfo(port).group();
    }
    // The group's advice is checked in Chinese, the window's words.
    args << QStringLiteral("--lang") << QStringLiteral("zh") << QStringLiteral("--port") << port
         << QStringLiteral("read") << QStringLiteral("1")
         << QStringLiteral("0x0126") << QStringLiteral("26");
    QProcess run;
    run.start(program, args);
    ASSERT_TRUE(run.waitForFinished(15000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 3) << err.toStdString();
    // When the file's group is root, the message only states the missing right and does not advise
    // joining that group. In the longer text %2 stands twice, and arg() fills in both places.
    const QString expected =
        group == QLatin1String("root")
            ? QStringLiteral("无法打开 %1：没有使用该串口的权限。").arg(port)
            : QStringLiteral("无法打开 %1：没有使用该串口的权限：%2 组的用户才能打开它。执行 "
                             "sudo usermod -aG %2 $USER 加入该组，然后注销并重新登录。")
                  .arg(port, group);
    EXPECT_TRUE(err.contains(expected)) << err.toStdString();
}

// A model the settings file does not accept: the device's text, then the version read, the
// codes accepted and where they are set.
TEST(Cli, RejectedMcuVersionNamesTheVersionTheCodesAndWhereTheyAreSet) {
    SimThread sim;
    // The device reported M12V21 in the JSON test and was accepted, M12 being in the list; M99 is
    // not.
    sim.with([](sim::Simulator& s) { s.device().setMcuVersion("M99V1"); });
    ASSERT_TRUE(sim.start());
    const auto runs = runAll({{"--lang", "zh", "--port", sim.portPath(), "identify"}});
    EXPECT_EQ(runs[0].code, 5);
    const QString& err = runs[0].err;
    // The message is checked in two pieces, and what stands between them, ahead of the settings
    // file's name, is left open.
    EXPECT_TRUE(err.contains(QStringLiteral("连接PLC失败！\n设备的单片机版本为“M99V1”，不是可接受的"
                                            "型号（M11,M12,M14）之一。可接受的型号在 ")) &&
                err.contains(QStringLiteral("系统配置.ini [单片机] 版本= 中设置。")))
        << err.toStdString();
}
