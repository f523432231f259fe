#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <utility>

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

    // Called on the link's thread whenever bytes have arrived and can be read; one listener.
    void onBytesArrived(std::function<void()> fn) { arrived_ = std::move(fn); }

protected:
    void bytesArrived() {
        if (arrived_)
            arrived_();
    }

private:
    std::function<void()> arrived_;
};

} // namespace velqo
