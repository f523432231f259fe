#include "input_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo {

InputFile readInputFile(const QString& path, qint64 limit) {
    // Opened without blocking (a FIFO with no writer would block open), then judged by what was
    // opened, so a file swapped after a check is judged too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {{}, QString::fromLocal8Bit(std::strerror(errno))};
    struct stat st {};
    QString error;
    if (::fstat(fd, &st) != 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        error = inputFileNotRegular();
    else if (st.st_size > limit)
        error = inputFileTooLarge(st.st_size, limit);
    QByteArray bytes;
    if (error.isEmpty()) {
        // One byte more than the limit tells a file that grew since fstat.
        bytes.resize(limit + 1);
        qint64 got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        bytes.resize(got);
        if (error.isEmpty() && got > limit)
            error = inputFileTooLarge(got, limit);
    }
    ::close(fd);
    if (!error.isEmpty())
        return {{}, error};
    return {bytes, {}};
}

} // namespace velqo
