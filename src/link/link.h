#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velqo {

// The byte pipe to the device, as the exchange engine uses it.
class Link {
public:
    virtual ~Link() = default;
    // Hands the bytes to the driver and returns at once.
    virtual void write(QByteArrayView bytes) = 0;
    // What has arrived already, at most max bytes; never waits.
    virtual QByteArray read(qsizetype max) = 0;
    // Milliseconds the bytes take on the wire at the current line settings.
    virtual int wireTimeMs(qsizetype bytes) const = 0;
};

} // namespace velqo
