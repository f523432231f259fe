#include "engine.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "traffic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

// The LAN block read (area 01, 0x0126, 26 bytes), its good reply and the block write.
const QByteArray kLanRead = hex("4F3F2F1F5F6FFFFE 01 02 2601 1A00 E2BF");
const QByteArray kLanReply = hex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, '\x11');
const QByteArray kWriteHeader = hex("4F3F2F1F5F6FFFFE 01 04 2601 1A00");

TEST(ReplyVerdict, EachWayAReplyCanBeWrongIsNamed) {
    const Request read = readBlock(Area::Params, 0x0126, 26);
    const Request write = writeBlock(Area::Params, 0x0126, QByteArray(26, '\0'));
    // Read coils 0..7 of station 1: 01 01 01 <data> CRC.
    const Request coils = modbus(1, 0x01, hex("00000008"), hex("010101"), 6);
    const QByteArray goodRead = kLanReply + hex("BD69");
    QByteArray badCrc = goodRead;
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0xFF);
    struct Case {
        const char* name;
        const Request& request;
        QByteArray reply;
        Verdict want;
        quint8 wantCode;
    };
    const std::vector<Case> cases{
        {"good read reply", read, goodRead, Verdict::Accepted, 0},
        {"read reply, CRC flipped", read, badCrc, Verdict::BadCrc, 0},
        {"read reply cut", read, goodRead.first(30), Verdict::Short, 0},
        {"read reply and more", read, goodRead + hex("00"), Verdict::Long, 0},
        {"read reply of another offset", read,
         readReply(Area::Params, 0x0127, QByteArray(26, '\x11')), Verdict::WrongHeader, 0},
        {"header cut", read, kLanReply.first(10), Verdict::Short, 0},
        {"write reply header", write, kWriteHeader, Verdict::Accepted, 0},
        {"write reply 13 bytes", write, kWriteHeader.first(13), Verdict::Short, 0},
        {"coils", coils, hex("01010105 918B"), Verdict::Accepted, 0},
        {"coils from station 7", coils, hex("07010105 9103"), Verdict::WrongStation, 0},
        {"exception 02", coils, hex("018102 C191"), Verdict::Exception, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray buffer(kRxFrameSize, '\0');
        buffer.replace(0, c.reply.size(), c.reply);
        quint8 code = 0;
        EXPECT_EQ(judgeReply(c.request, buffer, c.reply.size(), &code), c.want);
        EXPECT_EQ(code, c.wantCode);
    }
}

// One line per record: "<tick> <dir> <verdict or event> <send>/<sends>".
std::string line(const TrafficRecord& r) {
    static const char* const dirs[] = {"tx", "rx", "ev"};
    static const char* const verdicts[] = {"",       "accepted", "short", "long", "crc",
                                           "header", "station",  "exc",   "gap",  "late"};
    static const char* const events[] = {"", "noreply", "resend", "gaveup"};
    std::string s = std::to_string(r.tick) + " " + dirs[int(r.direction)];
    if (r.verdict != Verdict::None)
        s += std::string(" ") + verdicts[int(r.verdict)];
    if (r.event != TrafficEvent::None)
        s += std::string(" ") + events[int(r.event)];
    return s + " " + std::to_string(r.send) + "/" + std::to_string(r.sends);
}

TEST(EngineTraffic, RecordsFramesVerdictsAndEventsInVirtualTime) {
    // A reply is read at the 100 ms poll after the send and judged after its 100 ms quiet gap.
    struct Case {
        const char* name;
        std::vector<QByteArray> replies; // the n-th send's reply; empty: none
        std::vector<std::string> want;
    };
    const QByteArray good = kLanReply + hex("BD69");
    QByteArray damaged = good;
    damaged[20] = char(damaged[20] ^ 0x01);
    const std::vector<Case> cases{
        {"accepted at once", {good}, {"100 tx 1/5", "300 rx accepted 1/5"}},
        {"a damaged reply, then the resend's",
         {damaged, good},
         {"100 tx 1/5", "300 rx crc 1/5", "1300 ev resend 2/5", "1300 tx 2/5",
          "1500 rx accepted 2/5"}},
        {"silent: no reply, resends, give-up",
         {},
         {"100 tx 1/5", "1200 ev noreply 1/5", "1300 ev resend 2/5", "1300 tx 2/5",
          "2400 ev noreply 2/5", "2500 ev resend 3/5", "2500 tx 3/5", "3600 ev noreply 3/5",
          "3700 ev resend 4/5", "3700 tx 4/5", "4800 ev noreply 4/5", "4900 ev resend 5/5",
          "4900 tx 5/5", "5000 ev gaveup 5/5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualScheduler clock;
        ScriptedLink link{clock};
        RecordingNotifier notifier;
        Engine engine{link, clock, notifier};
        std::vector<std::string> got;
        QObject::connect(&engine, &Engine::traffic,
                         [&](const TrafficRecord& r) { got.push_back(line(r)); });
        size_t n = 0;
        link.responder = [&](const QByteArray& f) {
            EXPECT_EQ(f, kLanRead);
            if (n < c.replies.size() && !c.replies[n].isEmpty())
                link.deliver(c.replies[n], 20);
            ++n;
        };
        ASSERT_TRUE(engine.start(
            queryExchange({Step{[] { return readBlock(Area::Params, 0x0126, 26); }, nullptr}})));
        clock.advance(20000);
        EXPECT_EQ(got, c.want);
    }
}

} // namespace
