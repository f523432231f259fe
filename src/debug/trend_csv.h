#pragma once

// The trend's rows as CSV: a header line "time,AI0,AI1,...,AI7", then one line per row, the
// time as local ISO 8601 with milliseconds ("2026-12-31T16:49:15.123") and each value as the
// shortest decimal text that reads back as the same single-precision float, without an
// exponent from 1e-6 to 1e9 ("4.2", "-0.25", "100000"; "1e-07", "nan" and "inf" as such).
// Lines end in CRLF (RFC 4180), all ASCII.

#include "trend_store.h"

#include <QByteArray>

#include <vector>

namespace velqo {

QByteArray trendCsv(const std::vector<TrendRow>& rows);

} // namespace velqo
