#include "file_sync.h"

#include <QFile>

#include <windows.h>

namespace velqo {

// FlushFileBuffers writes the file's cached data whichever handle it was written through, so a
// second handle on the path does it without relying on what QFile::handle() holds on Windows.
bool syncToDisk(QFile& f) {
    const std::wstring path = f.fileName().toStdWString();
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ::FlushFileBuffers(h) != 0;
    ::CloseHandle(h);
    return ok;
}

} // namespace velqo
