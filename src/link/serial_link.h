#pragma once

#include "device_link.h"

#include <QSerialPort>

namespace velqo {

// The device link over QSerialPort. Reads and writes never wait; an unplugged or failing
// port is closed once and reported through failed().
class SerialLink final : public DeviceLink {
    Q_OBJECT
public:
    // The port by name ("ttyUSB0", "COM3") or path ("/dev/pts/4", "s1/tty").
    explicit SerialLink(const QString& port, QObject* parent = nullptr);
    ~SerialLink() override;

    // Opens the port and applies the settings text (portLocation says which file); the result
    // is emitted on the next turn of the event loop. openNow is the same, its result returned.
    void open(const QString& settings) override;
    bool openNow(const QString& settings);
    // What a port name opens: a value with a slash is a path, relative to the current folder;
    // a bare name is a device name, /dev/NAME (on Windows the name itself, "COM3").
    static QString portLocation(const QString& port);
    QString location() const override { return location_; }
    // Applies other settings to the open port, discarding input and output still pending.
    bool setLine(const LineSettings& s) override;
    LineControl lineControl() const override { return LineControl::Sets; }
    // Discards pending input and output and closes.
    void close() override;
    bool isOpen() const override;
    QString description() const override { return name_; }

    void write(QByteArrayView bytes) override;
    QByteArray read(qsizetype max) override;
    int reachMs(qsizetype bytes) const override;
    int quietGapMs() const override;

private:
    // QSerialPort's settings, then the whole format through port_os::applyLine.
    bool applySettings(const LineSettings& s, QString* why);
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QString name_;     // as given
    QString location_; // the path the port is opened by
    QByteArray savedLine_; // the port's own settings before open, restored on close
    bool failing_ = false;
    quint64 openSerial_ = 0; // counts opens and closes: a queued result of an earlier one is dropped
};

} // namespace velqo
