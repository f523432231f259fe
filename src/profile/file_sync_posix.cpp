/*
 * Waits with fsync until an open file's data has reached the disk.
 */
#include "file_sync.h"

#include <QFile>

#include <unistd.h>

namespace velqo {

bool syncToDisk(QFile& f) {
    return ::fsync(f.handle()) == 0;
}

} // namespace velqo
