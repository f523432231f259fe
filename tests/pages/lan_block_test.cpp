#include "lan_block.h"

#include "frames.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velqo {

void PrintTo(const LanRecord& r, std::ostream* os) {
    *os << "{" << r.protocol1 << ", " << r.protocol2 << ", " << qPrintable(r.targetIp1) << ":"
        << qPrintable(r.port1) << ", " << qPrintable(r.targetIp2) << ":" << qPrintable(r.port2)
        << ", own " << qPrintable(r.ownIp) << " / " << qPrintable(r.mask) << " gw "
        << qPrintable(r.gateway) << "}";
}

} // namespace velqo

using namespace velqo;

namespace {

// Blocks are written as: p1 p2 target1 port1 target2 port2 own mask gateway.
using velqo::test::hex;

// A fully set block and the record it shows as.
const char* const kFullBlock = "00 04 02 00 00 0A F6 01 04 04 08 08 FF FF "
                               "0A 01 A8 C0 00 FF FF FF 01 01 A8 C0";
LanRecord fullRecord() {
    return LanRecord{.protocol1 = kLanTcpClient,
                     .protocol2 = kLanChannelOff,
                     .targetIp1 = "10.0.0.2",
                     .port1 = "502",
                     .targetIp2 = "8.8.4.4",
                     .port2 = "65535",
                     .ownIp = "192.168.1.10",
                     .mask = "255.255.255.0",
                     .gateway = "192.168.1.1"};
}

} // namespace

TEST(LanBlock, ConstantsGiveTheDocumentedReadRequest) {
    EXPECT_EQ(readRequest(kLanArea, kLanOffset, kLanLength).toHex(' '),
              QByteArray("4f 3f 2f 1f 5f 6f ff fe 01 02 26 01 1a 00 e2 bf"));
}

TEST(LanBlock, Encodes) {
    const struct {
        const char* name;
        LanRecord record;
        const char* block;
    } cases[] = {
        // A page that was never queried: lists at "TCP-Server", edits empty.
        {"defaults", LanRecord{}, "01 01 FFFFFFFF 0000 FFFFFFFF 0000 FFFFFFFF FFFFFFFF FFFFFFFF"},
        {"full", fullRecord(), kFullBlock},
        {"no selection is FF", LanRecord{.protocol1 = kNoSelection, .protocol2 = 5},
         "FF FF FFFFFFFF 0000 FFFFFFFF 0000 FFFFFFFF FFFFFFFF FFFFFFFF"},
        // Only the low 16 bits of a port are stored: 70000 = 0x11170.
        {"port low bits", LanRecord{.port1 = "70000", .port2 = "-1"},
         "01 01 FFFFFFFF 7011 FFFFFFFF FFFF FFFFFFFF FFFFFFFF FFFFFFFF"},
        {"port leading digits", LanRecord{.port1 = "12ab", .port2 = "abc"},
         "01 01 FFFFFFFF 0C00 FFFFFFFF 0000 FFFFFFFF FFFFFFFF FFFFFFFF"},
        // inet_addr: shortened form 1.2.3 is 1.2.0.3; a leading space or a part over 255 is
        // rejected, which cannot be told from 255.255.255.255.
        {"address forms",
         LanRecord{.targetIp1 = "1.2.3",
                   .targetIp2 = " 1.2.3.4",
                   .ownIp = "1.2.3.256",
                   .mask = "255.255.255.255",
                   .gateway = "0.0.0.0"},
         "01 01 03000201 0000 FFFFFFFF 0000 FFFFFFFF FFFFFFFF 00000000"},
    };
    for (const auto& c : cases) {
        const QByteArray block = encodeLan(c.record);
        EXPECT_EQ(block.size(), kLanLength) << c.name;
        EXPECT_EQ(block.toHex(' '), hex(c.block).toHex(' ')) << c.name;
    }
}

TEST(LanBlock, Decodes) {
    const struct {
        const char* name;
        const char* block;
        LanRecord record;
    } cases[] = {
        {"full", kFullBlock, fullRecord()},
        {"zeros", "00 00 00000000 0000 00000000 0000 00000000 00000000 00000000",
         LanRecord{.protocol1 = 0,
                   .protocol2 = 0,
                   .targetIp1 = "0.0.0.0",
                   .port1 = "0",
                   .targetIp2 = "0.0.0.0",
                   .port2 = "0",
                   .ownIp = "0.0.0.0",
                   .mask = "0.0.0.0",
                   .gateway = "0.0.0.0"}},
        // Codes 5 and up are no list index; bytes and ports read unsigned.
        {"codes out of the list", "05 FF FFFFFFFF 8000 80000001 FFFF FFFFFFFF FEFFFFFF 7F000080",
         LanRecord{.protocol1 = kNoSelection,
                   .protocol2 = kNoSelection,
                   .targetIp1 = "255.255.255.255",
                   .port1 = "128",
                   .targetIp2 = "1.0.0.128",
                   .port2 = "65535",
                   .ownIp = "255.255.255.255",
                   .mask = "255.255.255.254",
                   .gateway = "128.0.0.127"}},
        {"last list item", "04 03 0A01A8C0 5000 00000000 0000 00000000 00000000 00000000",
         LanRecord{.protocol1 = kLanChannelOff,
                   .protocol2 = kLanUdpServer,
                   .targetIp1 = "192.168.1.10",
                   .port1 = "80",
                   .targetIp2 = "0.0.0.0",
                   .port2 = "0",
                   .ownIp = "0.0.0.0",
                   .mask = "0.0.0.0",
                   .gateway = "0.0.0.0"}},
        // Bytes past a short payload read as zero, as in the zero-filled receive buffer.
        {"short payload", "02 03 0A01",
         LanRecord{.protocol1 = kLanUdpClient,
                   .protocol2 = kLanUdpServer,
                   .targetIp1 = "0.0.1.10",
                   .port1 = "0",
                   .targetIp2 = "0.0.0.0",
                   .port2 = "0",
                   .ownIp = "0.0.0.0",
                   .mask = "0.0.0.0",
                   .gateway = "0.0.0.0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeLan(hex(c.block)), c.record) << c.name;
}

TEST(LanBlock, RoundTrips) {
    // What a query shows, a set sends back unchanged.
    const QByteArray blocks[] = {
        hex(kFullBlock),
        hex("03 02 C0A80101 3412 7F000001 0100 0A01A8C0 00FFFFFF 0101A8C0"),
        hex("00 00 00000000 0000 00000000 0000 00000000 00000000 00000000"),
    };
    for (const QByteArray& block : blocks)
        EXPECT_EQ(encodeLan(decodeLan(block)).toHex(' '), block.toHex(' '));

    // Own address typed as 192.168.1.10 is sent as 0A 01 A8 C0 and shown again as typed.
    const LanRecord typed{.ownIp = "192.168.1.10"};
    const QByteArray sent = encodeLan(typed);
    EXPECT_EQ(sent.mid(14, 4).toHex(' '), QByteArray("0a 01 a8 c0"));
    EXPECT_EQ(decodeLan(sent).ownIp, QStringLiteral("192.168.1.10"));

    // A code the lists do not have is not sent back: it shows as no selection, sent as FF.
    const QByteArray unknown = encodeLan(decodeLan(hex("07 05")));
    EXPECT_EQ(unknown.first(2).toHex(' '), QByteArray("ff ff"));
}
