#pragma once

// The records of a session, bounded: at most a capacity of them (100 000 in the window), the
// oldest dropped first and counted. Appending is a push onto a deque: the engine's signal
// lands here on every frame and must cost the exchange nothing it would notice.

#include "traffic.h"

#include <cstddef>
#include <deque>

namespace velqo {

inline constexpr std::size_t kMaxTrafficRecords = 100000;

struct StoredRecord {
    TrafficRecord record;
    qint64 wallMs = 0; // local wall-clock time it was recorded, ms since the epoch
};

// The wall-clock time of engine ticks. The tick is a monotonic clock; the wall-clock time at the
// first record fixes the offset, so the times shown keep the engine's own spacing.
class TickClock {
public:
    qint64 wallMs(quint64 tick);

private:
    qint64 base_ = 0;
    bool based_ = false;
};

class TrafficStore {
public:
    explicit TrafficStore(std::size_t capacity = kMaxTrafficRecords) : capacity_(capacity) {}

    void append(TrafficRecord record, qint64 wallMs);
    // Forgets every record held; the dropped count starts again from 0.
    void clear();

    // Records are numbered from 0 in the order they came; the store holds [first(), end()).
    quint64 first() const { return end_ - records_.size(); }
    quint64 end() const { return end_; }
    const StoredRecord& at(quint64 seq) const { return records_[std::size_t(seq - first())]; }
    std::size_t size() const { return records_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Records dropped to keep within the capacity since the last clear.
    quint64 dropped() const { return dropped_; }

private:
    std::size_t capacity_;
    std::deque<StoredRecord> records_;
    quint64 end_ = 0;
    quint64 dropped_ = 0;
};

} // namespace velqo
