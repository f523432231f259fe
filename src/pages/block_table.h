#pragma once

// A page's blocks as data: the reads a query makes and the writes a set makes, over the page's
// record. The page's sequence, the device snapshot, backups, profiles and the command line all
// run the same table.

#include "frames.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace velqo {

template <class R> struct TableRead {
    Area area;
    quint16 offset;
    quint16 length;
    void (*decode)(R& record, QByteArrayView payload);
};

template <class R> struct TableWrite {
    Area area;
    quint16 offset;
    QByteArray (*encode)(const R& record);
    bool (*when)(const R& record) = nullptr; // none: always written
    bool writes(const R& record) const { return !when || when(record); }
};

template <class R> struct BlockTable {
    std::span<const TableRead<R>> reads;
    std::span<const TableWrite<R>> writes;
};

} // namespace velqo
