/*
 * Checks how captured frames and line events are turned into text: kindText and decodedText read a
 * frame, resultText, verdictWord and isFault judge a record, and trafficJsonLine packs a record
 * into one line of JSON. The frame tests are tables of hand-written bytes, each made into a
 * TrafficRecord by frame() and compared by expectDecoded(). The verdict table sets record fields
 * instead and leaves the bytes empty. The tests share no state, so rows and tests can be added in
 * any order.
 */
#include "traffic_decode.h"
#include "traffic_json.h"
#include "hex.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

using namespace velqo;

namespace {

using velqo::test::hex;

// Leaves event, send, sends and exceptionCode at the defaults of TrafficRecord, so a test that
// needs one of them sets it afterwards. The decoding tables also leave the verdict at None.
TrafficRecord frame(Direction dir, TrafficKind kind, const QByteArray& bytes,
                    Verdict verdict = Verdict::None) {
    TrafficRecord r;
    r.direction = dir;
    r.kind = kind;
    r.bytes = bytes;
    r.verdict = verdict;
    return r;
}

// The frame is a QByteArray rather than a hex string so that a row can splice repeated bytes or
// plain text between hex parts.
struct DecodeCase {
    const char* name;
    Direction dir;
    TrafficKind kind;
    QByteArray bytes;
    const char* kindText;
    const char* decoded;
};

// Compares with EXPECT rather than ASSERT, so a wrong row does not hide the rows after it; the
// trace puts the row's name in the failure message.
void expectDecoded(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TrafficRecord r = frame(c.dir, c.kind, c.bytes);
        EXPECT_EQ(kindText(r), QString::fromUtf8(c.kindText));
        EXPECT_EQ(decodedText(r), QString::fromUtf8(c.decoded));
    }
}

constexpr auto Tx = Direction::Tx;
constexpr auto Rx = Direction::Rx;

// After the eight prefix bytes come area, command, offset and length, the last two low byte first:
// 01 02 2601 1A00 is area 1, command 2, offset 0x0126, length 0x001A = 26. These 14 bytes are
// enough for a full reading, as the write reply shows; 10 bytes give just the incomplete text with
// the byte count. An unknown command is shown by its number, and bytes without the prefix are
// reported as unreadable.
TEST(TrafficDecode, ParameterFrames) {
    expectDecoded({
        {"read request", Tx, TrafficKind::ParamRead, hex("4F3F2F1F5F6FFFFE 01 02 2601 1A00 E2BF"),
         "参数读", "区01 读 偏移0x0126 长度26"},
        {"read reply", Rx, TrafficKind::ParamRead,
         hex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, '\x11') + hex("BD69"), "参数读",
         "区01 读应答 偏移0x0126 长度26"},
        {"write request, RTU block", Tx, TrafficKind::ParamWrite,
         hex("4F3F2F1F5F6FFFFE 02 01 0000 2800") + QByteArray(40, '\0') + hex("0000"), "参数写",
         "区02 写 偏移0x0000 长度40"},
        {"write reply, header alone", Rx, TrafficKind::ParamWrite,
         hex("4F3F2F1F5F6FFFFE 01 04 AB00 8600"), "参数写", "区01 写应答 偏移0x00AB 长度134"},
        {"user-program version read", Tx, TrafficKind::ParamRead,
         hex("4F3F2F1F5F6FFFFE 03 02 0000 1200 0000"), "参数读", "区03 读 偏移0x0000 长度18"},
        {"unknown command", Rx, TrafficKind::ParamRead, hex("4F3F2F1F5F6FFFFE 01 09 0000 0100"),
         "参数读", "区01 命令09 偏移0x0000 长度1"},
        {"header cut after 10 bytes", Rx, TrafficKind::ParamRead, hex("4F3F2F1F5F6FFFFE 0103"),
         "参数读", "参数帧不完整（10字节）"},
        {"noise in reply to a read", Rx, TrafficKind::ParamRead, hex("123456"), "参数读",
         "无法解读（3字节）"},
    });
}

// Direction decides the reading: the same nine bytes are a query when sent and a reply with an
// empty version when received. The version runs from the tenth byte to the first zero, so the FFFF
// behind it is not shown, and it is read as GBK: B0E6 B1BE 31 gives 版本1.
TEST(TrafficDecode, IdentityExchange) {
    expectDecoded({
        {"query", Tx, TrafficKind::Identity, hex("4F3F2F1F5F6F0007FA"), "识别", "识别查询"},
        {"reply with version text", Rx, TrafficKind::Identity,
         hex("4F3F2F1F5F6F0007FA") + "M12-V2.31" + hex("00 FFFF"), "识别",
         "识别应答 版本 M12-V2.31"},
        {"reply, version in GBK", Rx, TrafficKind::Identity,
         hex("4F3F2F1F5F6F0007FA") + hex("B0E6 B1BE 31 00"), "识别", "识别应答 版本 版本1"},
        {"echo alone", Rx, TrafficKind::Identity, hex("4F3F2F1F5F6F0007FA"), "识别",
         "识别应答 版本 （空）"},
    });
}

// Addresses and counts are high byte first, unlike in the parameter frames: 2710 0003 is address
// 0x2710, count 3. The last two bytes are taken as the CRC even when a reply is cut: of 01 03 06
// 1A 0C 1F only 1A is left as data, short of the six bytes announced. A function byte with its top
// bit set is an exception to the function below it, so 83 is shown as 03. A lone station byte has
// no function, and the kind is then plain Modbus.
TEST(TrafficDecode, ModbusRequestsAndReplies) {
    expectDecoded({
        {"read coils", Tx, TrafficKind::Modbus, hex("0101 00000008 3DCC"), "Modbus 01",
         "站1 读线圈 地址0x0000 数量8"},
        {"read coils reply", Rx, TrafficKind::Modbus, hex("01010105 918B"), "Modbus 01",
         "站1 读线圈 字节数1 数据 05"},
        {"discrete inputs", Tx, TrafficKind::Modbus, hex("0102 00000010 79C6"), "Modbus 02",
         "站1 读离散输入 地址0x0000 数量16"},
        {"discrete inputs reply", Rx, TrafficKind::Modbus, hex("010202A501 0328"), "Modbus 02",
         "站1 读离散输入 字节数2 数据 A5 01"},
        {"read clock", Tx, TrafficKind::Modbus, hex("0103 27100003 0EBA"), "Modbus 03",
         "站1 读保持寄存器 地址0x2710 数量3"},
        {"clock reply", Rx, TrafficKind::Modbus, hex("0103 06 1A0C1F110503 27CE"), "Modbus 03",
         "站1 读保持寄存器 字节数6 数据 1A 0C 1F 11 05 03"},
        {"clock reply cut", Rx, TrafficKind::Modbus, hex("0103 06 1A0C 1F"), "Modbus 03",
         "站1 读保持寄存器 字节数6 数据 1A（不完整）"},
        {"analogue inputs", Tx, TrafficKind::Modbus, hex("0104 75300010 EBC5"), "Modbus 04",
         "站1 读输入寄存器 地址0x7530 数量16"},
        {"analogue reply: 32 data bytes, 16 shown", Rx, TrafficKind::Modbus,
         hex("0104 20") + QByteArray(32, '\x40') + hex("0000"), "Modbus 04",
         "站1 读输入寄存器 字节数32 数据 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 …"},
        {"single coil", Tx, TrafficKind::Modbus, hex("0105 0002FF00 2DFA"), "Modbus 05",
         "站1 写单线圈 地址0x0002 通"},
        {"relay on", Tx, TrafficKind::Modbus, hex("010F 00020001 01 01 9697"), "Modbus 0F",
         "站1 写多个线圈 地址0x0002 数量1 通"},
        {"relay off", Tx, TrafficKind::Modbus, hex("010F 00020001 01 00 5757"), "Modbus 0F",
         "站1 写多个线圈 地址0x0002 数量1 断"},
        {"relay reply", Rx, TrafficKind::Modbus, hex("010F 00020001 35CB"), "Modbus 0F",
         "站1 写多个线圈 地址0x0002 数量1"},
        {"handshake register write", Tx, TrafficKind::Modbus, hex("0110 2CDD0001 02 0000 591F"),
         "Modbus 10", "站1 写多个寄存器 地址0x2CDD 数量1 数据 00 00"},
        {"handshake register echo", Rx, TrafficKind::Modbus, hex("0110 2CDD0001 9963"), "Modbus 10",
         "站1 写多个寄存器 地址0x2CDD 数量1"},
        {"set clock", Tx, TrafficKind::Modbus, hex("0110 27130004 08 1A0C1F11050301 00 45E5"),
         "Modbus 10", "站1 写多个寄存器 地址0x2713 数量4 数据 1A 0C 1F 11 05 03 01 00"},
        {"exception", Rx, TrafficKind::Modbus, hex("018302 C0F1"), "Modbus 03",
         "站1 读保持寄存器 异常码02"},
        {"other function", Tx, TrafficKind::Modbus, hex("012B 0E01 B470"), "Modbus 2B",
         "站1 功能码2B 数据 0E 01"},
        {"station 42", Rx, TrafficKind::Modbus, hex("2A"), "Modbus", "站42 （不完整）"},
        // Bytes a parameter read did not expect, but a whole Modbus frame with a good CRC.
        {"Modbus frame in reply to a read", Rx, TrafficKind::ParamRead, hex("01010105 918B"),
         "参数读", "站1 读线圈 字节数1 数据 05"},
    });
}

TEST(TrafficDecode, ResultOfEachVerdictAndEvent) {
    struct Case {
        Direction dir;
        Verdict verdict;
        TrafficEvent event;
        // send numbers the transmissions from 1, the first request included, and sends is their
        // limit. The resend text leaves that first request out of both: send 2 of 5 reads as
        // resend 1 of 4, and 3 of 3 as resend 2 of 2. The give-up text shows send as it is.
        int send, sends;
        quint8 code;
        const char* text;
        const char* word;
        bool fault;
    };
    const std::vector<Case> cases{
        {Tx, Verdict::None, TrafficEvent::None, 1, 5, 0, "", "", false},
        {Rx, Verdict::Accepted, TrafficEvent::None, 1, 5, 0, "正确", "accepted", false},
        {Rx, Verdict::Short, TrafficEvent::None, 1, 5, 0, "长度不足", "short", true},
        {Rx, Verdict::Long, TrafficEvent::None, 1, 5, 0, "长度过长", "long", true},
        {Rx, Verdict::BadCrc, TrafficEvent::None, 1, 5, 0, "CRC错误", "bad-crc", true},
        {Rx, Verdict::WrongHeader, TrafficEvent::None, 1, 5, 0, "帧头不符", "wrong-header", true},
        {Rx, Verdict::WrongStation, TrafficEvent::None, 1, 5, 0, "站号不符", "wrong-station", true},
        {Rx, Verdict::Exception, TrafficEvent::None, 1, 5, 0x0B, "异常码 0B", "exception", true},
        {Rx, Verdict::AfterGap, TrafficEvent::None, 1, 5, 0, "间隔后到达", "after-gap", true},
        {Rx, Verdict::Unexpected, TrafficEvent::None, 0, 0, 0, "无请求时收到", "unexpected", true},
        {Direction::Event, Verdict::None, TrafficEvent::NoReply, 1, 5, 0, "无应答", "no-reply",
         true},
        {Direction::Event, Verdict::None, TrafficEvent::Resend, 2, 5, 0, "第1次重发（共4次）",
         "resend", false},
        {Direction::Event, Verdict::None, TrafficEvent::Resend, 3, 3, 0, "第2次重发（共2次）",
         "resend", false},
        {Direction::Event, Verdict::None, TrafficEvent::GaveUp, 5, 5, 0, "放弃（已发送5次）",
         "gave-up", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TrafficRecord r;
        r.direction = c.dir;
        r.verdict = c.verdict;
        r.event = c.event;
        r.send = c.send;
        r.sends = c.sends;
        r.exceptionCode = c.code;
        EXPECT_EQ(resultText(r), QString::fromUtf8(c.text));
        // The word carries no numbers: both resend rows give the same word, and counts and
        // exception codes appear in the text alone.
        EXPECT_EQ(verdictWord(r), QString::fromUtf8(c.word));
        EXPECT_EQ(isFault(r), c.fault);
    }
}

TEST(TrafficJson, OneObjectALineWithTheSchemaFields) {
    TrafficRecord rx = frame(Rx, TrafficKind::Modbus, hex("018302 C0F1"), Verdict::Exception);
    // The result text takes its code from this field, the decoded text from the 02 in the bytes,
    // so both must be set for the two to agree.
    rx.exceptionCode = 2;
    rx.send = 1;
    rx.sends = 5;
    // Built from local time, so the 17:05:03.045 expected below does not depend on the time zone
    // of the machine.
    const qint64 wall = QDateTime(QDate(2026, 12, 31), QTime(17, 5, 3, 45)).toMSecsSinceEpoch();
    const QByteArray line = trafficJsonLine(rx, wall, QStringLiteral("/dev/pts/7"));
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    QJsonParseError err;
    const QJsonObject o = QJsonDocument::fromJson(line, &err).object();
    // A failed parse yields an empty object, and the field checks below would then fail without
    // showing why, so the test stops here and prints the line.
    ASSERT_EQ(err.error, QJsonParseError::NoError) << line.constData();
    EXPECT_TRUE(o.value("t").toString().startsWith("2026-12-31T17:05:03.045"));
    EXPECT_EQ(QDateTime::fromString(o.value("t").toString(), Qt::ISODateWithMs).toMSecsSinceEpoch(),
              wall);
    EXPECT_EQ(o.value("dir").toString(), "rx");
    EXPECT_EQ(o.value("kind").toString(), "modbus");
    EXPECT_EQ(o.value("hex").toString(), "01 83 02 C0 F1");
    EXPECT_EQ(o.value("decoded").toString(), QString::fromUtf8("站1 读保持寄存器 异常码02"));
    EXPECT_EQ(o.value("verdict").toString(), "exception");
    EXPECT_EQ(o.value("result").toString(), QString::fromUtf8("异常码 02"));
    EXPECT_EQ(o.value("exception").toInt(), 2);
    EXPECT_EQ(o.value("send").toInt(), 1);
    EXPECT_EQ(o.value("sends").toInt(), 5);
    EXPECT_EQ(o.value("port").toString(), "/dev/pts/7");

    // A request's verdict is null; a version text with quotes and control bytes stays one line.
    const TrafficRecord tx = frame(Tx, TrafficKind::Identity, hex("4F3F2F1F5F6F0007FA"));
    const QJsonObject t = QJsonDocument::fromJson(trafficJsonLine(tx, wall)).object();
    // isNull() is false for a missing key, which reads as undefined, so this also proves that the
    // key is written.
    EXPECT_TRUE(t.value("verdict").isNull());
    // No port was passed for this line, and the key is then left out rather than written empty.
    EXPECT_FALSE(t.contains("port"));
    const TrafficRecord odd =
        frame(Rx, TrafficKind::Identity, hex("4F3F2F1F5F6F0007FA") + "a\"b\\c\nd\x01" + hex("00"),
              Verdict::Accepted);
    const QByteArray oddLine = trafficJsonLine(odd, wall);
    // The newline inside the version text has to go out as an escape; a raw one would make the
    // count 2 and split the record.
    EXPECT_EQ(oddLine.count('\n'), 1);
    EXPECT_EQ(QJsonDocument::fromJson(oddLine).object().value("decoded").toString(),
              QString::fromUtf8("识别应答 版本 a\"b\\c\nd\x01"));
}

} // namespace
