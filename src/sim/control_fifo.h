#pragma once

// The run-time control channel: a named pipe that takes one command a line
// (echo "drop 2" > PATH). Created when missing and removed again on close.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace velqo::sim {

class ControlFifo final : public QObject {
    Q_OBJECT
public:
    explicit ControlFifo(QObject* parent = nullptr);
    ~ControlFifo() override;

    bool open(const QString& path, QString* error);
    void close();
    QString path() const { return path_; }

    // A command is a short line; a longer one is dropped whole (up to its newline).
    static constexpr qsizetype kMaxLine = 4096;

signals:
    void lineReceived(const QString& line);
    // A line longer than kMaxLine bytes was dropped; its first bytes, for the message.
    void lineDropped(const QString& start);

private:
    void onReadable();

    QString path_;
    bool created_ = false;
    int readFd_ = -1;
    int keepFd_ = -1; // a writer of our own, so the last writer leaving is no end of file
    QSocketNotifier* notifier_ = nullptr;
    void take(QByteArrayView bytes);

    QByteArray partial_;
    bool dropping_ = false; // inside a line too long: bytes are dropped up to its newline
};

} // namespace velqo::sim
