#include "trend_sampler.h"

#include "debug_sequence.h"
#include "device.h"
#include "engine.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

constexpr qint64 kEpoch = 1'767'225'600'000; // the wall clock at virtual time 0

class TrendSamplerTest : public testing::Test {
protected:
    TrendSamplerTest() {
        // The times below count the fixed timers' 100 ms start delay before every read; the
        // sampler's rules do not depend on the engine's timing.
        engine.setTiming(Timing::Fixed);
        // The device's replies at the time it sends them (its reply delay honoured).
        link.responder = [this](const QByteArray& bytes) {
            const qint64 now = qint64(clock.now());
            for (const sim::Transmission& t : device.feed(bytes, now).out)
                link.deliver(t.bytes, quint64(qMax<qint64>(t.atMs - now, 0)));
        };
        QObject::connect(&sampler, &TrendSampler::sampled,
                         [this](qint64 t, const AnalogueValues& v) {
                             samples.push_back({t, v});
                         });
        QObject::connect(&sampler, &TrendSampler::missed, [this](const QString& why) {
            misses.push_back({clock.now(), why.toStdString()});
        });
        for (int k = 0; k < kAnalogueCount; ++k)
            device.io().pinAnalogue(k, 1.5f + k);
    }

    // When each analogue read went out (station, 04, register 0x7530, 16 registers).
    std::vector<quint64> readTimes() const {
        std::vector<quint64> out;
        for (const auto& s : link.sent) {
            EXPECT_EQ(s.bytes.mid(1, 5).toHex().toStdString(), "0475300010");
            out.push_back(s.at);
        }
        return out;
    }

    struct Sample {
        qint64 timeMs;
        AnalogueValues values;
    };
    struct Miss {
        quint64 at;
        std::string why;
    };

    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    sim::Device device;
    QString station = QString::number(device.station());
    TrendSampler sampler{engine, [this] { return station; },
                         [this] { return kEpoch + qint64(clock.now()); }};
    std::vector<Sample> samples;
    std::vector<Miss> misses;
};

} // namespace

TEST_F(TrendSamplerTest, ReadsAtOnceThenEveryPeriodWithTheWallClockOfTheReply) {
    sampler.setPeriodMs(1000);
    sampler.start();
    clock.advance(3500);
    EXPECT_EQ(readTimes(), (std::vector<quint64>{100, 1100, 2100, 3100}));
    ASSERT_EQ(samples.size(), 4u);
    for (const Sample& s : samples)
        EXPECT_EQ(s.values, (AnalogueValues{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f}));
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].timeMs - samples[i - 1].timeMs, 1000);
    EXPECT_GE(samples[0].timeMs, kEpoch + 100);

    // A new period counts from the moment it is set; stop ends the reads.
    sampler.setPeriodMs(2500);
    clock.advance(6000); // 3500 .. 9500: reads at 6000 + 100 and 8500 + 100
    EXPECT_EQ(readTimes().size(), 6u);
    EXPECT_EQ(readTimes()[4], 6100u);
    EXPECT_EQ(readTimes()[5], 8600u);
    sampler.stop();
    clock.advance(10'000);
    EXPECT_EQ(readTimes().size(), 6u);
    EXPECT_EQ(samples.size(), 6u);

    // A read on the line when the trend stops ends unheard; a new start reads at once.
    sampler.start();
    clock.advance(150); // sent at +100, its reply due at once, judged at the next poll
    sampler.stop();
    clock.advance(1000);
    EXPECT_EQ(readTimes().size(), 7u);
    EXPECT_EQ(samples.size(), 6u);
    EXPECT_FALSE(engine.busy());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(TrendSamplerTest, WaitsForTheEngineAndReadsOnceForPeriodsThatPassedMeanwhile) {
    sampler.setPeriodMs(1000);
    ASSERT_TRUE(engine.acquire()); // another exchange holds the engine for 3.5 s
    sampler.start();
    clock.advance(3500);
    EXPECT_TRUE(link.sent.empty());
    engine.release();
    clock.advance(1500);
    // Once at 3500 (after the start delay) for the periods at 0..3000, then the period at 4000.
    EXPECT_EQ(readTimes(), (std::vector<quint64>{3600, 4100}));
    EXPECT_EQ(samples.size(), 2u);
}

TEST_F(TrendSamplerTest, AReadThatOutlastsItsPeriodIsNotOverlapped) {
    // Replies 700 ms late against a 500 ms period: each read waits for the one before it.
    device.setReplyDelay(700);
    sampler.setPeriodMs(500);
    sampler.start();
    clock.advance(5000);
    const auto times = readTimes();
    ASSERT_GE(times.size(), 4u);
    // Every read but perhaps the last (still waiting for its reply) has its sample.
    ASSERT_LE(samples.size(), times.size());
    ASSERT_GE(samples.size() + 1, times.size());
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 800u) << "read " << i; // 700 ms + start delay
    EXPECT_EQ(engine.retryCount(), 0);
}

TEST_F(TrendSamplerTest, AGiveUpIsTheSignalAloneAndTheNextTryIsAPeriodLater) {
    device.setSilent(true);
    sampler.setPeriodMs(1000);
    sampler.start();
    clock.advance(5500); // sent at 0.1, 1.3, 2.5, 3.7 and 4.9 s, given up at the next poll
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(misses[0].why, "无法查询模拟量输入！");
    EXPECT_TRUE(notifier.messages.empty()) << notifier.messages[0].text.toStdString();
    EXPECT_EQ(readTimes().size(), 5u); // one read sent 5 times
    const quint64 gaveUp = misses[0].at;

    device.setSilent(false);
    clock.advance(1000);
    ASSERT_EQ(readTimes().size(), 6u);
    EXPECT_EQ(readTimes()[5], gaveUp + 1000 + 100);
    EXPECT_EQ(samples.size(), 1u);
}

TEST_F(TrendSamplerTest, ARefusalNamesItsExceptionCode) {
    device.setExceptionCode(2);
    sampler.start();
    clock.advance(7000);
    ASSERT_EQ(misses.size(), 1u);
    EXPECT_EQ(misses[0].why, "无法查询模拟量输入！ (异常码 02)");
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(TrendSamplerTest, NoStationSendsNothingAndSaysWhyEachPeriod) {
    station.clear();
    sampler.setPeriodMs(1000);
    sampler.start();
    clock.advance(2500);
    EXPECT_TRUE(link.sent.empty());
    ASSERT_EQ(misses.size(), 3u); // at 0, 1000, 2000
    EXPECT_EQ(misses[0].why, noStationWarning().toStdString());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_FALSE(engine.busy());
}

TEST(TrendSamplerLifetime, OutlivesItsEngineAsThePagesOutliveTheWindowsEngine) {
    // The main window's engine and scheduler go before the pages' widgets and the trend.
    RecordingNotifier notifier;
    auto clock = std::make_unique<ManualScheduler>();
    auto link = std::make_unique<ScriptedLink>(*clock);
    auto engine = std::make_unique<Engine>(*link, *clock);
    auto sampler = std::make_unique<TrendSampler>(
        *engine, [] { return QStringLiteral("1"); }, [] { return qint64(0); });
    sampler->start();
    clock->advance(150); // the read on the line, the next period pending
    engine.reset();
    link.reset();
    clock.reset();
    sampler.reset(); // touches neither
}

TEST_F(TrendSamplerTest, PeriodIsHeldToHalfASecondThroughAMinute) {
    const std::pair<int, int> cases[] = {
        {100, 500}, {500, 500}, {12'345, 12'345}, {60'000, 60'000}, {600'000, 60'000}};
    for (const auto& [asked, held] : cases) {
        sampler.setPeriodMs(asked);
        EXPECT_EQ(sampler.periodMs(), held) << asked;
    }
}
