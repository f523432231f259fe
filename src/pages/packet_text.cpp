/*
 * Converts packet bytes to spaced hex text and parses loosely typed hex back. The parser holds at
 * most one pending digit, which a second digit, a separator or the end of the text turns into a
 * byte.
 */
#include "packet_text.h"

namespace velqo {

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString BytesToHexText(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

QByteArray HexTextToBytes(QStringView text, int capacity) {
    QByteArray out;
    if (capacity <= 0)
        return out;
    int pending = -1;
    for (const QChar c : text) {
        const int digit = hexValue(c);
        if (digit < 0) {
            if (pending >= 0)
                out.append(char(pending));
            pending = -1;
            continue;
        }
        if (pending < 0) {
            pending = digit;
        } else {
            // A then B gives 10 << 4 | 11 = 0xAB; clearing pending makes the next digit start a
            // new byte.
            out.append(char(pending << 4 | digit));
            pending = -1;
        }
        // Checked after every digit: a byte made by a separator fills the last place too.
        if (out.size() >= capacity)
            return out;
    }
    // The loop returns once out is full, so there is room for this last byte.
    if (pending >= 0)
        out.append(char(pending));
    return out;
}

} // namespace velqo
