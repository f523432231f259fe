#pragma once

// The device end of a pseudo-terminal on the caller's event loop. The master is read through
// a socket notifier and written without blocking; paced output leaves at line speed, since a
// pty itself delivers any amount at once.

#include "transport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <deque>

class QSocketNotifier;

namespace velqo::sim {

class PtyTransport final : public Transport {
    Q_OBJECT
public:
    explicit PtyTransport(QObject* parent = nullptr);
    ~PtyTransport() override;

    // Creates the pty, raw, at the given speed and stop bits; with a link path, a symbolic
    // link to the slave there (an old link is replaced, any other file refused).
    bool open(const LineState& initial, const QString& linkPath, QString* error);
    // Closes the master: the tool's side sees a hang-up. The link goes too.
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    QString slavePath() const { return slavePath_; }
    QString linkPath() const { return linkPath_; }
    // False from the tool closing its side until it opens again.
    bool peerOpen() const { return peerOpen_; }

    // Speed and stop bits the tool set on its side, read now.
    LineState line() const override;

    void setPacing(bool on) override { pacing_ = on; }
    bool pacing() const { return pacing_; }
    // The character format the pacing counts with.
    void setPaceSettings(const LineSettings& s) override { pace_ = s; }

    // Queues bytes: they go out delayMs from now at the earliest, and gapMs after the bytes
    // before them have left the line.
    void send(const QByteArray& bytes, int delayMs, int gapMs) override;
    void discardOutput();
    bool outputIdle() const { return queue_.empty(); }
    // Output that waits for the tool to read, at most: 64 replies of the longest read (1000
    // bytes); a reply past it is dropped (discarded) as the tool was not reading.
    static constexpr qsizetype kMaxQueuedBytes = 64 * 1000;

private:
    struct Piece {
        QByteArray bytes;
        qint64 notBeforeMs = 0;
        int gapMs = 0;
        qint64 startMs = -1;
        qsizetype written = 0;
    };

    void onReadable();
    void onHangupPoll();
    void pump();
    void armPump(qint64 ms);
    bool writeSome(Piece& p, qsizetype upTo);

    int fd_ = -1;
    QString slavePath_;
    QString linkPath_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer hangupPoll_;
    QTimer pumpTimer_;
    QElapsedTimer clock_;
    bool peerOpen_ = true;

    bool pacing_ = false;
    LineSettings pace_;
    std::deque<Piece> queue_;
    qint64 lineFreeMs_ = 0; // when the last bytes have left the line
};

} // namespace velqo::sim
