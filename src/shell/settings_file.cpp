#include "settings_file.h"

#include "text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velqo {

QString settingsFilePath() {
#ifdef Q_OS_WIN
    return settingsFileIn(QCoreApplication::applicationDirPath(),
                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
#else
    const QString here = QDir::current().filePath(kSettingsFileName);
    if (QFileInfo::exists(here))
        return here;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("velqo/") + kSettingsFileName);
#endif
}

QString mcuCodesPlace(const QString& settingsFile) {
    return QStringLiteral("%1 [%2] %3=").arg(QDir::toNativeSeparators(settingsFile), kMcuSection,
                                            kMcuVersionKey);
}

namespace {

using Encoding = ProfileFile::Encoding;

constexpr char kUtf16LeBom[] = "\xFF\xFE";
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

QByteArray bom(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return QByteArray(kUtf16LeBom, 2);
    case Encoding::Utf8Bom:
        return QByteArray(kUtf8Bom, 3);
    case Encoding::Utf8:
    case Encoding::Gbk:
        break;
    }
    return {};
}

// The file's BOM is taken off before decoding, so a U+FEFF further on is kept as a character.
constexpr auto kDecoderFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QString decode(Encoding encoding, QByteArrayView bytes) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return QStringDecoder(QStringConverter::Utf16LE, kDecoderFlags).decode(bytes);
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return QStringDecoder(QStringConverter::Utf8, kDecoderFlags).decode(bytes);
    case Encoding::Gbk:
        break;
    }
    return fromAnsi(bytes);
}

QByteArray encode(Encoding encoding, QStringView text) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return text.toUtf8();
    case Encoding::Gbk:
        break;
    }
    return toAnsi(text);
}

bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, kDecoderFlags);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Blanks as the profile functions trim them around names and values.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

QStringView trimBlanks(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

char16_t foldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool sameName(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    return true;
}

struct Parsed {
    enum Kind { Other, Section, Key } kind = Other;
    QStringView name;
    QStringView value;
};

// One line as the profile functions see it: "[name]", "key=value", or anything else (blank
// lines, ';' comments, text without '=').
Parsed parse(QStringView line) {
    const QStringView t = trimBlanks(line);
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0)
            return {Parsed::Section, trimBlanks(t.sliced(1, close - 1)), {}};
    }
    if (t.startsWith(u';'))
        return {};
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return {};
    const QStringView name = trimBlanks(t.first(eq));
    if (name.isEmpty())
        return {};
    return {Parsed::Key, name, trimBlanks(t.sliced(eq + 1))};
}

// What GetPrivateProfileString puts in the tool's buffer: matching quotes taken off, then at
// most kValueBufferSize - 1 units before the terminating zero.
QString bufferedValue(QStringView value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.left(ProfileFile::kValueBufferSize - 1).toString();
}

} // namespace

ProfileFile ProfileFile::load(const QString& path) {
    ProfileFile profile;
    profile.path_ = path;

    const QFileInfo info(path);
    if (!info.exists())
        return profile;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        profile.unreadable_ = true;
        return profile;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        profile.unreadable_ = true;
        return profile;
    }
    profile.existed_ = true;
    profile.readBytes(std::move(bytes));
    return profile;
}

ProfileFile ProfileFile::fromBytes(QByteArray bytes) {
    ProfileFile profile;
    profile.readBytes(std::move(bytes));
    return profile;
}

void ProfileFile::readBytes(QByteArray bytes) {
    ProfileFile& profile = *this;
    if (bytes.isEmpty())
        return; // nothing to keep: written as a new file

    if (bytes.startsWith(QByteArrayView(kUtf16LeBom, 2))) {
        profile.encoding_ = Encoding::Utf16Le;
        bytes.remove(0, 2);
    } else if (bytes.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        profile.encoding_ = Encoding::Utf8Bom;
        bytes.remove(0, 3);
    } else if (!isAscii(bytes) && isValidUtf8(bytes)) {
        profile.encoding_ = Encoding::Utf8;
    } else {
        profile.encoding_ = Encoding::Gbk;
    }

    // Split at CR LF, LF or a lone CR. In UTF-16LE a code unit is two bytes; in UTF-8 and GBK
    // the bytes 0x0A and 0x0D occur only as those characters, never inside another one.
    const qsizetype unit = profile.encoding_ == Encoding::Utf16Le ? 2 : 1;
    const auto unitAt = [&](qsizetype i) -> char16_t {
        if (unit == 1)
            return static_cast<unsigned char>(bytes[i]);
        return char16_t(static_cast<unsigned char>(bytes[i]) |
                        static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    const qsizetype whole = bytes.size() - bytes.size() % unit;
    // One allocation for the lines: at most one a line break, and one after the last.
    profile.lines_.reserve(bytes.count('\n') + bytes.count('\r') + 1);
    bool newLineSeen = false;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < whole) {
        const char16_t c = unitAt(i);
        if (c != u'\n' && c != u'\r') {
            i += unit;
            continue;
        }
        // Literals: a line break costs no allocation.
        QString eol = c == u'\n'                                      ? QStringLiteral("\n")
                      : i + unit < whole && unitAt(i + unit) == u'\n' ? QStringLiteral("\r\n")
                                                                      : QStringLiteral("\r");
        const QByteArray text = bytes.sliced(start, i - start);
        i += eol.size() * unit;
        if (!newLineSeen) {
            profile.newLine_ = eol;
            newLineSeen = true;
        }
        profile.lines_.append(Line{decode(profile.encoding_, text), std::move(eol), text});
        start = i;
    }
    if (start < whole) {
        const QByteArray text = bytes.sliced(start, whole - start);
        profile.lines_.append(Line{decode(profile.encoding_, text), QString(), text});
    }
    // A stray byte after the last whole UTF-16 unit belongs to the last line, as a reader that
    // shows it sees it ("x=yZ"). That line is written back as it was while it stays last; once
    // a line follows it, the byte is completed to the unit it stands for (high byte 0), so the
    // line survives and what is written after it stays in step. A stray 0x0A or 0x0D completes
    // to a line break: it ends the line, and is no part of its text.
    if (whole < bytes.size()) {
        const char stray = bytes[whole];
        if (profile.lines_.isEmpty() || !profile.lines_.back().eol.isEmpty())
            profile.lines_.append(Line{QString(), QString(), QByteArray()});
        Line& last = profile.lines_.back();
        if (stray != '\n' && stray != '\r')
            last.text += QChar(char16_t(static_cast<unsigned char>(stray)));
        last.bytes = last.bytes.value_or(QByteArray()) + stray;
    }
}

std::optional<ProfileFile::Range> ProfileFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Parsed p = parse(lines_[i].text);
        if (p.kind != Parsed::Section || !sameName(p.name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines_.size() && parse(lines_[end].text).kind != Parsed::Section)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

QString ProfileFile::value(const QString& section, const QString& key) const {
    const std::optional<Range> range = findSection(section);
    if (!range)
        return {};
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const Parsed p = parse(lines_[i].text);
        if (p.kind == Parsed::Key && sameName(p.name, key))
            return bufferedValue(p.value);
    }
    return {};
}

void ProfileFile::terminateLine(qsizetype index) {
    if (index < 0 || index >= lines_.size() || !lines_[index].eol.isEmpty())
        return;
    Line& line = lines_[index];
    line.eol = newLine_;
    // The line that held a stray byte: a whole unit now that a line follows it.
    if (encoding_ == Encoding::Utf16Le && line.bytes && line.bytes->size() % 2 != 0)
        line.bytes->append('\0');
}

void ProfileFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');

    const std::optional<Range> range = findSection(section);
    if (!range) {
        terminateLine(lines_.size() - 1);
        lines_.append(Line{u'[' + section + u']', newLine_, std::nullopt});
        lines_.append(Line{key + u'=' + v, newLine_, std::nullopt});
        return;
    }
    qsizetype insertAt = range->header + 1;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const Parsed p = parse(lines_[i].text);
        if (p.kind != Parsed::Key)
            continue;
        if (sameName(p.name, key)) {
            // The file's spelling of the key stays.
            lines_[i].text = p.name.toString() + u'=' + v;
            lines_[i].bytes.reset();
            return;
        }
        insertAt = i + 1;
    }
    terminateLine(insertAt - 1);
    lines_.insert(insertAt, Line{key + u'=' + v, newLine_, std::nullopt});
}

QByteArray ProfileFile::bytes() const {
    QByteArray out = bom(encoding_);
    for (const Line& line : lines_) {
        out += line.bytes ? *line.bytes : encode(encoding_, line.text);
        out += encode(encoding_, line.eol);
    }
    return out;
}

bool ProfileFile::save(QString* error) const {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (unreadable_)
        return fail(QStringLiteral("%1 exists but cannot be read; not overwritten").arg(path_));

    // A file without write permission is the user's choice to keep it as it is, also for root
    // (who could replace it).
    const QFileInfo info(path_);
    constexpr auto kWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.exists() && !(info.permissions() & kWrite))
        return fail(QStringLiteral("%1 is read-only; not written").arg(path_));
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && !(folder.permissions() & kWrite))
        return fail(
            QStringLiteral("%1 is read-only; %2 not written").arg(folder.filePath(), path_));

    const QByteArray out = bytes();
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(out) != out.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString settingsFileIn(const QString& programDir, const QString& fallbackDir) {
    const QString beside = QDir(programDir).filePath(kSettingsFileName);
    // Opening is the test: a folder's permission bits and ACLs say less than the open does.
    if (QFile existing(beside); existing.exists()) {
        if (existing.open(QIODevice::ReadWrite))
            return beside;
    } else if (QTemporaryFile probe(QDir(programDir).filePath(QStringLiteral("velqo-XXXXXX")));
               probe.open()) {
        return beside;
    }
    QDir().mkpath(fallbackDir);
    return QDir(fallbackDir).filePath(kSettingsFileName);
}

} // namespace velqo
