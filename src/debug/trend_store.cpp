#include "trend_store.h"

#include <algorithm>

namespace velqo {

TrendStore::TrendStore(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 4)) {
    rows_.reserve(std::min<std::size_t>(capacity_, 4096));
}

void TrendStore::append(const TrendRow& row) {
    if (rows_.empty() || rows_.back().timeMs <= row.timeMs) {
        rows_.push_back(row);
    } else {
        const auto at = std::upper_bound(rows_.begin(), rows_.end(), row.timeMs,
                                         [](qint64 t, const TrendRow& r) { return t < r.timeMs; });
        rows_.insert(at, row);
    }
    if (rows_.size() > capacity_)
        thin();
}

void TrendStore::thin() {
    // Rows 0, 2, 4 ... of the older half stay, then the newer half whole: size n becomes
    // ceil(h / 2) + (n - h) with h = n / 2, about 3/4 n, so the next thinning is a quarter
    // of the capacity of appends away and thinning costs O(1) per append on average.
    const std::size_t older = rows_.size() / 2;
    std::size_t out = 0;
    for (std::size_t i = 0; i < older; i += 2)
        rows_[out++] = rows_[i];
    for (std::size_t i = older; i < rows_.size(); ++i)
        rows_[out++] = rows_[i];
    rows_.resize(out);
}

std::vector<TrendPoint> TrendStore::plot(int k, std::size_t maxPoints) const {
    std::vector<TrendPoint> out;
    if (k < 0 || k >= kAnalogueCount)
        return out;
    maxPoints = std::max<std::size_t>(maxPoints, 2);
    const auto point = [k](const TrendRow& r) { return TrendPoint{r.timeMs, r.values[k]}; };
    if (rows_.size() <= maxPoints) {
        out.reserve(rows_.size());
        for (const TrendRow& r : rows_)
            out.push_back(point(r));
        return out;
    }
    const std::size_t runs = maxPoints / 2;
    out.reserve(2 * runs);
    for (std::size_t b = 0; b < runs; ++b) {
        const std::size_t from = b * rows_.size() / runs;
        const std::size_t to = (b + 1) * rows_.size() / runs;
        std::size_t lo = from, hi = from;
        for (std::size_t i = from + 1; i < to; ++i) {
            if (rows_[i].values[k] < rows_[lo].values[k])
                lo = i;
            if (rows_[i].values[k] > rows_[hi].values[k])
                hi = i;
        }
        out.push_back(point(rows_[std::min(lo, hi)]));
        if (lo != hi)
            out.push_back(point(rows_[std::max(lo, hi)]));
    }
    return out;
}

} // namespace velqo
