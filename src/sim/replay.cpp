/*
 * Turns the text of a recorded trace into requests with their replies, and answers incoming
 * requests from that list. Parsing gathers complaints over the whole text and gives a trace only
 * when there are none. A Replayer then indexes the requests by their bytes; answer() looks a
 * request up with find(), and either schedules the recorded replies or has miss() and missText()
 * explain the failure. Matching has state, a position in the trace for order and a count per
 * distinct request for keyed, so a result depends on what was asked before.
 */
#include "replay.h"

#include "engine.h"
#include "input_file.h"
#include "traffic_json.h"

#include <QSet>

#include <algorithm>

namespace velqo::sim {
namespace {

QString hex(QByteArrayView bytes) {
    return bytes.toByteArray().toHex(' ').toUpper();
}

QString byteText(int b) {
    return b < 0 ? QStringLiteral("(end)")
                 : QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

// Positions where the two differ, a position past the shorter one's end counting as one.
qsizetype distance(QByteArrayView a, QByteArrayView b) {
    const qsizetype common = std::min(a.size(), b.size());
    // 01 03 00 against 01 04 gives 2: one missing byte counted here, one unequal byte added by the
    // loop.
    qsizetype d = std::max(a.size(), b.size()) - common;
    for (qsizetype i = 0; i < common; ++i)
        d += a[i] != b[i];
    return d;
}

// When one is a prefix of the other this is the shorter size, which miss() then turns into -1 on
// the side that ended.
qsizetype firstDifference(QByteArrayView a, QByteArrayView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i)
        if (a[i] != b[i])
            return i;
    return common;
}

} // namespace

std::optional<ReplayTrace> parseReplayTrace(const QByteArray& text, const QString& port,
                                            QStringList* reasons) {
    ReplayTrace trace;
    QStringList found;
    QSet<QString> ports;
    qint64 requestAt = 0;
    qint64 lastAt = 0;
    int lastLine = 0;
    bool timed = false;
    int line = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        ++line;
        QByteArrayView l = QByteArrayView(text).sliced(at, end - at);
        at = end + 1;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.trimmed().isEmpty())
            continue;
        QStringList why;
        const auto parsed = parseTrafficJsonLine(l, &why);
        if (!parsed) {
            for (const QString& w : why)
                found << QStringLiteral("line %1: %2").arg(line).arg(w);
            continue;
        }
        ++trace.records;
        // Ports are gathered before the filter, since the checks after the loop need them all.
        ports.insert(parsed->port);
        if (!port.isEmpty() && parsed->port != port)
            continue;
        const TrafficRecord& r = parsed->record;
        // Only the kept records must be in time order; those of other ports are skipped above and
        // may interleave freely. Equal times pass. So no delay in a returned trace is negative.
        if (timed && parsed->wallMs < lastAt)
            found << QStringLiteral("line %1: field 't': expected a time no earlier than line "
                                    "%2's, found one %3 ms before it")
                         .arg(line)
                         .arg(lastLine)
                         .arg(lastAt - parsed->wallMs);
        timed = true;
        lastAt = parsed->wallMs;
        lastLine = line;
        switch (r.direction) {
        case Direction::Tx:
            trace.requests.append({r.bytes, line, {}});
            requestAt = parsed->wallMs;
            break;
        case Direction::Rx:
            // Bytes before the first request came while nothing was asked: nothing to answer.
            if (!trace.requests.isEmpty())
                trace.requests.back().replies.append({r.bytes, parsed->wallMs - requestAt, line});
            break;
        case Direction::Event:
            // A request at 1000 ms with event records at 1500 and 2100 raises the cap to 1100 ms;
            // the longest such wait in the trace wins.
            if (!trace.requests.isEmpty() && r.event != TrafficEvent::None)
                trace.capMs = std::max(trace.capMs, parsed->wallMs - requestAt);
            break;
        }
    }
    if (port.isEmpty() && ports.size() > 1) {
        QStringList names(ports.begin(), ports.end());
        names.sort();
        found << QStringLiteral("the trace holds the records of %1 ports (%2): name one with "
                                "--replay-port")
                     .arg(names.size())
                     .arg(names.join(QStringLiteral(", ")));
    } else if (!port.isEmpty() && !ports.contains(port)) {
        QStringList names(ports.begin(), ports.end());
        names.sort();
        found << QStringLiteral("--replay-port %1: the trace holds no record of it (its ports: %2)")
                     .arg(port, names.join(QStringLiteral(", ")));
    } else if (found.isEmpty() && trace.requests.isEmpty()) {
        found << QStringLiteral("the trace holds no request (no record with \"dir\":\"tx\")");
    }
    // One complaint is enough to refuse the trace: a line that did not parse could be a request or
    // a reply, and the replay would be wrong from there on.
    if (!found.isEmpty()) {
        *reasons += listed(found);
        return std::nullopt;
    }
    if (trace.capMs == 0)
        trace.capMs = kResendAfterMs;
    return trace;
}

std::optional<ReplayTrace> readReplayTrace(const QString& path, const QString& port,
                                           QStringList* reasons) {
    const InputFile file = readInputFile(path, kMaxTraceBytes);
    if (!file.error.isEmpty()) {
        *reasons << QStringLiteral("%1: %2").arg(path, file.error);
        return std::nullopt;
    }
    return parseReplayTrace(file.bytes, port, reasons);
}

Replayer::Replayer(ReplayTrace trace, ReplayMatch match)
    : trace_(std::move(trace)), match_(match) {
    // Indexes are appended in trace order, so every list is ascending and not empty, which front()
    // and the binary search in miss() rely on.
    for (int i = 0; i < trace_.requests.size(); ++i)
        occurrences_[trace_.requests[i].bytes].append(i);
}

// In order mode next_ moves only on a match: after a miss the same recorded request is still due.
// Keyed mode leaves next_ alone and counts in asked_.
std::optional<int> Replayer::find(QByteArrayView request) {
    if (match_ == ReplayMatch::Order) {
        if (next_ < trace_.requests.size() && trace_.requests[next_].bytes == request)
            return next_++;
        return std::nullopt;
    }
    const auto it = occurrences_.constFind(request.toByteArray());
    if (it == occurrences_.constEnd())
        return std::nullopt;
    // Past its last occurrence a request keeps getting that occurrence's replies.
    int& asked = asked_[it.key()];
    // A request recorded at indexes 0 and 3 gets 0, then 3, then 3 again on every further ask.
    const int i = it->at(std::min<qsizetype>(asked, it->size() - 1));
    ++asked;
    return i;
}

ReplayMiss Replayer::miss(QByteArrayView request) const {
    ReplayMiss m;
    m.request = request.toByteArray();
    if (match_ == ReplayMatch::Order && next_ < trace_.requests.size())
        m.expected = next_;
    // Among the distinct requests, the fewest differing bytes; on a tie the one due (order),
    // else the first recorded.
    qsizetype best = -1;
    for (auto it = occurrences_.constBegin(); it != occurrences_.constEnd(); ++it) {
        const qsizetype d = distance(request, it.key());
        int index = it->front();
        if (m.expected >= 0) {
            // The first occurrence not yet passed, if there is one: with indexes 1, 4 and 9 and 5
            // due this picks 9; with 10 due it stays at 1.
            const auto due = std::lower_bound(it->begin(), it->end(), m.expected);
            if (due != it->end())
                index = *due;
        }
        // The hash is walked in no fixed order, so ties are settled by index to give the same
        // answer each time. Once the due request is held, another at the same distance cannot
        // displace it.
        const bool better = best < 0 || d < best ||
                            (d == best && (index == m.expected ||
                                           (m.nearest != m.expected && index < m.nearest)));
        if (better) {
            best = d;
            m.nearest = index;
        }
    }
    if (m.nearest >= 0) {
        const QByteArray& recorded = trace_.requests[m.nearest].bytes;
        m.position = firstDifference(request, recorded);
        // quint8 keeps bytes from 0x80 up positive, so -1 can only mean past the end.
        m.received = m.position < request.size() ? quint8(request[m.position]) : -1;
        m.recorded = m.position < recorded.size() ? quint8(recorded[m.position]) : -1;
    }
    return m;
}

QString Replayer::missText(const ReplayMiss& m) const {
    QString text = QStringLiteral("replay: request %1 is not in the trace").arg(hex(m.request));
    if (m.nearest < 0)
        return text;
    const RecordedRequest& near = trace_.requests[m.nearest];
    // Both ended at the same position, so the bytes are equal: the request is recorded, but find()
    // in order mode was waiting for another.
    if (m.received < 0 && m.recorded < 0)
        text = QStringLiteral("replay: request %1 is recorded (line %2) but not due")
                   .arg(hex(m.request))
                   .arg(near.line);
    else
        text += QStringLiteral("; nearest recorded request (line %1): %2; first difference at "
                               "byte %3: received %4, recorded %5")
                    .arg(near.line)
                    .arg(hex(near.bytes))
                    .arg(m.position)
                    .arg(byteText(m.received), byteText(m.recorded));
    if (match_ == ReplayMatch::Order) {
        if (m.expected < 0)
            text += QStringLiteral("; all %1 recorded requests are replayed")
                        .arg(trace_.requests.size());
        else if (m.expected != m.nearest)
            text += QStringLiteral("; the request due is line %1's")
                        .arg(trace_.requests[m.expected].line);
    }
    return text;
}

void Replayer::answer(FeedResult& r, QByteArrayView request, qint64 nowMs) {
    Event ev;
    ev.bytes = request.toByteArray();
    const std::optional<int> i = find(request);
    if (!i) {
        ev.what = QStringLiteral("not in the trace");
        ev.report = missText(miss(request));
        r.events.append(ev);
        return;
    }
    ++replayed_;
    const RecordedRequest& rec = trace_.requests[*i];
    ev.what = QStringLiteral("replay line %1").arg(rec.line);
    if (rec.replies.isEmpty())
        ev.fault = QStringLiteral("no reply recorded");
    for (const RecordedReply& reply : rec.replies) {
        // With a cap of 600 ms a reply recorded after 900 is sent at nowMs + 600 and noted in
        // ev.fault; one recorded after 200 keeps its 200.
        const qint64 delay = std::min(reply.delayMs, trace_.capMs);
        r.out.append({reply.bytes, nowMs + delay, 0});
        ev.reply += reply.bytes;
        if (delay < reply.delayMs)
            ev.fault = QStringLiteral("line %1 recorded after %2 ms, sent after %3")
                           .arg(reply.line)
                           .arg(reply.delayMs)
                           .arg(delay);
    }
    r.events.append(ev);
}

} // namespace velqo::sim
