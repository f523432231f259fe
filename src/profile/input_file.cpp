/*
 * Holds the wording and text helpers for files a person supplies: refusal messages, a UTF-16
 * check, and the shortening of long values and long error lists.
 */
#include "input_file.h"

#include "tr.h"

namespace velqo {

QString inputFileTooLarge(qint64 size, qint64 limit) {
    // The shift turns bytes into MiB: 4194304 >> 20 is 4.
    return Tr::tr("文件有%1字节，超过%2 MiB的上限").arg(size).arg(limit >> 20);
}

QString inputFileNotRegular() {
    return Tr::tr("不是普通文件");
}

bool looksUtf16(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // UTF-8 text never holds NUL; UTF-16 of ASCII text holds one in every other byte.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 64);
    int zeros = 0;
    for (qsizetype i = 0; i < n; ++i)
        zeros += bytes[i] == '\0';
    // A quarter of the bytes is enough: 16 NULs in a sample of 64, where ASCII text in UTF-16 has
    // about 32.
    return n >= 2 && zeros * 4 >= n;
}

QString quoted(const QString& text) {
    if (text.size() <= kQuotedChars)
        return text;
    return text.left(kQuotedChars) + QStringLiteral("…");
}

QStringList listed(const QStringList& errors) {
    if (errors.size() <= kListedErrors)
        return errors;
    QStringList out = errors.mid(0, kListedErrors);
    out << QStringLiteral("… and %1 more").arg(errors.size() - kListedErrors);
    return out;
}

} // namespace velqo
