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

signals:
    void lineReceived(const QString& line);

private:
    void onReadable();

    QString path_;
    bool created_ = false;
    int readFd_ = -1;
    int keepFd_ = -1; // a writer of our own, so the last writer leaving is no end of file
    QSocketNotifier* notifier_ = nullptr;
    QByteArray partial_;
};

} // namespace velqo::sim
