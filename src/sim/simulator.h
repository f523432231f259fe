#pragma once

// The simulated device on a pseudo-terminal, on the caller's event loop (the GUI's too:
// nothing here blocks). Owns the device model, the pty, the optional control FIFO, the
// exchange log and the memory file.

#include "control.h"
#include "device.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace velqo::sim {

class ControlFifo;
class NetTransport;
class PtyTransport;
class Transport;
class Replayer;

class Simulator : public QObject {
    Q_OBJECT
public:
    explicit Simulator(QObject* parent = nullptr);
    ~Simulator() override;

    // Options; those of the pty take effect at the next start.
    void setLinkPath(const QString& path) { linkPath_ = path; }
    // Serves the device as a serial device server instead of a pty, from the next start:
    // "tcp://127.0.0.1:PORT" (raw) or "rfc2217://127.0.0.1:PORT"; PORT 0 takes a free one.
    // False with a reason for anything else.
    bool setListen(const QString& address, QString* error = nullptr);
    void setPacing(bool on);
    bool pacing() const { return pacing_; }
    // Every request and reply, with a timestamp and the bytes in hex.
    bool setLogFile(const QString& path, QString* error = nullptr);
    // The memory is written to this file after every write the device takes.
    void setSaveFile(const QString& path) { saveFile_ = path; }
    bool loadMemory(const QString& path, QString* error = nullptr);
    bool saveMemory(const QString& path, QString* error = nullptr) const;
    // Answers from a recorded trace (see replay.h) instead of the memory.
    void setReplayer(std::unique_ptr<Replayer> replayer);
    // Run-time commands from a named pipe (see control.h).
    bool listenControl(const QString& fifoPath, QString* error = nullptr);

    // Creates the pty (and the link). False with a reason when that fails.
    bool start(QString* error = nullptr);
    void stop();
    // Closes the pty as an unplugged device would; start() again gives a new one.
    void hangUp();
    bool isRunning() const;
    // The port the tool opens: the link when one was asked for, else the slave; when
    // listening, the address with its scheme and the port listened on.
    QString portPath() const;
    QString slavePath() const;

    Device& device() { return device_; }
    const Device& device() const { return device_; }

    // One control command, as the FIFO would give it.
    ControlResult control(const QString& line);
    // Milliseconds on the device's clock (since construction).
    qint64 now() const { return clock_.elapsed(); }

signals:
    void controlApplied(const QString& line, const velqo::sim::ControlResult& result);
    void portChanged(const QString& path); // a new pty after reopen
    void hungUp();
    void memoryWritten();
    // A replayed request the trace does not hold: where it differs, one line.
    void replayMissed(const QString& report);

private:
    void onReceived(const QByteArray& bytes);
    void feed(const QByteArray& bytes);
    void log(const QString& kind, QByteArrayView bytes, const QString& note = {});
    void memoryChanged();
    LineSettings paceSettings() const;

    Device device_;
    QElapsedTimer clock_;
    Transport* transport() const;

    PtyTransport* pty_ = nullptr;
    NetTransport* net_ = nullptr; // listening instead of the pty
    QString listenHost_;
    quint16 listenPort_ = 0;
    bool listenRfc2217_ = false;
    ControlFifo* fifo_ = nullptr;
    std::unique_ptr<Replayer> replayer_;
    QString linkPath_;
    QString saveFile_;
    QFile logFile_;
    QTimer pendingTimer_; // lets an incomplete frame expire, so the log shows it
    bool pacing_ = false;
};

} // namespace velqo::sim
