/*
 * Converts serial line settings to and from text and works out how long bytes take on the wire.
 * Both text forms take the parity letter from one table. A pair of list items is checked against
 * the lists, then rewritten in the comma form so that one parser fills the fields; a text failing
 * a check gives nullopt, not half-filled settings.
 */
#include "line_settings.h"

namespace velqo {

int LineSettings::wireTimeMs(qsizetype bytes) const {
    if (baud <= 0)
        return 0;
    const qint64 bits = qint64(bytes) * bitsPerChar();
    // Adding baud - 1 rounds the division up: 9 bytes at 9600,N,8,1 are 90 bits, 9.375 ms,
    // returned as 10.
    return int((bits * 1000 + baud - 1) / baud);
}

int LineSettings::quietGapMs() const {
    return qMax(kMinQuietMs, wireTimeMs(kQuietChars));
}

namespace {
// Indexed by the Parity value, so the letters must keep the enum's order.
const char kParityLetters[] = {'N', 'O', 'E', 'M'};
} // namespace

QString LineSettings::text() const {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baud)
        .arg(QChar(kParityLetters[int(parity)]))
        .arg(dataBits)
        .arg(stopBits);
}

QString formatItem(const LineSettings& s) {
    return QStringLiteral("%1-%2-%3")
        .arg(QChar(kParityLetters[int(s.parity)]))
        .arg(s.dataBits)
        .arg(s.stopBits);
}

std::optional<LineSettings> lineFromItems(QStringView baud, QStringView format) {
    if (!kBaudItems.contains(baud) || !kFormatItems.contains(format))
        return std::nullopt;
    return parseLineSettings(baud.toString() + u',' + format.toString().replace(u'-', u','));
}

std::optional<LineSettings> parseLineSettings(QStringView text) {
    const auto parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const QStringView p = parts[1].trimmed();
    // Also catches an empty field, as in "9600,,8,1", before p[0] is read.
    if (p.size() != 1)
        return std::nullopt;
    switch (p[0].toUpper().unicode()) {
    case 'N':
        s.parity = LineSettings::Parity::None;
        break;
    case 'O':
        s.parity = LineSettings::Parity::Odd;
        break;
    case 'E':
        s.parity = LineSettings::Parity::Even;
        break;
    case 'M':
        s.parity = LineSettings::Parity::Mark;
        break;
    default:
        return std::nullopt;
    }
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    s.stopBits = parts[3].trimmed().toInt(&ok);
    if (!ok || (s.stopBits != 1 && s.stopBits != 2))
        return std::nullopt;
    return s;
}

} // namespace velqo
