#pragma once

// A file the user named that cannot be opened, said in the program's own words (Qt's
// errorString is English: "file to open is a directory", "No such file or directory").

#include <QString>

namespace velqo {

// "无法打开文件：<path>（是一个文件夹）" and the like; empty when nothing is found wrong.
QString openForReadingError(const QString& path);
// For writing path: a folder, a missing folder, a folder or file without write permission.
QString openForWritingError(const QString& path);

} // namespace velqo
