#include "traffic_json.h"

#include "traffic_decode.h"

#include <QDateTime>

namespace velqo {

namespace {

void appendString(QByteArray& out, const QString& text) {
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (quint8(c) < 0x20)
                out +=
                    QByteArray("\\u00") + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
}

void appendField(QByteArray& out, const char* name, const QString& value) {
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":";
    appendString(out, value);
}

void appendNumber(QByteArray& out, const char* name, qint64 value) {
    out += ",\"";
    out += name;
    out += "\":";
    out += QByteArray::number(value);
}

} // namespace

QByteArray trafficJsonLine(const TrafficRecord& r, qint64 wallMs, const QString& port) {
    QByteArray out;
    out.reserve(160 + r.bytes.size() * 3);
    out += '{';
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(wallMs);
    appendField(out, "t", t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs));
    appendField(out, "dir", directionWord(r.direction));
    appendField(out, "kind", kindWord(r.kind));
    appendField(out, "hex", hexText(r.bytes));
    appendField(out, "decoded", decodedText(r));
    if (const QString verdict = verdictWord(r); verdict.isEmpty())
        out += ",\"verdict\":null";
    else
        appendField(out, "verdict", verdict);
    appendField(out, "result", resultText(r));
    if (r.send > 0)
        appendNumber(out, "send", r.send);
    if (r.sends > 0)
        appendNumber(out, "sends", r.sends);
    if (r.verdict == Verdict::Exception)
        appendNumber(out, "exception", r.exceptionCode);
    if (r.batches > 0) {
        // A run of unexpected batches in one record: hex holds the first of their bytes.
        appendNumber(out, "count", r.batches);
        appendNumber(out, "bytes", r.totalBytes);
    }
    if (!port.isEmpty())
        appendField(out, "port", port);
    out += "}\n";
    return out;
}

} // namespace velqo
