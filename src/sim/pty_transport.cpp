#include "pty_transport.h"

#include "pty_line.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPty, "velqo.sim.pty", QtWarningMsg)

namespace velqo::sim {
namespace {

// While the tool's side is closed the master reports a hang-up on every poll; it is checked
// on a timer instead of the notifier, which would fire without pause.
constexpr int kHangupPollMs = 20;
// Paced output is written in steps no finer than this.
constexpr int kPaceStepMs = 2;

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

// The timers are children, so that moveToThread() takes them along.
PtyTransport::PtyTransport(QObject* parent) : Transport(parent), hangupPoll_(this), pumpTimer_(this) {
    clock_.start();
    hangupPoll_.setInterval(kHangupPollMs);
    connect(&hangupPoll_, &QTimer::timeout, this, &PtyTransport::onHangupPoll);
    pumpTimer_.setSingleShot(true);
    pumpTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pumpTimer_, &QTimer::timeout, this, &PtyTransport::pump);
}

PtyTransport::~PtyTransport() {
    close();
}

bool PtyTransport::open(const LineState& initial, const QString& linkPath, QString* error) {
    close();
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(error, QStringLiteral("posix_openpt: ") + errnoText());
        return false;
    }
    char name[128];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        setError(error, QStringLiteral("pty: ") + errnoText());
        ::close(fd);
        return false;
    }
    // Raw, so that nothing is echoed or cooked before the tool sets its own mode; the
    // settings made on the master are the slave's.
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        tcsetattr(fd, TCSANOW, &t);
    }
    if (initial.baud > 0)
        writePtyLine(fd,
                     {initial.baud, initial.stopBits > 0 ? initial.stopBits : 1,
                      initial.parity == LineParity::Odd || initial.parity == LineParity::Mark,
                      initial.parity == LineParity::Mark || initial.parity == LineParity::Space});

    const QString slave = QString::fromLocal8Bit(name);
    if (!linkPath.isEmpty()) {
        const QByteArray target = QFile::encodeName(slave);
        const QByteArray link = QFile::encodeName(linkPath);
        const QFileInfo info(linkPath);
        if (info.exists() && !info.isSymLink()) {
            setError(error, QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath));
            ::close(fd);
            return false;
        }
        if (info.isSymLink())
            ::unlink(link.constData());
        if (::symlink(target.constData(), link.constData()) != 0) {
            setError(error, QStringLiteral("symlink %1: %2").arg(linkPath, errnoText()));
            ::close(fd);
            return false;
        }
    }

    fd_ = fd;
    slavePath_ = slave;
    linkPath_ = linkPath;
    peerOpen_ = true;
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &PtyTransport::onReadable);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] {
        writeNotifier_->setEnabled(false);
        pump();
    });
    qCInfo(lcPty) << "pty" << slavePath_ << (linkPath_.isEmpty() ? QString() : linkPath_);
    return true;
}

void PtyTransport::close() {
    if (fd_ < 0)
        return;
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    hangupPoll_.stop();
    pumpTimer_.stop();
    queue_.clear();
    ::close(fd_);
    fd_ = -1;
    if (!linkPath_.isEmpty()) {
        // Only our own link: another simulator may have taken the path since.
        const QString target = QFileInfo(linkPath_).symLinkTarget();
        if (target == slavePath_)
            ::unlink(QFile::encodeName(linkPath_).constData());
    }
    qCInfo(lcPty) << "closed" << slavePath_;
}

LineState PtyTransport::line() const {
    PtyLine l;
    if (fd_ < 0 || !readPtyLine(fd_, &l))
        return {};
    return {l.baud, l.stopBits, lineParityOf(l.parOdd, l.cmspar)};
}

void PtyTransport::onReadable() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            emit received(QByteArray(buf, n));
            if (fd_ < 0) // closed by a receiver
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // EIO: the tool's side has no open descriptor left.
        readNotifier_->setEnabled(false);
        hangupPoll_.start();
        if (peerOpen_) {
            peerOpen_ = false;
            qCInfo(lcPty) << "tool side closed";
            discardOutput();
            emit peerClosed();
        }
        return;
    }
}

void PtyTransport::onHangupPoll() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & POLLHUP))
        return;
    hangupPoll_.stop();
    peerOpen_ = true;
    readNotifier_->setEnabled(true);
    qCInfo(lcPty) << "tool side open";
    emit peerOpened();
    onReadable();
}

void PtyTransport::send(const QByteArray& bytes, int delayMs, int gapMs) {
    if (fd_ < 0 || bytes.isEmpty())
        return;
    if (!peerOpen_) {
        // Bytes written now would wait in the slave for the next opener.
        emit discarded(bytes);
        return;
    }
    qsizetype waiting = 0;
    for (const Piece& q : queue_)
        waiting += q.bytes.size() - q.written;
    if (waiting + bytes.size() > kMaxQueuedBytes) {
        // A tool that sends and never reads: the device's output cannot wait without bound.
        emit discarded(bytes);
        return;
    }
    Piece p;
    p.bytes = bytes;
    p.notBeforeMs = clock_.elapsed() + qMax(0, delayMs);
    p.gapMs = qMax(0, gapMs);
    queue_.push_back(std::move(p));
    pump();
}

void PtyTransport::discardOutput() {
    pumpTimer_.stop();
    for (const Piece& p : queue_)
        emit discarded(p.bytes.mid(p.written));
    queue_.clear();
}

void PtyTransport::armPump(qint64 ms) {
    pumpTimer_.start(int(qBound<qint64>(0, ms, qint64(1) << 30)));
}

bool PtyTransport::writeSome(Piece& p, qsizetype upTo) {
    while (p.written < upTo) {
        const ssize_t n = ::write(fd_, p.bytes.constData() + p.written, size_t(upTo - p.written));
        if (n > 0) {
            p.written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN: the tool is not reading and the slave's buffer is full.
        writeNotifier_->setEnabled(true);
        return false;
    }
    return true;
}

void PtyTransport::pump() {
    if (fd_ < 0)
        return;
    while (!queue_.empty()) {
        Piece& p = queue_.front();
        const qint64 now = clock_.elapsed();
        if (p.startMs < 0) {
            const qint64 startAt = qMax(p.notBeforeMs, lineFreeMs_ + p.gapMs);
            if (now < startAt) {
                armPump(startAt - now);
                return;
            }
            p.startMs = now;
            emit sending(p.bytes);
            if (fd_ < 0)
                return;
        }
        qsizetype due = p.bytes.size();
        const int bitsPerChar = pace_.bitsPerChar();
        if (pacing_ && pace_.baud > 0) {
            // A byte reaches the other end when its last bit has: byte k at
            // start + (k + 1) * bitsPerChar / baud.
            due = qMin<qsizetype>(due, (now - p.startMs) * pace_.baud / (1000 * bitsPerChar));
        }
        if (!writeSome(p, due))
            return;
        if (p.written == p.bytes.size()) {
            lineFreeMs_ = pacing_ ? p.startMs + pace_.wireTimeMs(p.bytes.size()) : now;
            queue_.pop_front();
            continue;
        }
        const qint64 nextAt =
            p.startMs + ((p.written + 1) * 1000 * bitsPerChar + pace_.baud - 1) / pace_.baud;
        armPump(qMax<qint64>(kPaceStepMs, nextAt - now));
        return;
    }
}

} // namespace velqo::sim
