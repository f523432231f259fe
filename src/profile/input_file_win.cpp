#include "input_file.h"

#include <QFile>
#include <QFileInfo>

namespace velqo {

// A named pipe or device opens as no regular file here: QFileInfo tells them apart before
// anything is opened.
InputFile readInputFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {{}, inputFileNotRegular()};
    if (info.size() > kInputFileLimit)
        return {{}, inputFileTooLarge(info.size())};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, f.errorString()};
    QByteArray bytes = f.read(kInputFileLimit + 1);
    if (bytes.size() > kInputFileLimit)
        return {{}, inputFileTooLarge(bytes.size())};
    return {bytes, {}};
}

} // namespace velqo
