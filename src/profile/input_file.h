#pragma once

// Files a person hands the program (profiles, units CSVs): bounded and checked before they are
// read, and how their contents are quoted in messages.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velqo {

// Larger files are refused unread: a profile of every field is about 10 KiB.
inline constexpr qint64 kInputFileLimit = 4 * 1024 * 1024;
// Messages list this many errors, then how many more there are.
inline constexpr int kListedErrors = 20;
// Characters of a value a message quotes.
inline constexpr int kQuotedChars = 40;

struct InputFile {
    QByteArray bytes;
    QString error; // set when the file was refused or could not be read
};

// A regular file of at most limit bytes, read whole. Anything else (a FIFO, a device, a folder)
// is refused without being read, and without blocking on it.
InputFile readInputFile(const QString& path, qint64 limit = kInputFileLimit);

// The reasons readInputFile refuses a file with (its platform files share them).
QString inputFileTooLarge(qint64 size, qint64 limit = kInputFileLimit);
QString inputFileNotRegular();

// The text starts as UTF-16 does: a byte order mark, or NUL bytes between ASCII characters.
bool looksUtf16(const QByteArray& bytes);

// text, cut to kQuotedChars characters with "…" after it when longer.
QString quoted(const QString& text);

// The first kListedErrors errors, then "… and N more" when there are more.
QStringList listed(const QStringList& errors);

} // namespace velqo
