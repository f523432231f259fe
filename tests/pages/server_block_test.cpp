#include "server_block.h"

#include "qt_print.h"
#include "server_samples.h"

#include "frames.h"
#include "text.h"
#include "hex.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace velqo {

void PrintTo(const ServerRecord& r, std::ostream* os) {
    *os << "{station " << qPrintable(r.station) << ", counts " << qPrintable(r.loginFailures) << "/"
        << qPrintable(r.loginInterval) << "/" << qPrintable(r.heartbeatFailures) << "/"
        << qPrintable(r.heartbeatInterval) << (r.tcp ? ", TCP " : ", UDP ") << qPrintable(r.mainIp)
        << ":" << qPrintable(r.mainPort) << " " << qPrintable(r.mainDomain)
        << (r.backup ? ", backup " : ", no backup ") << qPrintable(r.backupIp) << ":"
        << qPrintable(r.backupPort) << " " << qPrintable(r.backupDomain) << "}";
}

void PrintTo(const PacketGroup& g, std::ostream* os) {
    *os << "{" << (g.enabled ? "on" : "off") << (g.hex ? " hex " : " text ")
        << g.packet.toHex(' ').constData() << " | " << g.response.toHex(' ').constData() << "}";
}

void PrintTo(const PacketRecord& r, std::ostream* os) {
    *os << "{APN " << (r.apnEnabled ? "on " : "off ") << qPrintable(r.apn) << ", login ";
    PrintTo(r.login, os);
    *os << ", heartbeat ";
    PrintTo(r.heartbeat, os);
    *os << ", header ";
    PrintTo(r.header, os);
    *os << ", answer ";
    PrintTo(r.answer, os);
    *os << "}";
}

} // namespace velqo

using namespace velqo;

namespace {

using velqo::test::hex;

// A block of size bytes with the given bytes at payload offsets.
class Block {
public:
    explicit Block(int size) : b_(size, '\0') {}
    Block& at(int offset, const QByteArray& bytes) {
        b_.replace(offset, bytes.size(), bytes);
        return *this;
    }
    Block& text(int lengthOffset, const QByteArray& bytes) {
        b_[lengthOffset] = char(bytes.size());
        return at(lengthOffset + 1, bytes);
    }
    operator QByteArray() const { return b_; }

private:
    QByteArray b_;
};

QByteArray q1Full() {
    return Block(kServerQ1Length)
        .at(0, hex("01 2C"))
        .at(2, hex("FF FF FF FF FF FF FF FF FF")) // not ours
        .at(11, hex("03 1E 05 3C"))
        .at(15, hex("FF")) // not ours
        .at(16, hex("00"))
        .at(17, hex("04 03 A8 C0"))
        .at(21, hex("90 1F"))
        .text(23, "iot.example.com")
        .at(83, hex("01"))
        .at(84, hex("14 0A 62 2F"))
        .at(88, hex("2A 23"))
        .text(90, toAnsi(u"备用.example.cn"));
}

// The record q1Full() shows as.
ServerRecord q1FullRecord() {
    return velqo::test::sampleServer();
}

// Q1 assembled from the three write ranges over a block of not-ours bytes.
QByteArray q1From(const ServerRecord& r, QByteArray base = QByteArray(kServerQ1Length, '\x5A')) {
    base.replace(kStationOffset - kServerQ1Offset, 2, encodeStation(r));
    base.replace(kCountsOffset - kServerQ1Offset, 4, encodeCounts(r));
    base.replace(kServersOffset - kServerQ1Offset, 134, encodeServers(r));
    return base;
}

} // namespace

TEST(ServerBlock, RequestsAndWriteRanges) {
    EXPECT_EQ(readRequest(kServerArea, kServerQ1Offset, kServerQ1Length).first(14).toHex(' '),
              QByteArray("4f 3f 2f 1f 5f 6f ff fe 01 02 08 00 96 00"));
    EXPECT_EQ(readRequest(kServerArea, kServerQ2Offset, kServerQ2Length).first(14).toHex(' '),
              QByteArray("4f 3f 2f 1f 5f 6f ff fe 01 02 48 01 a5 00"));
    const ServerRecord s = q1FullRecord();
    const PacketRecord p;
    const struct {
        quint16 offset;
        QByteArray payload;
        int length;
    } writes[] = {
        {kStationOffset, encodeStation(s), 2},   {kCountsOffset, encodeCounts(s), 4},
        {kServersOffset, encodeServers(s), 134}, {kApnOffset, encodeApn(p), 60},
        {kPacketsOffset, encodePackets(p), 104},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.offset);
        EXPECT_EQ(w.payload.size(), w.length);
        EXPECT_EQ(writeRequest(kServerArea, w.offset, w.payload).size(), 16 + w.length);
    }
    // The longest request of the tool still fits the transmit frame.
    EXPECT_EQ(writeRequest(kServerArea, kServersOffset, encodeServers(s)).size(), kTxFrameSize);
}

TEST(ServerBlock, DecodesQ1) {
    EXPECT_EQ(decodeServer(q1Full()), q1FullRecord());

    const struct {
        const char* name;
        QByteArray block;
        ServerRecord expected;
    } cases[] = {
        {"all zero",
         QByteArray(kServerQ1Length, '\0'),
         {.station = "0",
          .loginFailures = "0",
          .loginInterval = "0",
          .heartbeatFailures = "0",
          .heartbeatInterval = "0",
          .tcp = true,
          .mainIp = "0.0.0.0",
          .mainPort = "0",
          .backupIp = "0.0.0.0",
          .backupPort = "0"}},
        {"short view reads as zeros",
         hex("FF FF"),
         {.station = "65535",
          .loginFailures = "0",
          .loginInterval = "0",
          .heartbeatFailures = "0",
          .heartbeatInterval = "0",
          .tcp = true,
          .mainIp = "0.0.0.0",
          .mainPort = "0",
          .backupIp = "0.0.0.0",
          .backupPort = "0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeServer(c.block), c.expected) << c.name;

    // Single fields changed in the full block.
    QByteArray b = q1Full();
    b[16] = 5; // any protocol code but 0 shows UDP
    EXPECT_FALSE(decodeServer(b).tcp);
    b[16] = 1;
    EXPECT_FALSE(decodeServer(b).tcp);
    b[83] = 0;
    EXPECT_FALSE(decodeServer(b).backup);
    b.replace(17, 4, hex("FF FF FF FF"));
    b.replace(21, 2, hex("FF FF"));
    EXPECT_EQ(decodeServer(b).mainIp, QStringLiteral("255.255.255.255"));
    EXPECT_EQ(decodeServer(b).mainPort, QStringLiteral("65535"));
}

TEST(ServerBlock, DomainLengthsNeverReadPastTheirArea) {
    // A length byte of 200 with a full area: the 59 bytes of the area, not the backup flag after.
    QByteArray b = Block(kServerQ1Length)
                       .at(23, hex("C8"))
                       .at(24, QByteArray(59, 'a'))
                       .at(83, hex("01"))
                       .at(90, hex("FF"))
                       .at(91, QByteArray(59, 'b'));
    const ServerRecord r = decodeServer(b);
    EXPECT_EQ(r.mainDomain, QString(59, u'a'));
    EXPECT_EQ(r.backupDomain, QString(59, u'b'));
    // A length shorter than the text shows only its bytes; a zero byte ends the text.
    b = Block(kServerQ1Length)
            .at(23, hex("03"))
            .at(24, "abcdef")
            .at(90, hex("05"))
            .at(91, "ab\0cd");
    EXPECT_EQ(decodeServer(b).mainDomain, QStringLiteral("abc"));
    EXPECT_EQ(decodeServer(b).backupDomain, QStringLiteral("ab"));
}

TEST(ServerBlock, EncodesQ1Ranges) {
    const ServerRecord full = q1FullRecord();
    EXPECT_EQ(encodeStation(full).toHex(' '), QByteArray("01 2c"));
    EXPECT_EQ(encodeCounts(full).toHex(' '), QByteArray("03 1e 05 3c"));
    const QByteArray w3 = encodeServers(full);
    EXPECT_EQ(w3, q1Full().mid(16));

    const struct {
        const char* name;
        ServerRecord record;
        int offset; // into W3, or -1 for W1, -2 for W2
        const char* bytes;
    } cases[] = {
        {"station 300", {.station = "300"}, -1, "01 2C"},
        {"station 65535", {.station = "65535"}, -1, "FF FF"},
        {"station empty", {}, -1, "00 00"},
        {"station low 16 bits", {.station = "65537"}, -1, "00 01"},
        {"counts",
         {.loginFailures = "255",
          .loginInterval = "0",
          .heartbeatFailures = "7",
          .heartbeatInterval = "x"},
         -2,
         "FF 00 07 00"},
        {"UDP when TCP is not checked", {.tcp = false}, 0, "01"},
        {"TCP", {.tcp = true}, 0, "00"},
        {"address last octet first", {.mainIp = "192.168.3.4"}, 1, "04 03 A8 C0"},
        {"rejected address", {.mainIp = "abc"}, 1, "FF FF FF FF"},
        {"empty address", {.mainIp = ""}, 1, "FF FF FF FF"},
        {"port 8080", {.mainPort = "8080"}, 5, "90 1F"},
        {"port 65535", {.mainPort = "65535"}, 5, "FF FF"},
        {"backup flag", {.backup = true}, 67, "01"},
        {"backup written whatever its box",
         {.backup = false, .backupIp = "1.2.3.4", .backupPort = "502"},
         67,
         "00 04 03 02 01 F6 01"},
        {"GBK domain", {.mainDomain = QStringLiteral("云.cn")}, 7, "05 D4 C6 2E 63 6E 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray block = c.offset == -1   ? encodeStation(c.record)
                                 : c.offset == -2 ? encodeCounts(c.record)
                                                  : encodeServers(c.record);
        const QByteArray want = hex(c.bytes);
        EXPECT_EQ(block.mid(qMax(c.offset, 0), want.size()).toHex(' '), want.toHex(' '));
    }
}

TEST(ServerBlock, Q1RoundTrips) {
    const ServerRecord records[] = {
        q1FullRecord(),
        {.station = "65535",
         .loginFailures = "255",
         .loginInterval = "255",
         .heartbeatFailures = "0",
         .heartbeatInterval = "1",
         .tcp = false,
         .mainIp = "255.255.255.255",
         .mainPort = "0",
         .mainDomain = QString(59, u'x'),
         .backup = false,
         .backupIp = "0.0.0.0",
         .backupPort = "65535",
         .backupDomain = QString(29, u'中') + "z"},
    };
    for (const ServerRecord& r : records) {
        const QByteArray block = q1From(r);
        EXPECT_EQ(decodeServer(block), r);
        // Bytes 2-10 and 15 are never written.
        EXPECT_EQ(block.mid(2, 9), QByteArray(9, '\x5A'));
        EXPECT_EQ(block[15], '\x5A');
    }
}

TEST(ServerBlock, AnOverlongDomainIsCutAtAWholeCharacterNeverPastItsArea) {
    // 30 double-byte characters are 60 bytes: 29 of them (58 bytes) fit.
    const ServerRecord r{
        .mainDomain = QString(30, u'中'), .backup = true, .backupDomain = QString(70, u'b')};
    const QByteArray w3 = encodeServers(r);
    ASSERT_EQ(w3.size(), 134);
    EXPECT_EQ(quint8(w3[7]), 58);
    EXPECT_EQ(fromAnsi(w3.mid(8, 58)), QString(29, u'中'));
    EXPECT_EQ(w3[8 + 58], '\0');
    EXPECT_EQ(w3[67], '\x01'); // the backup flag after the area is untouched
    EXPECT_EQ(quint8(w3[74]), 59);
    EXPECT_EQ(w3.mid(75), QByteArray(59, 'b'));
}

TEST(ServerBlock, DecodesQ2) {
    const QByteArray empty(kServerQ2Length, '\0');
    // All lengths 0: every group and the APN off, whatever the content areas hold.
    QByteArray garbage = QByteArray(kServerQ2Length, 'g');
    for (int len : {0, 61, 93, 101, 117, 125, 141, 149})
        garbage[len] = 0;
    for (const QByteArray& b : {empty, garbage}) {
        const PacketRecord r = decodePackets(b);
        EXPECT_EQ(r, PacketRecord{});
    }

    // A group holds every used byte: past a zero byte and outside the code page too.
    const QByteArray q2 = Block(kServerQ2Length)
                              .text(0, "CMNET")
                              .at(60, hex("01")) // not ours
                              .text(61, "RK20-0001")
                              .text(93, "OK")
                              .text(117, hex("01 00 FF"))
                              .text(141, "ACK")
                              .text(149, hex("CD B7"));
    const PacketRecord r = decodePackets(q2);
    EXPECT_EQ(r, (PacketRecord{.apnEnabled = true,
                               .apn = "CMNET",
                               .login = {true, false, "RK20-0001", "OK"},
                               .heartbeat = {true, false, "", hex("01 00 FF")},
                               .header = {true, false, hex("CD B7"), ""},
                               .answer = {true, false, "", "ACK"}}));

    // The query's read leaves the hex flags as they stood: only the bytes come from Q2.
    ServerPageRecord shown{.packets = {.login = {false, true, "x", ""}, .answer = {true, true}}};
    kServerReads[kServerQ2Read].decode(shown, q2);
    PacketRecord typed = r;
    typed.login.hex = true;
    typed.answer.hex = true;
    EXPECT_EQ(shown.packets, typed);
}

TEST(ServerBlock, Q2LengthsAboveCapacityStopAtTheArea) {
    const struct {
        int length;   // offset of the length byte
        int capacity; // its area
    } fields[] = {{0, 59}, {61, 31}, {93, 7}, {101, 15}, {117, 7}, {125, 15}, {141, 7}, {149, 15}};
    QByteArray b(kServerQ2Length, '\0');
    for (const auto& f : fields) {
        b[f.length] = char(0xFF);
        b.replace(f.length + 1, f.capacity, QByteArray(f.capacity, 'k'));
    }
    const PacketRecord t = decodePackets(b);
    EXPECT_EQ(t.apn, QString(59, u'k'));
    EXPECT_EQ(t.login.packet, QByteArray(31, 'k'));
    EXPECT_EQ(t.login.response, QByteArray(7, 'k'));
    EXPECT_EQ(t.heartbeat.packet, QByteArray(15, 'k'));
    EXPECT_EQ(t.heartbeat.response, QByteArray(7, 'k'));
    EXPECT_EQ(t.answer.packet, QByteArray(15, 'k'));
    EXPECT_EQ(t.answer.response, QByteArray(7, 'k'));
    EXPECT_EQ(t.header.packet, QByteArray(15, 'k'));
}

TEST(ServerBlock, EncodesTheApn) {
    const struct {
        const char* name;
        PacketRecord record;
        QByteArray head; // the leading bytes; the rest of the 60 is zero
    } cases[] = {
        {"unchecked: 60 zero bytes", {.apnEnabled = false, .apn = "CMNET"}, {}},
        {"checked", {.apnEnabled = true, .apn = "CMNET"}, hex("05") + "CMNET"},
        {"checked, empty", {.apnEnabled = true}, {}},
        {"59 bytes fill the area",
         {.apnEnabled = true, .apn = QString(59, u'a')},
         hex("3B") + QByteArray(59, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray want = c.head;
        want.append(QByteArray(60 - want.size(), '\0'));
        EXPECT_EQ(encodeApn(c.record).toHex(' '), want.toHex(' '));
    }
}

TEST(ServerBlock, EncodesThePackets) {
    // W5 offsets: login 0, login response 32, heartbeat 40, heartbeat response 56,
    // answer 64, answer response 80, data header 88.
    const QByteArray bytes31 = hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"
                                   "11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
    const QByteArray zhong = hex("D6 D0"); // 中
    const struct {
        const char* name;
        PacketRecord record;
        std::vector<std::pair<int, QByteArray>> bytes; // everything else zero
    } cases[] = {
        {"nothing enabled",
         {.login = {false, false, "RK20", "OK"},
          .heartbeat = {false, true, hex("01"), hex("02")},
          .header = {false, false, "H", ""},
          .answer = {false, false, "A", "B"}},
         {}},
        {"hex login 01 02 03",
         {.login = {true, true, hex("01 02 03"), ""}},
         {{0, hex("03 01 02 03")}}},
        {"32 hex bytes stop at 31",
         {.login = {true, true, bytes31 + hex("07"), hex("AA")}},
         {{0, hex("1F") + bytes31}, {32, hex("01 AA")}}},
        {"hex bytes are written as they are, outside the code page too",
         {.header = {true, true, hex("00 80 FF"), ""}},
         {{88, hex("03 00 80 FF")}}},
        {"text fields",
         {.login = {true, false, "RK20-0001", "OK"},
          .heartbeat = {true, false, "PING", "PONG"},
          .header = {true, false, hex("CD B7"), "ignored"},
          .answer = {true, false, "ASK", "ACK"}},
         {{0, hex("09") + "RK20-0001"},
          {32, hex("02") + "OK"},
          {40, hex("04") + "PING"},
          {56, hex("04") + "PONG"},
          {64, hex("03") + "ASK"},
          {80, hex("03") + "ACK"},
          {88, hex("02 CD B7")}}},
        {"hex responses stop at 7",
         {.answer = {true, true, hex("41 54"), hex("01 02 03 04 05 06 07 08 09")}},
         {{64, hex("02 41 54")}, {80, hex("07 01 02 03 04 05 06 07")}}},
        {"text past the capacity stops at the last whole character",
         {.heartbeat = {true, false, zhong.repeated(8), "AB" + zhong.repeated(3)}},
         {{40, hex("0E") + zhong.repeated(7)}, {56, hex("06 41 42 D6 D0 D6 D0")}}},
        {"only the enabled group",
         {.heartbeat = {true, false, "PING", ""}, .answer = {false, false, "ASK", "ACK"}},
         {{40, hex("04") + "PING"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray want(104, '\0');
        for (const auto& [offset, bytes] : c.bytes)
            want.replace(offset, bytes.size(), bytes);
        EXPECT_EQ(encodePackets(c.record).toHex(' '), want.toHex(' '));
    }
}

TEST(ServerBlock, PacketsRoundTripInBothNotations) {
    const PacketRecord records[] = {
        {.apnEnabled = true,
         .apn = "cmiot",
         .login = {true, false, QByteArray(31, 'L'), "OK"},
         .heartbeat = {true, false, hex("D0 C4 CC F8"), "PONG"}, // 心跳
         .header = {true, false, "##", ""},
         .answer = {true, false, QByteArray(15, 'a'), QByteArray(7, 'r')}},
        {.login = {true, true, hex("00 FF 80"), hex("7F")},
         .heartbeat = {true, true, hex("41 54"), hex("4F 4B")},
         .header = {true, true, hex("AA 55"), ""},
         .answer = {true, true, hex("01"), hex("02")}},
    };
    for (const PacketRecord& r : records) {
        QByteArray q2(kServerQ2Length, '\x33');
        q2.replace(0, 60, encodeApn(r));
        q2.replace(61, 104, encodePackets(r));
        EXPECT_EQ(typedAs(decodePackets(q2), r), r);
        EXPECT_EQ(q2[60], '\x33'); // 0x0184 is never written
    }
}

TEST(ServerBlock, FirstOverlongTextFieldOfASet) {
    const QString fits59(59, u'd');
    const QString over59(60, u'd');
    const struct {
        const char* name;
        ServerRecord server;
        PacketRecord packets;
        std::optional<TextField> expected;
    } cases[] = {
        {"all fit",
         {.mainDomain = fits59, .backupDomain = fits59},
         {.apnEnabled = true,
          .apn = fits59,
          .login = {true, false, QByteArray(31, 'p'), "1234567"}},
         std::nullopt},
        {"main domain", {.mainDomain = over59}, {}, TextField::MainDomain},
        {"backup domain, also when the backup is off",
         {.backup = false, .backupDomain = over59},
         {},
         TextField::BackupDomain},
        {"GBK bytes count, not characters",
         {.mainDomain = QString(30, u'中')},
         {},
         TextField::MainDomain},
        {"APN off is not written", {}, {.apnEnabled = false, .apn = over59}, std::nullopt},
        {"APN on", {}, {.apnEnabled = true, .apn = over59}, TextField::Apn},
        {"disabled group is not written",
         {},
         {.login = {false, false, QByteArray(32, 'p'), ""}},
         std::nullopt},
        {"login packet",
         {},
         {.login = {true, false, QByteArray(32, 'p'), ""}},
         TextField::LoginPacket},
        {"login response", {}, {.login = {true, false, "", "12345678"}}, TextField::LoginResponse},
        {"heartbeat GBK",
         {},
         {.heartbeat = {true, false, hex("D0 C4").repeated(8), ""}},
         TextField::HeartbeatPacket},
        {"heartbeat response",
         {},
         {.heartbeat = {true, false, "", "PONGPONG"}},
         TextField::HeartbeatResponse},
        {"data header",
         {},
         {.header = {true, false, QByteArray(16, 'h'), ""}},
         TextField::DataHeader},
        {"answer packet",
         {},
         {.answer = {true, false, QByteArray(16, 'a'), ""}},
         TextField::AnswerPacket},
        {"answer response",
         {},
         {.answer = {true, false, "", "ACKACKAC"}},
         TextField::AnswerResponse},
        {"hex bytes stop at their capacity",
         {},
         {.login = {true, true, QByteArray(100, '\x11'), ""}},
         std::nullopt},
        {"the first in page order",
         {.backupDomain = over59},
         {.answer = {true, false, QByteArray(16, 'a'), ""}},
         TextField::BackupDomain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstOverlong(c.server, c.packets), c.expected) << c.name;
}

TEST(ServerBlock, TextBytesCountTheFieldsNotation) {
    EXPECT_EQ(textBytes(QStringLiteral("中文ab"), false).size(), 6);
    EXPECT_EQ(textBytes(QStringLiteral("01 02 03"), false).size(), 8);
    EXPECT_EQ(textBytes(QStringLiteral("01 02 03"), true).size(), 3);
    // Past any capacity in hex mode, for the count the page shows.
    EXPECT_EQ(textBytes(QString(80, u'f'), true).size(), 40);
}
