// The line-settings scan in virtual time: the simulated device model answers only at its own
// settings (baud, parity, data and stop bits all compared, as a real line would), its reply
// arriving when query and reply have crossed the wire.

#include "device.h"
#include "engine.h"
#include "line_scan.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

const QByteArray kIdentity = QByteArray::fromHex("4F3F2F1F5F6F0007FA");

LineSettings line(const char* text) {
    return *parseLineSettings(QString::fromLatin1(text));
}

struct Rig {
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    sim::Device device;
    std::optional<LineSettings> deviceLine; // none: a silent device
    LineSettings applied;
    std::vector<LineSettings> appliedAll;
    std::vector<LineSettings> refuse; // settings the port will not take
    std::optional<ScanResult> result;
    std::vector<int> numbers; // of the trying signals

    Rig() {
        link.responder = [this](const QByteArray& bytes) {
            if (!deviceLine || applied != *deviceLine)
                return;
            const sim::FeedResult r = device.feed(bytes, qint64(clock.now()));
            for (const sim::Transmission& t : r.out)
                link.deliver(t.bytes, quint64(applied.wireTimeMs(bytes.size() + t.bytes.size())));
        };
    }

    std::unique_ptr<LineScanner> scanner(std::vector<LineSettings> order = scanOrder()) {
        auto s = std::make_unique<LineScanner>(
            engine,
            [this](const LineSettings& l) {
                appliedAll.push_back(l);
                if (std::find(refuse.begin(), refuse.end(), l) != refuse.end())
                    return false;
                applied = l;
                return true;
            },
            std::move(order));
        QObject::connect(s.get(), &LineScanner::finished,
                         [this](const ScanResult& r) { result = r; });
        QObject::connect(s.get(), &LineScanner::trying,
                         [this](const LineSettings&, int n, int) { numbers.push_back(n); });
        return s;
    }

    int identitySends() const {
        int n = 0;
        for (const auto& s : link.sent)
            n += s.bytes == kIdentity;
        return n;
    }
};

} // namespace

TEST(LineScanOrder, CommonSettingsFirstThenEveryPairOnce) {
    const auto order = scanOrder();
    QStringList first;
    for (size_t i = 0; i < 14; ++i)
        first << order[i].text();
    EXPECT_EQ(first, (QStringList{"115200,N,8,1", "115200,E,8,1", "115200,O,8,1", "9600,N,8,1",
                                  "9600,E,8,1", "9600,O,8,1", "115200,M,8,1", "115200,N,8,2",
                                  "115200,O,8,2", "115200,E,8,2", "115200,M,8,2", "9600,M,8,1",
                                  "9600,N,8,2", "9600,O,8,2"}));
    ASSERT_EQ(order.size(), 72u);
    // The rest: 57600 down to 1200, every format at each.
    EXPECT_EQ(order[16].text(), "57600,N,8,1");
    EXPECT_EQ(order[23].text(), "57600,M,8,2");
    EXPECT_EQ(order[64].text(), "1200,N,8,1");
    EXPECT_EQ(order[71].text(), "1200,M,8,2");
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j)
            EXPECT_NE(order[i], order[j]) << i << " " << j;
}

TEST(LineScanOrder, WaitIsQueryAndReplyAtTwelveBitsPlusMargin) {
    // 9 + 16 bytes x 12 bits = 300 bits.
    EXPECT_EQ(scanWaitMs(1200, 9, 16), 250 + 100);
    EXPECT_EQ(scanWaitMs(9600, 9, 16), 32 + 100);   // 31.25 up
    EXPECT_EQ(scanWaitMs(115200, 9, 16), 3 + 100);  // 2.6 up
    EXPECT_EQ(scanWaitMs(1200, 16, 17), 330 + 100); // the station read: 33 bytes
}

TEST(LineScanOrder, IdentityReplyNeedsTheEchoAndAVersion) {
    QString mcu;
    EXPECT_TRUE(isIdentityReply(QByteArray::fromHex("4F3F2F1F5F6F0007FA4D31325632310000"), &mcu));
    EXPECT_EQ(mcu, "M12V21");
    EXPECT_TRUE(isIdentityReply(QByteArray::fromHex("4F3F2F1F5F6F0007FA4D3134")));
    EXPECT_FALSE(isIdentityReply(QByteArray::fromHex("4F3F2F1F5F6F0007FA")));       // echo alone
    EXPECT_FALSE(isIdentityReply(QByteArray::fromHex("4F3F2F1F5F6F0007FA00")));     // empty version
    EXPECT_FALSE(isIdentityReply(QByteArray::fromHex("4F3F2F1F5F6F0007FA4DFF32"))); // noise
    EXPECT_FALSE(isIdentityReply(QByteArray::fromHex("4F3F2F1F5F6F0107FA4D313256")));
}

TEST(LineScan, FindsTheDevicesSettingAfterTryingEveryEarlierOne) {
    struct Case {
        const char* device;
        int place; // 1-based in the order
    };
    const Case cases[] = {{"115200,N,8,1", 1}, {"9600,O,8,1", 6},   {"9600,O,8,2", 14},
                          {"57600,E,8,1", 19}, {"14400,M,8,2", 48}, {"1200,M,8,2", 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Rig rig;
        rig.deviceLine = line(c.device);
        auto scanner = rig.scanner();
        ASSERT_TRUE(scanner->start());
        EXPECT_TRUE(rig.engine.busy());
        rig.clock.advance(40000);
        ASSERT_TRUE(rig.result);
        EXPECT_EQ(rig.result->status, ScanResult::Status::Found);
        EXPECT_EQ(rig.result->line, line(c.device));
        EXPECT_EQ(rig.result->tried, c.place);
        EXPECT_EQ(rig.result->mcuVersion, "M12V21");
        EXPECT_EQ(rig.result->station, 1);
        EXPECT_FALSE(rig.engine.busy());
        // One identity query per setting tried, in the order's turn, then the station read.
        EXPECT_EQ(rig.identitySends(), c.place);
        const auto order = scanOrder();
        ASSERT_EQ(rig.appliedAll.size(), size_t(c.place));
        for (int i = 0; i < c.place; ++i)
            EXPECT_EQ(rig.appliedAll[i], order[i]);
        EXPECT_EQ(rig.link.sent.back().bytes,
                  QByteArray::fromHex("4F3F2F1F5F6FFFFE010209000100B15B"));
        EXPECT_TRUE(rig.notifier.messages.empty());
    }
}

TEST(LineScan, NineSixHundredOddTwoStopBitsIsFoundWellWithinEightSeconds) {
    // 13 unanswered tries, 8 at 115200 (103 ms each) and 5 at 9600 (132 ms): 1484 ms. Then
    // fast: the answered try's reply taken when whole (9 + 16 bytes at 12 bits: 32 ms), the
    // 100 ms quiet before the next request, the station read taken when whole (16 + 17 bytes:
    // 42 ms): 1658 ms. Fixed timers: the answered try's whole wait (132 ms) and the reply's
    // 100 ms quiet gap, the station read's wait (42 + 100 ms) and its quiet gap: 1958 ms.
    for (const auto& [timing, want] : {std::pair{Timing::Fast, 1658u}, {Timing::Fixed, 1958u}}) {
        SCOPED_TRACE(timing == Timing::Fast ? "fast" : "fixed");
        Rig rig;
        rig.engine.setTiming(timing);
        rig.deviceLine = line("9600,O,8,2");
        auto scanner = rig.scanner();
        scanner->start();
        rig.clock.advance(40000);
        ASSERT_TRUE(rig.result);
        EXPECT_EQ(rig.result->tried, 14);
        EXPECT_EQ(rig.result->elapsedMs, want);
    }
}

TEST(LineScan, SilentDeviceIsGivenUpAfterEveryOneOfTheSeventyTwo) {
    Rig rig;
    auto scanner = rig.scanner();
    ASSERT_TRUE(scanner->start());
    rig.clock.advance(60000);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->status, ScanResult::Status::NothingAnswered);
    EXPECT_EQ(rig.result->tried, 72);
    EXPECT_EQ(rig.identitySends(), 72);
    EXPECT_EQ(rig.link.sent.size(), 72u);
    // 8 formats x (the 524 ms the bytes take at the nine rates + 9 x 100 ms margin).
    EXPECT_EQ(rig.result->elapsedMs, 11392u);
    EXPECT_EQ(rig.numbers.size(), 72u);
    EXPECT_EQ(rig.numbers.back(), 72);
    EXPECT_FALSE(rig.engine.busy());
}

TEST(LineScan, StopEndsAtOnceWithNothingAfterIt) {
    Rig rig;
    auto scanner = rig.scanner();
    QObject::connect(scanner.get(), &LineScanner::trying, [&](const LineSettings&, int n, int) {
        if (n == 10)
            scanner->stop();
    });
    scanner->start();
    rig.clock.advance(60000);
    EXPECT_FALSE(rig.result);
    EXPECT_FALSE(scanner->running());
    EXPECT_FALSE(rig.engine.busy());
    EXPECT_EQ(rig.identitySends(), 9); // the tenth setting was announced, never sent
    EXPECT_TRUE(rig.clock.idle());
}

TEST(LineScan, StopBetweenSendAndReplyLeavesNoTimer) {
    Rig rig;
    rig.deviceLine = line("1200,N,8,1");
    auto scanner = rig.scanner();
    scanner->start();
    rig.clock.advance(50);
    scanner->stop();
    rig.clock.advance(60000);
    EXPECT_FALSE(rig.result);
    EXPECT_TRUE(rig.clock.idle());
    EXPECT_TRUE(rig.engine.acquire()); // free for the next user
}

TEST(LineScan, SettingsThePortRefusesAreSkippedAndNamed) {
    Rig rig;
    rig.deviceLine = line("9600,N,8,2");
    rig.refuse = {line("115200,M,8,1"), line("115200,M,8,2"), line("9600,M,8,1")};
    auto scanner = rig.scanner();
    scanner->start();
    rig.clock.advance(40000);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->line, line("9600,N,8,2"));
    EXPECT_EQ(rig.result->tried, 13);
    EXPECT_EQ(rig.result->refused, rig.refuse);
    EXPECT_EQ(rig.identitySends(), 10);
}

TEST(LineScan, EchoWithoutAStationReplyIsNotTakenForTheSetting) {
    // Something echoes the identity query at every setting (a loop-back, a device of another
    // kind), but only the device at 9600 N-8-1 answers the station read.
    Rig rig;
    rig.deviceLine = line("9600,N,8,1");
    rig.link.responder = [&rig](const QByteArray& bytes) {
        if (bytes == kIdentity) {
            rig.link.deliver(kIdentity + QByteArray("M12V21", 7));
            return;
        }
        if (rig.applied == *rig.deviceLine)
            for (const sim::Transmission& t : rig.device.feed(bytes, qint64(rig.clock.now())).out)
                rig.link.deliver(t.bytes);
    };
    auto scanner = rig.scanner();
    scanner->start();
    rig.clock.advance(40000);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->line, line("9600,N,8,1"));
    EXPECT_EQ(rig.result->tried, 4);
    // Three false echoes, each given the station read twice, then one send that is answered.
    EXPECT_EQ(int(rig.link.sent.size()), 4 + 3 * 2 + 1);
}

TEST(LineScan, BusyEngineIsNotTaken) {
    Rig rig;
    auto scanner = rig.scanner();
    ASSERT_TRUE(rig.engine.acquire());
    EXPECT_FALSE(scanner->start());
    EXPECT_TRUE(rig.link.sent.empty());
}

TEST(LineScan, ALineThatNeverGoesQuietEndsTheScanAsLineBusy) {
    // Another master polls every 80 ms from the start: no try is ever sent.
    Rig rig;
    rig.engine.setTiming(Timing::Fast);
    for (int t = 0; t < 20000; t += 80)
        rig.link.deliver(QByteArray::fromHex("020300000004443A"), quint64(t));
    rig.clock.advance(10);
    auto s = rig.scanner();
    ASSERT_TRUE(s->start());
    rig.clock.advance(20000);
    ASSERT_TRUE(rig.result);
    EXPECT_EQ(rig.result->status, ScanResult::Status::LineBusy);
    ASSERT_TRUE(rig.result->lineBusy);
    EXPECT_EQ(rig.result->lineBusy->waitedMs, kLongestQuietWaitMs);
    EXPECT_EQ(rig.result->elapsedMs, quint64(kLongestQuietWaitMs));
    EXPECT_EQ(rig.identitySends(), 0);
    EXPECT_FALSE(rig.engine.busy());
}
