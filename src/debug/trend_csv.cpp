#include "trend_csv.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

namespace velqo {

namespace {

void appendValue(QByteArray& out, float v) {
    // Plain decimals over the range an input can show (a spreadsheet reads "100000" as it
    // reads "1e+05", a person does not); the shortest form past it. Fixed below 1e9 with at
    // most 9 significant digits and 6 leading zeros fits in 32 characters.
    char text[32];
    const float a = std::fabs(v);
    const bool plain = v == 0.0f || (a >= 1e-6f && a < 1e9f);
    const auto end = plain
                         ? std::to_chars(text, text + sizeof text, v, std::chars_format::fixed).ptr
                         : std::to_chars(text, text + sizeof text, v).ptr;
    out.append(text, end - text);
}

} // namespace

QByteArray trendCsv(const std::vector<TrendRow>& rows) {
    QByteArray out("time");
    for (int k = 0; k < kAnalogueCount; ++k)
        out.append(",AI").append(QByteArray::number(k));
    out.append("\r\n");
    // About 24 bytes of time and 8 values of up to 10 characters each.
    out.reserve(out.size() + qsizetype(rows.size()) * 112);
    for (const TrendRow& r : rows) {
        out.append(QDateTime::fromMSecsSinceEpoch(r.timeMs)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                       .toLatin1());
        for (float v : r.values) {
            out.append(',');
            appendValue(out, v);
        }
        out.append("\r\n");
    }
    return out;
}

} // namespace velqo
