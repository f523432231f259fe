#pragma once

// The settings file 系统配置.ini. The Windows tool reads and writes it with
// GetPrivateProfileStringW / WritePrivateProfileStringW, so this class reads it the way those
// functions do and edits it the way they do: only the line of the key that is set changes, and
// every other byte of the file stays as it was.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace velqo {

inline const QString kSettingsFileName = QStringLiteral("系统配置.ini");

// Where the programs read and write 系统配置.ini. On Windows beside the program, as the
// Windows tool keeps it, when that folder takes the file (an installation under Program Files
// does not), otherwise in the user's AppData folder for the program (%APPDATA%\velqo).
// Elsewhere the current directory's file where one is there (a folder per installation works
// the way the Windows tool's does), otherwise the user's config folder, beside the window's
// geometry (~/.config/velqo/系统配置.ini, $XDG_CONFIG_HOME when set).
QString settingsFilePath();
// The choice between two folders: programDir's file when it opens for writing there (an
// existing file) or a new file can be made there, otherwise fallbackDir's, that folder made.
QString settingsFileIn(const QString& programDir, const QString& fallbackDir);

// Last used line settings, written after the port opened.
inline const QString kPortSection = QStringLiteral("通信口");
inline const QString kPortNameKey = QStringLiteral("串口号");
inline const QString kBaudKey = QStringLiteral("波特率");
inline const QString kFormatKey = QStringLiteral("通信格式");
// The network addresses last connected to, newest first, separated by ";" (at most
// kRecentAddresses); a port key may hold one of them too.
inline const QString kRecentAddressesKey = QStringLiteral("最近网络地址");
inline constexpr int kRecentAddresses = 5;

// Accepted MCU codes ("M11,M12,M14"); read only.
inline const QString kMcuSection = QStringLiteral("单片机");
inline const QString kMcuVersionKey = QStringLiteral("版本");
// Where a user sets them: "/home/me/.config/velqo/系统配置.ini [单片机] 版本=".
QString mcuCodesPlace(const QString& settingsFile);

// A private-profile (INI) file held in memory as its lines.
//
// Encodings: a UTF-16LE BOM (what the Windows profile functions write into a Unicode file), a
// UTF-8 BOM, or no BOM. Without a BOM the file is UTF-8 when its bytes are valid UTF-8 and hold
// at least one non-ASCII byte; otherwise it is GBK, the code page the Windows tool reads a file
// without BOM in, so that names added to a plain-ASCII file stay readable there.
//
// Lookup follows GetPrivateProfileString: section and key names match case-insensitively for
// ASCII letters; key and value are trimmed of spaces and tabs; a value enclosed in matching
// double or single quotes loses them; the value is cut to what fits a 260-character buffer.
// Lines starting with ';' are comments. When a section or key occurs twice, the first counts.
class ProfileFile {
public:
    enum class Encoding { Utf16Le, Utf8, Utf8Bom, Gbk };

    // The tool reads every value into a buffer of 260 UTF-16 units, the terminating zero included.
    static constexpr qsizetype kValueBufferSize = 260;

    // A missing file, or one that cannot be read, gives an empty profile: every value reads as
    // empty. A missing or empty file is saved as a new one, UTF-16LE with BOM and CRLF line ends.
    static ProfileFile load(const QString& path);
    // The profile of a file's bytes, with no file behind it.
    static ProfileFile fromBytes(QByteArray bytes);
    // The file's bytes as save() writes them.
    QByteArray bytes() const;

    // The value, or an empty text when the section or the key is missing.
    QString value(const QString& section, const QString& key) const;

    // Replaces the value of an existing key on its own line; a new key goes after the last key of
    // its section, a new section at the end of the file. A line break in the value becomes a space.
    void setValue(const QString& section, const QString& key, const QString& value);

    // Writes the file atomically in the encoding it was found in. Refuses (false) to overwrite a
    // file that exists but could not be read.
    bool save(QString* error = nullptr) const;

    Encoding encoding() const { return encoding_; }
    // True when a file was found and read (an empty file counts).
    bool existed() const { return existed_; }
    QString path() const { return path_; }

private:
    void readBytes(QByteArray bytes);
    struct Line {
        QString text; // without its line end
        QString eol;  // "\r\n", "\n", "\r", or empty for an unterminated last line
        std::optional<QByteArray>
            bytes; // the file's bytes of text, kept while the line is unchanged
    };
    struct Range {
        qsizetype header; // index of the "[section]" line
        qsizetype end;    // index of the next section's header, or the line count
    };

    ProfileFile() = default;
    std::optional<Range> findSection(const QString& section) const;
    void terminateLine(qsizetype index);

    QString path_;
    Encoding encoding_ = Encoding::Utf16Le;
    bool existed_ = false;
    bool unreadable_ = false;
    QString newLine_ = QStringLiteral("\r\n");
    QList<Line> lines_;
};

} // namespace velqo
