/*
 * Keeps one shared pool, created on first use, with a single thread.
 */
#include "file_writer.h"

namespace velqo {

QThreadPool& fileWriter() {
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace velqo
