// Which writes move the line the tool talks on, and the order they then go in.

#include "line_move.h"

#include <QByteArray>

#include <gtest/gtest.h>

using namespace velqo;

namespace {

LineSettings line(const char* text) {
    return *parseLineSettings(QString::fromLatin1(text));
}

PlannedWrite w(quint16 offset, const char* hex) {
    return {Area::Params, offset, QByteArray::fromHex(hex)};
}

} // namespace

TEST(LineMove, OnlyAPortHoldingTheOpenLineAndGivenOtherListedSettingsMoves) {
    PortLines device;
    device.port = {line("115200,N,8,1"), line("9600,E,8,1"), line("115200,N,8,1")};
    const LineSettings open = line("115200,N,8,1");
    struct Case {
        const char* what;
        std::vector<PlannedWrite> writes;
        std::vector<LineMove> moves;
    };
    const Case cases[] = {
        {"port 1 to 9600 O-8-2", {w(0x000F, "0000002a"), w(0x0006, "0605000101")},
         {{1, open, line("9600,O,8,2"), 0x0006}}},
        {"port 1 written as it is", {w(0x0006, "0b00000101")}, {}},
        // Port 2 is not on the open line; port 3 is written as it is.
        {"port 2 only changes", {w(0x0140, "0b000b00")}, {}},
        {"port 3 to 57600 M-8-1", {w(0x0140, "06020a03")}, {{3, open, line("57600,M,8,1"), 0x0140}}},
        {"a code outside the lists", {w(0x0006, "0c00000101")}, {}},
        {"a range covering one code only", {w(0x0007, "05")}, {}},
        {"another area", {{Area::Rtu, 0x0006, QByteArray::fromHex("0605")}}, {}},
        {"ports 1 and 3 both",
         {w(0x0006, "0300000101"), w(0x0140, "06020b07")},
         {{1, open, line("1200,N,8,1"), 0x0006}, {3, open, line("115200,M,8,2"), 0x0140}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lineMoves(device, open, c.writes), c.moves);
    }
}

TEST(LineMove, WritesHoldingAMoveGoLastAndTheOpenLineIsTriedFirst) {
    const LineSettings open = line("9600,N,8,1");
    const std::vector<PlannedWrite> writes = {w(0x0006, "0605000101"), w(0x000F, "00000001"),
                                              w(0x0140, "0b000b00"), w(0x0184, "00")};
    const std::vector<LineMove> moves = {{1, open, line("9600,O,8,2"), 0x0006},
                                         {2, open, line("115200,N,8,1"), 0x0140}};
    EXPECT_EQ(movesLast(writes, moves), (std::vector<size_t>{1, 3, 0, 2}));
    EXPECT_EQ(movesLast(writes, {}), (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(linesToFollow(open, moves),
              (std::vector<LineSettings>{open, line("9600,O,8,2"), line("115200,N,8,1")}));
}

TEST(LineMove, PortsAreSeenInAcceptedReadRepliesAndWriteRequests) {
    PortLines p;
    // Read of the cloud block (0x0006, 19 bytes): reply payload begins 06 05 (9600 O-8-2).
    p.note(QByteArray::fromHex("4F3F2F1F5F6FFFFE010206001300"),
           QByteArray::fromHex("4F3F2F1F5F6FFFFE010306001300") + QByteArray::fromHex("0605") +
               QByteArray(17, '\0'));
    EXPECT_EQ(p.port[0], line("9600,O,8,2"));
    EXPECT_FALSE(p.port[1]);
    // A write of the port block's 4 bytes: ports 2 and 3.
    p.note(QByteArray::fromHex("4F3F2F1F5F6FFFFE0101400104000b02" "0307"), {});
    EXPECT_EQ(p.port[1], line("115200,E,8,1"));
    EXPECT_EQ(p.port[2], line("1200,M,8,2"));
    // A read of area 02, or of a block past the codes, changes nothing.
    p.note(QByteArray::fromHex("4F3F2F1F5F6FFFFE020206000200"),
           QByteArray::fromHex("4F3F2F1F5F6FFFFE0203060002000300"));
    EXPECT_EQ(p.port[0], line("9600,O,8,2"));
}
