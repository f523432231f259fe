#include "trend_store.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velqo;

namespace {

// Row i at i seconds, AI0 = i, AI7 = -i.
TrendRow row(qint64 i) {
    TrendRow r;
    r.timeMs = 1000 * i;
    r.values[0] = float(i);
    r.values[7] = float(-i);
    return r;
}

void expectOrdered(const TrendStore& s) {
    for (std::size_t i = 1; i < s.size(); ++i)
        ASSERT_LT(s.rows()[i - 1].timeMs, s.rows()[i].timeMs) << "row " << i;
}

} // namespace

TEST(TrendStore, KeepsADayAtOneSecondWhole) {
    TrendStore s; // 86 400 rows
    for (qint64 i = 0; i < 86'400; ++i)
        s.append(row(i));
    ASSERT_EQ(s.size(), 86'400u);
    for (qint64 i = 0; i < 86'400; i += 997)
        EXPECT_EQ(s.rows()[i].timeMs, 1000 * i);
    EXPECT_EQ(s.rows().back().values[7], -86'399.0f);
}

TEST(TrendStore, ThinsTheOlderRowsBeyondItsCapacity) {
    TrendStore s(100);
    for (qint64 i = 0; i < 1000; ++i) {
        s.append(row(i));
        ASSERT_LE(s.size(), 100u) << "after row " << i;
        ASSERT_EQ(s.rows().front().timeMs, 0) << "the first row went after row " << i;
        ASSERT_EQ(s.rows().back().timeMs, 1000 * i);
    }
    expectOrdered(s);
    // The newest half of the capacity keeps every row; what is older is coarser but spans
    // back to the start, and every row kept is one that was appended, values with it.
    ASSERT_GE(s.size(), 50u);
    for (std::size_t j = 0; j < 50; ++j)
        EXPECT_EQ(s.rows()[s.size() - 1 - j].timeMs, 1000 * qint64(999 - j));
    for (const TrendRow& r : s.rows()) {
        EXPECT_EQ(r.values[0], float(r.timeMs / 1000));
        EXPECT_EQ(r.values[7], -float(r.timeMs / 1000));
    }
    EXPECT_LT(s.size(), 1000u);
}

TEST(TrendStore, ARowOlderThanTheNewestGoesInAtItsTime) {
    // The PC clock set back between two reads.
    TrendStore s;
    for (qint64 i : {0, 10, 20, 15, 20, 5})
        s.append(row(i));
    std::vector<qint64> times;
    for (const TrendRow& r : s.rows())
        times.push_back(r.timeMs / 1000);
    EXPECT_EQ(times, (std::vector<qint64>{0, 5, 10, 15, 20, 20}));
}

TEST(TrendStore, PlotKeepsEveryRowWhileTheyFitAndSpikesWhenTheyDoNot) {
    TrendStore s;
    for (qint64 i = 0; i < 10; ++i)
        s.append(row(i));
    const auto all = s.plot(0, 10);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[3], (TrendPoint{3000, 3.0f}));

    // 10 000 rows of 1.0 on AI3 with one spike and one dip, drawn in at most 100 points.
    TrendStore flat;
    for (qint64 i = 0; i < 10'000; ++i) {
        TrendRow r = row(i);
        r.values[3] = i == 4321 ? 50.0f : i == 8765 ? -3.0f : 1.0f;
        flat.append(r);
    }
    const auto points = flat.plot(3, 100);
    ASSERT_LE(points.size(), 100u);
    ASSERT_GE(points.size(), 50u);
    bool spike = false, dip = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) {
            EXPECT_LT(points[i - 1].timeMs, points[i].timeMs);
        }
        spike |= points[i] == TrendPoint{4'321'000, 50.0f};
        dip |= points[i] == TrendPoint{8'765'000, -3.0f};
    }
    EXPECT_TRUE(spike);
    EXPECT_TRUE(dip);
    EXPECT_EQ(points.front().timeMs, 0);
    EXPECT_TRUE(flat.plot(8, 100).empty()); // no channel 8
}
