/*
 * Checks how replies are judged and which traffic records the engine emits, tick by tick. The
 * first test calls judgeReply directly; the others run an Engine on a ScriptedLink whose responder
 * schedules replies on a ManualScheduler, so time passes only when a test advances the clock. The
 * engine's traffic signal turns each record into a line of text, and the whole list is compared,
 * so a missing, extra or reordered record fails. The responder has to be in place before an
 * exchange starts, because with fast timing the first send falls on tick 0.
 */
#include "engine.h"
#include "outcome_texts.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "traffic.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

using velqo::test::hex;

// The LAN block read (area 01, 0x0126, 26 bytes), its good reply and the block write.
const QByteArray kLanRead = hex("4F3F2F1F5F6FFFFE 01 02 2601 1A00 E2BF");
// Stops before the CRC: 14 header bytes and 26 data bytes make 40, and the tests append the two
// CRC bytes themselves.
const QByteArray kLanReply = hex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, '\x11');
const QByteArray kWriteHeader = hex("4F3F2F1F5F6FFFFE 01 04 2601 1A00");

// Only the received length and the bytes decide the verdict. The request supplies what is
// expected, so the same judge serves block reads, block writes and Modbus replies.
TEST(ReplyVerdict, EachWayAReplyCanBeWrongIsNamed) {
    const Request read = readBlock(Area::Params, 0x0126, 26);
    const Request write = writeBlock(Area::Params, 0x0126, QByteArray(26, '\0'));
    // Read coils 0..7 of station 1: 01 01 01 <data> CRC.
    const Request coils = modbus(1, 0x01, hex("00000008"), hex("010101"), 6);
    const QByteArray goodRead = kLanReply + hex("BD69");
    QByteArray badCrc = goodRead;
    // Damages only the last byte, so length and header still match and the CRC is the one thing
    // left to refuse.
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0xFF);
    struct Case {
        const char* name;
        const Request& request;
        QByteArray reply;
        Verdict want;
        quint8 wantCode;
    };
    // A good read reply is 42 bytes: 30 of them are short, 43 are long. A write reply already
    // passes with its 14 header bytes, and 13 are short. In the exception reply the function byte
    // is 0x81, the request's 0x01 with the top bit set, and the 02 after it is the code handed
    // back.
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
        // The reply sits at the start of a zero-filled receive buffer, so the length passed to
        // judgeReply is what tells a cut reply from a whole one, not the buffer's size.
        QByteArray buffer(kRxFrameSize, '\0');
        buffer.replace(0, c.reply.size(), c.reply);
        // Starts at 0 so that a code set for anything but an exception shows up in the comparison.
        quint8 code = 0;
        EXPECT_EQ(judgeReply(c.request, buffer, c.reply.size(), &code), c.want);
        EXPECT_EQ(code, c.wantCode);
    }
}

// One line per record: "<tick> <dir> <verdict or event> <send>/<sends>".
std::string line(const TrafficRecord& r) {
    // The three tables are indexed by the enum values, so their order has to follow the enums; a
    // new value in the middle would shift the names.
    static const char* const dirs[] = {"tx", "rx", "ev"};
    static const char* const verdicts[] = {"",       "accepted", "short", "long", "crc",
                                           "header", "station",  "exc",   "gap",  "late"};
    static const char* const events[] = {"", "noreply", "resend", "gaveup"};
    std::string s = std::to_string(r.tick) + " " + dirs[int(r.direction)];
    if (r.verdict != Verdict::None)
        s += std::string(" ") + verdicts[int(r.verdict)];
    if (r.event != TrafficEvent::None)
        s += std::string(" ") + events[int(r.event)];
    // A record that belongs to no running exchange carries 0/0 here.
    return s + " " + std::to_string(r.send) + "/" + std::to_string(r.sends);
}

// Bytes the device sends delayMs after the request reaches it.
struct Piece {
    QByteArray bytes;
    quint64 delayMs;
};
using Script = std::vector<std::vector<Piece>>; // the n-th send's reply; empty: none

// An engine on a scripted link in virtual time, its traffic as lines. Cases name its members by
// plain references: clang 14 cannot capture a structured binding in a lambda.
struct Rig {
    // The body runs after the members below are built, so engine and got both exist when the
    // signal is connected. The lambda keeps this, so a Rig must stay where it was constructed.
    explicit Rig(Timing timing) {
        engine.setTiming(timing);
        QObject::connect(&engine, &Engine::traffic,
                         [this](const TrafficRecord& r) { got.push_back(line(r)); });
    }
    // Declared first because link and engine take it by reference in their own initializers; it is
    // also destroyed after them.
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    std::vector<std::string> got;
};

// Runs one exchange of a single step on a fresh rig and returns its lines. The default 20000 ms
// reaches well past the longest case, a silent read that gives up at tick 5000.
std::vector<std::string> recordsOf(Timing timing, bool write, const Script& script,
                                   quint64 runMs = 20000) {
    Rig rig{timing};
    auto& clock = rig.clock;
    auto& link = rig.link;
    auto& notifier = rig.notifier;
    auto& engine = rig.engine;
    auto& got = rig.got;
    size_t n = 0;
    // Called for each frame sent. The first 10 bytes are checked: nine are common to reads and
    // writes, the tenth is the command, 01 for a write and 02 for a read. Sends beyond the end of
    // the script get no reply.
    link.responder = [&](const QByteArray& f) {
        EXPECT_EQ(f.first(10), kLanRead.first(9) + (write ? hex("01") : hex("02")));
        if (n < script.size())
            for (const Piece& p : script[n])
                link.deliver(p.bytes, p.delayMs);
        ++n;
    };
    const Step step{
        write ? std::function<Request()>(
                    [] { return writeBlock(Area::Params, 0x0126, QByteArray(26, '\0')); })
              : std::function<Request()>([] { return readBlock(Area::Params, 0x0126, 26); }),
        nullptr};
    // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
    EXPECT_TRUE(engine.start(write ? setExchange({step}, notifier) : queryExchange({step}, notifier)));
    clock.advance(runMs);
    return got;
}

TEST(EngineTraffic, RecordsFramesVerdictsAndEventsInVirtualTime) {
    // Fixed timing: a reply is read at the 100 ms poll after the send and judged after its
    // 100 ms quiet gap. Fast: judged the moment it is whole.
    struct Case {
        const char* name;
        Timing timing;
        Script replies;
        std::vector<std::string> want;
    };
    const QByteArray good = kLanReply + hex("BD69");
    QByteArray damaged = good;
    // Byte 20 lies in the data, which starts at byte 14, so header and length stay right and only
    // the CRC fails.
    damaged[20] = char(damaged[20] ^ 0x01);
    // Sends are 1200 ms apart: 100, 1300, 2500, 3700, 4900. Each of the first four is reported
    // unanswered 1100 ms after it went out and resent 100 ms later. The fifth gets no noreply
    // line; the engine gives up 100 ms after it.
    const std::vector<std::string> silentFixed{
        "100 tx 1/5",          "1200 ev noreply 1/5", "1300 ev resend 2/5",  "1300 tx 2/5",
        "2400 ev noreply 2/5", "2500 ev resend 3/5",  "2500 tx 3/5",         "3600 ev noreply 3/5",
        "3700 ev resend 4/5",  "3700 tx 4/5",         "4800 ev noreply 4/5", "4900 ev resend 5/5",
        "4900 tx 5/5",         "5000 ev gaveup 5/5"};
    // The same 1200 ms spacing, starting at tick 0. Here noreply, resend and the new send share
    // one tick, so their order within the list is checked too.
    const std::vector<std::string> silentFast{
        "0 tx 1/5",    "1200 ev noreply 1/5", "1200 ev resend 2/5",
        "1200 tx 2/5", "2400 ev noreply 2/5", "2400 ev resend 3/5",
        "2400 tx 3/5", "3600 ev noreply 3/5", "3600 ev resend 4/5",
        "3600 tx 4/5", "4800 ev noreply 4/5", "4800 ev resend 5/5",
        "4800 tx 5/5", "4900 ev gaveup 5/5"};
    // Reply delays count from the send. In the fixed split case the send is at 100, so the pieces
    // arrive at 120 and 350: the first is polled at 200 and judged short at 300, the rest is
    // polled at 400 and marked as a gap at 500. A refused reply does not hurry the resend, which
    // still comes 1200 ms after the send.
    const std::vector<Case> cases{
        {"fixed: accepted", Timing::Fixed, {{{good, 20}}}, {"100 tx 1/5", "300 rx accepted 1/5"}},
        {"fast: accepted on arrival",
         Timing::Fast,
         {{{good, 20}}},
         {"0 tx 1/5", "20 rx accepted 1/5"}},
        {"fixed: a damaged reply, then the resend's",
         Timing::Fixed,
         {{{damaged, 20}}, {{good, 20}}},
         {"100 tx 1/5", "300 rx crc 1/5", "1300 ev resend 2/5", "1300 tx 2/5",
          "1500 rx accepted 2/5"}},
        {"fast: a damaged reply, then the resend's",
         Timing::Fast,
         {{{damaged, 20}}, {{good, 20}}},
         {"0 tx 1/5", "20 rx crc 1/5", "1200 ev resend 2/5", "1200 tx 2/5",
          "1220 rx accepted 2/5"}},
        {"fixed: split by 230 ms, the rest after the gap",
         Timing::Fixed,
         {{{good.first(20), 20}, {good.sliced(20), 250}}, {{good, 20}}},
         {"100 tx 1/5", "300 rx short 1/5", "500 rx gap 1/5", "1300 ev resend 2/5", "1300 tx 2/5",
          "1500 rx accepted 2/5"}},
        {"fast: split by 230 ms, taken when whole",
         Timing::Fast,
         {{{good.first(20), 20}, {good.sliced(20), 250}}},
         {"0 tx 1/5", "250 rx accepted 1/5"}},
        {"fixed: silent", Timing::Fixed, {}, silentFixed},
        {"fast: silent, same resends and give-up", Timing::Fast, {}, silentFast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordsOf(c.timing, false, c.replies), c.want);
    }
}

TEST(EngineTraffic, AWriteReplyWithoutItsCrcIsTakenAfterAQuietGapAndItsLateCrcMarked) {
    const QByteArray crc = hex("0000"); // a write reply's CRC is not judged
    // Fast: 16 bytes are whole at once; 14 end at the 20 ms quiet gap, and the CRC that comes
    // after it is the rest of a reply already taken.
    EXPECT_EQ(recordsOf(Timing::Fast, true, {{{kWriteHeader + crc, 20}}}),
              (std::vector<std::string>{"0 tx 1/3", "20 rx accepted 1/3"}));
    // The header arrives at 20 and is accepted at 40, which ends the exchange; the CRC at 70
    // therefore belongs to no send and shows 0/0.
    EXPECT_EQ(recordsOf(Timing::Fast, true, {{{kWriteHeader, 20}, {crc, 70}}}),
              (std::vector<std::string>{"0 tx 1/3", "40 rx accepted 1/3", "70 rx gap 0/0"}));
    EXPECT_EQ(recordsOf(Timing::Fast, true, {{{kWriteHeader, 20}}}),
              (std::vector<std::string>{"0 tx 1/3", "40 rx accepted 1/3"}));
    // Fixed: the poll at 200 ms reads all 16, judged after the quiet look.
    EXPECT_EQ(recordsOf(Timing::Fixed, true, {{{kWriteHeader, 20}, {crc, 70}}}),
              (std::vector<std::string>{"100 tx 1/3", "300 rx accepted 1/3"}));
}

TEST(EngineTraffic, ALateReplyIsRecordedWhenItComesAndCostsTheNextExchangeNothing) {
    // The device answers the first request twice, the second copy 500 ms later: it arrives
    // while no exchange runs. The next exchange's first reply is accepted at its first send.
    const QByteArray good = kLanReply + hex("BD69");
    for (Timing timing : {Timing::Fast, Timing::Fixed}) {
        SCOPED_TRACE(timing == Timing::Fast ? "fast" : "fixed");
        // A new rig for each timing restarts the clock at 0 and empties the records.
        Rig rig{timing};
        auto& clock = rig.clock;
        auto& link = rig.link;
        auto& notifier = rig.notifier;
        auto& engine = rig.engine;
        auto& got = rig.got;
        int n = 0;
        // Both copies are scheduled from the first request, so the second comes 500 ms after that
        // send: tick 500 when fast, 600 when fixed. Later requests get one reply.
        link.responder = [&](const QByteArray&) {
            link.deliver(good, 20);
            if (n++ == 0)
                link.deliver(good, 500);
        };
        // Builds a fresh exchange for each start, as start takes the exchange over.
        auto query = [&notifier] {
            return queryExchange(
                {Step{[] { return readBlock(Area::Params, 0x0126, 26); }, nullptr}}, notifier);
        };
        ASSERT_TRUE(engine.start(query()));
        // Long enough for the first exchange to end and the late copy to arrive before the second
        // start at tick 1000.
        clock.advance(1000);
        ASSERT_FALSE(engine.busy());
        ASSERT_TRUE(engine.start(query()));
        // Runs far past the 1200 ms resend interval, so a second exchange upset by the late copy
        // would show extra records.
        clock.advance(5000);
        const std::vector<std::string> want =
            timing == Timing::Fast
                ? std::vector<std::string>{"0 tx 1/5", "20 rx accepted 1/5", "500 rx late 0/0",
                                           "1000 tx 1/5", "1020 rx accepted 1/5"}
                : std::vector<std::string>{"100 tx 1/5", "300 rx accepted 1/5", "600 rx late 0/0",
                                           "1100 tx 1/5", "1300 rx accepted 1/5"};
        EXPECT_EQ(got, want);
        // One send for each exchange: the late copy caused no resend.
        EXPECT_EQ(link.sent.size(), 2u);
    }
}

} // namespace
