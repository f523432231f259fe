#pragma once

// The simulated device model behind a scripted link, in virtual time: a request reaches the
// model at once and its replies are delivered at once.

#include "device.h"
#include "scripted_link.h"

namespace velqo::test {

// Feeds bytes to device at now and delivers what it sends; true when it replied.
inline bool feedDevice(sim::Device& device, ScriptedLink& link, quint64 now,
                       const QByteArray& bytes) {
    const sim::FeedResult r = device.feed(bytes, qint64(now));
    for (const sim::Transmission& t : r.out)
        link.deliver(t.bytes);
    return !r.out.isEmpty();
}

} // namespace velqo::test
