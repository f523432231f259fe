#pragma once

// What carries the simulated device's bytes to the tool: a pseudo-terminal, or a TCP listener
// that plays a serial device server (raw or RFC 2217). The simulator talks to either alike.

#include "device.h"
#include "line_settings.h"

#include <QByteArray>
#include <QObject>

namespace velqo::sim {

class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Speed and stop bits the tool set, as far as this carrier tells them.
    virtual LineState line() const = 0;
    virtual void setPacing(bool on) = 0;
    // The character format the pacing counts with.
    virtual void setPaceSettings(const LineSettings& s) = 0;
    // Queues bytes: they go out delayMs from now at the earliest, and gapMs after the bytes
    // before them have left the line.
    virtual void send(const QByteArray& bytes, int delayMs, int gapMs) = 0;

signals:
    void received(const QByteArray& bytes);
    void sending(const QByteArray& bytes);   // a queued piece starts on the line
    void discarded(const QByteArray& bytes); // thrown away: the tool's side is closed
    void peerClosed();
    void peerOpened();
};

} // namespace velqo::sim
