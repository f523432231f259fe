#include "traffic_json.h"

#include "traffic_decode.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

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

// A value as a reason shows it: cut to 40 characters.
QString shown(const QJsonValue& v) {
    QString text;
    switch (v.type()) {
    case QJsonValue::String:
        text = QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        break;
    case QJsonValue::Null:
        text = QStringLiteral("null");
        break;
    case QJsonValue::Bool:
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Double:
        text = QString::number(v.toDouble());
        break;
    case QJsonValue::Array:
        text = QStringLiteral("an array");
        break;
    case QJsonValue::Object:
        text = QStringLiteral("an object");
        break;
    case QJsonValue::Undefined:
        text = QStringLiteral("nothing");
        break;
    }
    return text.size() > 40 ? text.left(39) + QStringLiteral("…") : text;
}

QString why(const char* field, const char* expected, const QJsonValue& found) {
    return QStringLiteral("field '%1': expected %2, found %3")
        .arg(QLatin1String(field), QLatin1String(expected), shown(found));
}

// "4F 3F 2F" (either case; the single spaces as written); nullopt for anything else.
std::optional<QByteArray> spacedHex(const QString& text) {
    if (text.isEmpty())
        return QByteArray();
    if ((text.size() + 1) % 3 != 0)
        return std::nullopt;
    QByteArray out;
    out.reserve((text.size() + 1) / 3);
    for (qsizetype i = 0; i < text.size(); i += 3) {
        if (i > 0 && text[i - 1] != u' ')
            return std::nullopt;
        bool ok = false;
        const uint v = text.mid(i, 2).toUInt(&ok, 16);
        if (!ok || text[i] == u'+' || text[i] == u'-' || text[i] == u' ')
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

// The stable words read back through the functions that write them.
std::optional<Direction> directionOf(const QString& word) {
    for (Direction d : {Direction::Tx, Direction::Rx, Direction::Event})
        if (directionWord(d) == word)
            return d;
    return std::nullopt;
}

TrafficKind kindOf(const QString& word) {
    for (TrafficKind k : {TrafficKind::ParamRead, TrafficKind::ParamWrite, TrafficKind::Identity,
                          TrafficKind::Modbus})
        if (kindWord(k) == word)
            return k;
    return TrafficKind::Unknown;
}

// The verdict or the event a word names; false for a word of neither.
bool verdictOf(const QString& word, TrafficRecord* r) {
    for (TrafficEvent e : {TrafficEvent::NoReply, TrafficEvent::Resend, TrafficEvent::GaveUp,
                           TrafficEvent::LineState}) {
        TrafficRecord probe;
        probe.event = e;
        if (verdictWord(probe) == word) {
            r->event = e;
            return true;
        }
    }
    for (Verdict v : {Verdict::Accepted, Verdict::Short, Verdict::Long, Verdict::BadCrc,
                      Verdict::WrongHeader, Verdict::WrongStation, Verdict::Exception,
                      Verdict::AfterGap, Verdict::Unexpected}) {
        TrafficRecord probe;
        probe.verdict = v;
        if (verdictWord(probe) == word) {
            r->verdict = v;
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<TrafficLine> parseTrafficJsonLine(QByteArrayView line, QStringList* reasons) {
    QStringList found;
    if (line.size() > kMaxTrafficJsonLine) {
        found << QStringLiteral("a line of at most %1 bytes expected, found %2")
                     .arg(kMaxTrafficJsonLine)
                     .arg(line.size());
        *reasons += found;
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        found << (error.error != QJsonParseError::NoError
                      ? QStringLiteral("not JSON: %1 at character %2")
                            .arg(error.errorString())
                            .arg(error.offset + 1)
                      : QStringLiteral("a JSON object expected"));
        *reasons += found;
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    TrafficLine out;
    TrafficRecord& r = out.record;

    const QJsonValue t = o.value(QLatin1String("t"));
    const QDateTime when = QDateTime::fromString(t.toString(), Qt::ISODateWithMs);
    if (!t.isString() || !when.isValid())
        found << why("t", "an ISO 8601 time such as '2026-12-31T17:05:03.123+08:00'", t);
    else
        out.wallMs = when.toMSecsSinceEpoch();

    const QJsonValue dir = o.value(QLatin1String("dir"));
    const auto direction = directionOf(dir.toString());
    if (!dir.isString() || !direction)
        found << why("dir", "'tx', 'rx' or 'event'", dir);
    else
        r.direction = *direction;

    const QJsonValue hex = o.value(QLatin1String("hex"));
    const auto bytes = hex.isString() ? spacedHex(hex.toString()) : std::nullopt;
    if (!bytes)
        found << why("hex", "spaced hex bytes such as '4F 3F 2F'", hex);
    else if (direction && *direction != Direction::Event && bytes->isEmpty())
        found << why("hex", "the bytes of the frame", hex);
    else if (direction && *direction == Direction::Event && !bytes->isEmpty())
        found << why("hex", "no bytes for an event", hex);
    else
        r.bytes = *bytes;

    if (const QJsonValue kind = o.value(QLatin1String("kind")); !kind.isUndefined()) {
        if (!kind.isString())
            found << why("kind", "a text", kind);
        else
            r.kind = kindOf(kind.toString());
    } else if (bytes) {
        r.kind = trafficKindOf(*bytes);
    }

    // A verdict word this reader does not know is kept as none: the record's bytes and time
    // are what a reader of the file needs.
    const QJsonValue verdict = o.value(QLatin1String("verdict"));
    if (!verdict.isUndefined() && !verdict.isNull()) {
        if (!verdict.isString())
            found << why("verdict", "a text or null", verdict);
        else
            verdictOf(verdict.toString(), &r);
    }

    auto count = [&](const char* field, int* into, int max) {
        const QJsonValue v = o.value(QLatin1String(field));
        if (v.isUndefined())
            return;
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d > max || d != double(int(d)))
            found << why(field, max == 255 ? "a whole number 0..255" : "a whole number 0..1000",
                         v);
        else
            *into = int(d);
    };
    count("send", &r.send, 1000);
    count("sends", &r.sends, 1000);
    int code = 0;
    count("exception", &code, 255);
    r.exceptionCode = quint8(code);

    if (const QJsonValue port = o.value(QLatin1String("port")); !port.isUndefined()) {
        if (!port.isString())
            found << why("port", "a text", port);
        else
            out.port = port.toString();
    }
    if (!found.isEmpty()) {
        *reasons += found;
        return std::nullopt;
    }
    r.tick = quint64(out.wallMs);
    return out;
}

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
