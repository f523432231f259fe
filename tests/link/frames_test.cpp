#include "crc.h"
#include "frames.h"
#include "hex.h"

#include <gtest/gtest.h>

using namespace velqo;

namespace {
using velqo::test::hex;

} // namespace

TEST(Crc, CheckValueAndEmpty) {
    EXPECT_EQ(crc16Modbus("123456789"), 0x4B37);
    EXPECT_EQ(withCrc("123456789").right(2), hex("374B"));
    EXPECT_EQ(withCrc(QByteArray()), hex("FFFF"));
}

TEST(Crc, CheckRejectsShortAndDamaged) {
    EXPECT_FALSE(crcOk(QByteArray()));
    EXPECT_FALSE(crcOk(hex("FF")));
    EXPECT_TRUE(crcOk(hex("FFFF"))); // CRC of nothing
    QByteArray f = withCrc("123456789");
    EXPECT_TRUE(crcOk(f));
    for (int i = 0; i < f.size(); ++i) {
        QByteArray bad = f;
        bad[i] = char(bad[i] ^ 0x01);
        EXPECT_FALSE(crcOk(bad)) << "flipped byte " << i;
    }
}

struct FrameCase {
    const char* name;
    QByteArray built;
    const char* expected;
};

TEST(Frames, ExampleFrames) {
    const FrameCase cases[] = {
        {"LAN block read", readRequest(Area::Params, 0x0126, 26),
         "4F3F2F1F5F6FFFFE010226011A00E2BF"},
        {"station number read", readRequest(Area::Params, 0x0009, 1),
         "4F3F2F1F5F6FFFFE010209000100B15B"},
        {"user program version read", readRequest(Area::UserProgram, 0, 18),
         "4F3F2F1F5F6FFFFE0302000012 00BE15"},
        {"Modbus 0x2CDD = 0 to station 1", modbusRequest(1, 0x10, hex("2CDD00010200 00")),
         "01102CDD0001020000591F"},
        {"identity query", identityQuery(), "4F3F2F1F5F6F0007FA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built.toHex(' '), hex(c.expected).toHex(' ')) << c.name;
}

TEST(Frames, WriteRequestLayout) {
    const QByteArray payload(134, '\x5A');
    const QByteArray f = writeRequest(Area::Params, 0x0018, payload);
    ASSERT_EQ(f.size(), kTxFrameSize);
    EXPECT_EQ(f.left(14), hex("4F3F2F1F5F6FFFFE0101180086 00"));
    EXPECT_EQ(f.mid(14, 134), payload);
    EXPECT_TRUE(crcOk(f));
}

TEST(Frames, RepliesAndHeaderParse) {
    const QByteArray reply = readReply(Area::Rtu, 0, QByteArray(40, '\x01'));
    EXPECT_EQ(reply.size(), 56);
    EXPECT_TRUE(reply.startsWith(expectedReplyHeader(Area::Rtu, Command::ReadReply, 0, 40)));
    EXPECT_TRUE(crcOk(reply));

    ParamHeader h;
    ASSERT_TRUE(parseParamHeader(reply, &h));
    EXPECT_EQ(h.area, 2);
    EXPECT_EQ(h.command, 3);
    EXPECT_EQ(h.length, 40);
    EXPECT_EQ(paramFrameSize(h), 56);

    ASSERT_TRUE(parseParamHeader(readRequest(Area::Params, 0x0148, 165), &h));
    EXPECT_EQ(h.offset, 0x0148);
    EXPECT_EQ(paramFrameSize(h), 16);
    EXPECT_FALSE(parseParamHeader(identityQuery(), &h));
    EXPECT_FALSE(parseParamHeader(hex("4F3F2F1F5F6FFFFE0102"), &h));
}

