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
#include <QString>

namespace velqo {

// One line, ending in '\n'.
QByteArray trafficJsonLine(const TrafficRecord& r, qint64 wallMs, const QString& port = {});

} // namespace velqo
