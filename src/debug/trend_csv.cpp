#include "trend_csv.h"

#include <QDateTime>

#include <charconv>

namespace velqo {

namespace {

void appendValue(QByteArray& out, float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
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
