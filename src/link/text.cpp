#include "text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cctype>
#include <climits>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velqo {

namespace {

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

#ifdef Q_OS_WIN
// Qt on Windows converts named code pages only through ICU, which this build has not: the
// system's own tables for code page 936, as the Windows tool's MultiByteToWideChar uses them.
constexpr UINT kGbk = 936;

QString decodeGbk(QByteArrayView bytes) {
    const int n = MultiByteToWideChar(kGbk, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(kGbk, 0, bytes.data(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

QByteArray encodeGbk(QStringView text) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int n = WideCharToMultiByte(kGbk, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(kGbk, 0, wide, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}
#else
// Opening a converter by name looks the name up in ICU's tables and loads its data, far more
// than a conversion costs: one of each per thread (settings are saved off the UI thread).
QString decodeGbk(QByteArrayView bytes) {
    thread_local QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    decoder.resetState(); // each text on its own: nothing carried over from the last one
    return decoder.decode(bytes);
}

QByteArray encodeGbk(QStringView text) {
    thread_local QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLatin1();
    encoder.resetState();
    return encoder.encode(text);
}
#endif

} // namespace

namespace {

bool isRawByte(QChar c) {
    return c.unicode() >= kRawByteBase + 0x80 && c.unicode() <= kRawByteBase + 0xFF;
}

// Bytes that are no GBK decode to U+FFFD (or '?'), or (a lead byte at the end) to nothing:
// either way the text does not encode back to them. (ICU's error flag outlives resetState in
// Qt 6.4, so it cannot tell.)
QString decodeChecked(QByteArrayView bytes, bool* failed) {
    const QString out = decodeGbk(bytes);
    *failed = out.contains(QChar::ReplacementCharacter) || encodeGbk(out) != bytes;
    return out;
}

} // namespace

// GBK is ASCII below 0x80: plain text needs no converter (opening one costs far more than
// the conversion, and every number and address on a page goes through here).
QString fromAnsi(QByteArrayView bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    bool failed = false;
    const QString whole = decodeChecked(bytes, &failed);
    if (!failed)
        return whole;
    // Character by character: ASCII, a GBK pair (lead 0x81..0xFE) or a byte of the code page
    // (0x80 is €) that decodes and encodes back to itself, else the byte escaped.
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            out += QChar(b);
            ++i;
            continue;
        }
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            const QByteArrayView pair = bytes.sliced(i, 2);
            bool pairFailed = false;
            const QString c = decodeChecked(pair, &pairFailed);
            if (!pairFailed && c.size() == 1) {
                out += c;
                i += 2;
                continue;
            }
        }
        bool byteFailed = false;
        const QString c = decodeChecked(bytes.sliced(i, 1), &byteFailed);
        out += !byteFailed && c.size() == 1 ? c : QString(QChar(char16_t(kRawByteBase + b)));
        ++i;
    }
    return out;
}

bool holdsRawBytes(QStringView text) {
    return std::any_of(text.begin(), text.end(), isRawByte);
}

QByteArray toAnsi(QStringView text) {
    if (isAscii(text))
        return text.toLatin1();
    if (!holdsRawBytes(text))
        return encodeGbk(text);
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isRawByte(text[i]))
            continue;
        out += encodeGbk(text.sliced(from, i - from));
        if (i < text.size())
            out += char(text[i].unicode() - kRawByteBase);
        from = i + 1;
    }
    return out;
}

QString fromAnsiZ(QByteArrayView bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    return fromAnsi(zero < 0 ? bytes : bytes.first(zero));
}

namespace {

// C isspace in the "C" locale.
bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

qint32 atoi32(QStringView text) {
    const QByteArray b = toAnsi(text);
    qsizetype i = 0;
    while (i < b.size() && isCSpace(b[i]))
        ++i;
    bool negative = false;
    if (i < b.size() && (b[i] == '+' || b[i] == '-')) {
        negative = b[i] == '-';
        ++i;
    }
    // Accumulate the magnitude; stop growing once past the 32-bit range.
    qint64 value = 0;
    for (; i < b.size() && isDigit(b[i]); ++i) {
        if (value <= qint64(INT_MAX) + 1)
            value = value * 10 + (b[i] - '0');
    }
    if (negative)
        return value > qint64(INT_MAX) ? INT_MIN : qint32(-value);
    return value > INT_MAX ? INT_MAX : qint32(value);
}

namespace {

// strtoul with base 0 on one part; returns false when no digit starts the part.
bool parsePart(const QByteArray& b, qsizetype& i, quint64& out) {
    if (i >= b.size() || !isDigit(b[i]))
        return false;
    int base = 10;
    if (b[i] == '0') {
        base = 8;
        if (i + 1 < b.size() && (b[i + 1] == 'x' || b[i + 1] == 'X')) {
            const bool hexDigitFollows =
                i + 2 < b.size() && std::isxdigit(static_cast<unsigned char>(b[i + 2]));
            if (hexDigitFollows) {
                base = 16;
                i += 2;
            }
        }
    }
    quint64 v = 0;
    for (; i < b.size(); ++i) {
        const char c = b[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        if (d >= base)
            break;
        v = v * base + d;
        if (v > 0xFFFFFFFFull)
            v = 0x100000000ull; // stays out of range, like strtoul's ULONG overflow check here
    }
    out = v;
    return true;
}

} // namespace

quint32 inetAddr(QStringView text) {
    const QByteArray b = toAnsi(text);
    quint64 parts[4] = {};
    int n = 0;
    qsizetype i = 0;
    for (;;) {
        quint64 v;
        if (!parsePart(b, i, v) || v > 0xFFFFFFFFull)
            return kInaddrNone;
        if (i < b.size() && b[i] == '.') {
            if (n >= 3 || v > 0xFF)
                return kInaddrNone;
            parts[n++] = v;
            ++i;
            continue;
        }
        parts[n++] = v;
        break;
    }
    if (i < b.size() && !isCSpace(b[i]))
        return kInaddrNone;
    quint64 value = parts[n - 1];
    switch (n) {
    case 1:
        break;
    case 2:
        if (value > 0xFFFFFF)
            return kInaddrNone;
        value |= parts[0] << 24;
        break;
    case 3:
        if (value > 0xFFFF)
            return kInaddrNone;
        value |= parts[0] << 24 | parts[1] << 16;
        break;
    case 4:
        if (value > 0xFF)
            return kInaddrNone;
        value |= parts[0] << 24 | parts[1] << 16 | parts[2] << 8;
        break;
    }
    return quint32(value);
}

std::optional<quint32> parseDottedQuad(QStringView text) {
    const QByteArray b = toAnsi(text);
    qsizetype i = 0;
    while (i < b.size() && b[i] == ' ')
        ++i;
    quint32 addr = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= b.size() || b[i] != '.')
                return std::nullopt;
            ++i;
        }
        if (i >= b.size() || !isDigit(b[i]))
            return std::nullopt;
        if (b[i] == '0' && i + 1 < b.size() && b[i + 1] == '0')
            return std::nullopt;
        int value = 0;
        for (; i < b.size() && isDigit(b[i]); ++i) {
            value = value * 10 + (b[i] - '0');
            if (value > 255)
                return std::nullopt;
        }
        addr = addr << 8 | quint32(value);
    }
    for (; i < b.size(); ++i)
        if (b[i] != ' ')
            return std::nullopt;
    return addr;
}

bool IsDottedQuad(QStringView text) {
    return parseDottedQuad(text).has_value();
}

QString dottedText(quint32 addr) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(addr >> 24)
        .arg((addr >> 16) & 0xFF)
        .arg((addr >> 8) & 0xFF)
        .arg(addr & 0xFF);
}

} // namespace velqo
