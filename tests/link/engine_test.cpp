#include "crc.h"
#include "engine.h"
#include "manual_scheduler.h"
#include "outcome_texts.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <optional>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

// One engine for one case of a table, fast timing unless set. Cases name its members by plain
// references: clang 14 cannot capture a structured binding in a lambda.
struct Fresh {
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
};

// Body on a fresh engine, once with each timing.
template <typename Body> void withEachTiming(Body body) {
    for (Timing timing : {Timing::Fixed, Timing::Fast}) {
        SCOPED_TRACE(timing == Timing::Fast ? "fast" : "fixed");
        Fresh fresh;
        fresh.engine.setTiming(timing);
        body(fresh);
    }
}

class EngineRig : public ::testing::Test {
protected:
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};

    std::vector<Outcome> outcomes;
    std::vector<quint64> endedAt;
    QByteArray lastAccepted;

    Step lanRead() {
        return {[] { return readBlock(Area::Params, 0x0126, 26); },
                [this](QByteArrayView rx) { lastAccepted = rx.toByteArray(); }};
    }
    Step lanWrite(QByteArray payload) {
        return {[payload] { return writeBlock(Area::Params, 0x0126, payload); }, nullptr};
    }
    Exchange withOutcome(Exchange e) {
        alsoWhenFinished(e, [this](const Outcome& o) {
            outcomes.push_back(o);
            endedAt.push_back(clock.now());
        });
        return e;
    }

    std::vector<quint64> sendTimes() const {
        std::vector<quint64> t;
        for (const auto& s : link.sent)
            t.push_back(s.at);
        return t;
    }
};

// The fixed timers, exactly; FastEngineTest below holds the fast twins.
class EngineTest : public EngineRig {
protected:
    EngineTest() { engine.setTiming(Timing::Fixed); }
    static QByteArray lanReply() { return readReply(Area::Params, 0x0126, QByteArray(26, '\x11')); }
};

} // namespace

TEST_F(EngineTest, SilentDeviceQueryIsSentFiveTimesThenGivesUp) {
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(20000);
    // The first send follows the 100 ms start delay.
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{100, 1300, 2500, 3700, 4900}));
    for (const auto& s : link.sent)
        EXPECT_EQ(s.bytes, readRequest(Area::Params, 0x0126, 26));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
    EXPECT_EQ(outcomes[0].sends, 5);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::queryFailed());
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("无法查询参数！"));
    EXPECT_FALSE(engine.busy());
    EXPECT_TRUE(clock.idle());
}

TEST_F(EngineTest, LateTimersDoNotShortenTheReplyWindow) {
    // Real timers fire a little after they are due; the lateness must not add up over the ten
    // polls of a window and bring the resend forward by a poll.
    clock.lateMs = 2;
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(20000);
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{102, 1302, 2502, 3702, 4902}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
}

TEST_F(EngineTest, GiveUpMessageComesOneHundredMsAfterTheLastSend) {
    quint64 messageAt = 0;
    Exchange e = queryExchange({lanRead()}, notifier);
    alsoWhenFinished(e, [&](const Outcome&) { messageAt = clock.now(); });
    ASSERT_TRUE(engine.start(std::move(e)));
    clock.advance(20000);
    ASSERT_EQ(link.sent.size(), 5u);
    EXPECT_EQ(messageAt - link.sent.back().at, 100u);
}

TEST_F(EngineTest, SilentDeviceSetIsSentThreeTimes) {
    ASSERT_TRUE(engine.start(withOutcome(setExchange({lanWrite(QByteArray(26, '\0'))}, notifier))));
    clock.advance(20000);
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{100, 1300, 2500}));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("设置参数失败！"));
    EXPECT_EQ(notifier.messages[0].title, QStringLiteral("错误"));
}

TEST_F(EngineTest, QueryAcceptedSetsStatusAndHandsOverTheBuffer) {
    link.responder = [this](const QByteArray&) { link.deliver(lanReply(), 30); };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    EXPECT_TRUE(engine.busy());
    clock.advance(5000);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_TRUE(notifier.messages.empty());
    ASSERT_EQ(lastAccepted.size(), kRxFrameSize);
    EXPECT_EQ(lastAccepted.left(lanReply().size()), lanReply());
}

TEST_F(EngineTest, ReplyInTwoPiecesWithShortGapIsGatheredWhole) {
    link.responder = [this](const QByteArray&) {
        const QByteArray r = lanReply();
        link.deliver(r.left(10), 50);
        link.deliver(r.mid(10), 130); // 80 ms after the first piece
    };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(5000);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(engine.rxCount(), lanReply().size());
}

TEST_F(EngineTest, ReplySplitByLongGapIsNotAcceptedAndTheRequestIsResent) {
    int sends = 0;
    link.responder = [&](const QByteArray&) {
        const QByteArray r = lanReply();
        if (++sends == 1) {
            link.deliver(r.left(10), 50);
            link.deliver(r.mid(10), 230); // 180 ms gap: two separate gathers
        } else {
            link.deliver(r, 20);
        }
    };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(1250);
    EXPECT_TRUE(outcomes.empty());
    clock.advance(5000);
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{100, 1300}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
    EXPECT_EQ(outcomes[0].sends, 2);
}

TEST_F(EngineTest, ReplyOfTheWrongLengthIsRefusedEvenWithAGoodCrc) {
    // Its CRC bytes would be read as data and the rest as zeros.
    const QByteArray header = expectedReplyHeader(Area::Params, Command::ReadReply, 0x0126, 26);
    const struct {
        const char* name;
        QByteArray reply;
    } cases[] = {
        {"short", withCrc(header + QByteArray::fromHex("0102"))},
        {"long", withCrc(header + QByteArray(27, '\x11'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        link.sent.clear();
        int replies = 0;
        // Wrong twice, then the whole reply.
        link.responder = [&](const QByteArray&) {
            link.deliver(++replies <= 2 ? c.reply : lanReply(), 10);
        };
        ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
        clock.advance(10000);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].accepted);
        EXPECT_EQ(link.sent.size(), 3u);
        EXPECT_EQ(lastAccepted.mid(14, 26), QByteArray(26, '\x11'));
    }
    // A Modbus reply's size is the request's to state.
    const Request coils =
        modbus(1, 0x01, QByteArray::fromHex("00000008"), QByteArray::fromHex("010101"), 6);
    EXPECT_EQ(coils.replySize, 6);
}

TEST_F(EngineTest, LastSendAtLowBaudIsPolledAfterItLeftThePort) {
    // 1200 baud: the 150-byte write is 1250 ms on the wire. Only the third (last) send is
    // answered, 1300 ms after the driver took it; its one poll must come after that.
    link.wireMs = 1250;
    int sends = 0;
    link.responder = [&](const QByteArray&) {
        if (++sends == 3)
            link.deliver(writeReply(Area::Params, 0x0018, 134), 1300);
    };
    ASSERT_TRUE(engine.start(withOutcome(setExchange(
        {Step{[] { return writeBlock(Area::Params, 0x0018, QByteArray(134, 0)); }, nullptr}},
        notifier))));
    clock.advance(20000);
    EXPECT_EQ(link.sent.size(), 3u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
}

TEST_F(EngineTest, ALatePollDoesNotShortenTheQuietGapAfterIt) {
    // The poll due at 200 fires 70 ms late and reads the first half; the second half comes
    // 90 ms after that read: within the 100 ms gap counted from the read, so the reply is one.
    const QByteArray reply = lanReply();
    link.responder = [&](const QByteArray&) {
        link.deliver(reply.left(20), 10); // at 110
        link.deliver(reply.mid(20), 260); // at 360
    };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(199); // the send at 100, the poll not yet
    clock.stall(71);    // the poll runs at 270
    clock.advance(5000);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
    EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(EngineTest, BadCrcIsNoReply) {
    link.responder = [this](const QByteArray&) {
        QByteArray r = lanReply();
        r[r.size() - 1] = char(r[r.size() - 1] ^ 0x55);
        link.deliver(r, 10);
    };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(20000);
    EXPECT_EQ(link.sent.size(), 5u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
}

TEST_F(EngineTest, BurstOverOneThousandBytesStopsAtOneThousand) {
    link.responder = [this](const QByteArray&) { link.deliver(QByteArray(1500, '\x33'), 10); };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(150); // first poll, at 200 ms
    clock.advance(100);
    EXPECT_EQ(engine.rxCount(), kRxFrameSize);
    EXPECT_EQ(engine.rxFrame().size(), kRxFrameSize);
}

TEST_F(EngineTest, LateReplyIsAcceptedByTheNextPoll) {
    // The reply comes 1150 ms after the first send: the window has closed and the request is
    // resent at 1200 ms, and the poll after that gathers the late reply and accepts it.
    bool first = true;
    link.responder = [&](const QByteArray&) {
        if (first)
            link.deliver(lanReply(), 1150);
        first = false;
    };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(10000);
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{100, 1300}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
}

TEST_F(EngineTest, SecondExchangeCannotStartWhileOneRuns) {
    QSignalSpy busy(&engine, &Engine::busyChanged);
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    EXPECT_FALSE(engine.start(withOutcome(setExchange({lanWrite(QByteArray(26, 0))}, notifier))));
    EXPECT_FALSE(engine.acquire());
    clock.advance(20000);
    EXPECT_EQ(link.sent.size(), 5u); // only the query went out
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
    EXPECT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
}

TEST_F(EngineTest, WriteReplyIsJudgedOnItsFourteenHeaderBytes) {
    // Devices in the field answer a write with its header and a CRC that may be missing or
    // wrong; what follows the header is never looked at.
    const QByteArray header = QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 04 2601 1A00");
    struct Case {
        const char* name;
        QByteArray reply;
        int wantSends;
    };
    const std::vector<Case> cases{
        {"header and good CRC", header + QByteArray::fromHex("6ABF"), 1},
        {"header and wrong CRC", header + QByteArray::fromHex("DEAD"), 1},
        {"header alone", header, 1},
        {"header and more bytes", header + QByteArray::fromHex("0000FFFF0102"), 1},
        {"13 header bytes", header.first(13), 2},
        {"another offset", QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 04 2701 1A00 0000"), 2},
        {"read-reply command", QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 03 2601 1A00 0000"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withEachTiming([&](Fresh& fresh) {
            auto& clock = fresh.clock;
            auto& link = fresh.link;
            auto& notifier = fresh.notifier;
            auto& engine = fresh.engine;
            int sends = 0;
            link.responder = [&](const QByteArray&) {
                link.deliver(++sends == 1 ? c.reply : writeReply(Area::Params, 0x0126, 26), 10);
            };
            std::vector<Outcome> done;
            Exchange e = setExchange({lanWrite(QByteArray(26, 0))}, notifier);
            alsoWhenFinished(e, [&](const Outcome& o) { done.push_back(o); });
            ASSERT_TRUE(engine.start(std::move(e)));
            clock.advance(5000);
            ASSERT_EQ(done.size(), 1u);
            EXPECT_TRUE(done[0].accepted);
            EXPECT_EQ(done[0].sends, c.wantSends);
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0], messages::setDone());
        });
    }
}

TEST(ReplyCheck, EveryOneTwoAndThreeBitFlipOfEveryReplyKindIsRefused) {
    const struct {
        const char* kind;
        Request request;
        QByteArray reply;
    } kinds[] = {
        {"read reply", readBlock(Area::Params, 0x0126, 26),
         readReply(Area::Params, 0x0126,
                   QByteArray::fromHex("0001c800a8c0f6010000000000000a00a8c000ffffff0100a8c0"))},
        // Only its header is judged: the flips run over those 14 bytes.
        {"write reply", writeBlock(Area::Params, 0x0126, QByteArray(26, '\0')),
         writeReply(Area::Params, 0x0126, 26).first(14)},
        {"coils",
         modbus(1, 0x01, QByteArray::fromHex("00000008"), QByteArray::fromHex("010101"), 6),
         withCrc(QByteArray::fromHex("01010105"))},
        {"inputs",
         modbus(1, 0x02, QByteArray::fromHex("00000010"), QByteArray::fromHex("010202"), 7),
         withCrc(QByteArray::fromHex("0102020080"))},
        {"relay echo",
         modbus(3, 0x0F, QByteArray::fromHex("0003000101"), QByteArray::fromHex("030f00030001"), 8),
         withCrc(QByteArray::fromHex("030f00030001"))},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const auto accepted = [&](const QByteArray& bytes) {
            QByteArray buffer(kRxFrameSize, '\0');
            buffer.replace(0, bytes.size(), bytes);
            return acceptReply(k.request, buffer, bytes.size());
        };
        ASSERT_TRUE(accepted(k.reply));
        const int bits = int(k.reply.size()) * 8;
        int refused = 0, tried = 0;
        const auto flip = [&](QByteArray b, std::initializer_list<int> at) {
            for (int i : at)
                b[i / 8] = char(b[i / 8] ^ (1 << (i % 8)));
            ++tried;
            refused += !accepted(b);
        };
        for (int a = 0; a < bits; ++a) {
            flip(k.reply, {a});
            for (int b = a + 1; b < bits; ++b) {
                flip(k.reply, {a, b});
                for (int c = b + 1; c < bits; ++c)
                    flip(k.reply, {a, b, c});
            }
        }
        EXPECT_EQ(refused, tried);
        EXPECT_EQ(tried, bits + bits * (bits - 1) / 2 + bits * (bits - 1) * (bits - 2) / 6);
    }
}

TEST_F(EngineTest, ResendRebuildsTheRequest) {
    int builds = 0;
    Step s{[&] {
               ++builds;
               return writeBlock(Area::Params, 0x0126, QByteArray(26, char(builds)));
           },
           nullptr};
    ASSERT_TRUE(engine.start(withOutcome(setExchange({s}, notifier))));
    clock.advance(10000);
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(link.sent[2].bytes.at(14), char(3));
}

TEST_F(EngineTest, ChainedStepsRunInOrderWithStartDelay) {
    std::vector<int> order;
    link.responder = [this](const QByteArray& req) {
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(req, &h));
        link.deliver(readReply(Area(h.area), h.offset, QByteArray(h.length, '\x01')), 10);
    };
    auto step = [&](quint16 off, quint16 len, int tag) {
        return Step{[=] { return readBlock(Area::Params, off, len); },
                    [&order, tag](QByteArrayView) { order.push_back(tag); }};
    };
    ASSERT_TRUE(engine.start(
        withOutcome(queryExchange({step(0x0008, 150, 1), step(0x0148, 165, 2)}, notifier))));
    clock.advance(1000);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(link.sent.size(), 2u);
    // First reply gathered at 300 (poll 200 reads, 300 finds quiet); next start 100 ms later.
    EXPECT_EQ(link.sent[1].at - link.sent[0].at, 300u);
}

TEST_F(EngineTest, ChainedSetStopsAtTheFirstFailingBlock) {
    std::vector<int> written;
    link.responder = [this](const QByteArray& req) {
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(req, &h));
        if (h.offset != 0x0013) // the second block is never answered
            link.deliver(writeReply(Area(h.area), h.offset, h.length), 10);
    };
    auto block = [&](quint16 off) {
        return Step{[=] { return writeBlock(Area::Params, off, QByteArray(4, 0)); },
                    [&written, off](QByteArrayView) { written.push_back(off); }};
    };
    ASSERT_TRUE(engine.start(
        withOutcome(setExchange({block(0x0008), block(0x0013), block(0x0018)}, notifier))));
    clock.advance(20000);
    EXPECT_EQ(written, (std::vector<int>{0x0008}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
    EXPECT_EQ(outcomes[0].step, 1);
    EXPECT_EQ(outcomes[0].sends, 3);
    EXPECT_EQ(link.sent.size(), 4u);
}

TEST_F(EngineTest, TheOutcomeListsEveryReplyJudgedWithItsVerdict) {
    // Replies to the five sends: exception 01, another station's bytes, nothing, exception 04,
    // another station's bytes.
    int send = 0;
    link.responder = [&](const QByteArray&) {
        ++send;
        if (send == 1)
            link.deliver(QByteArray::fromHex("018101 8190"), 10);
        else if (send == 4)
            link.deliver(QByteArray::fromHex("018104 4193"), 10);
        else if (send != 3)
            link.deliver(QByteArray::fromHex("FFFF"), 10);
    };
    const Step s{[] {
                     return modbus(1, 0x01, QByteArray::fromHex("00000008"),
                                   QByteArray::fromHex("010101"));
                 },
                 nullptr};
    ASSERT_TRUE(engine.start(withOutcome(exchangeOf({s}, kQueryResends))));
    clock.advance(20000);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
    EXPECT_EQ(outcomes[0].sends, 5);
    EXPECT_EQ(outcomes[0].judged, (std::vector<Judged>{{0, 1, Verdict::Exception, 1},
                                                       {0, 2, Verdict::WrongStation, 0},
                                                       {0, 4, Verdict::Exception, 4},
                                                       {0, 5, Verdict::WrongStation, 0}}));
    EXPECT_EQ(outcomes[0].lastException(), std::optional<quint8>(4));
    EXPECT_TRUE(notifier.messages.empty()); // an exchange with no report says nothing

    // The next exchange starts with none.
    link.responder = nullptr;
    ASSERT_TRUE(engine.start(withOutcome(exchangeOf({s}, kQueryResends))));
    clock.advance(20000);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[1].judged.empty());
    EXPECT_EQ(outcomes[1].lastException(), std::nullopt);
}

TEST_F(EngineTest, WindowCountsFromWhenTheRequestLeftThePort) {
    // 1200 baud, 10 bits per character: the 150-byte write takes 1250 ms on the wire, and
    // the device answers 1300 ms after the driver took the bytes. No resend may happen.
    link.wireMs = 1250;
    link.responder = [this](const QByteArray&) {
        link.deliver(writeReply(Area::Params, 0x0018, 134), 1300);
    };
    ASSERT_TRUE(engine.start(withOutcome(setExchange(
        {Step{[] { return writeBlock(Area::Params, 0x0018, QByteArray(134, 0)); }, nullptr}},
        notifier))));
    clock.advance(10000);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(engine.sendTick(), 100u + 1250u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
}

TEST_F(EngineTest, AbortStopsEverythingQuietly) {
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(500);
    engine.abort();
    clock.advance(10000);
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_FALSE(engine.busy());
    EXPECT_TRUE(clock.idle());
}

// Fast timing: the same frames, resend deadlines and give-up times; a reply is taken the
// moment it is whole, and the next request goes 100 ms after the last byte received.
namespace {

class FastEngineTest : public EngineRig {
protected:
    // The LAN block read's good reply, literal: area 01, 0x0126, 26 bytes of 0x11.
    static QByteArray lanReply() {
        return QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, '\x11') +
               QByteArray::fromHex("BD69");
    }
};

} // namespace

TEST_F(FastEngineTest, SilentDeviceGetsTheSameResendsAndGiveUpTimes) {
    struct Case {
        const char* name;
        bool set;
        int wireMs;
        std::vector<quint64> sends;
        quint64 gaveUpAt;
    };
    // A resend 1200 ms after the request left the port, the last send one 100 ms poll.
    const std::vector<Case> cases{
        {"query", false, 0, {0, 1200, 2400, 3600, 4800}, 4900},
        {"set", true, 0, {0, 1200, 2400}, 2500},
        {"query, 500 ms on the wire", false, 500, {0, 1700, 3400, 5100, 6800}, 7400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh fresh;
        auto& clock = fresh.clock;
        auto& link = fresh.link;
        auto& notifier = fresh.notifier;
        auto& engine = fresh.engine;
        link.wireMs = c.wireMs;
        quint64 endedAt = 0;
        const Step step{[] { return readBlock(Area::Params, 0x0126, 26); }, nullptr};
        Exchange e = c.set ? setExchange({step}, notifier) : queryExchange({step}, notifier);
        alsoWhenFinished(e, [&](const Outcome& o) {
            EXPECT_FALSE(o.accepted);
            EXPECT_EQ(o.sends, int(c.sends.size()));
            endedAt = clock.now();
        });
        ASSERT_TRUE(engine.start(std::move(e)));
        clock.advance(20000);
        std::vector<quint64> sends;
        for (const auto& s : link.sent)
            sends.push_back(s.at);
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(endedAt, c.gaveUpAt);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].text,
                  c.set ? QStringLiteral("设置参数失败！") : QStringLiteral("无法查询参数！"));
        EXPECT_TRUE(clock.idle());
    }
}

TEST_F(FastEngineTest, LateTimersNeverBringAResendForward) {
    clock.lateMs = 2;
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(20000);
    const auto t = sendTimes();
    ASSERT_EQ(t.size(), 5u);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_GE(t[i] - t[i - 1], 1200u);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
}

TEST_F(FastEngineTest, AWholeReplyIsTakenOnArrival) {
    link.responder = [this](const QByteArray&) { link.deliver(lanReply(), 30); };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(5000);
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{0}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
    EXPECT_EQ(endedAt[0], 30u);
    ASSERT_EQ(lastAccepted.size(), kRxFrameSize);
    EXPECT_EQ(lastAccepted.left(lanReply().size()), lanReply());
}

TEST_F(FastEngineTest, ASplitReplyIsTakenOnlyWhenWhole) {
    // Gaps short and long: the piece that makes the reply whole ends the wait, however late
    // within the 1200 ms before the resend.
    for (quint64 rest : {25u, 130u, 900u, 1190u}) {
        SCOPED_TRACE(rest);
        Fresh fresh;
        auto& clock = fresh.clock;
        auto& link = fresh.link;
        auto& notifier = fresh.notifier;
        auto& engine = fresh.engine;
        std::vector<quint64> ended;
        link.responder = [&](const QByteArray&) {
            link.deliver(lanReply().left(10), 5);
            link.deliver(lanReply().mid(10, 20), 15);
            link.deliver(lanReply().mid(30), rest);
        };
        Exchange e = queryExchange({lanRead()}, notifier);
        alsoWhenFinished(e, [&](const Outcome& o) {
            EXPECT_TRUE(o.accepted);
            ended.push_back(clock.now());
        });
        ASSERT_TRUE(engine.start(std::move(e)));
        clock.advance(5000);
        EXPECT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(ended, (std::vector<quint64>{rest}));
    }
}

TEST_F(FastEngineTest, ARefusedReplyIsDroppedAndTheWaitGoesOnForAnother) {
    QByteArray damaged = lanReply();
    damaged[20] = char(damaged[20] ^ 0x01);
    struct Case {
        const char* name;
        QByteArray first;
    };
    const std::vector<Case> cases{
        {"bad CRC", damaged},
        {"another block's reply",
         QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 03 2701 1A00") + QByteArray(28, '\x11')},
        {"garbage", QByteArray::fromHex("00112233")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh fresh;
        auto& clock = fresh.clock;
        auto& link = fresh.link;
        auto& notifier = fresh.notifier;
        auto& engine = fresh.engine;
        std::vector<Verdict> verdicts;
        QObject::connect(&engine, &Engine::traffic, [&](const TrafficRecord& r) {
            if (r.direction == Direction::Rx)
                verdicts.push_back(r.verdict);
        });
        link.responder = [&](const QByteArray&) {
            link.deliver(c.first, 20);
            link.deliver(lanReply(), 400);
        };
        quint64 endedAt = 0;
        Exchange e = queryExchange({lanRead()}, notifier);
        alsoWhenFinished(e, [&](const Outcome& o) {
            EXPECT_TRUE(o.accepted);
            endedAt = clock.now();
        });
        ASSERT_TRUE(engine.start(std::move(e)));
        clock.advance(5000);
        EXPECT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(endedAt, 400u);
        ASSERT_EQ(verdicts.size(), 2u);
        EXPECT_NE(verdicts[0], Verdict::Accepted);
        EXPECT_EQ(verdicts[1], Verdict::Accepted);
    }
}

TEST_F(FastEngineTest, EveryRequestWaitsOneHundredMsAfterTheLastByteReceived) {
    // Three blocks answered 30 ms after each request; then a refused reply 1150 ms after a
    // send, which holds its resend until 100 ms after it.
    int n = 0;
    link.responder = [&](const QByteArray& req) {
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(req, &h));
        if (++n == 4) {
            link.deliver(QByteArray::fromHex("0011"), 1150);
            return;
        }
        link.deliver(readReply(Area(h.area), h.offset, QByteArray(h.length, '\x01')), 30);
    };
    auto step = [](quint16 off, quint16 len) {
        return Step{[=] { return readBlock(Area::Params, off, len); }, nullptr};
    };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange(
        {step(0x0008, 150), step(0x0148, 165), step(0x0000, 8), step(0x0010, 4)}, notifier))));
    clock.advance(10000);
    ASSERT_GE(link.sent.size(), 5u);
    // 0, 30 + 100, 160 + 100, 290 + 100; the resend at max(390 + 1200, 1540 + 100).
    const auto t = sendTimes();
    EXPECT_EQ(std::vector<quint64>(t.begin(), t.begin() + 5),
              (std::vector<quint64>{0, 130, 260, 390, 1640}));
}

TEST_F(FastEngineTest, ReplySizeIsKnownFromTheRequest) {
    // Each reply is judged the moment its last byte arrives, none waits for a quiet gap: a
    // Modbus reply by its function code and byte count, an exception by its five bytes.
    struct Case {
        const char* name;
        Request request;
        QByteArray reply;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"read coils, size from the byte count",
         modbus(1, 0x01, QByteArray::fromHex("00000008"), QByteArray::fromHex("0101")),
         QByteArray::fromHex("01010105 918B"), true},
        {"exception", modbus(1, 0x01, QByteArray::fromHex("00000008"), QByteArray::fromHex("0101")),
         QByteArray::fromHex("018102 C191"), false},
        {"write reply, header and CRC", writeBlock(Area::Params, 0x0126, QByteArray(26, '\0')),
         QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 04 2601 1A00 0000"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh fresh;
        auto& clock = fresh.clock;
        auto& link = fresh.link;
        auto& engine = fresh.engine;
        std::vector<quint64> judgedAt;
        QObject::connect(&engine, &Engine::traffic, [&](const TrafficRecord& r) {
            if (r.direction == Direction::Rx)
                judgedAt.push_back(r.tick);
        });
        link.responder = [&](const QByteArray&) { link.deliver(c.reply, 40); };
        Exchange e = exchangeOf({Step{[&c] { return c.request; }, nullptr}}, kQueryResends);
        bool accepted = false;
        alsoWhenFinished(e, [&](const Outcome& o) { accepted = o.accepted; });
        ASSERT_TRUE(engine.start(std::move(e)));
        clock.advance(900);
        ASSERT_FALSE(judgedAt.empty());
        EXPECT_EQ(judgedAt[0], 40u);
        clock.advance(10000);
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST_F(FastEngineTest, TheLastSendWaitsOnePollAndForBytesStillArriving) {
    // Only the fifth send is answered: 150 ms after it is too late; a reply that begins within
    // the poll and ends after it is taken.
    struct Case {
        quint64 first, rest; // when the two pieces of the reply come after the fifth send
        bool accepted;
    };
    for (const Case& c : {Case{150, 160, false}, Case{90, 105, true}}) {
        const quint64 first = c.first, rest = c.rest;
        const bool accepted = c.accepted;
        SCOPED_TRACE(first);
        Fresh fresh;
        auto& clock = fresh.clock;
        auto& link = fresh.link;
        auto& notifier = fresh.notifier;
        auto& engine = fresh.engine;
        int n = 0;
        link.responder = [&](const QByteArray&) {
            if (++n < 5)
                return;
            link.deliver(lanReply().left(20), first);
            link.deliver(lanReply().mid(20), rest);
        };
        std::optional<bool> got;
        Exchange e = queryExchange({lanRead()}, notifier);
        alsoWhenFinished(e, [&](const Outcome& o) { got = o.accepted; });
        ASSERT_TRUE(engine.start(std::move(e)));
        clock.advance(20000);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, accepted);
        EXPECT_EQ(link.sent.size(), 5u);
    }
}

TEST_F(FastEngineTest, AbortStopsTheWaitQuietly) {
    link.responder = [this](const QByteArray&) { link.deliver(lanReply(), 500); };
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(100);
    engine.abort();
    clock.advance(5000);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_TRUE(clock.idle());
}

TEST_F(FastEngineTest, BytesWhileARequestWaitsForQuietPushItLater) {
    // The first block's reply at 30 ms, then two stray bytes at 100 ms: the second block goes
    // 100 ms after them, and they are recorded as late.
    std::vector<Verdict> verdicts;
    QObject::connect(&engine, &Engine::traffic, [&](const TrafficRecord& r) {
        if (r.direction == Direction::Rx)
            verdicts.push_back(r.verdict);
    });
    int n = 0;
    link.responder = [&](const QByteArray& req) {
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(req, &h));
        link.deliver(readReply(Area(h.area), h.offset, QByteArray(h.length, '\x01')), 30);
        if (++n == 1)
            link.deliver(QByteArray::fromHex("0000"), 100);
    };
    auto step = [](quint16 off, quint16 len) {
        return Step{[=] { return readBlock(Area::Params, off, len); }, nullptr};
    };
    ASSERT_TRUE(
        engine.start(withOutcome(queryExchange({step(0x0008, 150), step(0x0148, 165)}, notifier))));
    clock.advance(5000);
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{0, 200}));
    EXPECT_EQ(verdicts,
              (std::vector<Verdict>{Verdict::Accepted, Verdict::Unexpected, Verdict::Accepted}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].accepted);
}

namespace {

// Another master polling every 80 ms on the line: 8 bytes, never 100 ms of quiet.
void pollEvery80ms(ScriptedLink& link, int untilMs) {
    for (int t = 0; t < untilMs; t += 80)
        link.deliver(QByteArray::fromHex("020300000004443A"), quint64(t));
}

} // namespace

TEST_F(FastEngineTest, ALineThatNeverGoesQuietEndsTheExchangeUnsentAsLineBusy) {
    std::vector<TrafficRecord> records;
    QObject::connect(&engine, &Engine::traffic,
                     [&](const TrafficRecord& r) { records.push_back(r); });
    pollEvery80ms(link, 20000);
    clock.advance(10); // the first poll has come: the request waits for quiet
    ASSERT_TRUE(engine.start(withOutcome(queryExchange({lanRead()}, notifier))));
    clock.advance(20000);
    EXPECT_TRUE(link.sent.empty());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].accepted);
    ASSERT_TRUE(outcomes[0].lineBusy);
    EXPECT_EQ(outcomes[0].lineBusy->waitedMs, kLongestQuietWaitMs);
    EXPECT_EQ(outcomes[0].lineBusy->bytes, 8 * 15); // the polls at 80, 160, ... 1200 ms
    EXPECT_EQ(outcomes[0].lineBusy->first, QByteArray::fromHex("020300000004443A020300000004443A"));
    EXPECT_EQ(endedAt[0], 10u + kLongestQuietWaitMs);
    EXPECT_FALSE(engine.busy());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              "线路一直繁忙：1.2秒内线路没有100毫秒的空闲，收到120字节（02 03 00 00 00 04 44 3A 02 "
              "03 00 00 00 04 44 3A …），请求未发送。");
    int busyEvents = 0;
    for (const TrafficRecord& r : records)
        busyEvents += r.event == TrafficEvent::LineBusy;
    EXPECT_EQ(busyEvents, 1);
}

TEST_F(FastEngineTest, ARunOfUnexpectedBytesIsMergedIntoOneRecordASecond) {
    // 250 polls of 8 bytes over 20 s with nothing sent: the first batch of the run is recorded
    // as it comes, the rest in one merged record a second, each holding its first 256 bytes.
    std::vector<TrafficRecord> records;
    QObject::connect(&engine, &Engine::traffic,
                     [&](const TrafficRecord& r) { records.push_back(r); });
    pollEvery80ms(link, 20000);
    clock.advance(20000);
    clock.advance(1000); // the run's last merged record, at its quiet gap
    ASSERT_GE(records.size(), 20u);
    ASSERT_LE(records.size(), 22u);
    EXPECT_EQ(records[0].batches, 0);
    EXPECT_EQ(records[0].bytes.size(), 8);
    qint64 bytes = records[0].bytes.size();
    int batches = 1;
    for (size_t i = 1; i < records.size(); ++i) {
        const TrafficRecord& r = records[i];
        EXPECT_EQ(r.verdict, Verdict::Unexpected);
        EXPECT_GT(r.batches, 0);
        EXPECT_LE(r.batches, 13); // 1000 ms of polls 80 ms apart
        EXPECT_EQ(r.totalBytes, 8 * r.batches);
        EXPECT_EQ(r.bytes.size(), qMin<qint64>(r.totalBytes, kMergedBytesKept));
        bytes += r.totalBytes;
        batches += r.batches;
    }
    EXPECT_EQ(batches, 250);
    EXPECT_EQ(bytes, 250 * 8);
    // A stray batch on its own is recorded at once, as before.
    const size_t before = records.size();
    link.deliver(QByteArray::fromHex("00"), 0);
    clock.advance(1);
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().batches, 0);
}

// A late reply and the resend's reply, or a reply and what follows it, may come in one read
// (a USB adapter or a network link hands bytes over in chunks): the first whole frame that
// is the request's good reply is taken, as it is when the same bytes come in two reads.
namespace {

const QByteArray kLan11 = QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") +
                          QByteArray(26, '\x11') + QByteArray::fromHex("BD69");
const QByteArray kLan22 = QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") +
                          QByteArray(26, '\x22') + QByteArray::fromHex("5347");
const QByteArray kLanWriteReply = QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 04 2601 1A00 6ABF");
const QByteArray kCoils05 = QByteArray::fromHex("01010105 918B");
const QByteArray kCoils0A = QByteArray::fromHex("0101010A D18F");

Request lanReadRequest() {
    return readBlock(Area::Params, 0x0126, 26);
}
Request lanWriteRequest() {
    return writeBlock(Area::Params, 0x0126, QByteArray(26, '\0'));
}
Request coilsRequest() {
    return modbus(1, 0x01, QByteArray::fromHex("00000008"), QByteArray::fromHex("010101"), 6);
}

} // namespace

TEST(ManyFramesInOneRead, TheFirstGoodReplyIsTakenAndTheBytesAroundItAreNotPartOfIt) {
    QByteArray lan11BadCrc = kLan11;
    lan11BadCrc[41] = char(lan11BadCrc[41] ^ 0x01);
    struct Case {
        const char* name;
        Request (*request)();
        QByteArray read;     // all in one read, 30 ms after the first send
        QByteArray accepted; // the frame taken from it; empty: refused, the resend is answered
        std::vector<Verdict> verdicts;
    };
    const std::vector<Case> cases{
        {"two read replies",
         lanReadRequest,
         kLan11 + kLan22,
         kLan11,
         {Verdict::Accepted, Verdict::Unexpected}},
        {"a read reply and garbage",
         lanReadRequest,
         kLan11 + QByteArray::fromHex("00FF1234"),
         kLan11,
         {Verdict::Accepted, Verdict::Unexpected}},
        {"a cut read reply and a whole one",
         lanReadRequest,
         kLan11.first(20) + kLan22,
         kLan22,
         {Verdict::Short, Verdict::Accepted}},
        {"two coil replies",
         coilsRequest,
         kCoils05 + kCoils0A,
         kCoils05,
         {Verdict::Accepted, Verdict::Unexpected}},
        {"a cut write reply and a whole one",
         lanWriteRequest,
         kLanWriteReply.first(8) + kLanWriteReply,
         kLanWriteReply,
         {Verdict::Short, Verdict::Accepted}},
        // A write reply is taken on its 14 header bytes wherever it lies.
        {"a cut write reply and a header",
         lanWriteRequest,
         kLanWriteReply.first(8) + kLanWriteReply.first(14),
         kLanWriteReply.first(14),
         {Verdict::Short, Verdict::Accepted}},
        {"two read replies with a bad CRC", lanReadRequest, lan11BadCrc + lan11BadCrc, {}, {}},
        {"another block's reply and garbage",
         lanReadRequest,
         QByteArray::fromHex("4F3F2F1F5F6FFFFE 01 03 2701 1A00") + QByteArray(26, '\x11') +
             QByteArray::fromHex("0000 00FF1234"),
         {},
         {}},
        {"two cut read replies", lanReadRequest, kLan11.first(20) + kLan22.first(30), {}, {}},
        {"a coil exception and garbage",
         coilsRequest,
         QByteArray::fromHex("018102C191 0001"),
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withEachTiming([&](Fresh& fresh) {
            auto& clock = fresh.clock;
            auto& link = fresh.link;
            auto& engine = fresh.engine;
            std::vector<Verdict> verdicts;
            QObject::connect(&engine, &Engine::traffic, [&](const TrafficRecord& r) {
                if (r.direction == Direction::Rx)
                    verdicts.push_back(r.verdict);
            });
            const QByteArray single = c.request == coilsRequest     ? kCoils05
                                      : c.request == lanReadRequest ? kLan11
                                                                    : kLanWriteReply;
            int sends = 0;
            link.responder = [&](const QByteArray&) {
                link.deliver(++sends == 1 ? c.read : single, 30);
            };
            QByteArray taken;
            std::vector<Outcome> done;
            Exchange e =
                exchangeOf({Step{c.request, [&](QByteArrayView rx) { taken = rx.toByteArray(); }}},
                           kQueryResends);
            e.finished = [&](const Outcome& o) { done.push_back(o); };
            ASSERT_TRUE(engine.start(std::move(e)));
            clock.advance(10000);
            ASSERT_EQ(done.size(), 1u);
            EXPECT_TRUE(done[0].accepted);
            const QByteArray want = c.accepted.isEmpty() ? single : c.accepted;
            EXPECT_EQ(done[0].sends, c.accepted.isEmpty() ? 2 : 1);
            // The step sees the frame at the buffer's start, zeros after it, as if it came alone.
            ASSERT_EQ(taken.size(), kRxFrameSize);
            EXPECT_EQ(taken.first(want.size()).toHex(' '), want.toHex(' '));
            EXPECT_EQ(taken.sliced(want.size()), QByteArray(kRxFrameSize - want.size(), '\0'));
            EXPECT_EQ(engine.rxCount(), want.size());
            if (!c.accepted.isEmpty())
                EXPECT_EQ(verdicts, c.verdicts);
            else
                EXPECT_EQ(verdicts.back(), Verdict::Accepted);
        });
    }
}

TEST(ManyFramesInOneRead, ALateReplyWithTheLastSendsReplyEndsTheQueryAccepted) {
    // Sends 1 to 3 go unanswered; send 4's reply comes 1230 ms late, after send 5, in one read
    // with send 5's own. Both answer the request: the query ends accepted, not given up.
    withEachTiming([](Fresh& fresh) {
        auto& clock = fresh.clock;
        auto& link = fresh.link;
        auto& notifier = fresh.notifier;
        auto& engine = fresh.engine;
        int sends = 0;
        link.responder = [&](const QByteArray&) {
            ++sends;
            if (sends == 4)
                link.deliver(kLan11, 1230);
            if (sends == 5)
                link.deliver(kLan22, 30);
        };
        std::vector<Outcome> done;
        Exchange e = queryExchange({Step{lanReadRequest, nullptr}}, notifier);
        alsoWhenFinished(e, [&](const Outcome& o) { done.push_back(o); });
        ASSERT_TRUE(engine.start(std::move(e)));
        clock.advance(20000);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_TRUE(done[0].accepted);
        EXPECT_EQ(done[0].sends, 5);
        EXPECT_EQ(link.sent.size(), 5u);
        EXPECT_TRUE(notifier.messages.empty());
        EXPECT_EQ(engine.rxFrame().first(kLan11.size()), kLan11);
    });
}
