#include "file_errors.h"

#include "tr.h"

#include <QDir>
#include <QFileInfo>

namespace velqo {

namespace {
QString cannotOpen(const QString& path, const QString& why) {
    return Tr::tr("无法打开文件：%1（%2）").arg(QDir::toNativeSeparators(path), why);
}
} // namespace

QString openForReadingError(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return cannotOpen(path, Tr::tr("是一个文件夹"));
    if (!info.exists())
        return cannotOpen(path, Tr::tr("文件不存在"));
    // Not opened here: a FIFO would block the window in open. The bounded read that follows
    // refuses anything but a regular file.
    if (!info.isReadable())
        return cannotOpen(path, Tr::tr("没有读取权限"));
    return {};
}

QString openForWritingError(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return cannotOpen(path, Tr::tr("是一个文件夹"));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return cannotOpen(
            path,
            Tr::tr("文件夹不存在：%1").arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
    if (info.exists() ? !info.isWritable() : !folder.isWritable())
        return cannotOpen(path, Tr::tr("没有写入权限"));
    return {};
}

} // namespace velqo
