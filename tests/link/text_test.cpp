/*
 * Checks the text conversions against tables of input and expected result: GBK bytes to and from
 * QString, a C-style integer parse, two readings of IPv4 text and the text of an address. The
 * tests call the functions directly and share no state, so their order does not matter. The two
 * address readers disagree on some input: inetAddr takes 1.2.3, which parseDottedQuad refuses.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace velqo;

TEST(Ansi, GbkRoundTrip) {
    const QString text = QStringLiteral("澜序云 cmnet");
    const QByteArray bytes = toAnsi(text);
    // Three two-byte GBK pairs, then ASCII as single bytes: 12 bytes for 9 characters.
    EXPECT_EQ(bytes.toHex(), QByteArray("c0bdd0f2d4c620636d6e6574"));
    EXPECT_EQ(fromAnsi(bytes), text);
    // The explicit 13 keeps the bytes after the NUL in the array; without it QByteArray itself
    // would stop there and fromAnsiZ would have nothing to cut.
    EXPECT_EQ(fromAnsiZ(QByteArray("M12V3\0garbage", 13)), QStringLiteral("M12V3"));
}

// An undecodable byte becomes one private-use character that toAnsi turns back into the byte. In
// 812041FF the 20 is no trail byte, so 81 alone is raw and the space and the A decode as usual.
TEST(Ansi, BytesThatAreNoGbkGoBackAsTheyCame) {
    const struct {
        const char* hex;
        const char16_t* text;
    } cases[] = {
        {"812041FF", u"\uF781 A\uF8F5"}, // a lead byte without its trail byte; FF is U+F8F5
        {"D6D08120", u"中\uF781 "},       // a good pair, then a lead byte without its trail
        {"C0BDD6", u"澜\uF7D6"},          // a lead byte at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        const QString text = fromAnsi(bytes);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
        EXPECT_TRUE(holdsRawBytes(text));
        EXPECT_EQ(toAnsi(text).toHex().toUpper(), QByteArray(c.hex));
    }
    EXPECT_FALSE(holdsRawBytes(fromAnsi(QByteArray::fromHex("C0BDD0F2"))));
}

// Blanks and one sign may lead, reading stops at the first other character, and a value out of
// range is held at the nearer limit.
TEST(Atoi, ReadsLikeTheCLibrary) {
    const struct {
        const char* text;
        qint32 value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  \t42", 42},
        {"+7", 7},
        {"-7", -7},
        {"12ab34", 12},
        {"- 5", 0},
        {"65536", 65536},
        {"70000", 70000},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(atoi32(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

// The last part fills the bytes the earlier ones leave: the 3 of 1.2.3 takes 16 bits, so 65536 in
// that place is refused. A leading 0 means octal, hence 08 fails.
TEST(InetAddr, ConvertsLikeInetAddr) {
    const struct {
        const char* text;
        quint32 value;
    } cases[] = {
        {"192.168.1.10", 0xC0A8010A},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFF},
        {"1.2.3", 0x01020003},
        {"1.2", 0x01000002},
        {"16909060", 0x01020304},
        {"010.0.0.1", 0x08000001},
        {"0x0A.0.0.1", 0x0A000001},
        {"1.2.3.4 trailing", 0x01020304},
        {"1.2.3.4\t", 0x01020304},
        {"", kInaddrNone},
        {" 1.2.3.4", kInaddrNone},
        {"1.2.3.256", kInaddrNone},
        {"256.1.1.1", kInaddrNone},
        {"1.2.3.4.5", kInaddrNone},
        {"1..2.3", kInaddrNone},
        {"1.2.3.", kInaddrNone},
        {"08.1.1.1", kInaddrNone},
        {"abc", kInaddrNone},
        {"1.2.65536", kInaddrNone},
        {"4294967296", kInaddrNone},
        {"1.-2.3.4", kInaddrNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inetAddr(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(DottedQuad, StrictFormAndTheAddressItReads) {
    const struct {
        const char* text;
        std::optional<quint32> addr;
    } cases[] = {
        {"192.168.1.1", 0xC0A80101}, {" 10.0.0.1  ", 0x0A000001}, // inet_addr: 255.255.255.255
        {"1.2.3.010", 0x0102030A},   // decimal as the test reads it; inet_addr: octal 1.2.3.8
        {"0.0.0.0", 0},              {"255.255.255.255", 0xFFFFFFFF},
        {"1.2.3", {}},     {"1.2.3.", {}},    {"1..2.3", {}},   {"256.1.1.1", {}},
        {"00.1.2.3", {}},  {"1.2.3.4.5", {}}, {"1 .2.3.4", {}}, {"1.2.3.4x", {}},
        {"", {}},          {"1.2.3.4 5", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(IsDottedQuad(text), c.addr.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(parseDottedQuad(text), c.addr) << '"' << c.text << '"';
    }
}

TEST(DottedQuad, TextOfAddress) {
    EXPECT_EQ(dottedText(0xC0A8010A), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(dottedText(0xFFFFFFFF), QStringLiteral("255.255.255.255"));
}
