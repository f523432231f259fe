#pragma once

// Text conversions shared by every page: the device's 8-bit code page, decimal text as the
// C library's atoi reads it, and dotted IPv4 text as inet_addr converts it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace velqo {

// The device's 8-bit text: code page 936 (GBK). Bytes that are no GBK (a text another tool
// wrote, "81 20 41 FF") decode one by one to the private-use characters U+F780 + byte, which
// toAnsi writes back as those bytes: a text read from the device goes back unchanged.
QString fromAnsi(QByteArrayView bytes);
QByteArray toAnsi(QStringView text);
// The text holds bytes that are no GBK (escaped by fromAnsi).
bool holdsRawBytes(QStringView text);
// The first code point of the escapes, U+F780 (for byte 0x80; ASCII bytes never need one).
inline constexpr char16_t kRawByteBase = 0xF700;

// Text of bytes up to the first zero byte (or the end), decoded from the code page.
QString fromAnsiZ(QByteArrayView bytes);

// atoi: leading white space, optional sign, digits up to the first other character; no digits
// give 0. Overflow saturates at INT32_MAX / INT32_MIN, as the Windows C library does.
qint32 atoi32(QStringView text);

// inet_addr: decimal, octal (leading 0) and hex (leading 0x) parts, the shortened forms
// a, a.b (b 24 bits), a.b.c (c 16 bits); anything after a trailing white space is ignored.
// Returns the address with the first dotted number most significant (1.2.3.4 -> 0x01020304);
// a rejected or empty text gives 0xFFFFFFFF.
inline constexpr quint32 kInaddrNone = 0xFFFFFFFFu;
quint32 inetAddr(QStringView text);

// Strict dotted quad: leading spaces, four decimal parts of value <= 255 separated by single
// dots, no part beginning with "00", only spaces after the fourth part.
bool IsDottedQuad(QStringView text);
// The address of a text that passes IsDottedQuad, read as the test reads it (four decimal parts,
// spaces around them dropped; "1.2.3.010" is 1.2.3.10, not inet_addr's octal 1.2.3.8);
// nullopt for any other text.
std::optional<quint32> parseDottedQuad(QStringView text);

// "%d.%d.%d.%d" of an address value (first dotted number most significant).
QString dottedText(quint32 addr);

} // namespace velqo
