#pragma once

// The trend's samples of the eight analogue inputs, in time order and bounded in number.
//
// A day at one read a second is 86 400 rows of 8 + 8 * 4 bytes: 3.5 MB, all kept. Past the
// capacity the older half of the rows is thinned to every second row (the first row stays):
// the newest half keeps every sample, and each thinning halves the density of what is older,
// so the count never exceeds the capacity and a long run keeps its whole span, coarser the
// further back it goes.

#include "debug_modbus.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace velqo {

struct TrendRow {
    qint64 timeMs = 0; // milliseconds since the epoch (UTC)
    AnalogueValues values{};
};

// One point of a channel's plot.
struct TrendPoint {
    qint64 timeMs = 0;
    float value = 0.0f;
    bool operator==(const TrendPoint&) const = default;
};

inline constexpr std::size_t kTrendCapacity = 86'400;

class TrendStore {
public:
    // capacity: at least 4 rows (two survive a thinning of the older half).
    explicit TrendStore(std::size_t capacity = kTrendCapacity);

    // Rows keep time order: a row older than the newest (the PC clock set back) goes in at
    // its time, after any rows of the same time.
    void append(const TrendRow& row);
    void clear() { rows_.clear(); }

    const std::vector<TrendRow>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    std::size_t capacity() const { return capacity_; }

    // Channel k for a plot of at most maxPoints points (at least 2): every row while they fit,
    // else the lowest and the highest value of each of maxPoints / 2 runs of rows, in time
    // order, so that a spike between two drawn points is still drawn.
    std::vector<TrendPoint> plot(int k, std::size_t maxPoints) const;

private:
    void thin();

    std::size_t capacity_;
    std::vector<TrendRow> rows_;
};

} // namespace velqo
