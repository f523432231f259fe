// The device model on virtual time: framing, memory, Modbus, faults, line matching.

#include "control.h"
#include "crc.h"
#include "engine.h"
#include "device.h"
#include "frames.h"
#include "memory_file.h"
#include "scanner.h"
#include "sim_frames.h"
#include "text.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace velqo;
using namespace velqo::test;
using namespace velqo::sim;

namespace {

// All replies of one feed, joined, and their times.
QByteArray joined(const FeedResult& r) {
    QByteArray all;
    for (const auto& t : r.out)
        all += t.bytes;
    return all;
}

} // namespace

// ---- framing --------------------------------------------------------------------------

TEST(Scanner, FrontOfTheInput) {
    using S = Scan::Status;
    struct Case {
        const char* name;
        QByteArray bytes;
        S status;
        FrameKind kind;
        qsizetype size;
    };
    const QByteArray write134 = writeRequest(Area::Params, 0x0018, QByteArray(134, '\x5A'));
    QByteArray badCrc = kStationRead;
    badCrc[15] = char(badCrc[15] ^ 1);
    QByteArray longHeader = paramHeader(Area::Params, Command::WriteRequest, 0, 0x0401);
    QByteArray replyCommand = paramHeader(Area::Params, Command(0x07), 0, 1);
    const Case cases[] = {
        {"read request", kStationRead, S::Frame, FrameKind::Param, 16},
        {"read request and more", kStationRead + hex("0102"), S::Frame, FrameKind::Param, 16},
        {"150-byte write", write134, S::Frame, FrameKind::Param, 150},
        {"write, half", write134.left(75), S::NeedMore, FrameKind::Param, 0},
        {"magic, 3 bytes", hex("4F3F2F"), S::NeedMore, FrameKind::Param, 0},
        {"header, 10 bytes", kStationRead.left(10), S::NeedMore, FrameKind::Param, 0},
        {"bad CRC", badCrc, S::Garbage, FrameKind::Param, 0},
        {"payload over the limit", longHeader, S::Garbage, FrameKind::Param, 0},
        {"unknown command", replyCommand, S::Garbage, FrameKind::Param, 0},
        {"magic byte 7 wrong", hex("4F3F2F1F5F6FFF00"), S::Garbage, FrameKind::Param, 0},
        {"identity", identityQuery(), S::Frame, FrameKind::Identity, 9},
        {"identity, 8 bytes", identityQuery().left(8), S::NeedMore, FrameKind::Param, 0},
        {"identity, last byte wrong", hex("4F3F2F1F5F6F0007FB"), S::Garbage, FrameKind::Param, 0},
        {"magic broken at byte 2", hex("4F3F00"), S::Garbage, FrameKind::Param, 0},
        {"modbus read", modbus("010300000008"), S::Frame, FrameKind::Modbus, 8},
        {"modbus to station 0x4F", modbus("4F0300000008"), S::Frame, FrameKind::Modbus, 8},
        {"modbus write registers", modbus("01102CDD0001020000"), S::Frame, FrameKind::Modbus, 11},
        {"modbus write, 6 bytes", hex("01102CDD0001"), S::NeedMore, FrameKind::Param, 0},
        {"modbus read, bad CRC", hex("0103000000080000"), S::Garbage, FrameKind::Param, 0},
        {"unknown function", hex("01450000"), S::Garbage, FrameKind::Param, 0},
        {"one byte", hex("01"), S::NeedMore, FrameKind::Param, 0},
    };
    for (const auto& c : cases) {
        const Scan s = scanFrame(c.bytes);
        EXPECT_EQ(int(s.status), int(c.status)) << c.name;
        if (c.status == S::Frame) {
            EXPECT_EQ(int(s.kind), int(c.kind)) << c.name;
            EXPECT_EQ(s.size, c.size) << c.name;
        }
    }
}

// ---- resynchronisation and pending frames ----------------------------------------------

TEST(DeviceInput, GarbageBeforeAFrameIsDroppedAndLogged) {
    const QByteArray garbage[] = {hex("00FFFF"), hex("4F3F2F"), hex("4F"), hex("0110"),
                                  hex("07105F6F")};
    for (const auto& g : garbage) {
        Device d;
        const FeedResult r = d.feed(g + kStationRead, 0);
        EXPECT_EQ(joined(r), kStationReply) << g.toHex().constData();
        ASSERT_FALSE(r.events.isEmpty());
        EXPECT_EQ(r.events.front().kind, Event::Kind::Ignored);
        EXPECT_EQ(r.events.front().bytes, g);
    }
}

TEST(DeviceInput, IncompleteFrameWaitsForTheRestUntilAQuietGap) {
    Device d;
    EXPECT_TRUE(d.feed(kStationRead.left(7), 0).out.isEmpty());
    const FeedResult r = d.feed(kStationRead.mid(7), kPendingGapMs - 10);
    EXPECT_EQ(joined(r), kStationReply);

    // The tail comes too late: the front is dropped, the next whole request answered.
    EXPECT_TRUE(d.feed(kStationRead.left(7), 1000).out.isEmpty());
    const FeedResult late = d.feed(kStationRead.mid(7), 1000 + kPendingGapMs + 1);
    EXPECT_TRUE(late.out.isEmpty());
    ASSERT_FALSE(late.events.isEmpty());
    EXPECT_EQ(late.events.front().bytes, kStationRead.left(7));
    EXPECT_EQ(joined(d.feed(kStationRead, 2000)), kStationReply);
}

TEST(DeviceInput, LooksWithoutNewBytesLetAnIncompleteFrameExpire) {
    Device d;
    d.feed(hex("55"), 0);
    EXPECT_TRUE(d.hasPending());
    // An early look keeps the frame, and does not restart its quiet gap.
    EXPECT_TRUE(d.feed({}, kPendingGapMs - 10).events.isEmpty());
    EXPECT_TRUE(d.hasPending());
    const FeedResult r = d.feed({}, kPendingGapMs + 1);
    EXPECT_FALSE(d.hasPending());
    ASSERT_EQ(r.events.size(), 1);
    EXPECT_EQ(r.events[0].bytes, hex("55"));
    EXPECT_EQ(r.events[0].what, QStringLiteral("incomplete frame, quiet gap"));
}

TEST(DeviceInput, RequestsInOneBurstAreEachAnswered) {
    Device d;
    const FeedResult r = d.feed(kStationRead + identityQuery() + kStationRead, 0);
    ASSERT_EQ(r.out.size(), 3);
    EXPECT_EQ(r.out[0].bytes, kStationReply);
    EXPECT_TRUE(r.out[1].bytes.startsWith(identityQuery()));
    EXPECT_EQ(r.out[2].bytes, kStationReply);
}

// ---- memory -----------------------------------------------------------------------------

TEST(DeviceMemory, DefaultsAreAPlausibleDevice) {
    Device d;
    EXPECT_EQ(d.memory(1).size(), kParamsSize);
    EXPECT_EQ(d.memory(2).size(), kRtuSize);
    EXPECT_EQ(d.memory(3).size(), kUserProgramSize);
    EXPECT_EQ(d.memory(1).mid(0x0008, 2), hex("0001"));
    EXPECT_EQ(d.station(), 1);
    ASSERT_TRUE(d.portSettings(1));
    EXPECT_EQ(d.portSettings(1)->text(), QStringLiteral("115200,N,8,1"));
    EXPECT_TRUE(d.mcuVersion().startsWith(QStringLiteral("M12")));
    // "B7706 firmware": W41, W42 or W45, then B7706 from character 5.
    const QString upv = d.userProgramVersion();
    EXPECT_EQ(upv.left(3), QStringLiteral("W42"));
    EXPECT_EQ(upv.mid(5, 5), QStringLiteral("B7706"));
    // Texts are a length byte and the text: the main server domain and the APN.
    const QByteArray m = d.memory(1);
    EXPECT_EQ(fromAnsi(m.mid(0x0020, quint8(m[0x001F]))), QStringLiteral("iot.example.com"));
    EXPECT_EQ(fromAnsi(m.mid(0x0149, quint8(m[0x0148]))), QStringLiteral("CMNET"));
    // LAN own address 192.168.0.10, last dotted number first.
    EXPECT_EQ(m.mid(0x0134, 4), hex("0A00A8C0"));
}

TEST(DeviceMemory, RequestsBeyondAnAreaGetNoReplyAndChangeNothing) {
    struct Case {
        quint8 area;
        quint16 offset;
        quint16 length;
        bool answered;
    };
    const Case cases[] = {
        {0x01, 0x01FF, 1, true},     {0x01, 0x01F0, 0x11, false}, {0x01, 0x0200, 1, false},
        {0x02, 0x0000, 40, true},    {0x02, 0x0000, 41, false},   {0x03, 0x0000, 18, true},
        {0x03, 0x0010, 0x11, false}, {0x04, 0x0000, 1, false},    {0x00, 0x0000, 1, false},
    };
    for (const auto& c : cases) {
        Device d;
        const QByteArray before = d.memory(c.area);
        const FeedResult read = d.feed(readRequest(Area(c.area), c.offset, c.length), 0);
        const FeedResult write =
            d.feed(writeRequest(Area(c.area), c.offset, QByteArray(c.length, '\x77')), 10);
        EXPECT_EQ(!read.out.isEmpty(), c.answered) << int(c.area) << " " << c.offset;
        EXPECT_EQ(!write.out.isEmpty(), c.answered) << int(c.area) << " " << c.offset;
        EXPECT_EQ(write.memoryWritten, c.answered);
        if (!c.answered)
            EXPECT_EQ(d.memory(c.area), before);
        else
            EXPECT_EQ(d.memory(c.area).mid(c.offset, c.length), QByteArray(c.length, '\x77'));
    }
}

TEST(DeviceMemory, SettersClipToTheArea) {
    Device d;
    d.setMemory(2, 38, hex("AABBCCDD"));
    EXPECT_EQ(d.memory(2).size(), kRtuSize);
    EXPECT_EQ(d.memory(2).right(2), hex("AABB"));
    d.setUserProgramVersion(QStringLiteral("W45-1B7706-版本"));
    EXPECT_EQ(d.userProgramVersion(), QStringLiteral("W45-1B7706-版本"));
    EXPECT_EQ(d.memory(3).size(), kUserProgramSize);
    EXPECT_EQ(d.memory(3).mid(11, 4), toAnsi(u"版本"));
}

TEST(DeviceMemory, Port1SettingsFromTheCodes) {
    struct Case {
        int baudCode;
        int formatCode;
        const char* settings; // nullptr: no valid setting
    };
    const Case cases[] = {{3, 0, "1200,N,8,1"}, {7, 1, "14400,O,8,1"}, {11, 2, "115200,E,8,1"},
                          {6, 3, "9600,M,8,1"}, {8, 4, "19200,N,8,2"}, {10, 7, "57600,M,8,2"},
                          {2, 0, nullptr},      {12, 0, nullptr},      {11, 8, nullptr}};
    for (const auto& c : cases) {
        Device d;
        QByteArray codes;
        codes.append(char(c.baudCode)).append(char(c.formatCode));
        d.setMemory(1, kPort1BaudAddr, codes);
        const auto s = d.portSettings(1);
        if (!c.settings) {
            EXPECT_FALSE(s) << c.baudCode << "/" << c.formatCode;
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(s->text(), QLatin1String(c.settings));
        Device back;
        ASSERT_TRUE(back.setPcPortSettings(*s));
        EXPECT_EQ(back.memory(1).mid(kPort1BaudAddr, 2), d.memory(1).mid(kPort1BaudAddr, 2));
    }
}

// ---- Modbus -----------------------------------------------------------------------------

TEST(DeviceModbus, RepliesAndErrors) {
    Device d;
    d.io().pinDigitalInputs(0x8001);
    d.io().pinAnalogue(0, 1.0f);
    d.io().setRelays(0x05);
    struct Case {
        const char* name;
        const char* request; // without CRC
        const char* reply;   // without CRC; nullptr: none
    };
    const Case cases[] = {
        {"read coils", "010100000008", "01010105"},
        {"read two coils from 1", "010100010002", "01010102"},
        {"read discrete inputs", "010200000010", "0102020180"},
        {"analogue input 0 only", "010475300002", "01040400 00803F"},
        {"handshake write", "01102CDD0001020000", "01102CDD0001"},
        {"coils beyond 8", "010100040005", "018102"},
        {"no such input register", "010400000001", "018402"},
        {"zero quantity", "010100000000", "018103"},
        {"write single coil: not supported", "01050000FF00", "018501"},
        {"byte count not 2 x quantity", "01102CDD000101 00", "019003"},
        {"other station", "020100000008", nullptr},
    };
    for (const auto& c : cases) {
        const FeedResult r = d.feed(modbus(c.request), 0);
        if (c.reply)
            EXPECT_EQ(joined(r).toHex(' '), modbus(c.reply).toHex(' ')) << c.name;
        else
            EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
}

TEST(DeviceModbus, RelayWritesSetOneCoil) {
    Device d;
    EXPECT_EQ(joined(d.feed(modbus("010F0003000101 01"), 0)), modbus("010F00030001"));
    EXPECT_EQ(d.io().relays(), 0x08);
    d.feed(modbus("010F0000000101 01"), 0);
    d.feed(modbus("010F0003000101 00"), 0);
    EXPECT_EQ(d.io().relays(), 0x01);
    EXPECT_EQ(joined(d.feed(modbus("010100000008"), 0)), modbus("01010101"));
}

TEST(DeviceModbus, ClockRunsFromTheValueSet) {
    Device d;
    d.io().setClock(LiveIo::clockFromFields(2024, 12, 31, 23, 59, 59), 5000);
    EXPECT_EQ(joined(d.feed(modbus("010327100003"), 5999)), modbus("010306180C1F173B3B"));
    EXPECT_EQ(joined(d.feed(modbus("010327100003"), 6000)), modbus("010306190101000000"));

    // Set through Modbus: year 72 is 2072; the clock then runs from there.
    EXPECT_EQ(joined(d.feed(modbus("0110271300040848020304050601 00"), 10000)),
              modbus("011027130004"));
    EXPECT_EQ(joined(d.feed(modbus("010327100003"), 12500)), modbus("010306480203040508"));

    // Month 13 is no time: refused, the clock keeps running.
    EXPECT_EQ(joined(d.feed(modbus("01102713000408180D01000000 0100"), 13000)), modbus("019003"));
    EXPECT_EQ(joined(d.feed(modbus("010327100003"), 13000)), modbus("010306480203040509"));
}

TEST(DeviceModbus, InputsAndAnalogueValuesChangeOverTime) {
    Device d;
    QSet<quint16> inputs;
    for (qint64 t = 0; t < 16000; t += 1000)
        inputs.insert(d.io().digitalInputs(t));
    EXPECT_EQ(inputs.size(), 16);

    // IN4, IN5 on 0~10V and IN6, IN7 on 0~20mA in the default IO block.
    float lo[kAnalogueCount], hi[kAnalogueCount];
    for (int k = 0; k < kAnalogueCount; ++k)
        lo[k] = 1e9f, hi[k] = -1e9f;
    for (qint64 t = 0; t < 20000; t += 250) {
        for (int k = 0; k < kAnalogueCount; ++k) {
            lo[k] = qMin(lo[k], d.analogue(k, t));
            hi[k] = qMax(hi[k], d.analogue(k, t));
        }
    }
    EXPECT_GE(lo[4], 1.0f);
    EXPECT_LE(hi[4], 9.0f);
    EXPECT_GT(hi[4] - lo[4], 7.0f);
    EXPECT_GE(lo[6], 4.0f);
    EXPECT_LE(hi[6], 20.0f);
    EXPECT_GT(hi[6] - lo[6], 15.0f);

    // The reply carries each value least significant byte first.
    d.io().pinAnalogue(7, -2.5f);
    EXPECT_EQ(joined(d.feed(modbus("0104753E0002"), 0)), modbus("0104040000 20C0"));
}

// ---- faults -----------------------------------------------------------------------------

TEST(DeviceFaults, DropLosesRepliesButCarriesOutTheRequests) {
    Device d;
    d.dropReplies(2);
    const QByteArray w = writeRequest(Area::Rtu, 0, hex("0102"));
    const FeedResult r1 = d.feed(w, 0);
    EXPECT_TRUE(r1.out.isEmpty());
    EXPECT_TRUE(r1.memoryWritten);
    EXPECT_EQ(d.memory(2).left(2), hex("0102"));
    EXPECT_TRUE(d.feed(kStationRead, 10).out.isEmpty());
    EXPECT_EQ(joined(d.feed(kStationRead, 20)), kStationReply);
}

TEST(DeviceFaults, DamagedCrcKeepsTheHeader) {
    Device d;
    d.damageCrc(1);
    const QByteArray bad = joined(d.feed(kStationRead, 0));
    EXPECT_EQ(bad.left(15), kStationReply.left(15));
    EXPECT_FALSE(crcOk(bad));
    // The identity reply has no CRC and leaves the count alone.
    d.damageCrc(1);
    EXPECT_EQ(joined(d.feed(identityQuery(), 0)), identityQuery() + "M12V21" + QByteArray(1, 0));
    EXPECT_FALSE(crcOk(joined(d.feed(modbus("010100000008"), 0))));
    EXPECT_TRUE(crcOk(joined(d.feed(modbus("010100000008"), 0))));
}

TEST(DeviceFaults, SplitAndDelayShapeTheTransmissions) {
    Device d;
    d.setReplyDelay(300);
    d.splitNextReply(50);
    const FeedResult r = d.feed(kStationRead, 1000);
    ASSERT_EQ(r.out.size(), 2);
    EXPECT_EQ(r.out[0].bytes + r.out[1].bytes, kStationReply);
    EXPECT_EQ(r.out[0].bytes.size(), kStationReply.size() / 2);
    EXPECT_EQ(r.out[0].atMs, 1300);
    EXPECT_EQ(r.out[0].gapMs, 0);
    EXPECT_EQ(r.out[1].gapMs, 50);
    // The split is used up; the delay stays.
    const FeedResult next = d.feed(kStationRead, 2000);
    ASSERT_EQ(next.out.size(), 1);
    EXPECT_EQ(next.out[0].atMs, 2300);
}

TEST(DeviceFaults, LateReplyIsHeldPastTheResendAndKeepsTheOrder) {
    Device d;
    d.delayReplies(1);
    const FeedResult late = d.feed(kStationRead, 1000);
    ASSERT_EQ(late.out.size(), 1);
    EXPECT_EQ(late.out[0].bytes, kStationReply); // the reply itself is whole and good
    EXPECT_EQ(late.out[0].atMs, 1000 + kLateReplyMs);
    EXPECT_GT(kLateReplyMs, kReplyWindowMs + kStartDelayMs); // after the tool's resend
    // Used up: the resend is answered at once (the transport sends it behind the late one).
    const FeedResult next = d.feed(kStationRead, 2200);
    ASSERT_EQ(next.out.size(), 1);
    EXPECT_EQ(next.out[0].atMs, 2200);
    // On top of a steady delay; a Modbus reply is held the same way.
    d.setReplyDelay(100);
    d.delayReplies(1);
    const FeedResult both = d.feed(modbus("010100000008"), 3000);
    ASSERT_EQ(both.out.size(), 1);
    EXPECT_EQ(both.out[0].atMs, 3000 + 100 + kLateReplyMs);
}

TEST(DeviceFaults, ModbusReplyStationAndException) {
    Device d;
    d.setReplyStation(7);
    EXPECT_EQ(joined(d.feed(modbus("01102CDD0001020000"), 0)), modbus("07102CDD0001"));
    // Parameter replies carry no station.
    EXPECT_EQ(joined(d.feed(kStationRead, 0)), kStationReply);
    d.setReplyStation(std::nullopt);

    d.setExceptionCode(1);
    EXPECT_EQ(joined(d.feed(modbus("010F0002000101 01"), 0)), modbus("018F01"));
    EXPECT_EQ(d.io().relays(), 0); // refused, so not carried out
    EXPECT_EQ(joined(d.feed(modbus("010327100003"), 0)), modbus("018301"));
}

TEST(DeviceFaults, SilentHearsNothing) {
    Device d;
    d.setSilent(true);
    const FeedResult r = d.feed(writeRequest(Area::Rtu, 0, hex("09")), 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.memoryWritten);
    EXPECT_NE(d.memory(2).left(1), hex("09"));
    d.setSilent(false);
    EXPECT_EQ(joined(d.feed(kStationRead, 10)), kStationReply);
}

TEST(DeviceFaults, MutedAreaGetsNoReplyOthersDo) {
    Device d;
    d.muteArea(3);
    EXPECT_TRUE(d.feed(readRequest(Area::UserProgram, 0, 18), 0).out.isEmpty());
    EXPECT_EQ(joined(d.feed(kStationRead, 10)), kStationReply);
    d.muteArea(std::nullopt);
    EXPECT_FALSE(d.feed(readRequest(Area::UserProgram, 0, 18), 20).out.isEmpty());
}

TEST(DeviceLine, MatchRequiresOwnSpeedStopBitsAndParity) {
    struct Case {
        int formatCode;
        LineState line;
        bool answered;
    };
    constexpr auto kNE = LineParity::NoneOrEven;
    const Case cases[] = {
        {0, {115200, 1}, true},
        {0, {9600, 1}, false},
        {0, {115200, 2}, false},
        {0, {0, 0}, true},
        {4, {115200, 2}, true},
        {4, {115200, 1}, false},
        {0, {115200, 1, kNE}, true},
        {0, {115200, 1, LineParity::Space}, false},
        {0, {115200, 1, LineParity::Odd}, false},
        {2, {115200, 1, kNE}, true}, // even: a pty keeps no PARENB, so even looks like none
        {1, {115200, 1, LineParity::Odd}, true},
        {1, {115200, 1, LineParity::Mark}, false},
        {1, {115200, 1, kNE}, false},
        {3, {115200, 1, LineParity::Mark}, true},
        {3, {115200, 1, LineParity::Odd}, false},
        {7, {115200, 2, LineParity::Mark}, true},
        {5, {115200, 2, LineParity::Space}, false},
    };
    for (const auto& c : cases) {
        Device d;
        d.setMemory(1, kPort1FormatAddr, QByteArray(1, char(c.formatCode)));
        d.setRequireLineMatch(true);
        d.setLine(c.line);
        EXPECT_EQ(!d.feed(kStationRead, 0).out.isEmpty(), c.answered)
            << c.formatCode << " " << c.line.baud << " " << c.line.stopBits << " "
            << int(c.line.parity);
        d.setRequireLineMatch(false);
        EXPECT_FALSE(d.feed(kStationRead, 0).out.isEmpty());
    }
}

// ---- control commands ---------------------------------------------------------------------

TEST(Control, CommandsSetTheFaults) {
    struct Case {
        const char* line;
        Faults expected;
    };
    Faults silent;
    silent.silent = true;
    Faults drop;
    drop.dropReplies = 2;
    Faults bad;
    bad.badCrcReplies = 1;
    Faults noCrc;
    noCrc.noCrcReplies = 3;
    Faults split;
    split.splitGapMs = 50;
    Faults delay;
    delay.delayMs = 300;
    Faults station;
    station.replyStation = 7;
    Faults exc;
    exc.exceptionCode = 1;
    Faults mute;
    mute.mutedArea = 3;
    Faults late;
    late.lateReplies = 1;
    const Case cases[] = {{"silent on", silent}, {"drop 2", drop},        {"badcrc 1", bad},
                          {"split 50", split},   {"  delay 300 ", delay}, {"station 7", station},
                          {"exception 1", exc},  {"mute 3", mute},        {"late 1", late},
                          {"nocrc 3", noCrc}};
    for (const auto& c : cases) {
        Device d;
        const ControlResult r = applyControl(d, QString::fromLatin1(c.line), 0);
        EXPECT_TRUE(r.ok) << c.line << ": " << r.message.toStdString();
        EXPECT_EQ(d.faults(), c.expected) << c.line;
        EXPECT_TRUE(applyControl(d, u"clear", 0).ok);
        EXPECT_EQ(d.faults(), Faults{});
    }
}

TEST(Control, OtherCommandsAndRefusals) {
    Device d;
    EXPECT_EQ(applyControl(d, u"hangup", 0).action, ControlResult::Action::HangUp);
    EXPECT_EQ(applyControl(d, u"pace on", 0).action, ControlResult::Action::PaceOn);
    EXPECT_TRUE(applyControl(d, u"linematch on", 0).ok);
    EXPECT_TRUE(d.requireLineMatch());
    EXPECT_TRUE(applyControl(d, u"mcu M14X", 0).ok);
    EXPECT_EQ(d.mcuVersion(), QStringLiteral("M14X"));
    EXPECT_TRUE(applyControl(d, u"upv W41-0B7706", 0).memoryWritten);
    EXPECT_EQ(d.userProgramVersion(), QStringLiteral("W41-0B7706"));
    EXPECT_TRUE(applyControl(d, u"inputs 8001", 0).ok);
    EXPECT_EQ(d.io().digitalInputs(12345), 0x8001);
    EXPECT_TRUE(applyControl(d, u"analog 3 4.25", 0).ok);
    EXPECT_FLOAT_EQ(d.analogue(3, 999), 4.25f);
    EXPECT_TRUE(applyControl(d, u"clock 2024-12-31T23:59:59", 1000).ok);
    EXPECT_EQ(d.io().clock(2000), LiveIo::clockFromFields(2025, 1, 1, 0, 0, 0));
    // Without an argument, the relays and the clock are reported as they are now.
    EXPECT_EQ(applyControl(d, u"clock", 3500).message, QStringLiteral("clock 2025-01-01T00:00:01"));
    EXPECT_EQ(applyControl(d, u"relays", 0).message, QStringLiteral("relays 00"));
    EXPECT_EQ(applyControl(d, u"relays a5", 0).message, QStringLiteral("relays a5"));
    EXPECT_EQ(d.io().relays(), 0xA5);
    EXPECT_TRUE(applyControl(d, u"write 2 1E AA BB", 0).memoryWritten);
    EXPECT_EQ(d.memory(2).mid(0x1E, 2), hex("AABB"));

    const Device before = d;
    for (const char* bad : {"drop", "drop -1", "drop x", "station 300", "silent maybe",
                            "analog 8 1.0", "clock tomorrow", "relays 100", "relays on",
                            "write 2 27 AABB", "write 4 0 AA", "write 1 0 A", "write 1 FFFFFFFF 0102",
                            "write 2 FFFFFFFE AABBCC", "frobnicate"}) {
        EXPECT_FALSE(applyControl(d, QString::fromLatin1(bad), 0).ok) << bad;
    }
    EXPECT_EQ(d.faults(), before.faults());
    EXPECT_EQ(d.memory(2), before.memory(2));
}

// ---- memory file --------------------------------------------------------------------------

TEST(MemoryFile, JsonRoundTripAndLineByLineDiff) {
    Device d;
    d.setMcuVersion(QStringLiteral("M11A"));
    d.setMemory(1, 0x0126, hex("0304"));
    const QJsonObject json = memoryToJson(d);
    const QJsonArray area1 = json.value(QStringLiteral("area01")).toArray();
    ASSERT_EQ(area1.size(), kParamsSize / 16);
    EXPECT_EQ(area1[0].toString(),
              QStringLiteral("0x0000: 00 00 00 00 00 00 0B 00 00 01 01 00 00 30 39 00"));
    EXPECT_TRUE(area1[0x12].toString().startsWith(QStringLiteral("0x0120: ")));

    Device back;
    QString why;
    ASSERT_TRUE(memoryFromJson(back, json, &why)) << why.toStdString();
    for (quint8 a : {1, 2, 3})
        EXPECT_EQ(back.memory(a), d.memory(a));
    EXPECT_EQ(back.mcuVersion(), QStringLiteral("M11A"));

    // One line of any length changes only its bytes.
    Device partial;
    QJsonObject one;
    one.insert(QStringLiteral("area02"), QJsonArray{QStringLiteral("0x0004: 12 34 56")});
    ASSERT_TRUE(memoryFromJson(partial, one, &why));
    QByteArray expected = Device().memory(2);
    expected.replace(4, 3, hex("123456"));
    EXPECT_EQ(partial.memory(2), expected);
    EXPECT_EQ(partial.memory(1), Device().memory(1));
}

TEST(MemoryFile, BadLinesChangeNothing) {
    for (const char* line :
         {"0x0026: 00 00 00", "0x0000 00", "0x0000: 0", "zz: 00", "0x0000: GG"}) {
        Device d;
        QJsonObject json;
        json.insert(QStringLiteral("area02"),
                    QJsonArray{QStringLiteral("0x0000: 55"), QLatin1String(line)});
        QString why;
        EXPECT_FALSE(memoryFromJson(d, json, &why)) << line;
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(d.memory(2), Device().memory(2)) << line;
    }
}
