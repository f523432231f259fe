/*
 * Checks how an INI-style settings file is read, edited and written back, and where it is placed.
 * A typical test writes exact bytes into a temporary folder, loads them into a ProfileFile, reads
 * or sets values, saves, and compares the file's bytes with an expected text encoded by the test's
 * own helpers. The helpers do not go through ProfileFile, so a fault shared by its reading and its
 * writing still shows. Edits live in memory until save(), so some tests look at the object before
 * the save and load the file anew afterwards. The last tests leave the fixture and check the
 * choice of path, one of them by changing the process's environment and current directory.
 */
#include "settings_file.h"

#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace velqo;
using Encoding = ProfileFile::Encoding;

namespace {

// UTF-16LE with BOM, unit by unit, low byte first: what WritePrivateProfileStringW leaves in a
// Unicode profile file.
QByteArray windowsUnicode(const QString& text) {
    // The length is given because these two bytes are data, not text. For "C" the result is FF FE
    // 43 00.
    QByteArray out("\xFF\xFE", 2);
    // The loop runs over UTF-16 units, so a character outside the basic plane would come out as
    // its two surrogates, which is what UTF-16LE needs.
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// Qt for Windows names no code pages without ICU: the system's table for 936 there.
QByteArray gbk(const QString& text) {
#ifdef Q_OS_WIN
    // The cast holds because wchar_t is 16 bits wide on Windows, the same as QString's units.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    // With no output buffer the call only returns the number of bytes needed. The input length is
    // passed explicitly, so no terminating NUL is counted or converted, and the second call fills
    // exactly n bytes.
    const int n = WideCharToMultiByte(936, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, '\0');
    WideCharToMultiByte(936, 0, wide, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
#else
    return QStringEncoder("GBK").encode(text);
#endif
}

// Gives the bytes a test expects on disk for a text, so one table row can serve both as the input
// file and as the expected result. Line ends are not touched: the caller's text must already hold
// the ones it wants.
QByteArray fileBytes(Encoding encoding, const QString& text) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return windowsUnicode(text);
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Gbk:
        return gbk(text);
    }
    // Reached only for a value outside the four cases above. The switch has no default, which lets
    // compilers warn when an enumerator is added and not handled here.
    return {};
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoding is done for its side effect: hasError() reports on input already decoded, so it
    // must be asked after this line. The text itself is not needed.
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

// Gives each test its own empty folder, so whatever entries() lists was put there by that test or
// by the code it calls.
class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The file need not exist: tests use the same path to create it, to load it when missing, and
    // to put something else in its place.
    QString path() const { return dir_.filePath(kSettingsFileName); }

    // Returns void because the ASSERT macros need that. A failed assertion leaves only this
    // helper, not the calling test, but the test is still marked as failed. The file is closed on
    // return, so a load that follows sees all the bytes.
    void write(const QByteArray& bytes) const {
        QFile file(path());
        // Opened without QIODevice::Text, here and in read(), so that Windows does not translate
        // line ends and the comparisons stay exact to the byte.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that is missing or cannot be opened gives the same empty array as an empty file, so
    // tests where the difference matters check entries() or existed() as well.
    QByteArray read() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything in the folder, hidden files included: a save must leave nothing behind.
    QStringList entries() const {
        // QDir::System is what makes special files such as a FIFO appear in the list on Unix; the
        // test that puts a FIFO in the file's place relies on it.
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
};

// The other GBK tests compare against gbk(), so a converter that is absent or wrong would make
// their results meaningless. This test shows such a problem by itself, with two bytes for each of
// the three characters.
TEST(ProfileFileEncodings, GbkIsCodePage936) {
    // Anchors the test's own GBK bytes: 通信口 in code page 936.
    EXPECT_EQ(gbk(QStringLiteral("通信口")), QByteArray::fromHex("cda8d0c5bfda"));
}

// The three edited values change length, 9600 to 115200 for example, so the lines after them shift
// and must still come out whole, comments and the untouched section included.
TEST_F(ProfileFileTest, WindowsUnicodeFileChangesOnlyTheValuesSet) {
    const QString before = QStringLiteral("; 澜序配置工具\r\n"
                                          "[通信口]\r\n"
                                          "串口号=COM3\r\n"
                                          "波特率=9600\r\n"
                                          "通信格式=E-8-1\r\n"
                                          "; 可接受的单片机代码\r\n"
                                          "[单片机]\r\n"
                                          "版本=M11,M12\r\n");
    write(windowsUnicode(before));

    ProfileFile profile = ProfileFile::load(path());
    EXPECT_TRUE(profile.existed());
    EXPECT_EQ(profile.encoding(), Encoding::Utf16Le);
    EXPECT_EQ(profile.path(), path());
    EXPECT_EQ(profile.value(kPortSection, kPortNameKey), QStringLiteral("COM3"));
    EXPECT_EQ(profile.value(kPortSection, kBaudKey), QStringLiteral("9600"));
    EXPECT_EQ(profile.value(kPortSection, kFormatKey), QStringLiteral("E-8-1"));
    EXPECT_EQ(profile.value(kMcuSection, kMcuVersionKey), QStringLiteral("M11,M12"));

    profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM12"));
    profile.setValue(kPortSection, kBaudKey, QStringLiteral("115200"));
    profile.setValue(kPortSection, kFormatKey, QStringLiteral("N-8-1"));
    QString error;
    ASSERT_TRUE(profile.save(&error)) << error.toStdString();

    const QString after = QStringLiteral("; 澜序配置工具\r\n"
                                         "[通信口]\r\n"
                                         "串口号=COM12\r\n"
                                         "波特率=115200\r\n"
                                         "通信格式=N-8-1\r\n"
                                         "; 可接受的单片机代码\r\n"
                                         "[单片机]\r\n"
                                         "版本=M11,M12\r\n");
    // Comparing the whole file also catches a second BOM, a changed line end or a moved line,
    // which reading single values back would not show.
    EXPECT_EQ(read(), windowsUnicode(after));
    EXPECT_EQ(entries(), QStringList{kSettingsFileName});

    // A fresh load proves that the values come from the disk and not from the object that was
    // edited.
    const ProfileFile again = ProfileFile::load(path());
    EXPECT_EQ(again.value(kPortSection, kPortNameKey), QStringLiteral("COM12"));
    EXPECT_EQ(again.value(kMcuSection, kMcuVersionKey), QStringLiteral("M11,M12"));
}

// Runs the same three edits through each encoding and line end. What must hold is that nothing is
// normalised: a file with LF gets its new lines with LF, and a file without BOM does not gain one.
TEST_F(ProfileFileTest, WritesBackInTheEncodingFound) {
    const struct {
        const char* label;
        Encoding encoding;
        QString eol;
    } cases[] = {
        {"UTF-16LE", Encoding::Utf16Le, QStringLiteral("\r\n")},
        {"UTF-8 with BOM", Encoding::Utf8Bom, QStringLiteral("\r\n")},
        {"UTF-8", Encoding::Utf8, QStringLiteral("\r\n")},
        {"UTF-8, LF", Encoding::Utf8, QStringLiteral("\n")},
        {"GBK", Encoding::Gbk, QStringLiteral("\r\n")},
        {"GBK, LF", Encoding::Gbk, QStringLiteral("\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // arg() replaces each %1 at once, so a single text serves both line ends. The doubled %1
        // leaves a blank line between the sections, which matters for where the new key goes.
        const QString before =
            QStringLiteral("[通信口]%1串口号=COM3%1%1[其它]%1名称=值%1").arg(c.eol);
        const QByteArray bytes = fileBytes(c.encoding, before);
        // A GBK sample that happened to be valid UTF-8 could not show that the two are told apart,
        // so this precondition is checked before the file is loaded.
        if (c.encoding == Encoding::Gbk) {
            ASSERT_FALSE(isValidUtf8(bytes)) << "the GBK sample must not pass for UTF-8";
        }
        write(bytes);

        ProfileFile profile = ProfileFile::load(path());
        EXPECT_EQ(profile.encoding(), c.encoding);
        EXPECT_EQ(profile.value(QStringLiteral("其它"), QStringLiteral("名称")),
                  QStringLiteral("值"));
        EXPECT_EQ(profile.value(kPortSection, kPortNameKey), QStringLiteral("COM3"));

        profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM7")); // in place
        profile.setValue(kPortSection, kBaudKey, QStringLiteral("19200"));    // end of section
        profile.setValue(kMcuSection, kMcuVersionKey, QStringLiteral("M12")); // end of file
        ASSERT_TRUE(profile.save());

        // The new 波特率 line follows the section's last key and stays above the blank line, while
        // the new section is appended at the end without a blank line before it.
        const QString after = QStringLiteral("[通信口]%1串口号=COM7%1波特率=19200%1%1[其它]%1"
                                             "名称=值%1[单片机]%1版本=M12%1")
                                  .arg(c.eol);
        EXPECT_EQ(read(), fileBytes(c.encoding, after));
    }
}

// Pure ASCII bytes are valid in UTF-8 and in GBK alike, so the content cannot decide. GBK must be
// chosen, and the choice becomes visible only when the first Chinese name is written.
TEST_F(ProfileFileTest, PlainAsciiFileTakesChineseNamesInGbk) {
    // The Windows tool reads a file without BOM in its ANSI code page.
    write("[misc]\r\nname=x\r\n");
    ProfileFile profile = ProfileFile::load(path());
    EXPECT_EQ(profile.encoding(), Encoding::Gbk);
    profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
    ASSERT_TRUE(profile.save());
    EXPECT_EQ(read(), gbk(QStringLiteral("[misc]\r\nname=x\r\n[通信口]\r\n串口号=COM3\r\n")));
}

// The rows fix these reading rules: blanks around key and value are dropped, then one matching
// pair of quotes is removed and blanks inside it are kept; an unmatched quote stays. The first "="
// ends the key, names match regardless of ASCII case, the first of two equal keys or sections
// wins, and a lone CR ends a line. A key before the first header belongs to no section.
TEST_F(ProfileFileTest, ReadsValuesAsGetPrivateProfileString) {
    const struct {
        const char* file; // UTF-8
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[通信口]\n  串口号 \t=\t COM3  \n", "通信口", "串口号", "COM3"},
        {"[通信口]\n串口号=\"COM 3\"\n", "通信口", "串口号", "COM 3"},
        {"[通信口]\n串口号='COM3'\n", "通信口", "串口号", "COM3"},
        {"[通信口]\n串口号=  \" COM3 \"  \n", "通信口", "串口号", " COM3 "},
        {"[通信口]\n串口号=\"COM3\n", "通信口", "串口号", "\"COM3"},
        {"[通信口]\n串口号=\"COM3'\n", "通信口", "串口号", "\"COM3'"},
        {"[通信口]\n串口号=\"\n", "通信口", "串口号", "\""},
        {"[通信口]\n串口号=\"\"\n", "通信口", "串口号", ""},
        {"[通信口]\n串口号=\n", "通信口", "串口号", ""},
        {"[通信口]\n串口号=a=b\n", "通信口", "串口号", "a=b"},
        {"[Port]\nBaud=9600\n", "PORT", "baud", "9600"},
        {"[通信口]\n;串口号=COM9\n", "通信口", "串口号", ""},
        {"[通信口]\n串口号\n", "通信口", "串口号", ""},
        {"串口号=COM9\n[通信口]\n", "通信口", "串口号", ""},
        {"[通信口]\n", "通信口", "波特率", ""},
        {"[其它]\n串口号=COM9\n[通信口]\n波特率=9600\n", "通信口", "串口号", ""},
        {"[其它]\n串口号=COM9\n[通信口]\n串口号=COM3\n", "其它", "串口号", "COM9"},
        {"[通信口]\n串口号=COM3\n串口号=COM4\n", "通信口", "串口号", "COM3"},
        {"[通信口]\n串口号=COM3\n[通信口]\n串口号=COM4\n", "通信口", "串口号", "COM3"},
        {"[通信口]\r\n串口号=COM3", "通信口", "串口号", "COM3"},
        {"[通信口]\r串口号=COM3\r", "通信口", "串口号", "COM3"},
        {"", "通信口", "串口号", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file);
        const ProfileFile profile = ProfileFile::load(path());
        // An empty and a null QString compare equal, so the rows expecting "" do not distinguish a
        // missing key from a key with an empty value.
        EXPECT_EQ(profile.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value));
    }
}

// The limit applies to what value() returns, not to what is stored. In the last row 302 characters
// are stored, the quotes go and leave 300, and 259 are returned; cutting first would lose the
// closing quote and return the opening one as part of the value.
TEST_F(ProfileFileTest, LongValueIsCutOnReadOnlyAndStaysWholeInTheFile) {
    const struct {
        const char* label;
        QString stored;
        QString read;
    } cases[] = {
        {"259 fit", QString(259, u'x'), QString(259, u'x')},
        {"260 are cut", QString(260, u'x'), QString(259, u'x')},
        {"counted in characters, not bytes", QString(300, u'字'), QString(259, u'字')},
        {"quotes go first", u'"' + QString(300, u'x') + u'"', QString(259, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString before = QStringLiteral("[单片机]\r\n版本=%1\r\n").arg(c.stored);
        write(windowsUnicode(before));

        ProfileFile profile = ProfileFile::load(path());
        EXPECT_EQ(profile.value(kMcuSection, kMcuVersionKey), c.read);

        // A key in another section is set so that the save has something to write; the long line
        // must then pass through the rewrite at its full length.
        profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM1"));
        ASSERT_TRUE(profile.save());
        EXPECT_EQ(read(), windowsUnicode(before + QStringLiteral("[通信口]\r\n串口号=COM1\r\n")));
    }
}

// Each row gives a file, one edit and the exact bytes expected afterwards. An existing key is
// replaced on its own line, whose surrounding blanks and quotes are not kept. A new key goes after
// the section's last key, or straight under the header when there is none; a comment line does not
// count as a key.
TEST_F(ProfileFileTest, SetValueEditsOnlyItsLine) {
    const struct {
        const char* label;
        const char* before; // UTF-8
        const char* section;
        const char* key;
        const char* value;
        const char* after;
        // Differs from the value set only in the line break row: CR and LF each become a space, so
        // "COM\r\n4" reads as "COM", two spaces and "4". Left in, the break would split the value
        // over two lines of the file.
        const char* reads; // value() after the edit
    } cases[] = {
        {"key matched ignoring ASCII case keeps the file's spelling", "[Port]\r\nName=x\r\n",
         "PORT", "NAME", "y", "[Port]\r\nName=y\r\n", "y"},
        {"blanks around key and value go", "[通信口]\r\n  串口号 = COM3 \r\n", "通信口", "串口号",
         "COM4", "[通信口]\r\n串口号=COM4\r\n", "COM4"},
        {"quoted value replaced", "[通信口]\r\n串口号=\"COM3\"\r\n", "通信口", "串口号", "COM4",
         "[通信口]\r\n串口号=COM4\r\n", "COM4"},
        {"new key after the section's last key, before comment and blank line",
         "[通信口]\r\n串口号=COM3\r\n; 单片机\r\n\r\n[单片机]\r\n", "通信口", "波特率", "9600",
         "[通信口]\r\n串口号=COM3\r\n波特率=9600\r\n; 单片机\r\n\r\n[单片机]\r\n", "9600"},
        {"new key in a section without keys goes under its header", "[通信口]\r\n\r\n[单片机]\r\n",
         "通信口", "串口号", "COM3", "[通信口]\r\n串口号=COM3\r\n\r\n[单片机]\r\n", "COM3"},
        {"new key after an unterminated last line", "[通信口]\r\n串口号=COM3", "通信口", "波特率",
         "9600", "[通信口]\r\n串口号=COM3\r\n波特率=9600\r\n", "9600"},
        {"unterminated last line replaced stays unterminated", "[通信口]\r\n串口号=COM3", "通信口",
         "串口号", "COM4", "[通信口]\r\n串口号=COM4", "COM4"},
        {"new section after an unterminated last line", "; 注释", "通信口", "串口号", "COM3",
         "; 注释\r\n[通信口]\r\n串口号=COM3\r\n", "COM3"},
        {"first of two equal keys", "[通信口]\r\n串口号=COM3\r\n串口号=COM4\r\n", "通信口",
         "串口号", "COM5", "[通信口]\r\n串口号=COM5\r\n串口号=COM4\r\n", "COM5"},
        {"same key in another section untouched",
         "[其它]\r\n串口号=COM9\r\n[通信口]\r\n串口号=COM3\r\n", "通信口", "串口号", "COM4",
         "[其它]\r\n串口号=COM9\r\n[通信口]\r\n串口号=COM4\r\n", "COM4"},
        {"a comment that looks like the key is no key", "[通信口]\r\n;串口号=COM9\r\n", "通信口",
         "串口号", "COM3", "[通信口]\r\n串口号=COM3\r\n;串口号=COM9\r\n", "COM3"},
        {"line breaks in a value become spaces", "[通信口]\r\n串口号=COM3\r\n", "通信口", "串口号",
         "COM\r\n4", "[通信口]\r\n串口号=COM  4\r\n", "COM  4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write(c.before);
        ProfileFile profile = ProfileFile::load(path());
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        profile.setValue(section, key, QString::fromUtf8(c.value));
        // Asked before the save, this checks the edited object; the load at the end of the loop
        // checks the file. Both must give the same value.
        EXPECT_EQ(profile.value(section, key), QString::fromUtf8(c.reads));
        ASSERT_TRUE(profile.save());
        EXPECT_EQ(read(), QByteArray(c.after));
        EXPECT_EQ(ProfileFile::load(path()).value(section, key), QString::fromUtf8(c.reads));
    }
}

// An empty file has no bytes to show an encoding, so it is treated like a missing one and becomes
// UTF-16LE with a BOM. Only existed() tells the two apart.
TEST_F(ProfileFileTest, MissingOrEmptyFileIsWrittenAsANewUnicodeFile) {
    const struct {
        const char* label;
        bool create;
    } cases[] = {{"missing", false}, {"empty", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The round before has saved a file here, and without the removal the next case would
        // start from its contents.
        QFile::remove(path());
        if (c.create)
            write({});

        ProfileFile profile = ProfileFile::load(path());
        EXPECT_EQ(profile.existed(), c.create);
        EXPECT_EQ(profile.encoding(), Encoding::Utf16Le);
        for (const QString& key : {kPortNameKey, kBaudKey, kFormatKey})
            EXPECT_EQ(profile.value(kPortSection, key), QString());
        EXPECT_EQ(profile.value(kMcuSection, kMcuVersionKey), QString());

        profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
        profile.setValue(kPortSection, kBaudKey, QStringLiteral("115200"));
        profile.setValue(kPortSection, kFormatKey, QStringLiteral("N-8-1"));
        QString error;
        ASSERT_TRUE(profile.save(&error)) << error.toStdString();
        // The section header is created by the first setValue, and the keys follow in the order
        // they were set.
        EXPECT_EQ(read(), windowsUnicode(QStringLiteral(
                              "[通信口]\r\n串口号=COM3\r\n波特率=115200\r\n通信格式=N-8-1\r\n")));
        // Also shows that the save leaves no temporary file beside the new one.
        EXPECT_EQ(entries(), QStringList{kSettingsFileName});
    }
}

#ifdef Q_OS_UNIX
TEST_F(ProfileFileTest, UnreadableFileReadsEmptyAndIsNotOverwritten) {
    // Things in the file's place that cannot be read as a file, even by root. A save must leave
    // them as they are (QSaveFile would otherwise rename a new file over the FIFO).
    const struct {
        const char* label;
        // Puts the obstacle at the given path and returns whether that worked; still then tells
        // whether the same kind of thing is there after the failed save. Lambdas without captures
        // convert to these plain function pointers.
        bool (*make)(const QString& path);
        bool (*still)(const QFileInfo& info);
    } cases[] = {
        {"folder", [](const QString& p) { return QDir().mkdir(p); },
         [](const QFileInfo& info) { return info.isDir(); }},
        {"FIFO",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         [](const QFileInfo& info) { return info.exists() && !info.isFile() && !info.isDir(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.make(path()));
        // Opening a FIFO for reading normally waits until a writer appears. No writer ever comes
        // here, so a load that opened it that way would hang the test instead of failing it.
        ProfileFile profile = ProfileFile::load(path());
        // Something does exist at the path, but existed() must not report it as a settings file.
        EXPECT_FALSE(profile.existed());
        EXPECT_EQ(profile.value(kPortSection, kPortNameKey), QString());

        profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
        QString error;
        EXPECT_FALSE(profile.save(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(c.still(QFileInfo(path())));
        EXPECT_EQ(entries(), QStringList{kSettingsFileName});

        // Only one of the two calls fits each case: rmdir removes the folder, remove the FIFO, and
        // the other one's failure is ignored. Without the cleanup the next case could not create
        // its own obstacle.
        QDir().rmdir(path());
        QFile::remove(path());
    }
}
#endif

// Loading from a path whose folder is missing is no error and gives an editable profile; the
// failure comes at the save. The empty listing shows that save() does not make the folder "gone"
// on its own.
TEST_F(ProfileFileTest, SaveIntoMissingFolderFailsAndCreatesNothing) {
    const QString missing = dir_.filePath(QStringLiteral("gone/") + kSettingsFileName);
    ProfileFile profile = ProfileFile::load(missing);
    profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
    QString error;
    EXPECT_FALSE(profile.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}

// Each file has an odd byte count: "x=y" takes 2 bytes of BOM and 6 of text, and the stray byte
// makes 9. When something is appended, the half unit must first be completed with a zero byte, or
// all the units after it would be read shifted by one byte.
TEST_F(ProfileFileTest, OddLengthUnicodeFileKeepsTheLineThatHoldsTheStrayByte) {
    // UTF-16LE files whose last byte is half a unit ('Z'), shown by a reader as "x=yZ"; a
    // stray 0x0A is the line feed it becomes once completed, and no part of the value.
    struct Case {
        const char* name;
        QString text;        // before the stray byte
        QString wantSection; // the section that holds x after the write
        char stray = 'Z';
        QString wantValue = QStringLiteral("yZ"); // of x, before and after the write
    };
    const std::vector<Case> cases{
        {"key outside a section", QStringLiteral("x=y"), QString()},
        {"key in another section", QStringLiteral("[其他]\r\nx=y"), QStringLiteral("其他")},
        {"after a line end", QStringLiteral("[其他]\r\nx=y\r\n"), QStringLiteral("其他")},
        {"a stray line feed", QStringLiteral("[其他]\r\nx=y"), QStringLiteral("其他"), '\n',
         QStringLiteral("y")},
        {"a stray carriage return", QStringLiteral("[其他]\r\nx=y"), QStringLiteral("其他"), '\r',
         QStringLiteral("y")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = windowsUnicode(c.text) + c.stray;
        ASSERT_EQ(before.size() % 2, 1);
        write(before);

        // Values changed inside the file's own lines only: the file stays as it was.
        ProfileFile same = ProfileFile::load(path());
        // The value is checked only where x=y stands in a named section and touches the stray
        // byte. In the row whose text ends with a line break the byte starts a line of its own, so
        // x would read "y" there and not "yZ".
        if (!c.wantSection.isEmpty() && c.text.endsWith(u'y')) {
            EXPECT_EQ(same.value(c.wantSection, QStringLiteral("x")), c.wantValue);
        }
        // No value has been set on this object, so the save must keep even the odd length and not
        // complete the last unit.
        ASSERT_TRUE(same.save());
        EXPECT_EQ(read(), before);

        ProfileFile profile = ProfileFile::load(path());
        // Setting keys in a section the file lacks forces text to be added behind the stray byte,
        // which is the case that needs the unit completed.
        profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
        profile.setValue(kPortSection, kBaudKey, QStringLiteral("9600"));
        ASSERT_TRUE(profile.save());
        const QByteArray after = read();
        // Every line survives, the stray byte as the unit it stood for, on its own line.
        EXPECT_EQ(after.size() % 2, 0);
        // For the first row the file must begin FF FE 78 00 3D 00 79 00 5A 00, the stray 5A now
        // being a whole "Z". What follows this prefix is checked by loading the file again.
        EXPECT_TRUE(after.startsWith(windowsUnicode(c.text + QChar(char16_t(c.stray)))));
        const ProfileFile back = ProfileFile::load(path());
        EXPECT_EQ(back.encoding(), ProfileFile::Encoding::Utf16Le);
        EXPECT_EQ(back.value(kPortSection, kPortNameKey), QStringLiteral("COM3"));
        EXPECT_EQ(back.value(kPortSection, kBaudKey), QStringLiteral("9600"));
        if (!c.wantSection.isEmpty() && c.text.endsWith(u'y')) {
            EXPECT_EQ(back.value(c.wantSection, QStringLiteral("x")), c.wantValue);
        }
    }
}

TEST_F(ProfileFileTest, ReadOnlyFileOrFolderIsLeftAsItIsAndARewriteKeepsTheMode) {
    const QByteArray before = windowsUnicode(QStringLiteral("[通信口]\r\n串口号=COM1\r\n"));
    write(before);
    // Takes away the write permission only, so the load below still succeeds and it is the save
    // that has to refuse.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ProfileFile profile = ProfileFile::load(path());
    profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
    QString error;
    EXPECT_FALSE(profile.save(&error)); // also as root, who could replace it
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(), before);
    // Windows keeps a read-only attribute, not mode bits, and lets a read-only folder take new
    // files: the rest is POSIX.
#ifndef Q_OS_WIN
    // The mode bits, without Qt's bits for the current user.
    const auto modeOf = [this] {
        return QFileInfo(path()).permissions() &
               (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                QFile::ExeOther);
    };
    EXPECT_EQ(modeOf(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(profile.value(kPortSection, kPortNameKey), QStringLiteral("COM3")); // kept in memory

    // A writable file is rewritten with its own mode.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(path(), mode);
    // The object whose save failed is used again: the edit was not dropped, so making the file
    // writable is enough for a second try to store COM3.
    ASSERT_TRUE(profile.save(&error)) << error.toStdString();
    EXPECT_EQ(ProfileFile::load(path()).value(kPortSection, kPortNameKey), QStringLiteral("COM3"));
    // A save that puts a new file in the old one's place would give it default permissions unless
    // it carried the old mode over.
    EXPECT_EQ(modeOf(), mode);

    // In a read-only folder nothing is written either.
    const QByteArray now = read();
    // Read and execute let the folder be listed and its files opened, but no entry can be added or
    // replaced. The file itself is still writable, so a save that fell back to overwriting it in
    // place would succeed and break the expectation below.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
    profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM4"));
    EXPECT_FALSE(profile.save());
    // Restored before the remaining checks so that the temporary folder can be removed with its
    // contents when the fixture goes.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(read(), now);
    EXPECT_EQ(entries(), QStringList{kSettingsFileName});
#endif
}

} // namespace

// Where the file goes: beside the program when its folder takes the file, else the fallback
// folder, made when missing. A folder below a regular file can never be made or written, for
// any user (root included), on any system.
TEST(SettingsFilePlace, BesideTheProgramWhenItsFolderTakesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("程序");
    const QString fallback = dir.filePath("AppData/velqo");
    ASSERT_TRUE(QDir().mkpath(program));
    // The file name is spelled out instead of taken from kSettingsFileName, so changing the
    // constant would fail here. Existing installations would no longer find their file under
    // another name.
    EXPECT_EQ(settingsFileIn(program, fallback), program + "/系统配置.ini");
    EXPECT_EQ(QDir(program).entryList(QDir::Files | QDir::Hidden), QStringList{}); // no probe left
    // The fallback folder is made only when it is needed; a program whose own folder will do
    // leaves nothing elsewhere.
    EXPECT_FALSE(QFileInfo::exists(fallback));

    // An existing file beside the program is used.
    QFile existing(program + "/系统配置.ini");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    EXPECT_EQ(settingsFileIn(program, fallback), program + "/系统配置.ini");

    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // "plain" is a regular file, so "plain/bin" cannot exist. This fails for root too, which a
    // folder with its write permission removed would not guarantee.
    const QString unwritable = dir.filePath("plain/bin");
    EXPECT_EQ(settingsFileIn(unwritable, fallback), fallback + "/系统配置.ini");
    // The call has made both missing levels, AppData and velqo, so a later save finds its folder
    // ready.
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

// XDG_CONFIG_HOME and the current directory: the rule of the systems other than Windows.
#ifndef Q_OS_WIN
// The programs take the current directory's 系统配置.ini where one is there (a folder set up
// per installation, or beside the Windows tool), and otherwise the user's config folder: a
// program started from the desktop menu, whose current directory is the home, leaves no file
// there.
TEST(SettingsFileLocation, CurrentDirectoryWhenThereElseTheUserConfigFolder) {
    QTemporaryDir work, config;
    ASSERT_TRUE(work.isValid() && config.isValid());
    // The environment and the current directory belong to the whole process, so both are
    // remembered here and put back at the end for the tests that run afterwards.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldDir = QDir::currentPath();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    const QString inConfig = config.filePath(QStringLiteral("velqo/系统配置.ini"));
    // The path is returned although no file is there yet: the config folder is the answer whenever
    // the current directory has none.
    EXPECT_EQ(settingsFilePath(), inConfig) << "no file in the current directory";

    QFile here(work.filePath(kSettingsFileName));
    ASSERT_TRUE(here.open(QIODevice::WriteOnly));
    here.close();
    // Canonical paths are compared because the result may be relative or pass through a symbolic
    // link, as temporary folders do on some systems. A relative result resolves against the
    // current directory, so this must come before the directory is changed back.
    EXPECT_EQ(QFileInfo(settingsFilePath()).canonicalFilePath(),
              QFileInfo(here.fileName()).canonicalFilePath())
        << "a file in the current directory";

    // Leaves the temporary folder before it is deleted at the end of the test, so the process does
    // not stay in a directory that no longer exists.
    ASSERT_TRUE(QDir::setCurrent(oldDir));
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
#endif
