// velqo-cli's language: --lang chooses, else the locale (English for an English locale and
// for the C locale, Chinese for any other); profiles, --json keys and dumps are the same in
// either, and every line of a run is in its one language.

#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <iostream>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::SimThread;

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// velqo-cli with the locale variables set to lang alone.
CliRun cli(const QString& lang, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), lang);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(velqo::test::binDir() + QStringLiteral("/velqo-cli"), args);
    CliRun r;
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit) {
        r.code = p.exitCode();
    } else {
        p.kill();
        p.waitForFinished(1000);
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

const QRegularExpression
    kChinese(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

} // namespace

TEST(CliLanguage, LangOrTheLocaleChoosesTheLanguageOfTheChecksMessages) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[]");
    }
    // A profile that is no JSON object is refused before the port is opened.
    const QStringList diff = {"diff", bad, "--port", dir.filePath(QStringLiteral("no-port"))};
    const QString english = QStringLiteral("not a profile: expected a JSON object");
    const QString chinese = QStringLiteral("不是配置文件：应为JSON对象");
    struct Case {
        const char* lang;
        QStringList extra;
        QString expected;
    };
    const Case cases[] = {
        {"C.UTF-8", {}, english},
        {"C", {}, english},
        {"POSIX", {}, english},
        {"zh_CN.UTF-8", {}, chinese},
        {"de_DE.UTF-8", {}, chinese},
        {"en_US.UTF-8", {}, english},
        {"en_GB.UTF-8", {}, english},
        {"C.UTF-8", {"--lang", "en"}, english},
        {"en_US.UTF-8", {"--lang", "zh"}, chinese},
        {"zh_CN.UTF-8", {"--lang", "en"}, english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("LANG=%1 %2").arg(c.lang, c.extra.join(u' ')).toStdString());
        const CliRun r = cli(QString::fromLatin1(c.lang), c.extra + diff);
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.expected)) << r.err.toStdString();
        if (c.expected == english) {
            EXPECT_FALSE(kChinese.match(r.err).hasMatch()) << r.err.toStdString();
        }
    }
}

TEST(CliLanguage, AnUnknownLanguageIsRefusedAndNamed) {
    for (const QStringList& args :
         {QStringList{"--lang", "fr", "identify", "--port", "/dev/null"}, QStringList{"--lang"}}) {
        const CliRun r = cli(QStringLiteral("C.UTF-8"), args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("--lang takes en or zh, not '%1'")
                                       .arg(args.size() > 1 ? args[1] : QString())))
            << r.err.toStdString();
    }
}

// A missing port (its text from Qt, translated by qtbase) and a missing file (libc's) are
// one error and read the same in either language.
TEST(CliLanguage, AMissingPortAndAMissingFileGiveTheSameReason) {
    const struct {
        const char* lang;
        const char* reason;
    } cases[] = {{"zh", "：没有那个文件或目录\n"}, {"en", ": No such file or directory\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const CliRun port = cli(QStringLiteral("C.UTF-8"),
                                {"--lang", c.lang, "--port", "/nonexistent/tty", "identify"});
        const CliRun file = cli(QStringLiteral("C.UTF-8"), {"--lang", c.lang, "--port", "/dev/null",
                                                           "apply", "/nonexistent.json"});
        EXPECT_EQ(port.code, 3);
        EXPECT_TRUE(port.err.endsWith(QString::fromUtf8(c.reason))) << port.err.toStdString();
        EXPECT_TRUE(file.err.endsWith(QString::fromUtf8(c.reason))) << file.err.toStdString();
    }
}

TEST(CliLanguage, TheJsonFailureKeepsItsKeysAndCarriesTheTranslatedText) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[]");
    }
    const QStringList args = {"--json", "diff", bad, "--port", dir.filePath(QStringLiteral("x"))};
    const CliRun zh =
        cli(QStringLiteral("C.UTF-8"), QStringList{"--lang", "zh"} + QStringList(args));
    const CliRun en =
        cli(QStringLiteral("C.UTF-8"), QStringList{"--lang", "en"} + QStringList(args));
    const QJsonObject a = QJsonDocument::fromJson(zh.out.toUtf8()).object();
    const QJsonObject b = QJsonDocument::fromJson(en.out.toUtf8()).object();
    ASSERT_FALSE(a.isEmpty()) << zh.out.toStdString();
    EXPECT_EQ(a.keys(), b.keys());
    EXPECT_EQ(a.value("exit"), b.value("exit"));
    EXPECT_TRUE(a.value("error").toString().contains(QStringLiteral("应为JSON对象")));
    EXPECT_TRUE(b.value("error").toString().contains(QStringLiteral("expected a JSON object")));
}

TEST(CliLanguage, AWriteConfirmsInTheLanguageAndADumpIsTheSameInBoth) {
    SimThread sim;
    ASSERT_TRUE(sim.start());
    const QString port = sim.portPath();
    const CliRun en = cli(QStringLiteral("C.UTF-8"),
                          {"--lang", "en", "--port", port, "write", "1", "0x0126", "04"});
    EXPECT_EQ(en.code, 0) << en.err.toStdString();
    EXPECT_EQ(en.out, QStringLiteral("Parameters written!"));
    const CliRun zh = cli(QStringLiteral("zh_CN.UTF-8"), {"--port", port, "write", "1", "0x0126", "04"});
    EXPECT_EQ(zh.code, 0) << zh.err.toStdString();
    EXPECT_EQ(zh.out, QStringLiteral("设置参数完成！"));

    // A dump is a profile: its values are the device's, list items included, in any language.
    const CliRun dumpEn = cli(QStringLiteral("en_US.UTF-8"), {"--port", port, "--json", "dump"});
    const CliRun dumpZh = cli(QStringLiteral("zh_CN.UTF-8"), {"--port", port, "--json", "dump"});
    ASSERT_EQ(dumpEn.code, 0) << dumpEn.err.toStdString();
    ASSERT_EQ(dumpZh.code, 0) << dumpZh.err.toStdString();
    // The time a dump was taken ("at") differs between two runs.
    const std::function<QJsonValue(QJsonValue)> withoutTime = [&](QJsonValue v) -> QJsonValue {
        if (!v.isObject())
            return v;
        QJsonObject o = v.toObject();
        o.remove(QStringLiteral("at"));
        for (auto it = o.begin(); it != o.end(); ++it)
            *it = withoutTime(*it);
        return o;
    };
    auto parsed = [&](const QString& json) {
        return withoutTime(QJsonDocument::fromJson(json.toUtf8()).object()).toObject();
    };
    const QJsonObject a = parsed(dumpEn.out), b = parsed(dumpZh.out);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b) << dumpEn.out.toStdString() << "\n" << dumpZh.out.toStdString();
    // 0x0126 = 04 selected the LAN channel 1 protocol "关闭通道": stored as the device's text.
    EXPECT_TRUE(dumpEn.out.contains(QStringLiteral("关闭通道"))) << dumpEn.out.toStdString();
}

namespace {

// LANG=zh_CN.UTF-8 as a Chinese user has it, libc's messages (strerror) included: the
// system's locale where it is installed, else one made with localedef into dir (LOCPATH).
// Empty when neither is there.
QString chineseLocalePath(const QTemporaryDir& dir) {
    QProcess list;
    list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    if (list.waitForFinished(5000) &&
        QString::fromLatin1(list.readAllStandardOutput())
            .contains(QRegularExpression(QStringLiteral("^zh_CN\\.utf-?8$"),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption)))
        return QStringLiteral("system");
    QProcess make;
    make.start(QStringLiteral("localedef"),
               {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
                QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("zh_CN.UTF-8"))});
    if (!make.waitForFinished(60000) || make.exitCode() != 0)
        return {};
    return dir.path();
}

} // namespace

// Under LANG=C, under LANG=zh_CN.UTF-8 and with --lang en or zh, runs that succeed and runs
// that fail (a missing file, a bad profile, a silent device, a usage error, no permission)
// print every line in the one language: English has no Chinese character in any line, and
// in Chinese every message has Chinese. The fixtures hold ASCII names and paths only, so
// the device's and the user's data cannot bring Chinese into an English line; dump's
// "path: value" lines are the device's data (its list items are stored in Chinese) and are
// left out of the English check.
TEST(CliLanguage, EveryLineOfARunIsInItsOneLanguage) {
    QTemporaryDir dir;
    SimThread sim;
    ASSERT_TRUE(sim.start());
    SimThread silent;
    ASSERT_TRUE(silent.start(nullptr, [](sim::Simulator& s) { s.control("silent on"); }));
    const QString port = sim.portPath();
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString good =
        file("good.json", R"({"format": "velqo-profile", "version": 1, "comm": {"group": 4321}})");
    const QString bad = file("bad.json", R"({"format": "velqo-profile", "version": 1,
        "comm": {"group": -5, "colour": 1, "port1": {"baud": 7}}})");
    const QString units = file("units.csv", ("port\n" + port + "\n").toUtf8());
    // No permission, even for root: sysfs refuses a write to a read-only attribute.
    QString denied;
    QStringList deniedArgs;
    if (::geteuid() == 0) {
        if (QFile::exists(QStringLiteral("/sys/kernel/notes"))) {
            denied = QStringLiteral("/sys/kernel/notes");
            deniedArgs = {"--port", port, "identify", "--trace", denied};
        }
    } else {
        denied = file("secret.json", "{}");
        QFile::setPermissions(denied, {});
        deniedArgs = {"--port", port, "diff", denied};
    }
    struct Run {
        const char* what;
        QStringList args;
        int code;
    };
    std::vector<Run> runs = {
        {"identify", {"--port", port, "identify"}, 0},
        {"write", {"--port", port, "write", "1", "0x0126", "04"}, 0},
        {"dump", {"--port", port, "dump"}, 0},
        {"apply", {"--port", port, "apply", good}, 0},
        {"provision", {"provision", good, "--units", units}, 0},
        {"missing port", {"--port", dir.filePath("no-port"), "identify"}, 3},
        {"missing file", {"--port", port, "diff", dir.filePath("none.json")}, 2},
        {"bad profile", {"--port", port, "apply", bad}, 2},
        {"silent device", {"--port", silent.portPath(), "identify", "--timeout", "1"}, 5},
        {"usage", {"read", "9", "0", "1", "--port", port}, 2},
        {"unknown option", {"--colour", "identify"}, 2},
        {"bad port address", {"--port", "tcp://127.0.0.1", "identify"}, 2},
        {"help", {"--help"}, 0},
    };
    if (!deniedArgs.isEmpty())
        runs.push_back({"no permission", deniedArgs, 2});
    else
        std::cout << "[   NOTE   ] no file to be refused for permission here: case left out\n";

    const QString zhLocale = chineseLocalePath(dir);
    struct Setting {
        const char* name;
        const char* lang;
        QStringList option;
        bool english;
    };
    std::vector<Setting> settings = {{"LANG=C", "C", {}, true},
                                     {"--lang zh", "C", {"--lang", "zh"}, false}};
    if (zhLocale.isEmpty()) {
        std::cout << "[   NOTE   ] no zh_CN.UTF-8 locale (locale -a, localedef): LANG=zh_CN.UTF-8 "
                     "runs with Qt's locale only\n";
    }
    settings.push_back({"LANG=zh_CN.UTF-8", "zh_CN.UTF-8", {}, false});
    settings.push_back({"LANG=zh_CN.UTF-8 --lang en", "zh_CN.UTF-8", {"--lang", "en"}, true});

    for (const Setting& setting : settings) {
        for (const Run& run : runs) {
            SCOPED_TRACE(QStringLiteral("%1: %2 (velqo-cli %3)")
                             .arg(QLatin1String(setting.name), QLatin1String(run.what),
                                  run.args.join(u' '))
                             .toStdString());
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LOCPATH"})
                env.remove(QString::fromLatin1(name));
            env.insert(QStringLiteral("LANG"), QString::fromLatin1(setting.lang));
            if (!zhLocale.isEmpty() && zhLocale != QLatin1String("system"))
                env.insert(QStringLiteral("LOCPATH"), zhLocale);
            env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(velqo::test::binDir() + QStringLiteral("/velqo-cli"), setting.option + run.args);
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), run.code);
            const QStringList out =
                QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            const QStringList err =
                QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
            EXPECT_FALSE(out.isEmpty() && err.isEmpty());
            const bool dump = QLatin1String(run.what) == QLatin1String("dump");
            if (QLatin1String(run.what) == QLatin1String("help")) {
                // A text with blank and option-only lines: English names no more than the
                // settings file's own name in Chinese, Chinese starts with its own heading.
                for (const QString& line : out)
                    if (setting.english && !line.contains(QStringLiteral("系统配置.ini"))) {
                        EXPECT_FALSE(kChinese.match(line).hasMatch()) << line.toStdString();
                    }
                EXPECT_EQ(out.value(0).startsWith(QStringLiteral("用法：")), !setting.english);
                continue;
            }
            for (const QString& line : err) {
                if (setting.english)
                    EXPECT_FALSE(kChinese.match(line).hasMatch()) << line.toStdString();
                else
                    EXPECT_TRUE(kChinese.match(line).hasMatch()) << line.toStdString();
            }
            for (const QString& line : out) {
                if (setting.english && !dump) {
                    EXPECT_FALSE(kChinese.match(line).hasMatch()) << line.toStdString();
                }
                // Results in words have Chinese; a dump's lines and a read's hex are data.
                if (!setting.english && !dump) {
                    EXPECT_TRUE(kChinese.match(line).hasMatch()) << line.toStdString();
                }
            }
        }
    }
}
