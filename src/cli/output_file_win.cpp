/*
 * Tells files apart on Windows by their lower-cased canonical path, and opens an output only after
 * notAnOutput accepts the kind identifyFile found, so a refused path is never emptied.
 */
#include "output_file.h"
#include "translation.h"

#include <QDir>
#include <QFileInfo>

namespace velqo::cli {

FileIdentity identifyFile(const QString& path) {
    using Kind = FileIdentity::Kind;
    const QFileInfo info(path);
    // Just the last part of the path is compared, so "dir/nul" counts as the null device too.
    if (info.fileName().compare(QLatin1String("NUL"), Qt::CaseInsensitive) == 0)
        return {Kind::Discard, QStringLiteral("NUL")};
    if (!info.exists()) {
        // canonicalPath is empty when the folder does not exist either; the absolute path then
        // makes the key.
        const QString folder = info.absoluteDir().canonicalPath();
        return {
            Kind::Missing,
            ((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName()).toLower()};
    }
    // No inodes here: the canonical path, which follows links, in one case (NTFS ignores it).
    const Kind kind = info.isFile() ? Kind::Regular : info.isDir() ? Kind::Directory : Kind::Other;
    return {kind, info.canonicalFilePath().toLower()};
}

bool openOutputFile(QFile& file, const QString& path, QString* error) {
    if (const QString why = notAnOutput(identifyFile(path).kind); !why.isEmpty()) {
        *error = why;
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = systemErrorText(file.errorString());
        return false;
    }
    return true;
}

} // namespace velqo::cli
