#pragma once

// The far end of a pseudo-terminal, for tests that play the device themselves.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace velqo::test {

class PtyPeer {
public:
    PtyPeer() {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0)
            path_ = QString::fromLocal8Bit(ptsname(fd_));
    }
    ~PtyPeer() { hangUp(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return fd_ >= 0 && !path_.isEmpty(); }
    QString slavePath() const { return path_; }
    int fd() const { return fd_; }

    void write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                ::usleep(1000);
        }
    }
    // What is readable now, without waiting.
    QByteArray readAvailable() {
        QByteArray out;
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }
    // Blocks this thread until n bytes came or the deadline passed (for tests without a GUI
    // event loop of their own to keep).
    QByteArray readExactly(qsizetype n, int timeoutMs) {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (out.size() < n && t.elapsed() < timeoutMs) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0)
                out += readAvailable();
        }
        return out;
    }
    // The speed the other end set on the line, as the master sees it.
    speed_t speed() const {
        termios t{};
        if (tcgetattr(fd_, &t) != 0)
            return 0;
        return cfgetospeed(&t);
    }
    void hangUp() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    QString path_;
};

} // namespace velqo::test
