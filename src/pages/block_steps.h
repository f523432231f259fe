#pragma once

// Steps of a parameter exchange: the read or the write of one block.

#include "block_table.h"
#include "engine.h"

#include <functional>
#include <vector>

namespace velqo {

// A read of one block; accepted hands over the payload (bytes from 14 on of the zero-filled
// receive buffer, so a short reply reads as zeros past its end).
Step readStep(Area area, quint16 offset, quint16 length,
              std::function<void(QByteArrayView payload)> accepted);
// A write of one block; payload is called at every send, so a resend re-reads the controls.
Step writeStep(Area area, quint16 offset, std::function<QByteArray()> payload);

// The table's writes that the record (as record() gives it now) calls for, in table order;
// each step encodes record() again at every send.
template <class R>
std::vector<Step> tableWriteSteps(const BlockTable<R>& table, std::function<R()> record) {
    std::vector<Step> steps;
    const R now = record();
    for (const TableWrite<R>& w : table.writes)
        if (w.writes(now))
            steps.push_back(writeStep(w.area, w.offset,
                                      [record, encode = w.encode] { return encode(record()); }));
    return steps;
}

} // namespace velqo
