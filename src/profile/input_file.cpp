#include "input_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velqo {

namespace {

QString tooLarge(qint64 size) {
    return QStringLiteral("文件有%1字节，超过%2 MiB的上限").arg(size).arg(kInputFileLimit >> 20);
}

const QString kNotRegular = QStringLiteral("不是普通文件");

} // namespace

InputFile readInputFile(const QString& path) {
#ifdef Q_OS_UNIX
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
        error = kNotRegular;
    else if (st.st_size > kInputFileLimit)
        error = tooLarge(st.st_size);
    QByteArray bytes;
    if (error.isEmpty()) {
        // One byte more than the limit tells a file that grew since fstat.
        bytes.resize(kInputFileLimit + 1);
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
        if (error.isEmpty() && got > kInputFileLimit)
            error = tooLarge(got);
    }
    ::close(fd);
    if (!error.isEmpty())
        return {{}, error};
    return {bytes, {}};
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {{}, kNotRegular};
    if (info.size() > kInputFileLimit)
        return {{}, tooLarge(info.size())};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, f.errorString()};
    QByteArray bytes = f.read(kInputFileLimit + 1);
    if (bytes.size() > kInputFileLimit)
        return {{}, tooLarge(bytes.size())};
    return {bytes, {}};
#endif
}

bool looksUtf16(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // UTF-8 text never holds NUL; UTF-16 of ASCII text holds one in every other byte.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 64);
    int zeros = 0;
    for (qsizetype i = 0; i < n; ++i)
        zeros += bytes[i] == '\0';
    return n >= 2 && zeros * 4 >= n;
}

QString quoted(const QString& text) {
    if (text.size() <= kQuotedChars)
        return text;
    return text.left(kQuotedChars) + QStringLiteral("…");
}

QStringList listed(const QStringList& errors) {
    if (errors.size() <= kListedErrors)
        return errors;
    QStringList out = errors.mid(0, kListedErrors);
    out << QStringLiteral("… and %1 more").arg(errors.size() - kListedErrors);
    return out;
}

} // namespace velqo
