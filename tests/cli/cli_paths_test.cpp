// velqo-cli's output paths against hostile names: an output that is an input under another
// spelling, a FIFO, the port itself; a port named twice under two spellings; a trace that
// fills its disk; detect's trace.

#include "cli_runner.h"
#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velqo;
using velqo::test::CliRun;
using velqo::test::SimThread;
using velqo::test::requestsHeard;

namespace {

// Runs velqo-cli as a child process against a simulated device and checks the exit code, the
// message and what is left on disk. The first two tests expect exit code 2 with no request heard
// by the device, which shows that paths are compared before any traffic. The last two let the run
// reach the device and look at the trace it produces, one of them under a file size limit set by a
// wrapping shell. XDG_DATA_HOME is set in this process because child processes inherit it.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

const QString kCli = velqo::test::binDir() + "/velqo-cli";

CliRun cli(const QStringList& args) {
    return velqo::test::runCli(kCli, {args}).front();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kProfile = R"({"format": "velqo-profile", "version": 1, "comm": {"group": 77}})";

TEST(CliPaths, AnOutputThatIsAnInputOrAnotherOutputOrNoRegularFileIsRefusedBeforeThePortOpens) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    SimThread sim;
    ASSERT_TRUE(sim.start());
    const QString port = sim.portPath();
    const QString p = dir.filePath("p.json");
    const QString units = dir.filePath("u.csv");
    const QByteArray unitsCsv = ("port\n" + port + "\n").toUtf8();
    writeFile(p, kProfile);
    writeFile(units, unitsCsv);
    ASSERT_TRUE(QFile::link(p, dir.filePath("link.json")));
    ASSERT_TRUE(QFile::link(port, dir.filePath("s1.tty")));
    // The spelling ./sub/../p.json below resolves in the file system only if sub exists.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    const QString d = dir.path();
    // A complete, valid command, so in the cases built on it the trace path is the one thing left
    // to refuse.
    const QStringList onPort{"--port", port, "read", "1", "0", "4"};

    struct Case {
        QStringList args;
        const char* said;
    };
    // The first eight cases give an output that is also an input or the other output; the
    // remaining six name something that is not a regular file. For r.csv neither spelling exists
    // yet, so the match has to come from the paths, not from a file on disk. %D stands for the
    // scratch folder and is filled in by the loop.
    const Case cases[] = {
        {{"--port", port, "apply", p, "--trace", p},
         "--trace %D/p.json is the same file as FILE %D/p.json, which the run reads"},
        {{"--port", port, "apply", p, "--trace", d + "/link.json"}, "is the same file as FILE"},
        {{"--port", port, "apply", p, "--trace", d + "/./sub/../p.json"},
         "is the same file as FILE"},
        {{"--port", port, "diff", d + "/link.json", "--trace", p}, "is the same file as FILE"},
        {{"provision", p, "--units", units, "--trace", units},
         "--trace %D/u.csv is the same file as --units"},
        {{"provision", p, "--units", units, "--report", units},
         "--report %D/u.csv is the same file as --units"},
        {{"provision", p, "--units", units, "--report", d + "/link.json"},
         "is the same file as TEMPLATE"},
        {{"provision", p, "--units", units, "--report", d + "/r.csv", "--trace", d + "/./r.csv"},
         "--report %D/r.csv is the same file as --trace %D/./r.csv, which the run also writes"},
        {onPort + QStringList{"--trace", port}, "a character device (a terminal, a serial port)"},
        {onPort + QStringList{"--trace", d + "/s1.tty"}, "a character device"},
        {onPort + QStringList{"--trace", "/dev/full"}, "a character device"},
        {onPort + QStringList{"--trace", d + "/fifo"}, "--trace %D/fifo: a named pipe (FIFO)"},
        {onPort + QStringList{"--trace", d}, "a folder"},
        {{"provision", p, "--units", units, "--report", d + "/fifo"},
         "--report %D/fifo: a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QElapsedTimer took;
        took.start();
        const CliRun r = cli(c.args + QStringList{"--json"});
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_LT(took.elapsed(), 5000); // a FIFO is never opened, so nothing blocks
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said).replace("%D", d)))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(R"({"ok":false,"exit":2,)")) << r.out.toStdString();
        EXPECT_EQ(readFile(p), kProfile);
        EXPECT_EQ(readFile(units), unitsCsv);
        EXPECT_FALSE(QFile::exists(d + "/r.csv"));
        EXPECT_EQ(requestsHeard(sim), 0);
    }
    // The null device takes anything, under any number of names.
    const CliRun discard = cli(onPort + QStringList{"--trace", "/dev/null"});
    EXPECT_EQ(discard.code, 0) << discard.err.toStdString();
}

TEST(CliPaths, OnePortUnderTwoSpellingsInTheUnitsFileIsRefused) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    SimThread sim;
    ASSERT_TRUE(sim.start());
    const QString link = dir.filePath("s1.tty");
    ASSERT_TRUE(QFile::link(sim.portPath(), link));
    const QString t = dir.filePath("t.json");
    writeFile(t, kProfile);
    const QString units = dir.filePath("u.csv");
    writeFile(units, ("port,comm.group\n" + link + ",1\n" + dir.filePath("x/../s1.tty") + ",2\n" +
                      sim.portPath() + ",3\n")
                         .toUtf8());
    const CliRun r = cli({"provision", t, "--units", units});
    EXPECT_EQ(r.code, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString("line 3: port %1 is the port of line 2 (%2)")
                                   .arg(dir.filePath("x/../s1.tty"), link)))
        << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains(QString("line 4: port %1 is the port of line 2").arg(sim.portPath())))
        << r.err.toStdString();
    EXPECT_EQ(requestsHeard(sim), 0);
}

// velqo-cli in a shell whose files may grow to one 1 KiB block (SIGXFSZ ignored, so a write past
// it fails with EFBIG as a full disk's does with ENOSPC).
CliRun cliWithSmallDisk(const QStringList& args) {
    // Single quotes keep the shell from splitting or expanding an argument; an argument must not
    // hold a single quote itself.
    QStringList quoted;
    for (const QString& a : args)
        quoted << "'" + a + "'";
    // An ignored signal stays ignored across exec, and the limit, which counts each file by
    // itself, stays in force. exec puts velqo-cli in the shell's place, so the exit code is its
    // own.
    return velqo::test::runCli("/bin/sh", {{"-c", "trap '' XFSZ; ulimit -f 1; exec '" + kCli +
                                                      "' " + quoted.join(' ')}})
        .front();
}

TEST(CliPaths, ATraceThatCannotBeWrittenEndsTheRunWithExit7AndNoHalfRecord) {
    QTemporaryDir dir;
    SimThread sim;
    ASSERT_TRUE(sim.start());
    const QString trace = dir.filePath("t.jsonl");
    // The handshake's eight records are about 2 KiB.
    const CliRun r =
        cliWithSmallDisk({"--port", sim.portPath(), "identify", "--json", "--trace", trace});
    EXPECT_EQ(r.code, 7) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("velqo-cli: cannot write the trace " + trace))
        << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(doc["ok"], false) << r.out.toStdString();
    EXPECT_EQ(doc["exit"], 7);
    EXPECT_EQ(doc["mcu"], "M12V21"); // the result is there too
    const QByteArray written = readFile(trace);
    ASSERT_FALSE(written.isEmpty());
    // About 2 KiB in eight records is some 256 bytes each, so around four fit under 1024. A write
    // that crosses the limit can land in part; the newline at the end means that no such piece was
    // left behind.
    EXPECT_LE(written.size(), 1024);
    EXPECT_TRUE(written.endsWith('\n'));
    // The final newline makes split() give an empty last piece, which is skipped. A record cut
    // short would parse to a null document.
    for (const QByteArray& line : written.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_FALSE(QJsonDocument::fromJson(line).isNull()) << line.toStdString();
        }
    }
}

TEST(CliPaths, DetectIsTraced) {
    SimThread sim;
    ASSERT_TRUE(sim.start());
    const CliRun r = cli({"--port", sim.portPath(), "detect", "--trace", "-"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    int identity = 0;
    for (const QString& line : r.err.split('\n')) {
        // A line that is not JSON parses to an empty object, whose missing kind matches nothing,
        // so other messages on stderr add 0 to the count.
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        identity += o["kind"] == "identity" && o["dir"] == "rx" && o["verdict"] == "accepted";
    }
    EXPECT_EQ(identity, 1) << r.err.toStdString();
}

} // namespace
