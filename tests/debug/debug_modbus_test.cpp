#include "debug_modbus.h"

#include "crc.h"
#include "hex.h"

#include <gtest/gtest.h>

using namespace velqo;

namespace {

using velqo::test::hex;

std::string str(const QByteArray& b) {
    return b.toHex(' ').toStdString();
}

// The receive buffer as the engine hands it over: 1000 bytes, zero past what arrived.
QByteArray buffer(const QByteArray& received) {
    QByteArray b(1000, '\0');
    std::copy(received.begin(), received.end(), b.begin());
    return b;
}

bool accepts(const Request& r, const QByteArray& received) {
    return acceptReply(r, buffer(received), received.size());
}

const ClockFields kNewYearsEve{2024, 12, 31, 23, 59, 59};

struct Operation {
    const char* name;
    Request request;
    const char* sentBeforeCrc;
    const char* goodReplyBeforeCrc;
};

// Station 0x11 throughout, so that a station byte is told from a zero.
std::vector<Operation> operations() {
    return {
        {"DO3 on", relayRequest(0x11, 3, true), "110F0003000101 01", "110F00030001"},
        {"DO7 off", relayRequest(0x11, 7, false), "110F0007000101 00", "110F00070001"},
        {"read relays", readRelaysRequest(0x11), "110100000008", "11010105"},
        {"read inputs", readInputsRequest(0x11), "110200000010", "1102020080"},
        {"read analogue", readAnalogueRequest(0x11), "110475300010",
         "110420 0000803F 00002041 0000A0C0 00000000 00000000 00000000 00000000 0000C841"},
        {"read clock", readClockRequest(0x11), "110327100003", "110306180C1F173B3B"},
        {"set clock", setClockRequest(0x11, kNewYearsEve), "1110271300040818 0C1F173B3B0100",
         "111027130004"},
    };
}

} // namespace

TEST(DebugModbus, RequestsAreTheTableBytesWithTheirCrc) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(str(op.request.frame), str(withCrc(hex(op.sentBeforeCrc))));
        EXPECT_EQ(op.request.check, Request::Check::HeaderAndCrc);
    }
    // Sizes on the wire, and two frames with their CRC worked out by hand.
    EXPECT_EQ(relayRequest(1, 3, true).frame.size(), 10);
    EXPECT_EQ(readAnalogueRequest(1).frame.size(), 8);
    EXPECT_EQ(setClockRequest(1, kNewYearsEve).frame.size(), 17);
    EXPECT_EQ(str(relayRequest(1, 3, true).frame), str(hex("010F0003000101 01AB57")));
    EXPECT_EQ(str(setClockRequest(0x11, kNewYearsEve).frame),
              str(hex("111027130004 08180C1F173B3B0100 D015")));
}

// Every request to station 1 as it goes on the wire, each CRC worked out apart from the code
// under test (CRC-16/MODBUS, low byte first).
TEST(DebugModbus, EveryRequestToStationOneWithItsCrc) {
    const struct {
        const char* name;
        Request request;
        const char* frame;
    } cases[] = {
        {"DO0 on", relayRequest(1, 0, true), "010F0000000101 01 EF57"},
        {"DO7 off", relayRequest(1, 7, false), "010F0007000101 00 9B57"},
        {"read relays", readRelaysRequest(1), "010100000008 3DCC"},
        {"read inputs", readInputsRequest(1), "010200000010 79C6"},
        {"read analogue", readAnalogueRequest(1), "010475300010 EBC5"},
        {"read clock", readClockRequest(1), "010327100003 0EBA"},
        {"set clock", setClockRequest(1, kNewYearsEve), "011027130004 08 180C1F173B3B 0100 C019"},
        {"set clock, 2000-01-01", setClockRequest(1, {2000, 1, 1, 0, 0, 0}),
         "011027130004 08 000101000000 0100 1727"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(c.request.frame), str(hex(c.frame))) << c.name;
}

TEST(DebugModbus, GoodRepliesAreAcceptedAndAnyWrongByteIsRejected) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        const QByteArray good = withCrc(hex(op.goodReplyBeforeCrc));
        EXPECT_TRUE(accepts(op.request, good));
        // Station, function, byte count or echo, data and CRC: every byte counts.
        for (qsizetype i = 0; i < good.size(); ++i) {
            QByteArray bad = good;
            bad[i] = char(bad[i] ^ 0x01);
            EXPECT_FALSE(accepts(op.request, bad)) << "byte " << i;
        }
        // Another station or function with a CRC of its own.
        QByteArray other = hex(op.goodReplyBeforeCrc);
        other[0] = 0x12;
        EXPECT_FALSE(accepts(op.request, withCrc(other)));
        other = hex(op.goodReplyBeforeCrc);
        other[1] = char(other[1] | 0x80);
        EXPECT_FALSE(accepts(op.request, withCrc(other)));
        // A refusal, nothing, and a reply cut short.
        QByteArray refusal = hex(op.goodReplyBeforeCrc).left(2) + hex("02");
        refusal[1] = char(refusal[1] | 0x80);
        EXPECT_FALSE(accepts(op.request, withCrc(refusal)));
        EXPECT_FALSE(accepts(op.request, {}));
        EXPECT_FALSE(accepts(op.request, good.left(good.size() - 1)));
    }
}

TEST(DebugModbus, ReplyContents) {
    const auto relays = relayStates(buffer(withCrc(hex("01010105"))));
    EXPECT_EQ(relays, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(relayStates(buffer(withCrc(hex("01010180"))))[7], true);

    std::array<bool, 16> in15{};
    in15[15] = true;
    EXPECT_EQ(inputStates(buffer(withCrc(hex("0102020080")))), in15);
    std::array<bool, 16> in0And8{};
    in0And8[0] = in0And8[8] = true;
    EXPECT_EQ(inputStates(buffer(withCrc(hex("0102020101")))), in0And8);

    const auto values = analogueValues(buffer(withCrc(
        hex("010420 0000803F 00002041 0000A0C0 00000000 CDCC4C3E 0000A040 00008040 0000C841"))));
    const char* shown[] = {"1.00", "10.00", "-5.00", "0.00", "0.20", "5.00", "4.00", "25.00"};
    for (int k = 0; k < kAnalogueCount; ++k)
        EXPECT_EQ(analogueText(values[k]).toStdString(), shown[k]) << "input " << k;
    EXPECT_EQ(analogueText(12.345678f).toStdString(), "12.35");

    const ClockFields eve = clockFields(buffer(withCrc(hex("010306180C1F173B3B"))));
    EXPECT_EQ(eve, kNewYearsEve);
    const auto texts = clockTexts(eve);
    const char* eveTexts[] = {"2024", "12", "31", "23", "59", "59"};
    for (int i = 0; i < kClockFieldCount; ++i)
        EXPECT_EQ(texts[i].toStdString(), eveTexts[i]);
    // Plain bytes, not BCD; single digits padded.
    const auto early = clockTexts(clockFields(buffer(withCrc(hex("010306050102030405")))));
    const char* earlyTexts[] = {"2005", "01", "02", "03", "04", "05"};
    for (int i = 0; i < kClockFieldCount; ++i)
        EXPECT_EQ(early[i].toStdString(), earlyTexts[i]);
}

TEST(DebugModbus, ClockEditsGiveOnlyTimesThatExist) {
    const struct {
        std::array<const char*, 6> texts;
        std::optional<ClockFields> expected;
    } cases[] = {
        {{"2024", "12", "31", "23", "59", "59"}, kNewYearsEve},
        {{" 2024 ", "02", "29", "0", "0", "0"}, ClockFields{2024, 2, 29, 0, 0, 0}},
        {{"2000", "1", "1", "00", "00", "00"}, ClockFields{2000, 1, 1, 0, 0, 0}},
        {{"2255", "12", "31", "23", "59", "59"}, ClockFields{2255, 12, 31, 23, 59, 59}},
        {{"24", "12", "31", "23", "59", "59"}, std::nullopt}, // would go out as 2072
        {{"1999", "12", "31", "23", "59", "59"}, std::nullopt},
        {{"2256", "1", "1", "0", "0", "0"}, std::nullopt}, // past one byte after 2000
        {{"2024", "13", "1", "0", "0", "0"}, std::nullopt},
        {{"2024", "0", "1", "0", "0", "0"}, std::nullopt},
        {{"2023", "2", "29", "0", "0", "0"}, std::nullopt},
        {{"2024", "4", "31", "0", "0", "0"}, std::nullopt},
        {{"2024", "1", "1", "24", "0", "0"}, std::nullopt},
        {{"2024", "1", "1", "0", "60", "0"}, std::nullopt},
        {{"2024", "1", "1", "0", "0", "60"}, std::nullopt},
        {{"2024", "1", "1", "0", "0", ""}, std::nullopt},
        {{"2024", "1a", "1", "0", "0", "0"}, std::nullopt},
        {{"2024", "-1", "1", "0", "0", "0"}, std::nullopt},
        {{"2024", "99999999999", "1", "0", "0", "0"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::array<QString, 6> texts;
        for (int i = 0; i < 6; ++i)
            texts[i] = QString::fromUtf8(c.texts[i]);
        SCOPED_TRACE((texts[0] + "/" + texts[1] + "/" + texts[2] + " " + texts[3] + ":" + texts[4] +
                      ":" + texts[5])
                         .toStdString());
        EXPECT_EQ(parseClock(texts), c.expected);
    }
    EXPECT_EQ(str(setClockRequest(1, {2255, 1, 2, 3, 4, 5}).frame.mid(7, 8)),
              str(hex("FF0102030405 0100")));
}

TEST(DebugModbus, StationAddressNeverBroadcast) {
    const struct {
        const char* text;
        std::optional<quint8> station;
    } cases[] = {
        {"", std::nullopt},
        {"0", std::nullopt},
        {"256", std::nullopt},
        {"abc", std::nullopt},
        {"1", 1},
        {"247", 247},
        {"257", 1},
        {"12abc", 12},
        {" 7", 7},
        {"-1", 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stationAddress(QString::fromUtf8(c.text)), c.station) << c.text;
}

TEST(DebugModbus, ExceptionRepliesNameTheirCode) {
    const Request request = relayRequest(0x11, 3, true);
    const struct {
        const char* name;
        QByteArray received;
        std::optional<quint8> code;
    } cases[] = {
        {"refused", withCrc(hex("118F02")), 2},
        {"device failure", withCrc(hex("118F04")), 4},
        {"another station", withCrc(hex("128F02")), std::nullopt},
        {"another function", withCrc(hex("118102")), std::nullopt},
        {"bad CRC", hex("118F02 0000"), std::nullopt},
        {"more bytes", withCrc(hex("118F02")) + hex("00"), std::nullopt},
        {"a good reply", withCrc(hex("110F00030001")), std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        QByteArray buffer(kRxFrameSize, '\0');
        buffer.replace(0, c.received.size(), c.received);
        quint8 code = 0;
        const Verdict v = judgeReply(request, buffer, c.received.size(), &code);
        EXPECT_EQ(v == Verdict::Exception ? std::optional<quint8>(code) : std::nullopt, c.code)
            << c.name;
    }
    EXPECT_EQ(exceptionNote(2), QStringLiteral(" (异常码 02)"));
    EXPECT_EQ(exceptionNote(0x0B), QStringLiteral(" (异常码 0B)"));
}
