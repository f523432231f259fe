// A trace for velqo-sim --replay: any bytes read without fault, and what is taken holds: every
// request has bytes, every reply a delay of 0 or more after its request, lines in order, a cap
// above 0; a line taken writes back through the schema's writer and reads as the same record;
// in recorded order the replayer answers every request the trace holds and misses none.

#include "fuzz_check.h"
#include "replay.h"
#include "traffic_json.h"

using namespace velqo;
using namespace velqo::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& line : text.split('\n')) {
        QStringList why;
        const auto parsed = parseTrafficJsonLine(line, &why);
        FUZZ_CHECK(parsed.has_value() == why.isEmpty());
        if (!parsed)
            continue;
        const QByteArray again = trafficJsonLine(parsed->record, parsed->wallMs, parsed->port);
        QStringList none;
        const auto back = parseTrafficJsonLine(QByteArrayView(again).chopped(1), &none);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(back->record.bytes == parsed->record.bytes);
        FUZZ_CHECK(back->record.direction == parsed->record.direction);
        FUZZ_CHECK(back->wallMs == parsed->wallMs);
    }

    QStringList why;
    auto trace = parseReplayTrace(text, {}, &why);
    FUZZ_CHECK(trace.has_value() == why.isEmpty());
    if (!trace)
        return 0;
    FUZZ_CHECK(!trace->requests.isEmpty());
    FUZZ_CHECK(trace->capMs > 0);
    int lastLine = 0;
    for (const RecordedRequest& r : trace->requests) {
        FUZZ_CHECK(!r.bytes.isEmpty());
        FUZZ_CHECK(r.line > lastLine);
        lastLine = r.line;
        for (const RecordedReply& reply : r.replies) {
            FUZZ_CHECK(reply.delayMs >= 0);
            FUZZ_CHECK(reply.line > r.line);
        }
    }
    const QList<RecordedRequest> requests = trace->requests;
    Replayer replayer(std::move(*trace), ReplayMatch::Order);
    for (const RecordedRequest& r : requests) {
        FeedResult out;
        replayer.answer(out, r.bytes, 0);
        FUZZ_CHECK(out.events.size() == 1 && out.events.front().report.isEmpty());
    }
    FUZZ_CHECK(replayer.replayed() == requests.size());
    return 0;
}
