// velqo-cli --trace against simulated devices: the trace read back as JSON Lines holds the
// device's own frames with their verdicts.

#include "cli_runner.h"
#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace velqo;
using velqo::test::CliRun;
using velqo::test::SimThread;

namespace {

// The initialiser is what matters: it registers the Qt environment before the tests run, and
// googletest takes ownership of it.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

// Runs velqo-cli once with these arguments and returns its exit code, stdout and stderr.
CliRun cli(const QStringList& args) {
    return velqo::test::runCli(velqo::test::binDir() + "/velqo-cli", {args}).front();
}

// Each line one JSON object with the schema's fields; the objects.
std::vector<QJsonObject> records(const QByteArray& text) {
    // The checks here don't stop the test, and a line that fails to parse still adds an empty
    // object. Positions in the result therefore keep matching the non-empty lines of the trace.
    std::vector<QJsonObject> out;
    for (const QByteArray& line : text.split('\n')) {
        // The newline that ends the last record leaves an empty piece after the split.
        if (line.isEmpty())
            continue;
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
        EXPECT_EQ(err.error, QJsonParseError::NoError) << line.toStdString();
        const QJsonObject o = doc.object();
        // contains() is also true for a member that is null, so a record without a verdict must
        // still carry the key.
        for (const char* key : {"t", "dir", "kind", "hex", "decoded", "verdict", "result"})
            EXPECT_TRUE(o.contains(key)) << key << " missing in " << line.toStdString();
        EXPECT_TRUE(QDateTime::fromString(o["t"].toString(), Qt::ISODateWithMs).isValid())
            << o["t"].toString().toStdString();
        out.push_back(o);
    }
    return out;
}

// A file that cannot be opened reads as empty. records() then returns nothing, and the callers'
// comparisons fail on that.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CliTrace, AReadWithADamagedFirstReplyThenTheResendAccepted) {
    QTemporaryDir dir;
    SimThread sim;
    // The memory gives the read a known answer, and the first reply goes out with a wrong CRC.
    // Both are set up as the simulator starts, before the command runs.
    ASSERT_TRUE(sim.start(nullptr, [](sim::Simulator& s) {
        s.device().setMemory(1, 0x0126, QByteArray::fromHex("0A0B0C"));
        s.device().damageCrc(1);
    }));
    const QString trace = dir.filePath("trace.jsonl");
    // decoded and result are the window's texts, in the run's language.
    const CliRun r = cli({"--lang", "zh", "--port", sim.portPath(), "read", "1", "0x0126", "3",
                          "--trace", trace});
    // The damaged reply costs a resend but not the command: the exit code is 0 and the output
    // holds the three bytes once.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "0A 0B 0C");
    const auto recs = records(readFile(trace));
    // Request, refused reply, no accepted reply within the window: resend, request, reply.
    std::vector<QString> seen;
    for (const QJsonObject& o : recs)
        seen.push_back(o["dir"].toString() + " " + o["verdict"].toString());
    // Fatal, because the checks below index records 0 to 4. A null verdict turns into an empty
    // string, hence "tx " with nothing after the space.
    ASSERT_EQ(seen,
              (std::vector<QString>{"tx ", "rx bad-crc", "event resend", "tx ", "rx accepted"}));
    // 26 01 is offset 0x0126 and 03 00 is length 3, both low byte first, matching the decoded
    // text. The bytes after them are not compared.
    EXPECT_TRUE(recs[0]["hex"].toString().startsWith("4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 03 00"))
        << recs[0]["hex"].toString().toStdString();
    EXPECT_EQ(recs[0]["kind"].toString(), "param-read");
    EXPECT_EQ(recs[0]["decoded"].toString(), "区01 读 偏移0x0126 长度3");
    // toString() gives an empty string for null and for "" alike, so this line is what tells the
    // two apart.
    EXPECT_TRUE(recs[0]["verdict"].isNull());
    EXPECT_EQ(recs[1]["result"].toString(), "CRC错误");
    EXPECT_EQ(recs[2]["result"].toString(), "第1次重发（共4次）");
    // The reply repeats the area, offset and length, has 03 where the request had 02, and then
    // carries the data.
    EXPECT_TRUE(
        recs[4]["hex"].toString().startsWith("4F 3F 2F 1F 5F 6F FF FE 01 03 26 01 03 00 0A 0B 0C"))
        << recs[4]["hex"].toString().toStdString();
    // The accepted reply belongs to the second send, the one made after the resend event.
    EXPECT_EQ(recs[4]["send"].toInt(), 2);
    // With a single device the port is left out; the provision test below relies on it being
    // there.
    EXPECT_FALSE(recs[4].contains("port"));
}

TEST(CliTrace, ToStderrWithAModbusCommandAndAnUnwritableFileRefused) {
    SimThread sim;
    ASSERT_TRUE(sim.start());
    const CliRun relay =
        cli({"--lang", "zh", "--port", sim.portPath(), "--station", "1", "relay", "2", "on",
             "--trace", "-"});
    ASSERT_EQ(relay.code, 0) << relay.err.toStdString();
    // With "-" the trace goes to stderr. records() expects JSON on each non-empty line, so any
    // other text there would fail the test.
    const auto recs = records(relay.err.toUtf8());
    std::vector<QString> decoded;
    for (const QJsonObject& o : recs) {
        EXPECT_EQ(o["kind"].toString(), "modbus");
        decoded.push_back(o["dir"].toString() + " " + o["decoded"].toString());
    }
    // The switch and its echo, then the read of the relays and its reply.
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[0], "tx 站1 写多个线圈 地址0x0002 数量1 通");
    EXPECT_EQ(decoded[1], "rx 站1 写多个线圈 地址0x0002 数量1");
    EXPECT_EQ(decoded[2], "tx 站1 读线圈 地址0x0000 数量8");
    // Data 04 is bit 2, the relay just switched on.
    EXPECT_EQ(decoded[3], "rx 站1 读线圈 字节数1 数据 04");

    // A trace that cannot be written is refused before anything is sent.
    const CliRun bad = cli({"--port", sim.portPath(), "identify", "--trace", "/nonexistent/t"});
    // The simulator is still running on that port, so the refusal comes from the trace path and
    // not from a missing device.
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("--trace")) << bad.err.toStdString();
}

TEST(CliTrace, ProvisionNamesEachUnitsPort) {
    QTemporaryDir dir;
    // velqo-cli inherits this variable, so anything it keeps under the user's data directory lands
    // in the temporary one.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    SimThread a;
    SimThread b;
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    QFile t(dir.filePath("t.json"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(R"({"format": "velqo-profile", "version": 1, "comm": {"group": 77}})");
    // Closing flushes the text to disk before the child process opens the file.
    t.close();
    QFile units(dir.filePath("units.csv"));
    ASSERT_TRUE(units.open(QIODevice::WriteOnly));
    // The file has only the port column, so both units take the template as it stands.
    units.write(("port\n" + a.portPath() + "\n" + b.portPath() + "\n").toUtf8());
    units.close();
    const QString trace = dir.filePath("p.jsonl");
    const CliRun r =
        cli({"provision", t.fileName(), "--units", units.fileName(), "--trace", trace});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    int fromA = 0;
    int fromB = 0;
    int writesAccepted = 0;
    for (const QJsonObject& o : records(readFile(trace))) {
        const QString port = o["port"].toString();
        // Records of the two units may come in any order, so they are counted by port and not
        // compared as a sequence.
        EXPECT_TRUE(port == a.portPath() || port == b.portPath()) << port.toStdString();
        (port == a.portPath() ? fromA : fromB) += 1;
        if (o["kind"] == "param-write" && o["dir"] == "rx" && o["verdict"] == "accepted")
            ++writesAccepted;
    }
    EXPECT_GT(fromA, 8); // the handshake alone is eight records
    EXPECT_GT(fromB, 8);
    // Counted over both ports together, unlike the two totals above.
    EXPECT_GE(writesAccepted, 2);
}

} // namespace
