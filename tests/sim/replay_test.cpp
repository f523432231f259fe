// A trace as the device: reading a trace (and refusing a bad one), matching requests in order
// and by their bytes, the recorded delays and silences, and the report of a request the trace
// does not hold. On the device model, so times are exact.

#include "device.h"
#include "hex.h"
#include "replay.h"
#include "traffic_json.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velqo;
using namespace velqo::sim;
using velqo::test::hex;

namespace {

// Two reads of the same block (a value that changed between them), a request that got no
// reply and then a bad CRC before its good reply; t in ms from 10:00:00.000 UTC.
QByteArray line(int ms, const char* dir, const char* hexText, const char* verdict = nullptr) {
    const int s = ms / 1000;
    QByteArray out = QStringLiteral("{\"t\":\"2027-01-04T10:%1:%2.%3Z\",\"dir\":\"%4\",\"hex\":\"%5\"")
                         .arg(s / 60, 2, 10, QLatin1Char('0'))
                         .arg(s % 60, 2, 10, QLatin1Char('0'))
                         .arg(ms % 1000, 3, 10, QLatin1Char('0'))
                         .arg(QLatin1String(dir), QLatin1String(hexText))
                         .toUtf8();
    out += verdict ? QByteArray(",\"verdict\":\"") + verdict + "\"}\n" : QByteArray(",\"verdict\":null}\n");
    return out;
}

const char* kReadA = "4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 03 00 E9 2F";
const char* kReplyA1 = "4F 3F 2F 1F 5F 6F FF FE 01 03 26 01 03 00 00 04 C8 0F 5E";
const char* kReplyA2 = "4F 3F 2F 1F 5F 6F FF FE 01 03 26 01 03 00 00 05 C8 0E CE";
const char* kStation = "4F 3F 2F 1F 5F 6F FF FE 01 02 09 00 01 00 B1 5B";
const char* kStationBad = "4F 3F 2F 1F 5F 6F FF FE 01 03 09 00 01 00 01 5B 9A";
const char* kStationGood = "4F 3F 2F 1F 5F 6F FF FE 01 03 09 00 01 00 01 5B 65";

QByteArray smallTrace() {
    return line(0, "tx", kReadA) + line(7, "rx", kReplyA1, "accepted") +
           line(200, "tx", kStation) + line(1400, "event", "", "no-reply") +
           line(1400, "event", "", "resend") + line(1400, "tx", kStation) +
           line(1405, "rx", kStationBad, "bad-crc") + line(2604, "event", "", "resend") +
           line(2604, "tx", kStation) + line(2650, "rx", kStationGood, "accepted") +
           line(3000, "tx", kReadA) + line(3020, "rx", kReplyA2, "accepted");
}

ReplayTrace parsed(const QByteArray& text) {
    QStringList why;
    const auto t = parseReplayTrace(text, {}, &why);
    EXPECT_TRUE(t) << why.join(u'\n').toStdString();
    return t.value_or(ReplayTrace{});
}

struct Sent {
    qint64 atMs;
    QByteArray bytes;
    bool operator==(const Sent&) const = default;
};

// The device answering from the trace: what one request at nowMs brings back.
struct Replay {
    Replayer replayer;
    Device device;
    QStringList reports;
    Replay(const QByteArray& text, ReplayMatch m) : replayer(parsed(text), m) {
        device.setReplayer(&replayer);
    }
    std::vector<Sent> ask(const char* request, qint64 nowMs) {
        const FeedResult r = device.feed(hex(request), nowMs);
        std::vector<Sent> out;
        for (const Transmission& t : r.out)
            out.push_back({t.atMs, t.bytes});
        for (const Event& e : r.events)
            if (!e.report.isEmpty())
                reports << e.report;
        return out;
    }
};

} // namespace

TEST(ReplayTrace, EachReplyBelongsToTheRequestBeforeItWithItsDelay) {
    const ReplayTrace t = parsed(smallTrace());
    ASSERT_EQ(t.requests.size(), 5);
    EXPECT_EQ(t.records, 12);
    EXPECT_EQ(t.requests[0].line, 1);
    ASSERT_EQ(t.requests[0].replies.size(), 1);
    EXPECT_EQ(t.requests[0].replies[0].delayMs, 7);
    EXPECT_TRUE(t.requests[1].replies.isEmpty()); // no reply recorded
    ASSERT_EQ(t.requests[2].replies.size(), 1);
    EXPECT_EQ(t.requests[2].replies[0].bytes, hex(kStationBad));
    EXPECT_EQ(t.requests[2].replies[0].line, 7);
    EXPECT_EQ(t.requests[3].replies[0].delayMs, 46);
    EXPECT_EQ(t.requests[4].replies[0].bytes, hex(kReplyA2));
    // The longest wait for one send: 1204 ms from the damaged reply's request to its resend
    // (the first send's no-reply came after 1200).
    EXPECT_EQ(t.capMs, 1204);
}

TEST(ReplayTrace, BadTracesAreRefusedWithEveryLineAndReason) {
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<const char*> reasons;
    };
    const Case cases[] = {
        {"not JSON", "{\"t\":\n", {"line 1: not JSON"}},
        {"an array", "[1,2]\n", {"line 1: a JSON object expected"}},
        {"no time", "{\"dir\":\"tx\",\"hex\":\"01\"}\n",
         {"line 1: field 't': expected an ISO 8601 time", "found nothing"}},
        {"bad direction and hex",
         "{\"t\":\"2027-01-04T10:00:00.000Z\",\"dir\":\"up\",\"hex\":\"4F3F\"}\n",
         {"line 1: field 'dir': expected 'tx', 'rx' or 'event', found 'up'",
          "line 1: field 'hex': expected spaced hex bytes such as '4F 3F 2F', found '4F3F'"}},
        {"a request without bytes", line(0, "tx", ""), {"field 'hex': expected the bytes"}},
        {"an event with bytes", line(0, "event", "01", "no-reply"),
         {"field 'hex': expected no bytes for an event"}},
        {"send out of range",
         "{\"t\":\"2027-01-04T10:00:00.000Z\",\"dir\":\"tx\",\"hex\":\"01\",\"send\":-1}\n",
         {"field 'send': expected a whole number 0..1000, found -1"}},
        {"time going back", line(500, "tx", kReadA) + line(100, "rx", kReplyA1, "accepted"),
         {"line 2: field 't': expected a time no earlier than line 1's, found one 400 ms"}},
        {"no request", line(0, "rx", kReplyA1, "accepted"), {"the trace holds no request"}},
        {"the second line bad", line(0, "tx", kReadA) + "\n" + "{}\n",
         {"line 3: field 't'", "line 3: field 'dir'", "line 3: field 'hex'"}},
    };
    for (const Case& c : cases) {
        QStringList why;
        EXPECT_FALSE(parseReplayTrace(c.text, {}, &why)) << c.name;
        const QString all = why.join(u'\n');
        for (const char* r : c.reasons)
            EXPECT_TRUE(all.contains(QString::fromUtf8(r))) << c.name << ": " << all.toStdString();
    }
}

TEST(ReplayTrace, ATraceOfSeveralPortsNeedsOneNamed) {
    const QByteArray text =
        "{\"t\":\"2027-01-04T10:00:00.000Z\",\"dir\":\"tx\",\"hex\":\"4F\",\"port\":\"s1\"}\n"
        "{\"t\":\"2027-01-04T10:00:00.001Z\",\"dir\":\"tx\",\"hex\":\"4E\",\"port\":\"s2\"}\n"
        "{\"t\":\"2027-01-04T10:00:00.002Z\",\"dir\":\"rx\",\"hex\":\"4D\",\"port\":\"s1\"}\n";
    QStringList why;
    EXPECT_FALSE(parseReplayTrace(text, {}, &why));
    EXPECT_TRUE(why.join(u'\n').contains(u"2 ports (s1, s2)")) << why.join(u'\n').toStdString();
    const auto s1 = parseReplayTrace(text, QStringLiteral("s1"), &why);
    ASSERT_TRUE(s1);
    ASSERT_EQ(s1->requests.size(), 1);
    EXPECT_EQ(s1->requests[0].replies[0].bytes, hex("4D"));
    EXPECT_EQ(s1->requests[0].replies[0].delayMs, 2);
    why.clear();
    EXPECT_FALSE(parseReplayTrace(text, QStringLiteral("s9"), &why));
    EXPECT_TRUE(why.join(u'\n').contains(u"no record of it")) << why.join(u'\n').toStdString();
}

TEST(TrafficJson, ALineWrittenReadsBackAsItsRecord) {
    TrafficRecord r;
    r.direction = Direction::Rx;
    r.kind = TrafficKind::Modbus;
    r.bytes = hex("01 83 02 C0 F1");
    r.verdict = Verdict::Exception;
    r.exceptionCode = 2;
    r.send = 2;
    r.sends = 5;
    const qint64 wall = 1798967103123; // 2027-01-04T10:25:03.123Z
    const QByteArray written = trafficJsonLine(r, wall, QStringLiteral("s1"));
    QStringList why;
    const auto back = parseTrafficJsonLine(QByteArrayView(written).chopped(1), &why);
    ASSERT_TRUE(back) << why.join(u'\n').toStdString();
    EXPECT_EQ(back->wallMs, wall);
    EXPECT_EQ(back->port, QStringLiteral("s1"));
    r.tick = quint64(wall);
    EXPECT_EQ(back->record, r);
}

TEST(Replayer, InOrderEachRequestGetsWhatCameBackAfterItAtItsDelay) {
    Replay r(smallTrace(), ReplayMatch::Order);
    EXPECT_EQ(r.ask(kReadA, 1000), (std::vector<Sent>{{1007, hex(kReplyA1)}}));
    // The station read: silent, then the damaged reply, then the good one, as recorded.
    EXPECT_TRUE(r.ask(kStation, 2000).empty());
    EXPECT_EQ(r.ask(kStation, 3200), (std::vector<Sent>{{3205, hex(kStationBad)}}));
    EXPECT_EQ(r.ask(kStation, 4400), (std::vector<Sent>{{4446, hex(kStationGood)}}));
    // The same read again gets its second recorded reply: the value changed between them.
    EXPECT_EQ(r.ask(kReadA, 5000), (std::vector<Sent>{{5020, hex(kReplyA2)}}));
    EXPECT_TRUE(r.reports.isEmpty()) << r.reports.join(u'\n').toStdString();
    // Past the trace's end nothing is due.
    EXPECT_TRUE(r.ask(kReadA, 6000).empty());
    ASSERT_EQ(r.reports.size(), 1);
    EXPECT_TRUE(r.reports[0].contains(u"is recorded (line 1) but not due"))
        << r.reports[0].toStdString();
    EXPECT_EQ(r.replayer.replayed(), 5);
}

TEST(Replayer, KeyedTakesARequestWhereverItStandsAndRepeatsInOrder) {
    Replay r(smallTrace(), ReplayMatch::Keyed);
    // The station read first, though the trace begins with the block read.
    EXPECT_TRUE(r.ask(kStation, 0).empty());
    EXPECT_EQ(r.ask(kReadA, 100), (std::vector<Sent>{{107, hex(kReplyA1)}}));
    EXPECT_EQ(r.ask(kReadA, 200), (std::vector<Sent>{{220, hex(kReplyA2)}}));
    // Past its last occurrence a request keeps its last recorded reply.
    EXPECT_EQ(r.ask(kReadA, 300), (std::vector<Sent>{{320, hex(kReplyA2)}}));
    EXPECT_EQ(r.ask(kStation, 400), (std::vector<Sent>{{405, hex(kStationBad)}}));
    EXPECT_TRUE(r.reports.isEmpty());
}

TEST(Replayer, ALateReplyIsSentAtTheTracesOwnWait) {
    // Recorded 2500 ms after its request; the tool gave up on a send after 1200 ms.
    const QByteArray text = line(0, "tx", kStation) + line(1200, "event", "", "no-reply") +
                            line(1200, "tx", kReadA) + line(3700, "rx", kReplyA1, "unexpected");
    Replay r(text, ReplayMatch::Order);
    EXPECT_TRUE(r.ask(kStation, 0).empty());
    EXPECT_EQ(r.ask(kReadA, 100), (std::vector<Sent>{{1300, hex(kReplyA1)}}));
}

TEST(Replayer, ARequestNotInTheTraceGetsNoReplyAndTheNearestIsNamed) {
    struct Case {
        const char* name;
        ReplayMatch match;
        const char* request;
        const char* report;
    };
    const Case cases[] = {
        // The offset 0x0126 read as 0x0127: byte 10 differs (its CRC after it too).
        {"a changed offset, in order", ReplayMatch::Order,
         "4F 3F 2F 1F 5F 6F FF FE 01 02 27 01 03 00 E8 D3",
         "replay: request 4F 3F 2F 1F 5F 6F FF FE 01 02 27 01 03 00 E8 D3 is not in the trace; "
         "nearest recorded request (line 1): 4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 03 00 E9 2F; "
         "first difference at byte 10: received 0x27, recorded 0x26"},
        {"a changed offset, keyed", ReplayMatch::Keyed,
         "4F 3F 2F 1F 5F 6F FF FE 01 02 27 01 03 00 E8 D3",
         "nearest recorded request (line 1): 4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 03 00 E9 2F; "
         "first difference at byte 10: received 0x27, recorded 0x26"},
        // The station read is nearest but the block read is due.
        {"another request than the one due", ReplayMatch::Order,
         "4F 3F 2F 1F 5F 6F FF FE 01 02 09 00 02 00 B1 AB",
         "nearest recorded request (line 3): 4F 3F 2F 1F 5F 6F FF FE 01 02 09 00 01 00 B1 5B; "
         "first difference at byte 12: received 0x02, recorded 0x01; the request due is line "
         "1's"},
        {"the identity query, not in the trace", ReplayMatch::Keyed, "4F 3F 2F 1F 5F 6F 00 07 FA",
         "first difference at byte 6: received 0x00, recorded 0xFF"},
    };
    for (const Case& c : cases) {
        Replay r(smallTrace(), c.match);
        EXPECT_TRUE(r.ask(c.request, 0).empty()) << c.name;
        ASSERT_EQ(r.reports.size(), 1) << c.name;
        EXPECT_TRUE(r.reports[0].contains(QString::fromUtf8(c.report)))
            << c.name << ": " << r.reports[0].toStdString();
    }
}

TEST(Replayer, ARecordedTraceReadsAsTheDeviceAnsweredIt) {
    // velqo-cli dump --trace against velqo-sim --drop 1 --badcrc 4 --split 300.
    QStringList why;
    const auto t = readReplayTrace(QStringLiteral(VELQO_SIM_TEST_DATA "/dump-faults.jsonl"), {},
                                   &why);
    ASSERT_TRUE(t) << why.join(u'\n').toStdString();
    EXPECT_EQ(t->records, 30);
    EXPECT_EQ(t->requests.size(), 14);
    // The station read's first send got nothing; its resend the reply split 300 ms.
    EXPECT_TRUE(t->requests[0].replies.isEmpty());
    ASSERT_EQ(t->requests[1].replies.size(), 1);
    EXPECT_EQ(t->requests[1].replies[0].delayMs, 301);
    // The longest wait: 1203 ms from the damaged reply's request to its resend.
    EXPECT_EQ(t->capMs, 1203);
}

TEST(Replayer, ARecordedReadGetsItsSilenceItsDamagedReplyAndItsReplyAgain) {
    // velqo-cli read 1 0x0126 3 --trace against velqo-sim --drop 1 --badcrc 1.
    QStringList why;
    auto t = readReplayTrace(QStringLiteral(VELQO_SIM_TEST_DATA "/read-faults.jsonl"), {}, &why);
    ASSERT_TRUE(t) << why.join(u'\n').toStdString();
    Replayer replayer(std::move(*t), ReplayMatch::Order);
    Device device;
    device.setReplayer(&replayer);
    const QByteArray request = hex(kReadA);
    const QByteArray sends[] = {
        {},
        hex("4F 3F 2F 1F 5F 6F FF FE 01 03 26 01 03 00 00 04 C8 0F A1"),
        hex("4F 3F 2F 1F 5F 6F FF FE 01 03 26 01 03 00 00 04 C8 0F 5E"),
    };
    qint64 now = 0;
    for (const QByteArray& expected : sends) {
        const FeedResult r = device.feed(request, now);
        QByteArray got;
        for (const Transmission& tx : r.out)
            got += tx.bytes;
        EXPECT_EQ(got, expected) << "at " << now;
        now += 1200;
    }
    EXPECT_EQ(replayer.replayed(), 3);
}
