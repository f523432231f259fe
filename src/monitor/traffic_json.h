#pragma once

// A traffic record as one line of JSON (JSON Lines): the schema the window's export and the
// command line's --trace share.
//
//   {"t":"2026-12-31T17:05:03.123+08:00","dir":"tx","kind":"param-read",
//    "hex":"4F 3F ...","decoded":"区01 读 偏移0x0126 长度26","verdict":null,"result":""}
//
// t: local time with milliseconds and the UTC offset; dir, kind, verdict: the stable words of
// traffic_decode.h (verdict null on a request); decoded and result: the window's texts. Only
// when they apply: "send" and "sends" (which send of how many), "exception" (the code of an
// exception reply), "count" and "bytes" (a run of unexpected batches merged into one record:
// how many batches and bytes, hex holding the first kMergedBytesKept of them), "port" (the
// unit's port, when several run at once).

#include "traffic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqo {

// One line, ending in '\n'.
QByteArray trafficJsonLine(const TrafficRecord& r, qint64 wallMs, const QString& port = {});

// A line read back. The record's tick is its time in ms since the epoch (UTC); decoded and
// result are derived from the bytes and the verdict, so they are not read.
struct TrafficLine {
    TrafficRecord record;
    qint64 wallMs = 0;
    QString port;
};

// Longest line taken: a record of the 1000-byte receive buffer is about 3.3 kB of hex and
// texts; four times that leaves room and still bounds what one line can cost.
inline constexpr qsizetype kMaxTrafficJsonLine = 16 * 1024;

// Reads one line of the schema above (without its '\n'). t, dir and hex are needed; tx and rx
// need bytes, an event none; kind, verdict, send, sends, exception and port are read when
// present; other members are passed over, so a later writer's fields do not make an old
// reader refuse the file. Nullopt with every reason ("field 'hex': expected spaced hex
// bytes, found 'ZZ'") when the line is not such a record.
std::optional<TrafficLine> parseTrafficJsonLine(QByteArrayView line, QStringList* reasons);

} // namespace velqo
