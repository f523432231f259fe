// Files from a user before they are read, JSON keys given twice, and where backups go.

#include "backup_store.h"
#include "input_file.h"
#include "json_text.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace velqo;

namespace {

#ifdef Q_OS_WIN
// What the system says of a missing file: its message for ERROR_FILE_NOT_FOUND (2), in the
// system's language.
const QString kNoSuchFile = qt_error_string(2);
#else
const QString kNoSuchFile = QStringLiteral("No such file or directory");

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}
#endif

} // namespace

// Anything but a regular file of at most 4 MiB is refused unread: a FIFO without a writer
// (which would block an open), a device that never ends, a folder, a file too large.
TEST(InputFile, RefusedBeforeReading) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = dir.filePath("large.json");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kInputFileLimit + 1)); // sparse: nothing to read is written
    }
    const QString limit = dir.filePath("limit.json");
    {
        QFile f(limit);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kInputFileLimit));
    }
    struct Case {
        QString path;
        QString error;
    };
    QList<Case> cases = {
        {dir.path(), "不是普通文件"},
        {large, "文件有4194305字节，超过4 MiB的上限"},
        {dir.filePath("missing.json"), kNoSuchFile},
    };
#ifndef Q_OS_WIN
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    cases.append({{fifo, "不是普通文件"}, {"/dev/zero", "不是普通文件"}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const InputFile f = readInputFile(c.path);
        EXPECT_EQ(f.error, c.error);
        EXPECT_TRUE(f.bytes.isEmpty());
    }
    const InputFile atLimit = readInputFile(limit);
    EXPECT_TRUE(atLimit.error.isEmpty()) << atLimit.error.toStdString();
    EXPECT_EQ(atLimit.bytes.size(), kInputFileLimit);
}

TEST(InputFile, Utf16IsToldFromUtf8) {
    struct Case {
        QByteArray bytes;
        bool utf16;
    } cases[] = {
        {QByteArray("\xFF\xFE{\0", 4), true},
        {QByteArray("\xFE\xFF\0{", 4), true},
        {QByteArray("p\0o\0r\0t\0,\0", 10), true}, // no byte order mark
        {"port,comm.station\n", false},
        {"\xEF\xBB\xBFport\n", false},
        {QStringLiteral("{\"a\": \"服务器\"}").toUtf8(), false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksUtf16(c.bytes), c.utf16) << c.bytes.toHex().toStdString();
}

TEST(JsonText, KeysGivenTwiceInOneObject) {
    struct Case {
        QByteArray json;
        QStringList paths;
    } cases[] = {
        {R"({"a": 1, "b": 2})", {}},
        {R"({"a": 1, "a": 2})", {"a"}},
        {R"({"comm": {"port1": {"baud": 1, "baud": 2}}})", {"comm.port1.baud"}},
        {R"({"a": 1, "\u0061": 2})", {"a"}},       // the same key escaped
        {R"({"a": {"x": 1}, "b": {"x": 1}})", {}}, // one key in two objects
        {R"({"g": [{"k": 1}, {"k": 2, "k": 3}]})", {"g.1.k"}},
        {R"({"s": "{\"a\": 1, \"a\": 2}", "t": "\\"})", {}}, // braces and quotes in texts
        {R"([{"a": [], "a": {}}])", {"0.a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(duplicateKeys(c.json), c.paths) << c.json.toStdString();
}

TEST(JsonText, MembersKeepTheirOrder) {
    OrderedJson o{{"z", 1}, {"a", true}, {"m", OrderedJson{{"y", "x"}, {"b", QJsonValue()}}}};
    OrderedJson list = OrderedJson::array();
    for (const char* name : {"DI0", "DI1", "DI2", "DI10"})
        list.append(name);
    o.insert("list", list);
    o.insert("a", false); // replaced where it stands
    EXPECT_EQ(o.compact(),
              R"({"z":1,"a":false,"m":{"y":"x","b":null},"list":["DI0","DI1","DI2","DI10"]})");
    const OrderedJson escaped{{"k", "\"\n\\"}};
    EXPECT_EQ(escaped.indented(), "{\n    \"k\": \"\\\"\\n\\\\\"\n}\n");
}

#ifndef Q_OS_WIN
// A backup holds the device's packets and servers: the folder is 0700 and each file 0600
// whatever the umask, a folder made open before is closed.
TEST(BackupStore, BackupsAreTheUsersAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const mode_t mask = ::umask(0);
    const QString folder = dir.filePath("velqo/backups");
    const SavedBackup first =
        saveBackup("{}", {{}, "M12V21", {}, 1, {}}, QDateTime::currentDateTime(), folder);
    ASSERT_FALSE(first.path.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(first.path), 0600u);

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const SavedBackup second = saveBackup("{}", {}, QDateTime::currentDateTime(), folder);
    ::umask(mask);
    ASSERT_FALSE(second.path.isEmpty()) << second.error.toStdString();
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(second.path), 0600u);
}
#endif
