#pragma once

// A recorded session as the device: the requests of a trace (velqo-cli --trace, 通信监视's
// export; the JSON Lines of traffic_json.h) and what came back after each, answered again.
//
// Each rx record belongs to the request before it, and goes back after the delay the trace
// shows between that request and it. A request with no rx record after it got no reply, and
// gets none again; a reply with a bad CRC goes back with its bad CRC.

#include "device.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqo::sim {

// A trace is read whole; the window keeps at most 100 000 records, about 25 MB as JSON Lines.
inline constexpr qint64 kMaxTraceBytes = 64 * 1024 * 1024;

struct RecordedReply {
    QByteArray bytes;
    qint64 delayMs = 0; // after the request, as recorded (before the cap)
    int line = 0;       // its line in the trace, from 1
};

struct RecordedRequest {
    QByteArray bytes;
    int line = 0;
    QList<RecordedReply> replies; // empty: no reply
};

struct ReplayTrace {
    QList<RecordedRequest> requests;
    // The longest the recording tool waited for one send (from the request to its no-reply,
    // resend or give-up record); a reply recorded later than that is sent after this. Without
    // such a record, the engine's own wait for one send.
    qint64 capMs = 0;
    int records = 0;
};

// The trace in text. port: the unit's records of a trace that holds several ports
// (provision); empty takes a trace of one port. Nullopt with every reason, each naming its
// line, when the text is not a trace that can be replayed.
std::optional<ReplayTrace> parseReplayTrace(const QByteArray& text, const QString& port,
                                            QStringList* reasons);
// The same from a file of at most kMaxTraceBytes.
std::optional<ReplayTrace> readReplayTrace(const QString& path, const QString& port,
                                           QStringList* reasons);

enum class ReplayMatch {
    Order, // each request against the next one recorded
    Keyed, // by its bytes anywhere in the trace; asked again, the next recorded occurrence
};

// What a request the trace does not hold is nearest to.
struct ReplayMiss {
    QByteArray request;
    int nearest = -1;         // index into the trace's requests; -1 when there are none
    qsizetype position = 0;   // first differing byte, from 0
    int received = -1;        // the byte there, -1 past the request's end
    int recorded = -1;        // the nearest request's byte there, -1 past its end
    int expected = -1;        // order: the request that was due, -1 past the trace's end
};

class Replayer {
public:
    Replayer(ReplayTrace trace, ReplayMatch match);

    // A whole request received at nowMs: the event for the log and the replies to send.
    void answer(FeedResult& r, QByteArrayView request, qint64 nowMs);

    const ReplayTrace& trace() const { return trace_; }
    ReplayMatch match() const { return match_; }
    // Requests answered from the trace (with a reply or with the silence recorded).
    int replayed() const { return replayed_; }
    // One line saying where a request differs from the trace.
    QString missText(const ReplayMiss& miss) const;

private:
    std::optional<int> find(QByteArrayView request);
    ReplayMiss miss(QByteArrayView request) const;

    ReplayTrace trace_;
    ReplayMatch match_;
    int next_ = 0; // order: the request due
    QHash<QByteArray, QList<int>> occurrences_;
    QHash<QByteArray, int> asked_;
    int replayed_ = 0;
};

} // namespace velqo::sim
