// velqo-cli bundle FILE.zip against the simulated device: the zip read back by Python's
// zipfile holds the settings file, the newest backup and the last --trace byte for byte, the
// version, the settings in use and a README naming each.

#include "sim_process.h"
#include "sim_test_env.h"
#include "zip_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqo::test;

namespace {

// Runs velqo-cli as a real child process in a scratch folder, builds a zip from what earlier runs
// left on disk, and checks it entry by entry. The fixture's cli() gives each run of a test the
// same private data and config folders, so a backup made by apply or a trace written by read is
// there for a later bundle run to find. The order therefore matters: the device runs come first,
// the simulator is stopped, and bundle then works without a device. The second test starts from an
// empty folder and goes on to the runs that bundle must refuse.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

// code stays -1 unless the process ended by itself, so a timeout, a crash or a program that did
// not start cannot pass for an exit code the tests expect.
struct CliResult {
    int code = -1;
    QString out, err;
};

class CliBundle : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // velqo-cli in the folder with data and config folders of its own.
    CliResult cli(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(binDir() + QStringLiteral("/velqo-cli"), args);
        CliResult r;
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit)
            r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(CliBundle, HoldsTheSettingsFileTheNewestBackupAndTheLastTrace) {
    // The settings file in the current folder, UTF-16LE as the Windows tool writes it.
    const QString text = QStringLiteral("[单片机]\r\n版本=M12\r\n");
    // The byte order mark FF FE, then two bytes for each UTF-16 unit: the text has 15 units, so
    // the file is 2 + 30 = 32 bytes. utf16() gives the host's byte order, hence little-endian on a
    // little-endian machine.
    const QByteArray ini =
        QByteArray("\xFF\xFE", 2) +
        QByteArray(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
    QFile f(path(QStringLiteral("系统配置.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();

    const QString port = path(QStringLiteral("rk"));
    SimProcess sim({QStringLiteral("--link"), port});
    ASSERT_EQ(sim.line(), port) << sim.errorOutput().toStdString();
    // A profile that changes the group: apply backs the device up first.
    const CliResult dump = cli({QStringLiteral("--port"), port, QStringLiteral("dump"), QStringLiteral("--json")});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    QFile profile(path(QStringLiteral("p.json")));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    // The dump's exact text is matched, the space after the colon included. If it were absent,
    // replace() would change nothing and report no error, apply would have nothing to write, and
    // the backup count below would show it.
    profile.write(dump.out.toUtf8().replace("\"group\": 1001", "\"group\": 7"));
    profile.close();
    const CliResult apply = cli({QStringLiteral("--port"), port, QStringLiteral("apply"), profile.fileName()});
    ASSERT_EQ(apply.code, 0) << apply.err.toStdString();
    const QString backups = path(QStringLiteral("data/velqo/backups"));
    const QFileInfoList saved = QDir(backups).entryInfoList(QDir::Files);
    // The data folder began empty, so the one file is the backup of this apply. first() below also
    // needs the list not to be empty.
    ASSERT_EQ(saved.size(), 1);
    // Two traced runs: the bundle takes the last.
    for (const char* offset : {"0x0006", "0x0126"}) {
        const CliResult read = cli({QStringLiteral("--port"), port, QStringLiteral("read"),
                              QStringLiteral("1"), QLatin1String(offset), QStringLiteral("3"),
                              QStringLiteral("--trace"), QStringLiteral("t.jsonl")});
        ASSERT_EQ(read.code, 0) << read.err.toStdString();
    }
    sim.stop();

    const CliResult bundle = cli({QStringLiteral("bundle"), QStringLiteral("out.zip")});
    ASSERT_EQ(bundle.code, 0) << bundle.err.toStdString();
    EXPECT_TRUE(bundle.out.startsWith(QStringLiteral("bundle: out.zip ("))) << bundle.out.toStdString();
    const QString zipPath = path(QStringLiteral("out.zip"));
    // Mode 0600 in Qt's flags: read and write are 0x6000 for the owner and 0x0600 for the current
    // user, 0x6600 together. The mask keeps the group and other bits in the comparison, so any of
    // them being set fails it.
    EXPECT_EQ(QFileInfo(zipPath).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    const ZipRead read = readZip(zipPath);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_TRUE(read.damaged.isNull());
    QMap<QString, QByteArray> files;
    // Kept beside the map because QMap sorts its keys and holds one value for each: only the list
    // shows the order in the zip, an extra entry or a name stored twice.
    QStringList names;
    for (const QJsonValue& v : read.entries) {
        names << v.toObject()["name"].toString();
        files[names.back()] = entryBytes(v.toObject());
    }
    const QString backupName = QStringLiteral("backup/") + saved.first().fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("README.txt"), QStringLiteral("version.txt"),
                                  QStringLiteral("settings.txt"), QStringLiteral("系统配置.ini"),
                                  backupName, QStringLiteral("traffic.jsonl")}));
    EXPECT_EQ(files[QStringLiteral("系统配置.ini")], ini);
    EXPECT_EQ(files[backupName], readFile(saved.first().filePath()));
    EXPECT_EQ(files[QStringLiteral("traffic.jsonl")], readFile(path(QStringLiteral("t.jsonl"))));
    // The request's bytes as the trace spells them: offset 0x0126, low byte first, is 26 01, and
    // length 3 is 03 00. The first run, at 0x0006, would show 06 00 03 00.
    EXPECT_TRUE(files[QStringLiteral("traffic.jsonl")].contains("26 01 03 00")); // the last read
    const QString readme = QString::fromUtf8(files[QStringLiteral("README.txt")]);
    for (const QString& n : names.mid(1))
        EXPECT_TRUE(readme.contains(QStringLiteral("  ") + n + QStringLiteral(" ("))) << n.toStdString();
    EXPECT_TRUE(readme.contains(QStringLiteral("Nothing was sent anywhere")));
    const QString settings = QString::fromUtf8(files[QStringLiteral("settings.txt")]);
    EXPECT_TRUE(settings.contains(QStringLiteral("accepted MCU codes ([单片机] 版本=): M12")))
        << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("last traced run: velqo-cli --port %1 read 1 "
                                                 "0x0126 3 --trace t.jsonl")
                                      .arg(port)))
        << settings.toStdString();
    EXPECT_TRUE(QString::fromUtf8(files[QStringLiteral("version.txt")])
                    .startsWith(QStringLiteral("program: velqo-cli ")));
}

TEST_F(CliBundle, WithoutATraceOrABackupTheReadmeSaysSoAndAnInputIsNeverOverwritten) {
    // With no settings file, trace or backup in the folder, bundle must still succeed: what is
    // absent is told in the README, not by the exit code.
    const CliResult bundle = cli({QStringLiteral("bundle"), QStringLiteral("--json"), QStringLiteral("b.zip")});
    ASSERT_EQ(bundle.code, 0) << bundle.err.toStdString();
    // Compared as raw text, so ok, command and file must come first, in this order and without
    // spaces; a parsed object would not show that.
    EXPECT_TRUE(bundle.out.startsWith(QStringLiteral("{\"ok\":true,\"command\":\"bundle\",\"file\":\"b.zip\"")))
        << bundle.out.toStdString();
    const ZipRead read = readZip(path(QStringLiteral("b.zip")));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const QString readme = QString::fromUtf8(entryBytes(read.entries[0].toObject()));
    EXPECT_TRUE(readme.contains(
        QStringLiteral("traffic.jsonl: not included (no velqo-cli run has written a --trace file)")))
        << readme.toStdString();
    EXPECT_TRUE(readme.contains(QStringLiteral("backup: not included"))) << readme.toStdString();

    // A trace remembered, then named as the bundle: refused, the trace kept.
    const QString port = path(QStringLiteral("rk"));
    SimProcess sim({QStringLiteral("--link"), port});
    ASSERT_EQ(sim.line(), port);
    ASSERT_EQ(cli({QStringLiteral("--port"), port, QStringLiteral("identify"), QStringLiteral("--trace"),
                   QStringLiteral("t.jsonl")})
                  .code,
              0);
    sim.stop();
    const QByteArray trace = readFile(path(QStringLiteral("t.jsonl")));
    struct Case {
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {{"bundle", "t.jsonl"}, "is the same file as the last trace"},
        {{"bundle", "x.zip", "--trace", "y.jsonl"}, "--trace does not apply to bundle"},
        {{"bundle", "x.zip", "--port", "rk"}, "--port does not apply to bundle"},
        {{"bundle"}, "bundle needs FILE.zip"},
    };
    for (const Case& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    // Opening the trace for writing would already have emptied it, so equal bytes show that the
    // refusal came before that.
    EXPECT_EQ(readFile(path(QStringLiteral("t.jsonl"))), trace);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.zip"))));
}
