#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <utility>

namespace velqo {

// The byte pipe to the device, as the exchange engine uses it, and the timing facts the engine
// needs from whatever carries the bytes.
class Link {
public:
    virtual ~Link() = default;
    // Hands the bytes to the driver and returns at once.
    virtual void write(QByteArrayView bytes) = 0;
    // What has arrived already, at most max bytes; never waits.
    virtual QByteArray read(qsizetype max) = 0;
    // Milliseconds from handing the bytes over now until their last byte has reached the
    // device: their time on the device's line, and where a network lies between, its allowance
    // for the way there and the reply's way back and any time the link still holds bytes back
    // (a line change waiting for the server's answers). reachMs(0) is that part alone.
    virtual int reachMs(qsizetype bytes) const = 0;
    // The quiet that ends a reply whose size its bytes cannot tell.
    virtual int quietGapMs() const = 0;

    // Called on the link's thread whenever bytes have arrived and can be read; one listener.
    void onBytesArrived(std::function<void()> fn) { arrived_ = std::move(fn); }
    // Called when the far line reports errors (an RFC 2217 server's line-state notification:
    // 0x02 overrun, 0x04 parity, 0x08 framing, 0x10 break); one listener.
    void onLineState(std::function<void(quint8)> fn) { lineState_ = std::move(fn); }

protected:
    void bytesArrived() {
        if (arrived_)
            arrived_();
    }
    void lineStateReported(quint8 state) {
        if (lineState_)
            lineState_(state);
    }

private:
    std::function<void()> arrived_;
    std::function<void(quint8)> lineState_;
};

} // namespace velqo
