#include "packet_text.h"

#include "qt_print.h"
#include "hex.h"

#include <gtest/gtest.h>

using namespace velqo;

namespace {

using velqo::test::hex;

} // namespace

TEST(PacketText, BytesToHexText) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"01 AB 0F", "01 AB 0F"},
        {"", ""},
        {"80", "80"}, // bytes are unsigned
        {"00 FF 7F", "00 FF 7F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesToHexText(hex(c.bytes)), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(PacketText, HexTextToBytes) {
    const struct {
        const char* text;
        int capacity;
        const char* bytes;
    } cases[] = {
        {"01 02 ab", 31, "01 02 AB"},
        {"1,2,3", 31, "01 02 03"},
        {"ABC", 31, "AB 0C"},
        {"0x12", 31, "00 12"},
        {"zz -- !!", 31, ""}, // no digits
        {"hex", 31, "0E"},    // its e is a digit, ended by the x
        {"", 7, ""},
        {"0102030405060708", 7, "01 02 03 04 05 06 07"},
        {"01 02 03 04 05 06 07 8", 7, "01 02 03 04 05 06 07"}, // a lone digit past the capacity
        {"1 2", 3, "01 02"},     // a lone final digit while there is room
        {"1 2 3 4", 2, "01 02"}, // a byte made by a separator fills the last place
        {"  a  b  ", 31, "0A 0B"},
        {"aBcD", 31, "AB CD"},
        {"１２", 31, ""}, // full-width digits are separators
        {"12中34", 31, "12 34"},
        {"12 34", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexTextToBytes(QString::fromUtf8(c.text), c.capacity).toHex(' '),
                  hex(c.bytes).toHex(' '))
            << c.text << " capacity " << c.capacity;
}

TEST(PacketText, ScansTheWholeTextPastAHundredCharacters) {
    // 120 leading separators, then the bytes: nothing is lost to a fixed work area.
    const QString text = QString(120, u' ') + QStringLiteral("DE AD");
    EXPECT_EQ(HexTextToBytes(text, 15).toHex(' '), QByteArray("de ad"));
    QString pairs;
    for (int i = 0; i < 60; ++i)
        pairs += QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0'));
    const QByteArray bytes = HexTextToBytes(pairs, 100);
    ASSERT_EQ(bytes.size(), 60);
    EXPECT_EQ(quint8(bytes[59]), 59);
}

TEST(PacketText, RoundTrip) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(HexTextToBytes(BytesToHexText(all), 256), all);
}
