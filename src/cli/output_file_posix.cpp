#include "output_file.h"
#include "translation.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo::cli {

namespace {

QString systemError() {
    return systemErrorText(QString::fromLocal8Bit(std::strerror(errno)));
}

bool isNullDevice(const struct stat& st) {
    struct stat null {};
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && st.st_rdev == null.st_rdev;
}

FileIdentity::Kind kindOf(const struct stat& st) {
    using Kind = FileIdentity::Kind;
    if (S_ISREG(st.st_mode))
        return Kind::Regular;
    if (isNullDevice(st))
        return Kind::Discard;
    if (S_ISCHR(st.st_mode))
        return Kind::CharDevice;
    if (S_ISFIFO(st.st_mode))
        return Kind::Fifo;
    if (S_ISDIR(st.st_mode))
        return Kind::Directory;
    return Kind::Other;
}

} // namespace

FileIdentity identifyFile(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return {kindOf(st),
                QStringLiteral("%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino))};
    // Not there yet: the folder it would be made in, by its canonical path, and the name.
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    return {FileIdentity::Kind::Missing,
            (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName()};
}

bool openOutputFile(QFile& file, const QString& path, QString* error) {
    // O_NONBLOCK: a FIFO with no reader would block open() (and the signals meant to end the
    // run) forever; such a file is refused below, by what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno == ENXIO ? notAnOutput(FileIdentity::Kind::Fifo) : systemError();
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        *error = systemError();
        ::close(fd);
        return false;
    }
    if (const QString why = notAnOutput(kindOf(st)); !why.isEmpty()) {
        *error = why;
        ::close(fd);
        return false;
    }
    // Emptied only now that it is known to be a regular file.
    if ((S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        *error = systemError();
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        *error = systemErrorText(file.errorString());
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace velqo::cli
