#pragma once

// A plain pseudo-terminal client for the simulator tests: opens the slave with open() and
// termios, as any serial program would, and reads with deadlines. It blocks its own (test)
// thread only.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace velqo::test {

class PtyClient {
public:
    PtyClient() { clock_.start(); }
    ~PtyClient() { close(); }
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool open(const QString& path, speed_t speed = B115200, int stopBits = 1) {
        close();
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return false;
        return setLine(speed, stopBits);
    }
    bool setLine(speed_t speed, int stopBits = 1) {
        termios t{};
        if (tcgetattr(fd_, &t) != 0)
            return false;
        cfmakeraw(&t);
        cfsetspeed(&t, speed);
        if (stopBits == 2)
            t.c_cflag |= CSTOPB;
        else
            t.c_cflag &= ~CSTOPB;
        return tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool isOpen() const { return fd_ >= 0; }

    void send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    struct Chunk {
        qint64 atMs; // since send() of the request, or since the client was made
        QByteArray bytes;
    };

    // Waits up to firstMs for a first byte, then gathers until quietMs pass with nothing new
    // or maxBytes have come.
    std::vector<Chunk> receiveChunks(int quietMs, int firstMs, qsizetype maxBytes = 1 << 20) {
        std::vector<Chunk> chunks;
        qsizetype total = 0;
        int wait = firstMs;
        while (total < maxBytes) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN))
                break;
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            chunks.push_back({clock_.elapsed() - sentAt_, QByteArray(buf, n)});
            total += n;
            wait = quietMs;
        }
        return chunks;
    }
    QByteArray receive(int quietMs = 40, int firstMs = 1000) {
        QByteArray all;
        for (const auto& c : receiveChunks(quietMs, firstMs))
            all += c.bytes;
        return all;
    }
    // Gathers until n bytes have come (or the deadline), then looks briefly for any more.
    QByteArray receiveExactly(qsizetype n, int firstMs = 1000) {
        QByteArray all;
        for (const auto& c : receiveChunks(firstMs, firstMs, n))
            all += c.bytes;
        for (const auto& c : receiveChunks(15, 15))
            all += c.bytes;
        return all;
    }
    QByteArray exchange(const QByteArray& request, qsizetype expected) {
        drain();
        sendNow(request);
        return receiveExactly(expected);
    }
    // Sends and takes the time the reply chunks are measured from.
    void sendNow(const QByteArray& bytes) {
        sentAt_ = clock_.elapsed();
        send(bytes);
    }
    void drain() {
        char buf[4096];
        while (::read(fd_, buf, sizeof buf) > 0) {
        }
    }
    // True when the other end has gone (read gives end of file or EIO) within waitMs.
    bool hungUp(int waitMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 20);
            if (p.revents & (POLLHUP | POLLERR))
                return true;
            if (p.revents & POLLIN) {
                char c;
                const ssize_t n = ::read(fd_, &c, 1);
                if (n == 0 || (n < 0 && errno == EIO))
                    return true;
            }
        }
        return false;
    }

private:
    int fd_ = -1;
    QElapsedTimer clock_;
    qint64 sentAt_ = 0;
};

} // namespace velqo::test
