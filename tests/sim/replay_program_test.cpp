// velqo-sim --replay as a program: a run of velqo-cli recorded against the simulated device with
// line faults on, then the same run against the replayed trace, must print the same; a request
// the trace does not hold is named with where it differs.

#include "cli_runner.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqo::test;

namespace {

// Registered while the program's globals are initialised, so the environment is in place before
// the tests run. googletest owns the object and deletes it; the variable exists only to give the
// call a place at namespace scope.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

// args is a copy, so adding the port leaves the caller's list as it was and one list can serve
// both the live and the replayed run. runCli takes a list of runs; one goes in, and front() is its
// result.
CliRun cli(const QString& port, QStringList args) {
    args << QStringLiteral("--port") << port;
    return runCli(binDir() + QStringLiteral("/velqo-cli"), {args}).front();
}

// A file that cannot be opened reads as empty, so a caller counting reports in it finds 0 and
// fails there.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// googletest builds a new fixture for each test, so each has its own directory and two tests can
// both use a name such as dump.jsonl.
class Replay : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // The run against a device with the faults given, its trace written to trace.
    CliRun record(const QStringList& faults, const QStringList& args, const QString& trace) {
        // The simulated device lives until the result has been built, so it outlasts the run it
        // answers. Its first line must be the link path before the cli is started on it.
        SimProcess sim(QStringList{QStringLiteral("--link"), path(QStringLiteral("live"))} +
                       faults);
        // EXPECT, since ASSERT needs a function returning void and this one returns the run.
        EXPECT_EQ(sim.line(), path(QStringLiteral("live"))) << sim.errorOutput().toStdString();
        return cli(path(QStringLiteral("live")),
                   args + QStringList{QStringLiteral("--trace"), trace});
    }
};

} // namespace

TEST_F(Replay, ARunRecordedWithFaultsPrintsTheSameAgainstItsTrace) {
    struct Case {
        const char* name;
        QStringList faults;
        QStringList args;
        // The exit code of the live run; the replayed run is held to what the live one gave.
        int code;
    };
    // Both an exception and a give-up end in 5. In the last case 100 lost replies are more than a
    // read has sends, so no resend gets through.
    const Case cases[] = {
        {"dump: a lost reply, damaged CRCs, a reply split past the gap",
         {"--drop", "1", "--badcrc", "4", "--split", "300"},
         {"dump"},
         0},
        {"read: no reply, then a damaged CRC", {"--drop", "1", "--badcrc", "1"},
         {"read", "1", "0x0126", "3"}, 0},
        {"inputs straight to a station, refused with an exception", {"--exception", "2"},
         {"inputs", "--station", "1"}, 5},
        {"a give-up: every reply lost", {"--drop", "100"}, {"read", "2", "0", "40"}, 5},
    };
    for (const Case& c : cases) {
        const QString trace = path(QStringLiteral("trace.jsonl"));
        const CliRun live = record(c.faults, c.args, trace);
        // A live run that ended otherwise leaves a trace of some other course, so the test stops
        // here instead of comparing against it.
        ASSERT_EQ(live.code, c.code) << c.name << ": " << live.err.toStdString();

        const QString link = path(QStringLiteral("replay"));
        SimProcess sim({QStringLiteral("--link"), link, QStringLiteral("--replay"), trace});
        ASSERT_EQ(sim.line(), link) << c.name << ": " << sim.errorOutput().toStdString();
        const CliRun again = cli(link, c.args);
        EXPECT_EQ(again.code, live.code) << c.name << ": " << again.err.toStdString();
        EXPECT_EQ(again.out, live.out) << c.name;
        // Messages may name the port, and the two runs use different links: the replay's path is
        // turned into the live one before comparing. replace() changes its string in place, hence
        // the copy.
        EXPECT_EQ(QString(again.err).replace(link, path(QStringLiteral("live"))), live.err)
            << c.name;
        sim.stop();
        EXPECT_EQ(sim.errorOutput(), QString()) << c.name; // every request was in the trace
    }
}

TEST_F(Replay, ADumpTraceKeyedAnswersAnIdentifyAndTheDumpAgain) {
    const QString trace = path(QStringLiteral("dump.jsonl"));
    const CliRun dump = record({QStringLiteral("--drop"), QStringLiteral("1")},
                               {QStringLiteral("dump")}, trace);
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();

    const QString link = path(QStringLiteral("replay"));
    // Keyed, because requests come again out of their recorded turn. Each is found by its bytes
    // and takes its next recorded reply; past the last one it keeps that last reply.
    SimProcess sim({QStringLiteral("--link"), link, QStringLiteral("--replay"), trace,
                    QStringLiteral("--match"), QStringLiteral("keyed")});
    ASSERT_EQ(sim.line(), link) << sim.errorOutput().toStdString();
    // The station read is recorded twice (no reply, then the reply): an identify asks it once
    // and gets the silence first, then its resend the reply, as the dump did.
    const CliRun identify = cli(link, {QStringLiteral("identify")});
    EXPECT_EQ(identify.code, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, QStringLiteral("station: 1\nmcu: M12V21\nuser program: "
                                           "W42-2B7706-V1.03"));
    // The identify has used up the recorded silence, so the station read is now answered at its
    // first send. Only the output is compared, as this dump need not lose a reply as the recorded
    // one did.
    const CliRun again = cli(link, {QStringLiteral("dump")});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, dump.out);
    sim.stop();
    EXPECT_EQ(sim.errorOutput(), QString());
}

TEST_F(Replay, AChangedRequestGetsNoReplyAndIsNamedOnStderrAndInTheLog) {
    const QString trace = path(QStringLiteral("read.jsonl"));
    const CliRun read = record({}, {QStringLiteral("read"), QStringLiteral("1"),
                                    QStringLiteral("0x0126"), QStringLiteral("3")},
                               trace);
    ASSERT_EQ(read.code, 0) << read.err.toStdString();

    const QString link = path(QStringLiteral("replay")), log = path(QStringLiteral("sim.log"));
    SimProcess sim({QStringLiteral("--link"), link, QStringLiteral("--replay"), trace,
                    QStringLiteral("--log"), log});
    ASSERT_EQ(sim.line(), link) << sim.errorOutput().toStdString();
    // Offset 0x0127 in place of 0x0126: byte 10 of the request, and the CRC after it.
    const CliRun other = cli(link, {QStringLiteral("read"), QStringLiteral("1"),
                                    QStringLiteral("0x0127"), QStringLiteral("3")});
    EXPECT_EQ(other.code, 5) << other.err.toStdString();
    sim.stop();
    // Bytes are counted from 0, and the offset goes low byte first: 0x0127 is sent as 27 01, so
    // byte 10 is its low byte.
    const QString report =
        QStringLiteral("replay: request 4F 3F 2F 1F 5F 6F FF FE 01 02 27 01 03 00 E8 D3 is not "
                       "in the trace; nearest recorded request (line 1): 4F 3F 2F 1F 5F 6F FF "
                       "FE 01 02 26 01 03 00 E9 2F; first difference at byte 10: received 0x27, "
                       "recorded 0x26");
    const QString err = sim.errorOutput();
    // Every send of the read, five in all, is named.
    EXPECT_EQ(err.count(QStringLiteral("velqo-sim: ") + report), 5) << err.toStdString();
    // The log carries the same report after its own separator. It is read once the device has been
    // stopped.
    const QString logged = QString::fromUtf8(readFile(log));
    EXPECT_EQ(logged.count(QStringLiteral(" | ") + report), 5) << logged.toStdString();
}

TEST_F(Replay, ATraceRecordedOnAPtyReplaysBehindADeviceServer) {
    const QString trace = path(QStringLiteral("dump.jsonl"));
    const CliRun dump = record({QStringLiteral("--badcrc"), QStringLiteral("2")},
                               {QStringLiteral("dump")}, trace);
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    // Each scheme starts a new process on the same trace, so the second replay begins at the first
    // request again.
    for (const char* scheme : {"tcp", "rfc2217"}) {
        // Port 0: the system picks one; the first line names it.
        SimProcess sim({QStringLiteral("--listen"),
                        QLatin1String(scheme) + QStringLiteral("://127.0.0.1:0"),
                        QStringLiteral("--replay"), trace});
        // The printed address holds the port really taken, so it is what the cli must be given.
        const QString address = sim.line();
        ASSERT_TRUE(address.startsWith(QLatin1String(scheme) + QStringLiteral("://127.0.0.1:")))
            << address.toStdString() << sim.errorOutput().toStdString();
        const CliRun again = cli(address, {QStringLiteral("dump")});
        EXPECT_EQ(again.code, 0) << scheme << ": " << again.err.toStdString();
        EXPECT_EQ(again.out, dump.out) << scheme;
        sim.stop();
        EXPECT_EQ(sim.errorOutput(), QString()) << scheme;
    }
}

TEST_F(Replay, ABadTraceOrAnOptionOfTheDeviceIsRefusedBeforeAnyPort) {
    const QString bad = path(QStringLiteral("bad.jsonl"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"t\":\"2027-01-04T10:00:00.000Z\",\"dir\":\"tx\",\"hex\":\"4F 3F\"}\nnot json\n");
    f.close();
    struct Case {
        QStringList args;
        // %1 stands for the case's second argument, the trace path where the message names one.
        const char* says;
    };
    // The option conflicts also pass the malformed trace, yet the message looked for is the one
    // about the options. --load is named before --drop although given after it.
    const Case cases[] = {
        {{"--replay", bad}, "--replay %1: line 2: not JSON"},
        {{"--replay", path("none.jsonl")}, "--replay %1: %1"},
        {{"--replay", bad, "--drop", "1", "--load", bad},
         "--replay answers what the trace holds; --load, --drop cannot be used with it"},
        {{"--replay", bad, "--match", "random"}, "--match: 'order' or 'keyed', not 'random'"},
        {{"--match", "keyed"}, "--match and --replay-port go with --replay"},
    };
    for (const Case& c : cases) {
        SimProcess sim(c.args);
        EXPECT_EQ(sim.finish(), 2) << c.args.join(u' ').toStdString();
        const QString err = sim.errorOutput();
        QString says = QString::fromUtf8(c.says);
        // arg() on a text without a place marker makes Qt print a warning, so only texts with one
        // are filled in; it replaces both %1 of the missing-file case.
        if (says.contains(u'%'))
            says = says.arg(c.args[1]);
        EXPECT_TRUE(err.contains(says)) << err.toStdString() << " lacks " << says.toStdString();
        EXPECT_EQ(sim.line(100), QString()); // no port printed
    }
}
