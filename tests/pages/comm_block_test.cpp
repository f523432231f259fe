#include "comm_block.h"
#include "hex.h"

#include <gtest/gtest.h>

using namespace velqo;

namespace {

using velqo::test::hex;

// A NetBlock: bytes at their payload offsets over zeros.
QByteArray netBlock(std::initializer_list<std::pair<int, const char*>> at) {
    QByteArray b(kNetLength, '\0');
    for (const auto& [offset, bytes] : at)
        b.replace(offset, hex(bytes).size(), hex(bytes));
    return b;
}

} // namespace

TEST(CommBlock, DecodesTheCloudBlock) {
    //                       b  f  station cl -- -- term  group       ---------- proto
    const CloudRecord r = decodeCloud(hex("0b 02 01 2c 01 00 00 30 39 00 01 00 00 0000000000 05"));
    EXPECT_EQ(r.baud1, 8); // code 11: "115200"
    EXPECT_EQ(r.format1, 2);
    EXPECT_EQ(r.station, QStringLiteral("300"));
    EXPECT_EQ(r.modbusAddress, QStringLiteral("44"));
    EXPECT_TRUE(r.cloudServer);
    EXPECT_EQ(r.terminalId, QStringLiteral("12345"));
    EXPECT_EQ(r.group, QStringLiteral("65536")); // all 32 bits
    EXPECT_FALSE(r.tcp);                         // any non-zero protocol is UDP
    EXPECT_EQ(decodeCloud(hex("0b 00 00 00 00 00 00 00 00 ff ff ff fe")).group,
              QStringLiteral("-2")); // signed
    // Codes outside the lists: no selection.
    const CloudRecord bad = decodeCloud(hex("02 08"));
    EXPECT_EQ(bad.baud1, kNoSelection);
    EXPECT_EQ(bad.format1, kNoSelection);
    EXPECT_EQ(decodeCloud(hex("0c")).baud1, kNoSelection);
    EXPECT_TRUE(decodeCloud(QByteArray()).tcp); // a short reply reads as zeros: TCP
}

TEST(CommBlock, DecodesTheNetBlock) {
    const NetRecord r = decodeNet(netBlock({
        {0, "0256512000 01"}, {6, "86"}, {7, "c0a80164"}, {11, "ffffff00"}, {15, "c0a80101"},
        {19, "72727272"}, {23, "00 04"}, {26, "0a000005"}, {30, "5000"}, {32, "c0a80114"},
        {36, "401f"}, {44, "0b"}, {45, "6578616d706c652e636f6d"}, // "example.com"
    }));
    EXPECT_EQ(r.mac, QStringLiteral("02-56-51-20-00-01"));
    EXPECT_TRUE(r.autoIp);
    EXPECT_TRUE(r.channel1);
    EXPECT_TRUE(r.channel2);
    EXPECT_EQ(r.localIp, QStringLiteral("192.168.1.100"));
    EXPECT_EQ(r.mask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(r.gateway, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(r.dns, QStringLiteral("114.114.114.114"));
    EXPECT_EQ(r.protocol1, 0);
    EXPECT_EQ(r.protocol2, kNoSelection);
    EXPECT_EQ(r.target1, QStringLiteral("10.0.0.5")); // an address wins over the name
    EXPECT_EQ(r.port1, QStringLiteral("80"));
    EXPECT_EQ(r.target2, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(r.port2, QStringLiteral("8000"));
}

TEST(CommBlock, ChannelOneTargetIsTheNameWhenTheAddressIsZero) {
    const struct {
        const char* length;
        const char* name;
        const char* shown;
    } cases[] = {
        {"0b", "6578616d706c652e636f6d", "example.com"},
        {"07", "6578616d706c652e636f6d", "example"}, // cut to the length byte
        {"0b", "6578616d00706c65", "exam"},           // up to the first zero
        {"ff", "6162", "ab"},                         // a length past the field reads no further
        {"00", "6162", ""},
    };
    for (const auto& c : cases) {
        const NetRecord r = decodeNet(netBlock({{44, c.length}, {45, c.name}}));
        EXPECT_EQ(r.target1, QString::fromLatin1(c.shown)) << c.length << " " << c.name;
    }
    // The full 59 bytes, no zero after them.
    const NetRecord full = decodeNet(netBlock({{44, "3b"}}).replace(45, 59, QByteArray(59, 'a')));
    EXPECT_EQ(full.target1, QString(59, u'a'));
}

TEST(CommBlock, DecodesThePortBlock) {
    QByteArray b = hex("04 07 0a 03");
    b.resize(kPortLength, '\0');
    b[68] = 2;
    EXPECT_EQ(decodePort(b), (PortRecord{1, 7, 7, 3, true}));
    EXPECT_EQ(decodePort(hex("00 08 0b ff")), (PortRecord{kNoSelection, kNoSelection, 8,
                                                          kNoSelection, false}));
}

TEST(CommBlock, EncodesTheWriteRanges) {
    CloudRecord cloud{.baud1 = 3, .format1 = 6, .station = "300", .cloudServer = true,
                      .group = "65536", .tcp = true};
    EXPECT_EQ(encodeCloudHead(cloud).toHex(' '), "06 06 01 2c 01");
    EXPECT_EQ(encodeGroup(cloud).toHex(' '), "00 01 00 00"); // all 32 bits, big-endian
    EXPECT_EQ(encodeProtocol(cloud).toHex(' '), "00");
    cloud = CloudRecord{.baud1 = kNoSelection, .format1 = kNoSelection, .group = "-2"};
    EXPECT_EQ(encodeCloudHead(cloud).toHex(' '), "02 ff 00 00 00"); // empty station: 0
    EXPECT_EQ(encodeGroup(cloud).toHex(' '), "ff ff ff fe");
    EXPECT_EQ(encodeProtocol(cloud).toHex(' '), "01"); // neither radio checked: UDP
    EXPECT_EQ(encodeGroup(CloudRecord{.group = "4660"}).toHex(' '), "00 00 12 34");

    const PortRecord ports{1, 7, kNoSelection, kNoSelection, true};
    EXPECT_EQ(encodePorts(ports).toHex(' '), "04 07 02 ff");
    EXPECT_EQ(encodeOptOut(ports).toHex(' '), "01");
    EXPECT_EQ(encodeOptOut(PortRecord{}).toHex(' '), "00");
}

TEST(CommBlock, EncodesTheNetworkSettings) {
    const struct {
        NetRecord record;
        const char* bytes;
    } cases[] = {
        // Empty edits: local IP 0.0.0.0 (it failed the dotted test), others as inet_addr's
        // rejection, 255.255.255.255.
        {NetRecord{}, "00 00000000 ffffffff ffffffff ffffffff 01 01"},
        {NetRecord{.autoIp = true, .channel1 = true, .channel2 = true, .localIp = " 10.0.0.1 ",
                   .mask = "255.255.255.0", .gateway = "10.0.0.254", .dns = "8.8.8.8",
                   .protocol1 = 3, .protocol2 = kNoSelection},
         "86 0a000001 ffffff00 0a0000fe 08080808 03 ff"},
        // The local IP as the dotted test reads it: 1.2.3.010 is 1.2.3.10, not octal.
        {NetRecord{.localIp = "1.2.3.010", .mask = "1.2.3"}, "00 0102030a 01020003 ffffffff ffffffff 01 01"},
        {NetRecord{.localIp = "1.2.3"}, "00 00000000 ffffffff ffffffff ffffffff 01 01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeNetSettings(c.record).toHex(), hex(c.bytes).toHex()) << c.bytes;
}

TEST(CommBlock, ChannelTargetsAndTheNameRange) {
    const struct {
        const char* target1;
        const char* targets;  // the 12-byte range
        bool nameWritten;
        const char* name;     // the 60-byte range's first bytes, when written
    } cases[] = {
        {"192.168.1.10", "c0a8010a 5000 0a000005 401f", false, ""},
        {" 10.0.0.1", "0a000001 5000 0a000005 401f", false, ""}, // inet_addr: 255.255.255.255
        {"1.2.3.010", "0102030a 5000 0a000005 401f", false, ""}, // inet_addr: octal 1.2.3.8
        // A host name: the address is written as 0.0.0.0, which tells the device to use it.
        {"example.com", "00000000 5000 0a000005 401f", true, "0b6578616d706c652e636f6d00"},
        // The address 0.0.0.0 means "use the name": an empty name is written with it.
        {"0.0.0.0", "00000000 5000 0a000005 401f", true, "0000"},
        {"", "00000000 5000 0a000005 401f", true, "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target1);
        const NetRecord r{.target1 = c.target1, .port1 = "80", .target2 = "10.0.0.5",
                          .port2 = "8000"};
        EXPECT_EQ(encodeTargets(r).toHex(), hex(c.targets).toHex());
        EXPECT_EQ(writesTargetName(r), c.nameWritten);
        if (!c.nameWritten)
            continue;
        const QByteArray name = encodeTargetName(r);
        ASSERT_EQ(name.size(), 60);
        EXPECT_EQ(name.left(hex(c.name).size()).toHex(), hex(c.name).toHex());
        EXPECT_EQ(name.mid(hex(c.name).size()), QByteArray(60 - hex(c.name).size(), '\0'));
    }
    // Ports: the low 16 bits little-endian (the edit's bound keeps them at most 65535).
    EXPECT_EQ(encodeTargets(NetRecord{.target1 = "1.1.1.1", .port1 = "65535"}).mid(4, 2).toHex(),
              "ffff");
}

TEST(CommBlock, TargetNameCapacityCountsBytes) {
    const QString ascii59(59, u'a');
    EXPECT_TRUE(targetNameFits(NetRecord{.target1 = ascii59}));
    EXPECT_EQ(encodeTargetName(NetRecord{.target1 = ascii59}).at(0), char(59));
    EXPECT_FALSE(targetNameFits(NetRecord{.target1 = ascii59 + u'a'}));
    // Twenty Chinese characters are 40 GBK bytes; thirty are 60 and do not fit.
    const QString cjk20 = QString(20, QChar(0x4E2D));
    EXPECT_TRUE(targetNameFits(NetRecord{.target1 = cjk20}));
    EXPECT_EQ(encodeTargetName(NetRecord{.target1 = cjk20}).at(0), char(40));
    EXPECT_FALSE(targetNameFits(NetRecord{.target1 = QString(30, QChar(0x4E2D))}));
    // An address is never a name, whatever its length.
    EXPECT_TRUE(targetNameFits(NetRecord{.target1 = "  192.168.100.200" + QString(60, u' ')}));
}
