/*
 * Reads commands from a named pipe and hands them on as signals, one a line. open() leaves two
 * descriptors and a notifier behind; the notifier starts onReadable(), which drains the pipe into
 * take(), where the bytes are cut at newlines. A receiver may call close() from its slot, so the
 * loops look at readFd_ again before they go on.
 */
#include "control_fifo.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace velqo::sim {

ControlFifo::ControlFifo(QObject* parent) : QObject(parent) {}

ControlFifo::~ControlFifo() {
    close();
}

bool ControlFifo::open(const QString& path, QString* error) {
    close();
    const QByteArray p = QFile::encodeName(path);
    // The text is made before close(), whose system calls may change errno.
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
            // stat succeeded and set no errno, so the reason is given by hand.
            errno = EEXIST;
            return fail("control");
        }
    } else if (::mkfifo(p.constData(), 0600) != 0) {
        return fail("mkfifo");
    } else {
        created_ = true;
    }
    // Set before the descriptors are opened, so that a failure below still unlinks a pipe just
    // made.
    path_ = path;
    readFd_ = ::open(p.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readFd_ < 0)
        return fail("open");
    // Opened after the read end: a non-blocking open for writing fails with ENXIO while a FIFO has
    // no reader.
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
    while (readFd_ >= 0) {
        const ssize_t n = ::read(readFd_, buf, sizeof buf);
        if (n > 0) {
            take(QByteArrayView(buf, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
}

void ControlFifo::take(QByteArrayView bytes) {
    // Taken a read at a time: what waits for its newline never passes kMaxLine + 1024 bytes.
    partial_.append(bytes);
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
        const QByteArray raw = partial_.left(nl);
        partial_.remove(0, nl + 1);
        if (std::exchange(dropping_, false))
            continue; // the end of a line already dropped
        if (raw.size() > kMaxLine) {
            emit lineDropped(QString::fromUtf8(raw.left(40)));
        } else if (const QString line = QString::fromUtf8(raw).trimmed(); !line.isEmpty()) {
            emit lineReceived(line);
        }
        if (readFd_ < 0) // closed by a receiver
            return;
    }
    // 5000 bytes without a newline, read 1024 at a time, pass the limit at the fifth read; the
    // loss is reported there once, and the rest up to the newline goes silently.
    if (partial_.size() > kMaxLine && !dropping_) {
        emit lineDropped(QString::fromUtf8(partial_.left(40)));
        dropping_ = true;
    }
    if (dropping_)
        partial_.clear();
}

} // namespace velqo::sim
