// velqo-cli's language: --lang chooses, else the locale (English for an English locale,
// Chinese for any other); profiles, --json keys and dumps are the same in either.

#include "qt_print.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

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
        {"C.UTF-8", {}, chinese},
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
    const CliRun zh =
        cli(QStringLiteral("C.UTF-8"), {"--port", port, "write", "1", "0x0126", "04"});
    EXPECT_EQ(zh.code, 0) << zh.err.toStdString();
    EXPECT_EQ(zh.out, QStringLiteral("设置参数完成！"));

    // A dump is a profile: its values are the device's, list items included, in any language.
    const CliRun dumpEn = cli(QStringLiteral("en_US.UTF-8"), {"--port", port, "--json", "dump"});
    const CliRun dumpZh = cli(QStringLiteral("C.UTF-8"), {"--port", port, "--json", "dump"});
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
