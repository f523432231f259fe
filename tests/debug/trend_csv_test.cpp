#include "trend_csv.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

using namespace velqo;

namespace {

// Milliseconds since the epoch of a local date and time, whatever zone the test runs in.
qint64 local(int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch();
}

} // namespace

TEST(TrendCsv, HeaderThenOneLinePerRowInLocalTimeWithMilliseconds) {
    // A zone 5 h 30 min off UTC, so that UTC written as local time shows.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<TrendRow> rows = {
        {local(2026, 12, 31, 16, 49, 15, 7),
         {4.2f, -0.25f, 12.5f, 0.0f, 1e-7f, 19.996f, 20.0f, 0.000002f}},
        {local(2027, 1, 1, 0, 0, 0, 999),
         {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0f / 3.0f, 100000.0f, -0.0f, 3e9f,
          5.0f}},
    };
    EXPECT_EQ(trendCsv(rows).toStdString(),
              "time,AI0,AI1,AI2,AI3,AI4,AI5,AI6,AI7\r\n"
              "2026-12-31T16:49:15.007,4.2,-0.25,12.5,0,1e-07,19.996,20,0.000002\r\n"
              "2027-01-01T00:00:00.999,nan,inf,-inf,0.33333334,100000,-0,3e+09,5\r\n");
}

TEST(TrendCsv, NoRowsIsTheHeaderAlone) {
    EXPECT_EQ(trendCsv({}).toStdString(), "time,AI0,AI1,AI2,AI3,AI4,AI5,AI6,AI7\r\n");
}
