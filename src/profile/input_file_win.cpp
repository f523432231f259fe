#include "input_file.h"

#include <QFile>
#include <QFileInfo>

namespace velqo {

// A named pipe or device opens as no regular file here: QFileInfo tells them apart before
// anything is opened.
InputFile readInputFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {{}, inputFileNotRegular()};
    if (info.size() > limit)
        return {{}, inputFileTooLarge(info.size(), limit)};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, f.errorString()};
    QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit)
        return {{}, inputFileTooLarge(bytes.size(), limit)};
    return {bytes, {}};
}

} // namespace velqo
