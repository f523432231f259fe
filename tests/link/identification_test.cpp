#include "identification.h"

#include "crc.h"
#include "engine.h"
#include "frames.h"
#include "hex.h"
#include "manual_scheduler.h"
#include "outcome_texts.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;
using Stage = Identifier::Stage;
using Status = IdentifyResult::Status;

namespace {

using velqo::test::hex;

const QByteArray kStationRead = hex("4F3F2F1F5F6FFFFE0102090001 00B15B");
const QByteArray kUserRead = hex("4F3F2F1F5F6FFFFE0302000012 00BE15");
const QByteArray kIdentity = hex("4F3F2F1F5F6F0007FA");

QByteArray modbusWriteTo(quint8 station) {
    return modbusRequest(station, 0x10, hex("2CDD0001020000"));
}

// The device on the far side of the scripted link. A request kind with no function set gets
// its good reply; a function answers the n-th request of its kind (1 for the first), and an
// empty answer leaves that request unanswered.
struct Device {
    quint8 station = 1;
    QByteArray mcuVersion = "M12V10";
    QByteArray userVersion = "W41-B7706";
    quint64 replyDelayMs = 20;

    QByteArray stationReply() const {
        return readReply(Area::Params, 0x0009, QByteArray(1, char(station)));
    }
    QByteArray writeReply() const { return withCrc(modbusWriteTo(station).first(6)); }
    QByteArray identityReply() const { return kIdentity + mcuVersion + QByteArray(1, '\0'); }
    QByteArray userReply() const {
        QByteArray payload = userVersion.left(18);
        payload.resize(18, '\0');
        return readReply(Area::UserProgram, 0x0000, payload);
    }

    std::function<QByteArray(int)> onStation, onWrite, onIdentity, onUser;
};

// One letter per frame sent: S station read, W Modbus write, I identity query,
// U user-program read, ? anything else.
char kindOf(const QByteArray& f) {
    if (f == kStationRead)
        return 'S';
    if (f == kUserRead)
        return 'U';
    if (f == kIdentity)
        return 'I';
    if (f.size() == 11 && f.mid(1) == modbusWriteTo(quint8(f[0])).mid(1))
        return 'W';
    return '?';
}

struct ProgressEvent {
    quint64 at;
    Stage stage;
    int unanswered;
    bool operator==(const ProgressEvent&) const = default;
};

// Virtual time, the scripted device and an identifier with everything it emits recorded.
struct Rig {
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    Device device;
    std::map<char, int> received;

    std::unique_ptr<Identifier> identifier;
    std::vector<IdentifyResult> results;
    std::vector<quint64> finishedAt;
    std::vector<ProgressEvent> progress;

    explicit Rig(Timing timing = Timing::Fixed) {
        engine.setTiming(timing);
        link.responder = [this](const QByteArray& f) {
            const char kind = kindOf(f);
            const int n = ++received[kind];
            auto answer = [n](const std::function<QByteArray(int)>& fn, QByteArray good) {
                return fn ? fn(n) : good;
            };
            QByteArray reply;
            switch (kind) {
            case 'S':
                reply = answer(device.onStation, device.stationReply());
                break;
            case 'W':
                reply = answer(device.onWrite, device.writeReply());
                break;
            case 'I':
                reply = answer(device.onIdentity, device.identityReply());
                break;
            case 'U':
                reply = answer(device.onUser, device.userReply());
                break;
            default:
                break;
            }
            if (!reply.isEmpty())
                link.deliver(reply, device.replyDelayMs);
        };
    }

    void make(const QString& setting = {}) {
        identifier = std::make_unique<Identifier>(engine, setting);
        QObject::connect(identifier.get(), &Identifier::finished, [this](const IdentifyResult& r) {
            results.push_back(r);
            finishedAt.push_back(clock.now());
        });
        QObject::connect(identifier.get(), &Identifier::progress, [this](Stage s, int n) {
            progress.push_back({clock.now(), s, n});
        });
    }
    // Starts a fresh identifier and lets the virtual clock run.
    void run(const QString& setting = {}, quint64 ms = 60000) {
        make(setting);
        ASSERT_TRUE(identifier->start());
        clock.advance(ms);
    }

    std::string kinds() const {
        std::string k;
        for (const auto& s : link.sent)
            k += kindOf(s.bytes);
        return k;
    }
    std::vector<quint64> sendTimes(char kind) const {
        std::vector<quint64> t;
        for (const auto& s : link.sent)
            if (kindOf(s.bytes) == kind)
                t.push_back(s.at);
        return t;
    }
};

std::vector<quint64> every600(quint64 from, int count) {
    std::vector<quint64> t;
    for (int i = 0; i < count; ++i)
        t.push_back(from + 600 * quint64(i));
    return t;
}

const Message kUserVersionWarning{QStringLiteral("无法读取用户程序的版本号！"),
                                  QStringLiteral("警告"), Message::Icon::Warning};

} // namespace

TEST(Identification, NormalDeviceIsIdentifiedWithOneRequestOfEachKind) {
    Rig r;
    r.device.mcuVersion = "M12ABCD"; // 7 characters
    r.device.userVersion = "W41-B7706-V2.3";
    r.make();
    ASSERT_TRUE(r.identifier->start());
    EXPECT_TRUE(r.engine.busy());
    EXPECT_FALSE(r.identifier->start()); // already running
    r.clock.advance(60000);

    ASSERT_EQ(r.link.sent.size(), 4u);
    EXPECT_EQ(r.link.sent[0].bytes, kStationRead);
    EXPECT_EQ(r.link.sent[1].bytes, hex("01102CDD00010200 00591F"));
    EXPECT_EQ(r.link.sent[2].bytes, kIdentity);
    EXPECT_EQ(r.link.sent[3].bytes, kUserRead);
    // Each reply is gathered 600 ms after its send and ends with a 100 ms quiet gap.
    EXPECT_EQ(r.progress, (std::vector<ProgressEvent>{{0, Stage::StationNumber, 0},
                                                      {700, Stage::ModbusWrite, 0},
                                                      {1400, Stage::Identity, 0},
                                                      {2100, Stage::UserProgramVersion, 0}}));
    EXPECT_EQ(r.sendTimes('U'), (std::vector<quint64>{2100}));

    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.finishedAt[0], 2800u);
    const IdentifyResult& res = r.results[0];
    EXPECT_EQ(res.status, Status::Identified);
    EXPECT_EQ(res.station, 1);
    EXPECT_EQ(res.mcuVersion, QStringLiteral("M12ABC"));
    EXPECT_EQ(res.userProgramVersion, QStringLiteral("W41-B7706-V2.3"));
    EXPECT_EQ(messageFor(res, {}), std::nullopt);
    EXPECT_FALSE(r.identifier->running());
    EXPECT_FALSE(r.engine.busy());
    EXPECT_TRUE(r.clock.idle());
    EXPECT_TRUE(r.notifier.messages.empty()); // messages are the dialog's business
}

TEST(Identification, WriteGoesToTheStationTheDeviceReported) {
    Rig r;
    r.device.station = 0xF7;
    r.run();
    ASSERT_EQ(r.kinds(), "SWIU");
    EXPECT_EQ(r.link.sent[1].bytes, modbusWriteTo(0xF7));
    EXPECT_EQ(quint8(r.link.sent[1].bytes[0]), 0xF7);
    EXPECT_TRUE(crcOk(r.link.sent[1].bytes));
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].station, 0xF7);
}

TEST(Identification, VersionTextsAreDecodedFromGbkAndCutByCharacters) {
    struct Case {
        QByteArray mcu;  // bytes after the 9 echoed ones, up to the zero the device appends
        QByteArray user; // the 18-byte payload, zero-padded
        QString wantMcu;
        QString wantUser;
    };
    const std::vector<Case> cases = {
        // 7 characters in 11 bytes: the cut counts characters, not bytes.
        {toAnsi(u"M12中文版本"), toAnsi(u"用户程序V1"), QStringLiteral("M12中文版"),
         QStringLiteral("用户程序V1")},
        {"M14", "ABCDEFGHIJKLMNOPQR", QStringLiteral("M14"), QStringLiteral("ABCDEFGHIJKLMNOPQR")},
        // The texts end at the first zero byte.
        {QByteArray("M11\0XYZ", 7), QByteArray("V1\0V2", 5), QStringLiteral("M11"),
         QStringLiteral("V1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantMcu.toStdString());
        Rig r;
        r.device.mcuVersion = c.mcu;
        r.device.userVersion = c.user;
        r.run();
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
        EXPECT_EQ(r.results[0].mcuVersion, c.wantMcu);
        EXPECT_EQ(r.results[0].userProgramVersion, c.wantUser);
    }
}

TEST(Identification, TextWithoutAZeroEndsWithTheReceivedBytes) {
    // No terminating zero after the MCU version, none in the user-program version's 18 bytes.
    Rig r;
    r.device.onIdentity = [](int) { return kIdentity + "M11X"; };
    r.device.userVersion = "ABCDEFGHIJKLMNOPQRST";
    r.run();
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].mcuVersion, QStringLiteral("M11X"));
    EXPECT_EQ(r.results[0].userProgramVersion, QStringLiteral("ABCDEFGHIJKLMNOPQR"));
}

TEST(Identification, BlockReadsNeedTheirCrcTheModbusEchoItsLeadingBytes) {
    // The station reply of station 1 with its station byte damaged to 7 (the CRC is station
    // 1's): taken on its leading bytes it would send the Modbus write to station 7.
    const QByteArray damagedStation = hex("4F3F2F1F5F6FFFFE01030900010007 5B65");
    const QByteArray goodStation = hex("4F3F2F1F5F6FFFFE010309000100015B65");
    auto lastFlipped = [](QByteArray f) {
        f[f.size() - 1] = char(f.back() ^ 0x5A);
        return f;
    };
    for (const Timing timing : {Timing::Fixed, Timing::Fast}) {
        SCOPED_TRACE(timing == Timing::Fixed ? "fixed" : "fast");
        Rig r(timing);
        r.device.onStation = [&](int n) { return n == 1 ? damagedStation : goodStation; };
        r.device.onWrite = [&](int) { return lastFlipped(r.device.writeReply()); };
        r.device.onUser = [&](int n) {
            return n == 1 ? lastFlipped(r.device.userReply()) : r.device.userReply();
        };
        std::vector<QString> verdicts;
        QObject::connect(&r.engine, &Engine::traffic, [&](const TrafficRecord& t) {
            if (t.direction == Direction::Rx)
                verdicts.push_back(QString::number(int(t.verdict)));
        });
        r.run();
        // The damaged station reply and the first user-program reply are sent again; the echo
        // with a wrong CRC is taken at once.
        EXPECT_EQ(r.kinds(), "SSWIUU");
        for (const auto& f : r.link.sent) {
            if (kindOf(f.bytes) == 'W') {
                EXPECT_EQ(quint8(f.bytes[0]), 1);
            }
        }
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
        EXPECT_EQ(r.results[0].station, 1);
        EXPECT_EQ(r.results[0].userProgramVersion, QStringLiteral("W41-B7706"));
        const QString badCrc = QString::number(int(Verdict::BadCrc));
        const QString accepted = QString::number(int(Verdict::Accepted));
        EXPECT_EQ(verdicts,
                  (std::vector<QString>{badCrc, accepted, accepted, accepted, badCrc, accepted}));
    }
}

TEST(Identification, AStationWhoseModbusAddressIsZeroGetsNoModbusWrite) {
    // Station numbers 0, 256, 512... have low byte 0: the broadcast address, which every
    // slave on the bus carries out and none answers.
    Rig r;
    r.device.station = 0;
    std::vector<TrafficEvent> events;
    QObject::connect(&r.engine, &Engine::traffic, [&](const TrafficRecord& t) {
        if (t.direction == Direction::Event)
            events.push_back(t.event);
    });
    r.run();
    EXPECT_EQ(r.kinds(), "SIU");
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].status, Status::Identified);
    EXPECT_EQ(r.results[0].station, 0);
    EXPECT_TRUE(r.results[0].modbusWriteSkipped);
    EXPECT_EQ(events, std::vector<TrafficEvent>{TrafficEvent::Skipped});
}

TEST(Identification, AModbusExceptionToTheWriteIsKept) {
    Rig r;
    r.device.onWrite = [](int) { return hex("019002CDC1"); };
    r.run({}, 3000);
    EXPECT_TRUE(r.results.empty());
    EXPECT_EQ(r.identifier->lastException(), std::optional<quint8>(2));
}

TEST(Identification, ALineThatNeverGoesQuietEndsAsLineBusy) {
    // Another master polls every 80 ms: the 100 ms of quiet before a send never comes.
    for (const Timing timing : {Timing::Fast}) {
        Rig r(timing);
        r.link.responder = nullptr;
        for (int t = 0; t < 5000; t += 80)
            r.link.deliver(hex("020300000004443A"), quint64(t));
        r.run({}, 5000);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::LineBusy);
        ASSERT_TRUE(r.results[0].lineBusy);
        EXPECT_GT(r.results[0].lineBusy->bytes, 8 * 10);
        EXPECT_EQ(r.results[0].lineBusy->first, hex("020300000004443A 020300000004443A"));
        EXPECT_GE(r.finishedAt[0], quint64(kLongestQuietWaitMs));
        EXPECT_LE(r.finishedAt[0], quint64(kLongestQuietWaitMs + 100));
        EXPECT_TRUE(r.link.sent.empty());
        EXPECT_FALSE(r.engine.busy());
    }
}

TEST(Identification, CutBlockReadsAreRefusedAndSentAgain) {
    // A station read cut after its header (a good CRC over the header, no station byte) would
    // read the CRC's first byte as station 0xB1; a user-program read with 6 of its 18 bytes
    // would show half a version. Each is refused and the read is sent again.
    struct Case {
        const char* name;
        char cutAt;
        QByteArray cut;
        std::string wantKinds;
    };
    const std::vector<Case> cases{
        {"station header and CRC only", 'S', hex("4F3F2F1F5F6FFFFE0103090001 00 8C9B"), "SSWIU"},
        {"station header only", 'S', hex("4F3F2F1F5F6FFFFE0103090001 00"), "SSWIU"},
        {"station 13 bytes", 'S', hex("4F3F2F1F5F6FFFFE0103090001"), "SSWIU"},
        {"user program 6 of 18 bytes", 'U', hex("4F3F2F1F5F6FFFFE0303000012 00 5734322D3242 A5E2"),
         "SWIUU"},
        {"user program header only", 'U', hex("4F3F2F1F5F6FFFFE0303000012 00"), "SWIUU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.device.station = 7;
        auto cutFirst = [&](auto good) {
            return [&, good](int n) { return n == 1 ? c.cut : (r.device.*good)(); };
        };
        if (c.cutAt == 'S')
            r.device.onStation = cutFirst(&Device::stationReply);
        else
            r.device.onUser = cutFirst(&Device::userReply);
        r.run();
        EXPECT_EQ(r.kinds(), c.wantKinds);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
        EXPECT_EQ(r.results[0].station, 7);
        EXPECT_EQ(r.link.sent[r.kinds().find('W')].bytes, modbusWriteTo(7));
        EXPECT_EQ(r.results[0].userProgramVersion, QStringLiteral("W41-B7706"));
    }
}

TEST(Identification, WrongReplyRepeatsTheStepAtOnce) {
    const QByteArray junk = hex("0102030405060708090A0B0C0D0E0F10");
    struct Case {
        char wrongAt;
        std::string want;
    };
    for (const Case& c : std::vector<Case>{{'S', "SSWIU"}, {'I', "SWIIU"}}) {
        SCOPED_TRACE(c.wrongAt);
        Rig r;
        auto firstWrong = [&](auto good) {
            return [&r, junk, good](int n) { return n == 1 ? junk : (r.device.*good)(); };
        };
        if (c.wrongAt == 'S')
            r.device.onStation = firstWrong(&Device::stationReply);
        else
            r.device.onIdentity = firstWrong(&Device::identityReply);
        r.run();
        EXPECT_EQ(r.kinds(), c.want);
        // The repeat goes out as soon as the wrong reply is gathered (600 + 100 ms).
        const auto t = r.sendTimes(c.wrongAt);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[1] - t[0], 700u);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
    }
}

TEST(Identification, SilentDeviceIsAskedAgainEvery600MsUntilStopped) {
    struct Case {
        char silentAt;
        Stage stage;
        quint64 firstSend;
    };
    const std::vector<Case> cases = {
        {'S', Stage::StationNumber, 0},
        {'W', Stage::ModbusWrite, 700},
        {'I', Stage::Identity, 1400},
    };
    auto silent = [](int) { return QByteArray(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silentAt);
        Rig r;
        (c.silentAt == 'S'   ? r.device.onStation
         : c.silentAt == 'W' ? r.device.onWrite
                             : r.device.onIdentity) = silent;
        r.run({}, 10000);

        // Sends at firstSend, +600, ... up to 10 s.
        const int n = int((10000 - c.firstSend) / 600) + 1;
        EXPECT_EQ(r.sendTimes(c.silentAt), every600(c.firstSend, n));
        std::vector<ProgressEvent> want;
        for (int i = 0; i < n; ++i)
            want.push_back({c.firstSend + 600 * quint64(i), c.stage, i});
        ASSERT_GE(r.progress.size(), want.size());
        EXPECT_EQ(std::vector<ProgressEvent>(r.progress.end() - n, r.progress.end()), want);
        EXPECT_TRUE(r.identifier->running());
        EXPECT_EQ(r.identifier->stage(), c.stage);
        EXPECT_TRUE(r.engine.busy());
        EXPECT_TRUE(r.results.empty());

        r.identifier->stop();
        EXPECT_FALSE(r.identifier->running());
        EXPECT_FALSE(r.engine.busy());
        EXPECT_TRUE(r.clock.idle());
        const size_t sent = r.link.sent.size();
        const size_t progress = r.progress.size();
        r.clock.advance(10000);
        EXPECT_EQ(r.link.sent.size(), sent);
        EXPECT_EQ(r.progress.size(), progress);
        EXPECT_TRUE(r.results.empty());
        // The engine is free for the pages' exchanges.
        EXPECT_TRUE(r.engine.start(
            queryExchange({{[] { return readBlock(Area::Params, 0x0006, 19); }, nullptr}}, r.notifier)));
        r.engine.abort();
    }
}

TEST(Identification, LateReplyToAnEarlierSendIsAccepted) {
    // The station reply takes 650 ms: the first gather finds nothing and the read is sent
    // again; the late reply (and the one to the second send) are then gathered together.
    Rig r;
    r.device.replyDelayMs = 650;
    r.run();
    EXPECT_EQ(r.kinds().substr(0, 3), "SSW");
    EXPECT_EQ(r.sendTimes('S'), (std::vector<quint64>{0, 600}));
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].status, Status::Identified);
}

TEST(Identification, McuCodeDecidesAcceptance) {
    struct Case {
        QString setting;
        QByteArray mcu;
        bool accepted;
        QString codes; // as the rejection names them
    };
    const std::vector<Case> cases = {
        {{}, "M11A01", true, {}},
        {{}, "M12", true, {}},
        {{}, "M14xyz", true, {}},
        {{}, "M13A01", false, "M11,M12,M14"},
        {{}, "m12A01", false, "M11,M12,M14"}, // case-sensitive
        {QStringLiteral("M12"), "M12B02", true, {}},
        {QStringLiteral("M12"), "M11B02", false, "M12"},
        {QStringLiteral("M12"), "M14B02", false, "M12"},
        {QStringLiteral("X01,M11"), "M11", true, {}},
        // The setting yields the code "M1", yet a 2-character version matches nothing.
        {QStringLiteral("M11,M1"), "M1", false, "M11,M1"},
        {{}, "", false, "M11,M12,M14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            (c.setting + QStringLiteral(" / ") + QString::fromLatin1(c.mcu)).toStdString());
        Rig r;
        r.device.mcuVersion = c.mcu;
        r.run(c.setting);
        ASSERT_EQ(r.results.size(), 1u);
        const IdentifyResult& res = r.results[0];
        EXPECT_EQ(res.mcuVersion, QString::fromLatin1(c.mcu));
        EXPECT_EQ(Identifier::acceptsMcu(res.mcuVersion, Identifier::acceptedCodes(c.setting)),
                  c.accepted);
        if (c.accepted) {
            EXPECT_EQ(res.status, Status::Identified);
            EXPECT_EQ(r.kinds(), "SWIU");
        } else {
            EXPECT_EQ(res.status, Status::McuRejected);
            EXPECT_EQ(r.kinds(), "SWI"); // the user-program version is not asked for
            EXPECT_EQ(res.userProgramVersion, QString());
            // The device's text first, then what was read, what is accepted and where that is set.
            const QString text = QStringLiteral("连接PLC失败！\n设备的单片机版本为“%1”，不是可接受的"
                                                "型号（%2）之一。可接受的型号在 /srv/rk/系统配置.ini "
                                                "[单片机] 版本= 中设置。")
                                     .arg(QString::fromLatin1(c.mcu), c.codes);
            EXPECT_EQ(messageFor(res, QStringLiteral("/srv/rk/系统配置.ini [单片机] 版本=")),
                      (Message{text, QStringLiteral("警告"), Message::Icon::Warning}));
        }
        EXPECT_FALSE(r.engine.busy());
        EXPECT_TRUE(r.clock.idle());
    }
}

TEST(Identification, RejectedDeviceCanBeIdentifiedAgain) {
    Rig r;
    r.device.mcuVersion = "M13";
    r.run();
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].status, Status::McuRejected);
    r.device.mcuVersion = "M14";
    ASSERT_TRUE(r.identifier->start());
    r.clock.advance(60000);
    EXPECT_EQ(r.kinds(), "SWISWIU");
    ASSERT_EQ(r.results.size(), 2u);
    EXPECT_EQ(r.results[1].status, Status::Identified);
    EXPECT_EQ(r.results[1].mcuVersion, QStringLiteral("M14"));
}

TEST(Identification, AcceptedCodesAreTakenEveryFourCharacters) {
    struct Case {
        QString setting;
        QStringList codes;
    };
    const std::vector<Case> cases = {
        {QString(), {"M11", "M12", "M14"}},
        {QStringLiteral("M12"), {"M12"}},
        {QStringLiteral("M11,M12,M14"), {"M11", "M12", "M14"}},
        {QStringLiteral("M11;M20"), {"M11", "M20"}}, // any one separator
        {QStringLiteral("M11,"), {"M11"}},
        {QStringLiteral("M11,M1"), {"M11", "M1"}},
        // Two-character separators shift every later code.
        {QStringLiteral("M11, M12, M14"), {"M11", " M1", ", M", "4"}},
        {QStringLiteral("M11,,M12"), {"M11", ",M1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        EXPECT_EQ(Identifier::acceptedCodes(c.setting), c.codes);
    }
}

TEST(Identification, SilentUserProgramReadEndsAfterTheFifthSend) {
    Rig r;
    r.device.onUser = [](int) { return QByteArray(); };
    r.device.mcuVersion = "M11Q";
    r.run();
    EXPECT_EQ(r.kinds(), "SWIUUUUU");
    EXPECT_EQ(r.sendTimes('U'), every600(2100, 5));
    std::vector<ProgressEvent> want;
    for (int i = 0; i < 5; ++i)
        want.push_back({2100 + 600 * quint64(i), Stage::UserProgramVersion, i});
    ASSERT_EQ(r.progress.size(), 3u + 5u);
    EXPECT_EQ(std::vector<ProgressEvent>(r.progress.begin() + 3, r.progress.end()), want);
    ASSERT_EQ(r.results.size(), 1u);
    // The gather 600 ms after the fifth send finds nothing: the read ends there.
    EXPECT_EQ(r.finishedAt[0], 2100u + 4 * 600 + 600);
    EXPECT_EQ(r.results[0].status, Status::UserVersionMissing);
    EXPECT_EQ(r.results[0].mcuVersion, QStringLiteral("M11Q"));
    EXPECT_EQ(r.results[0].userProgramVersion, QString());
    EXPECT_EQ(messageFor(r.results[0], {}), kUserVersionWarning);
    EXPECT_FALSE(r.engine.busy());
    EXPECT_TRUE(r.clock.idle());
}

TEST(Identification, WrongUserProgramReplyRestartsCountingOnlyUpToTheThirdSend) {
    // The user-program read is unanswered except for one wrong reply to its n-th send. Up to
    // the 3rd send the count starts again, so five more unanswered sends follow; from the 4th
    // on, the read ends as unreadable.
    struct Case {
        int wrongAt;
        Status status;
        int userSends;
    };
    const std::vector<Case> cases = {
        {1, Status::UserVersionMissing, 1 + 5}, {2, Status::UserVersionMissing, 2 + 5},
        {3, Status::UserVersionMissing, 3 + 5}, {4, Status::UserVersionUnreadable, 4},
        {5, Status::UserVersionUnreadable, 5},
    };
    const QByteArray wrong = readReply(Area::UserProgram, 0x0010, QByteArray(18, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrongAt);
        Rig r;
        r.device.onUser = [&](int n) { return n == c.wrongAt ? wrong : QByteArray(); };
        r.run();
        const auto t = r.sendTimes('U');
        EXPECT_EQ(int(t.size()), c.userSends);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, c.status);
        EXPECT_EQ(r.results[0].userProgramVersion, QString());
        EXPECT_EQ(messageFor(r.results[0], {}), kUserVersionWarning);
        if (c.status == Status::UserVersionMissing) {
            // The restart sends at once after the gathered reply, counting from 0 again.
            ASSERT_EQ(t.size(), size_t(c.userSends));
            EXPECT_EQ(t[size_t(c.wrongAt)] - t[size_t(c.wrongAt) - 1], 700u);
            EXPECT_EQ(r.progress[3 + size_t(c.wrongAt)].unanswered, 0);
            EXPECT_EQ(r.progress.back().unanswered, 4);
        } else {
            // The wrong reply is gathered 600 ms after the send and ends 100 ms later.
            EXPECT_EQ(r.finishedAt[0] - t.back(), 700u);
        }
        EXPECT_FALSE(r.engine.busy());
        EXPECT_TRUE(r.clock.idle());
    }
}

TEST(Identification, FiveWrongModbusRepliesInARowGoBackToTheStationRead) {
    struct Case {
        int wrongWrites;
        std::string want;
    };
    const std::vector<Case> cases = {
        {4, "SWWWWWIU"},
        {5, "SWWWWWSWIU"},
        {6, "SWWWWWSWWIU"}, // the count starts again after the station read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrongWrites);
        Rig r;
        // A Modbus exception reply: station, 0x90, exception code 2.
        r.device.onWrite = [&](int n) {
            return n <= c.wrongWrites ? withCrc(hex("019002")) : r.device.writeReply();
        };
        r.run();
        EXPECT_EQ(r.kinds(), c.want);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
    }
}

TEST(Identification, PendingBytesAreJudgedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        QByteArray pending;
        std::string want;
    };
    const std::vector<Case> cases = {
        // A station reply already waiting is taken without sending the read.
        {"station reply", Device{}.stationReply(), "WIU"},
        // Junk is judged as a wrong reply; the read follows.
        {"junk", hex("FFFFFFFF"), "SWIU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.link.deliver(c.pending);
        r.run();
        EXPECT_EQ(r.kinds(), c.want);
        // Gathering the pending bytes took one 100 ms quiet gap before the first send.
        ASSERT_FALSE(r.link.sent.empty());
        EXPECT_EQ(r.link.sent[0].at, 100u);
        EXPECT_EQ(r.progress.front().at, 100u);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
    }
}

TEST(Identification, DestroyedIdentifierLeavesNothingToRun) {
    // The dialog may go away at any moment: in the 600 ms wait, in a gather's quiet gap, or
    // from a slot connected to the identifier's own signals.
    enum class When { MidWait, MidGather, InProgress, InFinished };
    for (When when : {When::MidWait, When::MidGather, When::InProgress, When::InFinished}) {
        SCOPED_TRACE(int(when));
        Rig r;
        if (when != When::InFinished)
            r.device.onStation = [](int) { return QByteArray(); };
        if (when == When::MidGather)
            r.link.deliver(hex("0102")); // the first gather waits a quiet gap for more
        r.make();
        size_t sentAtDelete = 0;
        bool deleted = false;
        auto destroy = [&] {
            sentAtDelete = r.link.sent.size();
            deleted = true;
            r.identifier.reset();
        };
        QObject::connect(r.identifier.get(), &Identifier::progress, [&](Stage, int n) {
            if (when == When::InProgress && n == 2)
                destroy();
        });
        QObject::connect(r.identifier.get(), &Identifier::finished, [&](const IdentifyResult&) {
            if (when == When::InFinished)
                destroy();
        });
        ASSERT_TRUE(r.identifier->start());
        if (when == When::MidWait) {
            r.clock.advance(900); // sent at 0 and 600, waiting for 1200
            ASSERT_EQ(r.link.sent.size(), 2u);
            destroy();
        } else if (when == When::MidGather) {
            r.clock.advance(50);
            ASSERT_TRUE(r.link.sent.empty());
            destroy();
        }
        r.clock.advance(20000);
        ASSERT_TRUE(deleted);
        EXPECT_EQ(r.link.sent.size(), sentAtDelete);
        EXPECT_EQ(r.results.size(), when == When::InFinished ? 1u : 0u);
        EXPECT_FALSE(r.engine.busy());
        EXPECT_TRUE(r.clock.idle());
    }
}

// Fast timing: each reply is judged as soon as it is whole, each request goes 100 ms after
// the last byte received, and the 600 ms wait is only the deadline for asking again.
TEST(IdentificationFast, NormalDeviceTakesEachReplyWhenWholeAndWaits100MsBeforeTheNext) {
    Rig r{Timing::Fast};
    r.run();
    EXPECT_EQ(r.kinds(), "SWIU");
    // Replies come 20 ms after their request.
    EXPECT_EQ(r.progress, (std::vector<ProgressEvent>{{0, Stage::StationNumber, 0},
                                                      {120, Stage::ModbusWrite, 0},
                                                      {240, Stage::Identity, 0},
                                                      {360, Stage::UserProgramVersion, 0}}));
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.finishedAt[0], 380u);
    EXPECT_EQ(r.results[0].status, Status::Identified);
    EXPECT_EQ(r.results[0].mcuVersion, QStringLiteral("M12V10"));
    EXPECT_EQ(r.results[0].userProgramVersion, QStringLiteral("W41-B7706"));
    EXPECT_FALSE(r.engine.busy());
    EXPECT_TRUE(r.clock.idle());
}

TEST(IdentificationFast, SilentAndWrongRepliesKeepTheirRules) {
    auto silent = [](int) { return QByteArray(); };
    const QByteArray junk = hex("0102030405060708090A0B0C0D0E0F10");
    {
        SCOPED_TRACE("silent identity: asked again every 600 ms");
        Rig r{Timing::Fast};
        r.device.onIdentity = silent;
        r.run({}, 3000);
        EXPECT_EQ(r.sendTimes('I'), every600(240, 5));
        EXPECT_TRUE(r.identifier->running());
        r.identifier->stop();
        EXPECT_TRUE(r.clock.idle());
    }
    for (char wrongAt : {'S', 'I'}) {
        SCOPED_TRACE(std::string("wrong reply, then the good one: ") + wrongAt);
        Rig r{Timing::Fast};
        auto firstWrong = [&](auto good) {
            return [&r, junk, good](int n) { return n == 1 ? junk : (r.device.*good)(); };
        };
        if (wrongAt == 'S')
            r.device.onStation = firstWrong(&Device::stationReply);
        else
            r.device.onIdentity = firstWrong(&Device::identityReply);
        r.run();
        // Junk of no known size ends at its 20 ms quiet gap; the repeat goes 100 ms after it.
        const auto t = r.sendTimes(wrongAt);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[1] - t[0], 120u);
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::Identified);
    }
    {
        SCOPED_TRACE("a station reply already pending is taken without a send");
        Rig r{Timing::Fast};
        r.link.deliver(Device{}.stationReply());
        r.run();
        EXPECT_EQ(r.kinds(), "WIU");
        ASSERT_FALSE(r.link.sent.empty());
        EXPECT_EQ(r.link.sent[0].at, 100u);
    }
    {
        SCOPED_TRACE("a user-program read never answered: five sends, 600 ms apart");
        Rig r{Timing::Fast};
        r.device.onUser = silent;
        r.run();
        EXPECT_EQ(r.sendTimes('U'), every600(360, 5));
        ASSERT_EQ(r.results.size(), 1u);
        EXPECT_EQ(r.results[0].status, Status::UserVersionMissing);
        EXPECT_EQ(r.finishedAt[0], 360u + 5 * 600);
    }
}

TEST(IdentificationTraffic, UnansweredSendsAreRecordedAsNoReplyResendAndGiveUp) {
    // The station read is asked again without end; the user-program read gives up after five.
    Rig r;
    r.device.onUser = [](int) { return QByteArray(); };
    std::vector<std::string> got;
    QObject::connect(&r.engine, &Engine::traffic, [&](const TrafficRecord& t) {
        static const char* const dirs[] = {"tx", "rx", "ev"};
        static const char* const events[] = {"", " noreply", " resend", " gaveup"};
        got.push_back(std::to_string(t.tick) + " " + dirs[int(t.direction)] + events[int(t.event)] +
                      " " + std::to_string(t.send) + "/" + std::to_string(t.sends));
    });
    // Station read: two silent sends, then a good reply on the third.
    r.device.onStation = [&r](int n) { return n < 3 ? QByteArray() : r.device.stationReply(); };
    r.run();
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].status, Status::UserVersionMissing);
    const std::vector<std::string> stationPart(got.begin(), got.begin() + 7);
    EXPECT_EQ(stationPart, (std::vector<std::string>{
                               "0 tx 1/0", "600 ev noreply 1/0", "600 ev resend 2/0", "600 tx 2/0",
                               "1200 ev noreply 2/0", "1200 ev resend 3/0", "1200 tx 3/0"}));
    // The last records: the fifth user-program send (the first goes at 2100 ms plus the 1200 ms
    // of two unanswered station sends, then one every 600 ms), its silence and the give-up.
    ASSERT_GE(got.size(), 3u);
    const std::vector<std::string> tail(got.end() - 3, got.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"5700 tx 5/5", "6300 ev noreply 5/5",
                                              "6300 ev gaveup 5/5"}));
}
