#pragma once

#include "line_settings.h"
#include "link.h"

#include <QObject>
#include <QSerialPort>

namespace velqo {

// The device link over QSerialPort. Reads and writes never wait; an unplugged or failing
// port is closed once and reported through failed().
class SerialLink final : public QObject, public Link {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    // Opens the port by name ("ttyUSB0", "COM3") or path ("/dev/pts/4", "s1/tty") and applies
    // the settings text (portLocation says which file). An open port is closed first. False
    // with errorString() on failure; location() names what was opened.
    bool open(const QString& port, const QString& settings);
    // What a port name opens: a value with a slash is a path, relative to the current folder;
    // a bare name is a device name, /dev/NAME (on Windows the name itself, "COM3").
    static QString portLocation(const QString& port);
    QString location() const { return location_; }
    // Windows port numbers 1..1024 open "COM<n>"; any other number fails.
    bool openNumber(int number, const QString& settings);
    // Applies other settings to the open port, discarding input and output still pending.
    // False with errorString() when the port is closed or refuses them.
    bool setLine(const LineSettings& s);
    // Discards pending input and output and closes.
    void close();
    bool isOpen() const;
    QString errorString() const { return error_; }
    // The last open failed because another program holds the port (errorString() then says
    // so in the system's words; the window and velqo-cli have their own text for it).
    bool heldElsewhere() const { return heldElsewhere_; }
    // The name as open was given it.
    QString portName() const;
    LineSettings settings() const { return settings_; }

    void write(QByteArrayView bytes) override;
    QByteArray read(qsizetype max) override;
    int wireTimeMs(qsizetype bytes) const override;

signals:
    // The port went away or broke while open; reason is the system's text (for logs).
    void failed(const QString& reason);

private:
    // QSerialPort's settings, then the whole format through port_os::applyLine.
    bool applySettings(const LineSettings& s, QString* why);
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    LineSettings settings_;
    QString name_;     // as given to open
    QString location_; // the path the port was opened by
    QString error_;
    QByteArray savedLine_; // the port's own settings before open, restored on close
    bool failing_ = false;
    bool heldElsewhere_ = false;
};

} // namespace velqo
