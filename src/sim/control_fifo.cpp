#include "control_fifo.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqo::sim {

ControlFifo::ControlFifo(QObject* parent) : QObject(parent) {}

ControlFifo::~ControlFifo() {
    close();
}

bool ControlFifo::open(const QString& path, QString* error) {
    close();
    const QByteArray p = QFile::encodeName(path);
    auto fail = [&](const char* what) {
        if (error)
            *error =
                QStringLiteral("%1 %2: %3")
                    .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
        close();
        return false;
    };
    struct stat st {};
    if (::stat(p.constData(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            errno = EEXIST;
            return fail("control");
        }
    } else if (::mkfifo(p.constData(), 0600) != 0) {
        return fail("mkfifo");
    } else {
        created_ = true;
    }
    path_ = path;
    readFd_ = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readFd_ < 0)
        return fail("open");
    keepFd_ = ::open(p.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keepFd_ < 0)
        return fail("open");
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ControlFifo::onReadable);
    return true;
}

void ControlFifo::close() {
    delete notifier_;
    notifier_ = nullptr;
    if (readFd_ >= 0)
        ::close(readFd_);
    if (keepFd_ >= 0)
        ::close(keepFd_);
    readFd_ = keepFd_ = -1;
    if (created_)
        ::unlink(QFile::encodeName(path_).constData());
    created_ = false;
    path_.clear();
    partial_.clear();
}

void ControlFifo::onReadable() {
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(readFd_, buf, sizeof buf);
        if (n > 0) {
            partial_.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(partial_.left(nl)).trimmed();
        partial_.remove(0, nl + 1);
        if (!line.isEmpty())
            emit lineReceived(line);
        if (readFd_ < 0) // closed by a receiver
            return;
    }
}

} // namespace velqo::sim
