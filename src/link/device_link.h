#pragma once

// The connection seam: what carries the bytes to the device (a serial port, a raw TCP
// connection to a serial device server, an RFC 2217 one) and its whole lifecycle.

#include "line_settings.h"
#include "link.h"
#include "port_spec.h"

#include <QObject>
#include <QString>


namespace velqo {

// The network allowance: the most a request and its reply together are expected to spend on
// the network between the program and a device server, on top of their time on the line.
inline constexpr int kDefaultNetLatencyMs = 100;
inline constexpr int kMaxNetLatencyMs = 60000;
// A connection that has not been made after this is given up.
inline constexpr int kConnectTimeoutMs = 5000;

struct LinkOptions {
    int netLatencyMs = kDefaultNetLatencyMs;
};

// One link to the device. Reads and writes never wait; opening a network link connects in
// the background. Every method runs on the link's thread.
class DeviceLink : public QObject, public Link {
    Q_OBJECT
public:
    // Whether setLine reaches the device's line: a serial port and RFC 2217 set it; over raw
    // TCP the server's own settings decide, and the settings serve the timing only.
    enum class LineControl { Sets, TimingOnly };
    // Why an open failed, where the window and velqo-cli have a text of their own for it.
    // NoPermission: the user has no right to the port; accessGroup() names the group that
    // gives it (empty when the system has none to name).
    enum class OpenError { Other, HeldElsewhere, NoPermission, NoAnswer, Refused };

    explicit DeviceLink(QObject* parent = nullptr) : QObject(parent) {}

    // Opens with the settings text ("9600,E,8,1"); an open link is closed first. The result
    // comes on a later turn of the event loop: opened(), or openFailed() with errorString().
    virtual void open(const QString& settings) = 0;
    // Discards what is pending and closes; nothing is emitted after it.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Other settings for the open link, discarding input and output still pending. False with
    // errorString() when the link is closed or refuses them. An RFC 2217 link holds back the
    // bytes written after it until the server has answered (bounded; reachMs counts it).
    virtual bool setLine(const LineSettings& s) = 0;
    virtual LineControl lineControl() const = 0;
    // The link as the status bar and messages name it: the port as given, or the server's
    // address with its scheme ("rfc2217://10.0.0.5:4001").
    virtual QString description() const = 0;
    // What was opened, for messages: a serial port's path, a server's address.
    virtual QString location() const { return description(); }

    LineSettings settings() const { return settings_; }
    QString errorString() const { return error_; }
    OpenError openError() const { return openError_; }
    QString accessGroup() const { return accessGroup_; }

signals:
    void opened();
    void openFailed(const QString& reason);
    // The open link is gone (an unplugged adapter, the server closed the connection); it is
    // closed once and reported once.
    void failed(const QString& reason);

protected:
    LineSettings settings_;
    QString error_;
    OpenError openError_ = OpenError::Other;
    QString accessGroup_;
};

} // namespace velqo
