/*
 * Checks the Modbus side of the debug functions without a device: building request frames, judging
 * replies, decoding their contents and turning typed text into calls. The table in operations()
 * pairs a request with its expected bytes and a good reply, and it drives both the frame test and
 * the test that damages replies. Replies are passed as the engine passes them, in a fixed buffer
 * with the received length beside it. The remaining tests use tables of their own, and no state
 * passes from one test to another.
 */
#include "debug_modbus.h"

#include "crc.h"
#include "hex.h"

#include <gtest/gtest.h>

using namespace velqo;

namespace {

using velqo::test::hex;

// Frames are compared as spaced hex, so a failure prints readable bytes. The uneven spacing in the
// expected literals does not matter, since those are turned into bytes first.
std::string str(const QByteArray& b) {
    return b.toHex(' ').toStdString();
}

// The receive buffer as the engine hands it over: 1000 bytes, zero past what arrived.
QByteArray buffer(const QByteArray& received) {
    // The copy has no bounds check, so received may hold at most 1000 bytes. The longest reply in
    // these tests is 255: three header bytes, 250 of data and two of CRC.
    QByteArray b(1000, '\0');
    std::copy(received.begin(), received.end(), b.begin());
    return b;
}

// The buffer's own size is always 1000, so the number of bytes that arrived has to be passed
// separately.
bool accepts(const Request& r, const QByteArray& received) {
    return acceptReply(r, buffer(received), received.size());
}

// On the wire this is 18 0C 1F 17 3B 3B, the year being sent as 2024 - 2000 = 24 = 0x18.
const ClockFields kNewYearsEve{2024, 12, 31, 23, 59, 59};

// Both strings are hex without the CRC; the tests add it with withCrc(), or leave it off where
// they build a damaged reply.
struct Operation {
    const char* name;
    Request request;
    std::string sentBeforeCrc;
    std::string goodReplyBeforeCrc;
};

// Station 0x11 throughout, so that a station byte is told from a zero.
std::vector<Operation> operations() {
    // For functions 0F and 10 the quantity sent comes from the number of values, not from the
    // call's count: ten coils with a count of 1 go out as 000A. Coils are packed low bit first, so
    // ten ones are FF 03 and 1 0 1 1 is 1 + 4 + 8 = 0D. The two long reads sit at the protocol's
    // limit: 2000 coils and 125 registers both take 250 bytes, hence the byte count FA and the 500
    // hex digits.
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
        // Any request of the "Modbus请求" group and velqo-cli modbus.
        {"call 01, 2000 coils", callRequest({0x01, 0x0000, 2000, {}}, 0x11), "1101000007D0",
         "1101FA" + std::string(500, '0')},
        {"call 02", callRequest({0x02, 0x0008, 3, {}}, 0x11), "110200080003", "11020105"},
        {"call 03", callRequest({0x03, 0x2710, 2, {}}, 0x11), "110327100002", "1103040001BEEF"},
        {"call 04, 125 registers", callRequest({0x04, 0x0000, 125, {}}, 0x11), "11040000007D",
         "1104FA" + std::string(500, 'A')},
        {"call 05 on", callRequest({0x05, 0x0003, 1, {1}}, 0x11), "11050003FF00", "11050003FF00"},
        {"call 05 off", callRequest({0x05, 0x0001, 1, {0}}, 0x11), "110500010000", "110500010000"},
        {"call 06", callRequest({0x06, 0x2712, 1, {0xBEEF}}, 0x11), "11062712BEEF",
         "11062712BEEF"},
        {"call 0F, 10 coils over two bytes", callRequest({0x0F, 0x0000, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, 0x11),
         "110F0000000A02FF03", "110F0000000A"},
        {"call 0F", callRequest({0x0F, 0x0004, 1, {1, 0, 1, 1}}, 0x11), "110F00040004010D",
         "110F00040004"},
        {"call 10", callRequest({0x10, 0x2715, 1, {1, 0x0200, 0xFFFF}}, 0x11),
         "1110271500030600010200FFFF", "111027150003"},
    };
}

} // namespace

TEST(DebugModbus, RequestsAreTheTableBytesWithTheirCrc) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(str(op.request.frame), str(withCrc(hex(op.sentBeforeCrc.c_str()))));
        EXPECT_EQ(op.request.check, Request::Check::HeaderAndCrc);
    }
    // Sizes on the wire, and two frames with their CRC worked out by hand.
    EXPECT_EQ(relayRequest(1, 3, true).frame.size(), 10);
    EXPECT_EQ(readAnalogueRequest(1).frame.size(), 8);
    // Six bytes up to the quantity, one byte count, eight data bytes and two of CRC make 17.
    EXPECT_EQ(setClockRequest(1, kNewYearsEve).frame.size(), 17);
    EXPECT_EQ(str(relayRequest(1, 3, true).frame), str(hex("010F0003000101 01AB57")));
    EXPECT_EQ(str(setClockRequest(0x11, kNewYearsEve).frame),
              str(hex("111027130004 08180C1F173B3B0100 D015")));
}

// Every request to station 1 as it goes on the wire, each CRC worked out apart from the code
// under test (CRC-16/MODBUS, low byte first).
TEST(DebugModbus, EveryRequestToStationOneWithItsCrc) {
    // The CRCs are written out here and do not pass through withCrc(), so an error in that
    // function cannot cancel itself out as it could with operations(). The rows built with
    // callRequest() go to station 0x11. The clock row for 2000-01-01 shows the lowest year, sent
    // as 00.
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
        {"call 05 on", callRequest({0x05, 0x0003, 1, {1}}, 0x11), "11050003FF00 7EAA"},
        {"call 06", callRequest({0x06, 0x2712, 1, {0xBEEF}}, 0x11), "11062712BEEF 11C7"},
        {"call 0F", callRequest({0x0F, 0x0004, 1, {1, 0, 1, 1}}, 0x11), "110F00040004010D 0F9F"},
        {"call 10", callRequest({0x10, 0x2715, 1, {1, 0x0200, 0xFFFF}}, 0x11),
         "1110271500030600010200FFFF 45E9"},
        {"call 01", callRequest({0x01, 0x0000, 2000, {}}, 0x11), "1101000007D0 3D36"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(c.request.frame), str(hex(c.frame))) << c.name;
}

TEST(DebugModbus, GoodRepliesAreAcceptedAndAnyWrongByteIsRejected) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        const QByteArray good = withCrc(hex(op.goodReplyBeforeCrc.c_str()));
        EXPECT_TRUE(accepts(op.request, good));
        // Station, function, byte count or echo, data and CRC: every byte counts.
        for (qsizetype i = 0; i < good.size(); ++i) {
            QByteArray bad = good;
            // The CRC is left as it was, so flipping the lowest bit of a single byte must be
            // enough for a refusal, also when the byte belongs to the CRC itself.
            bad[i] = char(bad[i] ^ 0x01);
            EXPECT_FALSE(accepts(op.request, bad)) << "byte " << i;
        }
        // Another station or function with a CRC of its own.
        QByteArray other = hex(op.goodReplyBeforeCrc.c_str());
        // The CRC is worked out again after the change, so only the header check can refuse these
        // replies.
        other[0] = 0x12;
        EXPECT_FALSE(accepts(op.request, withCrc(other)));
        other = hex(op.goodReplyBeforeCrc.c_str());
        other[1] = char(other[1] | 0x80);
        EXPECT_FALSE(accepts(op.request, withCrc(other)));
        // A refusal, nothing, and a reply cut short.
        QByteArray refusal = hex(op.goodReplyBeforeCrc.c_str()).left(2) + hex("02");
        refusal[1] = char(refusal[1] | 0x80);
        EXPECT_FALSE(accepts(op.request, withCrc(refusal)));
        EXPECT_FALSE(accepts(op.request, {}));
        // The buffer holds a zero where the last byte is missing, so the length has to be checked
        // as well as the contents.
        EXPECT_FALSE(accepts(op.request, good.left(good.size() - 1)));
    }
}

TEST(DebugModbus, ReplyContents) {
    // 0x05 has bits 0 and 2 set, and bit 0 is relay 0. The decoders take the whole buffer and get
    // no length.
    const auto relays = relayStates(buffer(withCrc(hex("01010105"))));
    EXPECT_EQ(relays, (std::array<bool, 8>{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(relayStates(buffer(withCrc(hex("01010180"))))[7], true);

    std::array<bool, 16> in15{};
    in15[15] = true;
    // The first data byte holds inputs 0 to 7 and the second 8 to 15, so 00 80 is input 15 alone
    // and 01 01 is inputs 0 and 8.
    EXPECT_EQ(inputStates(buffer(withCrc(hex("0102020080")))), in15);
    std::array<bool, 16> in0And8{};
    in0And8[0] = in0And8[8] = true;
    EXPECT_EQ(inputStates(buffer(withCrc(hex("0102020101")))), in0And8);

    // Four bytes per value, least significant first: 00 00 80 3F is 0x3F800000, or 1.0, and CD CC
    // 4C 3E is 0x3E4CCCCD, shown as 0.20.
    const auto values = analogueValues(buffer(withCrc(
        hex("010420 0000803F 00002041 0000A0C0 00000000 CDCC4C3E 0000A040 00008040 0000C841"))));
    const char* shown[] = {"1.00", "10.00", "-5.00", "0.00", "0.20", "5.00", "4.00", "25.00"};
    for (int k = 0; k < kAnalogueCount; ++k)
        EXPECT_EQ(analogueText(values[k]).toStdString(), shown[k]) << "input " << k;
    EXPECT_EQ(analogueText(12.345678f).toStdString(), "12.35");

    // The reverse of the clock request: 0x18 is 24 and gives 2024, 0x3B is 59.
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
    // Spaces around a number and leading zeros are accepted; an empty field, trailing letters and
    // a number too large for an int are not. The year must lie in 2000 to 2255, so that the
    // difference from 2000 fits in one byte. A plain "24" would give -1976, whose low byte is 72.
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
        // Names the case by its six texts, as the rows have no name of their own.
        SCOPED_TRACE((texts[0] + "/" + texts[1] + "/" + texts[2] + " " + texts[3] + ":" + texts[4] +
                      ":" + texts[5])
                         .toStdString());
        EXPECT_EQ(parseClock(texts), c.expected);
    }
    // mid(7, 8) skips the station, function, address, quantity and byte count, leaving the eight
    // data bytes. 2255 - 2000 is 255, sent as FF.
    EXPECT_EQ(str(setClockRequest(1, {2255, 1, 2, 3, 4, 5}).frame.mid(7, 8)),
              str(hex("FF0102030405 0100")));
}

TEST(DebugModbus, StationAddressNeverBroadcast) {
    // The expected values follow from reading the leading number, keeping its low byte and giving
    // no address when that is 0. So 256 is refused like 0, 257 becomes 1, -1 becomes 255 and
    // "12abc" is 12.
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
    // Function 0F at station 0x11, so the only exception that answers it starts with 11 8F.
    const Request request = relayRequest(0x11, 3, true);
    // An exception counts only with the right station, the right function, a valid CRC and nothing
    // after it; in the other cases no code may be reported.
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
        // Replaces as many bytes as it inserts, so the buffer keeps its full size.
        buffer.replace(0, c.received.size(), c.received);
        quint8 code = 0;
        const Verdict v = judgeReply(request, buffer, c.received.size(), &code);
        // The code is looked at only when the verdict is Exception; any other verdict compares as
        // nullopt, whatever the variable holds.
        EXPECT_EQ(v == Verdict::Exception ? std::optional<quint8>(code) : std::nullopt, c.code)
            << c.name;
    }
    EXPECT_EQ(exceptionNote(2), QStringLiteral(" (异常码 02)"));
    // The code is shown in hex with two digits, so 11 appears as 0B.
    EXPECT_EQ(exceptionNote(0x0B), QStringLiteral(" (异常码 0B)"));
}

// Ten inputs from address 8 arrive as 05 02: bits 0 and 2 of the first byte are addresses 8 and
// 10, and bit 1 of the second is 8 + 8 + 1 = 17. The register case ends exactly on the last
// address, 0xFFFF. For a write the reply holds only an address and a quantity, so the values come
// from the call.
TEST(DebugModbus, CallValuesAreEachAddressWithItsValue) {
    using V = std::vector<CallValue>;
    // Bits low first in each byte; registers high byte first.
    EXPECT_EQ(callValues({0x02, 0x0008, 10, {}}, buffer(withCrc(hex("1102020502")))),
              (V{{8, 1}, {9, 0}, {10, 1}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0},
                 {17, 1}}));
    EXPECT_EQ(callValues({0x03, 0xFFFE, 2, {}}, buffer(withCrc(hex("1103040001BEEF")))),
              (V{{0xFFFE, 1}, {0xFFFF, 0xBEEF}}));
    // A write: what was sent.
    EXPECT_EQ(callValues({0x10, 0x2715, 1, {7, 8}}, buffer(withCrc(hex("111027150002")))),
              (V{{0x2715, 7}, {0x2716, 8}}));
}

TEST(DebugModbus, CallsPastTheProtocolsLimitsOrTheAddressSpaceAreRefused) {
    // The largest writes accepted: 1968 coils at eight to a byte and 123 registers at two bytes
    // each both make 246 data bytes. The table pairs these with one value more, which is refused.
    const std::vector<quint16> ones1968(1968, 1);
    const std::vector<quint16> regs123(123, 9);
    // Writes are measured by their values, so function 10 with a count of 1 but no values is a
    // Quantity fault. The address check looks at the last address touched: 0xFFFF with one
    // register fits, while 0xFFFE with three coils would end at 0x10000.
    const struct {
        ModbusCall call;
        CallFault fault;
    } cases[] = {
        {{0x01, 0, 2000, {}}, CallFault::None},
        {{0x01, 0, 2001, {}}, CallFault::Quantity},
        {{0x02, 0, 0, {}}, CallFault::Quantity},
        {{0x03, 0, 125, {}}, CallFault::None},
        {{0x04, 0, 126, {}}, CallFault::Quantity},
        {{0x0F, 0, 1, ones1968}, CallFault::None},
        {{0x0F, 1, 1, std::vector<quint16>(1969, 0)}, CallFault::Quantity},
        {{0x10, 0, 1, regs123}, CallFault::None},
        {{0x10, 0, 1, std::vector<quint16>(124, 0)}, CallFault::Quantity},
        {{0x06, 0, 1, {1, 2}}, CallFault::Quantity},
        {{0x10, 0, 1, {}}, CallFault::Quantity},
        {{0x03, 0xFFFF, 1, {}}, CallFault::None},
        {{0x03, 0xFFFF, 2, {}}, CallFault::PastEnd},
        {{0x0F, 0xFFFE, 1, {1, 1, 1}}, CallFault::PastEnd},
        {{0x05, 0, 1, {2}}, CallFault::CoilValue},
        {{0x0F, 0, 1, {1, 0, 2}}, CallFault::CoilValue},
        {{0x07, 0, 1, {}}, CallFault::Function},
        {{0x2B, 0, 1, {}}, CallFault::Function},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkCall(c.call), c.fault)
            << int(c.call.function) << " " << c.call.address << " " << c.call.quantity();
}

TEST(DebugModbus, CallTextsNameEveryFaultBeforeAnythingIsSent) {
    // Hex and decimal are both read, and spaces around the address are ignored. The values field
    // stays empty for a read.
    auto ok = callFromTexts(0x03, " 0x7530 ", "16", "");
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(ok.call) << ok.problems.join(u'|').toStdString();
    EXPECT_EQ(*ok.call, (ModbusCall{0x03, 0x7530, 16, {}}));
    // A write leaves the count field empty, and its values may be separated by a comma, a space or
    // the full-width comma.
    ok = callFromTexts(0x10, "10000", "", "1, 0x0200 65535，7");
    ASSERT_TRUE(ok.call) << ok.problems.join(u'|').toStdString();
    EXPECT_EQ(ok.call->values, (std::vector<quint16>{1, 0x0200, 0xFFFF, 7}));

    // 124 values: one more than a write of registers may hold. Kept alive for the table.
    const QByteArray ones = QStringList(124, QStringLiteral("1")).join(u' ').toUtf8();
    // says lists pieces that must all occur in the problems, not whole messages. The first row has
    // a bad address and a bad count and expects both, so checking may not stop at the first fault.
    // In the row with address 65535, each field is valid alone and only the combination runs past
    // the end.
    const struct {
        quint8 fn;
        const char *address, *count, *values;
        QStringList says;
    } bad[] = {
        {0x03, "70000", "126", "", {"地址：", "“70000”", "数量：应为1～125", "“126”"}},
        {0x01, "0", "2001", "", {"数量：应为1～2000（协议一次最多读2000个线圈）"}},
        {0x0F, "0", "", "1 0 2 x", {"写入值：每个线圈应为1或0，而不是“2”、“x”"}},
        {0x06, "0", "", "", {"写入值：至少需要一个值"}},
        {0x06, "0", "", "1 2", {"协议一次最多写1个寄存器，而这里有2个"}},
        {0x10, "0", "", ones.constData(),
         {"协议一次最多写123个寄存器，而这里有124个"}},
        {0x03, "65535", "2", "", {"地址65535起的2个寄存器超过了最后一个地址65535"}},
        {0x03, "-1", "1", "", {"地址：", "“-1”"}},
    };
    for (const auto& b : bad) {
        const auto got = callFromTexts(b.fn, b.address, b.count, b.values);
        EXPECT_FALSE(got.call);
        // Joined into one text, so a piece may be found in any of the problems, in whatever order
        // they are reported.
        const QString all = got.problems.join(u'\n');
        for (const QString& s : b.says)
            EXPECT_TRUE(all.contains(s)) << all.toStdString() << " lacks " << s.toStdString();
    }
}
