#include "traffic_store.h"

#include <QDateTime>

#include <utility>

namespace velqo {

qint64 TickClock::wallMs(quint64 tick) {
    if (!based_) {
        base_ = QDateTime::currentMSecsSinceEpoch() - qint64(tick);
        based_ = true;
    }
    return base_ + qint64(tick);
}

void TrafficStore::append(TrafficRecord record, qint64 wallMs) {
    if (capacity_ == 0)
        return;
    if (records_.size() >= capacity_) {
        records_.pop_front();
        ++dropped_;
    }
    records_.push_back({std::move(record), wallMs});
    ++end_;
}

void TrafficStore::clear() {
    records_.clear();
    dropped_ = 0;
}

} // namespace velqo
