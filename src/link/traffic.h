#pragma once

// What went over the cable, as the engine saw it: one record per frame sent, per reply judged,
// per batch of bytes that nothing waited for, and per event between frames (no reply within
// the wait, a resend, a give-up). The engine produces them in one place; the traffic monitor,
// the status bar and the command line's trace only show or write them.

#include "frames.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>

namespace velqo {

enum class Direction : quint8 {
    Tx,    // a request as written to the port
    Rx,    // bytes received
    Event, // nothing on the wire: no reply, resend, give-up, a line's error report
};

// What a frame is, from the request it belongs to.
enum class TrafficKind : quint8 {
    ParamRead,  // parameter frame, read request or its reply
    ParamWrite, // parameter frame, write request or its reply
    Identity,   // the identity query or its reply
    Modbus,     // Modbus RTU request or reply
    Unknown,
};

// The verdict on received bytes; None on requests and events.
enum class Verdict : quint8 {
    None,
    Accepted,
    Short,        // fewer bytes than the reply needs
    Long,         // more bytes than the reply's size
    BadCrc,       // the right header and size, a wrong CRC
    WrongHeader,  // does not begin as the reply to this request must
    WrongStation, // a Modbus reply from another station
    Exception,    // a Modbus exception reply; exceptionCode holds its code
    AfterGap,     // bytes that came after a quiet gap, in a reply the gap had already ended
    Unexpected,   // bytes that came while nothing waited for them (a late reply)
};

enum class TrafficEvent : quint8 {
    None,
    NoReply,  // nothing came within the wait for a reply
    Resend,   // the request is sent again: send is the number of this send, sends the limit
    GaveUp,   // the exchange ended without an accepted reply after send sends
    // The far line reported errors (an RFC 2217 server): bytes holds its one line-state byte
    // (0x02 overrun, 0x04 parity, 0x08 framing, 0x10 break).
    LineState,
    LineBusy, // the line never went quiet long enough to send: the exchange ended unsent
    Skipped,  // the handshake's Modbus write not sent: the station's Modbus address is 0
};

struct TrafficRecord {
    quint64 tick = 0; // the engine's clock (ms, monotonic)
    Direction direction = Direction::Event;
    TrafficKind kind = TrafficKind::Unknown;
    QByteArray bytes;
    Verdict verdict = Verdict::None;
    quint8 exceptionCode = 0;
    TrafficEvent event = TrafficEvent::None;
    int send = 0;  // which send of the request this belongs to (1 = the first)
    int sends = 0; // the most sends the exchange allows (0 when it has no limit)
    // Unexpected bytes merged from a run of batches: how many batches, and how many bytes in
    // all (bytes then holds the first kMergedBytesKept of them). 0 for a record of one batch.
    int batches = 0;
    qint64 totalBytes = 0;
    bool operator==(const TrafficRecord&) const = default;
};

// A merged record of unexpected bytes keeps this many of them: a line that floods the port
// writes one bounded record a second, not one per batch.
inline constexpr int kMergedBytesKept = 256;

// The kind of a request from its bytes.
TrafficKind trafficKindOf(QByteArrayView request);

} // namespace velqo

Q_DECLARE_METATYPE(velqo::TrafficRecord)
