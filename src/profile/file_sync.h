#pragma once

// Puts a written file on the disk before it is reported saved: one implementation per system,
// file_sync_posix.cpp and file_sync_win.cpp, chosen by CMake.

class QFile;

namespace velqo {

// f is open and flushed; true once its bytes are on the disk.
bool syncToDisk(QFile& f);

} // namespace velqo
