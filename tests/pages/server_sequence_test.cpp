#include "outcome_texts.h"
#include "server_sequence.h"

#include "device_on_link.h"
#include "manual_scheduler.h"
#include "qt_print.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include "ctrl_id.h"
#include "device.h"
#include "engine.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>

using namespace velqo;

namespace {

// The server page's sequences against the simulated device model, in virtual time: every
// request goes to the device at once and its reply is readable at once.
class ServerSequenceTest : public testing::Test {
protected:
    void SetUp() override {
        link.responder = [this](const QByteArray& bytes) {
            if (quietAfter >= 0 && answered >= quietAfter)
                return;
            answered += velqo::test::feedDevice(device, link, clock.now(), bytes);
        };
    }
    QByteArray area() const { return device.memory(1); }
    QLineEdit* edit(int id) { return findCtrl<QLineEdit>(&view, id); }
    QCheckBox* box(int id) { return findCtrl<QCheckBox>(&view, id); }
    // Runs the exchange to its end.
    void run() {
        clock.advance(30000);
        ASSERT_FALSE(engine.busy());
    }

    velqo::test::ManualScheduler clock;
    velqo::test::ScriptedLink link{clock};
    velqo::test::RecordingNotifier notifier;
    Engine engine{link, clock};
    sim::Device device;
    int answered = 0;
    int quietAfter = -1; // the device stops answering after this many replies; -1 never
    CDLG2 view{notifier};
    std::unique_ptr<Page> page = makeServerPage(engine, notifier, &view);
};

// Which bytes of area 01 differ between two images.
std::vector<int> changed(const QByteArray& before, const QByteArray& after) {
    std::vector<int> out;
    for (int i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            out.push_back(i);
    return out;
}

} // namespace

TEST_F(ServerSequenceTest, QueryReadsBothBlocksAndShowsEveryField) {
    ASSERT_TRUE(page->StartQuery());
    run();
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].bytes, readRequest(Area::Params, 0x0008, 150));
    EXPECT_EQ(link.sent[1].bytes, readRequest(Area::Params, 0x0148, 165));
    EXPECT_TRUE(notifier.messages.empty());

    // The factory memory: station 1, TCP to 121.40.87.15:9001 iot.example.com, APN CMNET,
    // backup 47.98.10.20:9002, login and heartbeat filled in, answer and data header empty.
    const ServerRecord s = view.server();
    EXPECT_EQ(s, decodeServer(area().mid(0x0008, 150)));
    EXPECT_EQ(s.station, "1");
    EXPECT_EQ(s.mainIp, "121.40.87.15");
    EXPECT_EQ(s.mainDomain, "iot.example.com");
    EXPECT_EQ(s.backupDomain, "backup.example.com");
    const PacketRecord p = view.packets();
    EXPECT_EQ(p, decodePackets(area().mid(0x0148, 165)));
    EXPECT_EQ(p.apn, "CMNET");
    EXPECT_EQ(p.login, (PacketGroup{true, false, "RK20-0001", "OK"}));
    EXPECT_EQ(p.heartbeat, (PacketGroup{true, false, "PING", "PONG"}));
    EXPECT_FALSE(p.answer.enabled);
    // The rules after the query: the empty groups are read-only, their hex boxes disabled.
    EXPECT_TRUE(edit(1039)->isReadOnly());
    EXPECT_FALSE(box(1038)->isEnabled());
    EXPECT_FALSE(edit(1026)->isReadOnly());
    EXPECT_FALSE(edit(1018)->isReadOnly());
}

TEST_F(ServerSequenceTest, QueryInHexModeShowsThePacketsAsHex) {
    device.setMemory(1, 0x0185, QByteArray::fromHex("02 01 02"));
    box(1023)->setChecked(true);
    ASSERT_TRUE(page->StartQuery());
    run();
    EXPECT_EQ(edit(1026)->text(), "01 02");
    EXPECT_EQ(edit(1027)->text(), "4F 4B");
    EXPECT_EQ(edit(1030)->text(), "PING"); // the heartbeat group is in text mode
}

TEST_F(ServerSequenceTest, TheQueryEndsOnlyWhenQ2IsAccepted) {
    std::optional<bool> accepted;
    ASSERT_TRUE(page->StartQuery([&](const Outcome& o) { accepted = o.accepted; }));
    // Q1 goes at 0 ms and its reply, there at once, is taken at once; Q2 goes 100 ms later.
    clock.advance(50);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(view.server().station, "1");
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(engine.busy());
    run();
    EXPECT_EQ(accepted, true);
}

TEST_F(ServerSequenceTest, FailedQ2KeepsQ1sValuesShown) {
    view.showPackets({.apn = "before"});
    quietAfter = 1; // Q1 is answered, Q2 never
    ASSERT_TRUE(page->StartQuery());
    run();
    EXPECT_EQ(link.sent.size(), 6u); // Q1 once, Q2 five times
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::queryFailed());
    EXPECT_EQ(view.server(), decodeServer(area().mid(0x0008, 150)));
    EXPECT_EQ(view.packets().apn, "before");
}

TEST_F(ServerSequenceTest, SetWritesExactlyTheFiveRanges) {
    // Every byte of area 01 marked, so that a write of any byte shows.
    device.setMemory(1, 0, QByteArray(sim::kParamsSize, '\xA5'));
    const QByteArray before = area();

    view.showServer({.station = "300",
                     .loginFailures = "3",
                     .loginInterval = "30",
                     .heartbeatFailures = "4",
                     .heartbeatInterval = "60",
                     .tcp = false,
                     .mainIp = "192.168.3.4",
                     .mainPort = "8080",
                     .mainDomain = "iot.example.com",
                     .backup = false,
                     .backupIp = "abc",
                     .backupPort = "9002",
                     .backupDomain = QStringLiteral("备用.cn")});
    view.showPackets({.apnEnabled = false,
                      .apn = "CMNET",
                      .login = {true, true, QByteArray::fromHex("01 02 03"), "\x0A"},
                      .heartbeat = {true, false, "PING", "PONG"},
                      .header = {false, false, "ignored", ""},
                      .answer = {true, true, "AT", ""}});
    ASSERT_TRUE(page->StartSet());
    run();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::setDone());

    const struct {
        quint16 offset;
        int length;
    } ranges[] = {{0x0008, 2}, {0x0013, 4}, {0x0018, 134}, {0x0148, 60}, {0x0185, 104}};
    ASSERT_EQ(link.sent.size(), std::size(ranges));
    const QByteArray after = area();
    QByteArray expected = before;
    for (size_t i = 0; i < std::size(ranges); ++i) {
        const auto& r = ranges[i];
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(link.sent[i].bytes, &h));
        EXPECT_EQ(h.offset, r.offset);
        EXPECT_EQ(h.length, r.length);
        expected.replace(r.offset, r.length, link.sent[i].bytes.mid(kHeaderSize, r.length));
    }
    EXPECT_EQ(after, expected);
    // Nothing outside the five ranges changed, in particular 0x000A-0x0012, 0x0017, 0x0184.
    for (int i : changed(before, after)) {
        bool inside = false;
        for (const auto& r : ranges)
            inside |= i >= r.offset && i < r.offset + r.length;
        EXPECT_TRUE(inside) << "byte 0x" << std::hex << i;
    }
    EXPECT_EQ(after.mid(0x000A, 9), before.mid(0x000A, 9));
    EXPECT_EQ(after[0x0017], before[0x0017]);
    EXPECT_EQ(after[0x0184], before[0x0184]);

    // The values themselves.
    EXPECT_EQ(after.mid(0x0008, 2).toHex(' '), "01 2c");
    EXPECT_EQ(after.mid(0x0013, 4).toHex(' '), "03 1e 04 3c");
    EXPECT_EQ(after[0x0018], '\x01');                          // UDP
    EXPECT_EQ(after.mid(0x0019, 4).toHex(' '), "04 03 a8 c0"); // 192.168.3.4
    EXPECT_EQ(after.mid(0x001D, 2).toHex(' '), "90 1f");       // 8080
    EXPECT_EQ(after.mid(0x005C, 4).toHex(' '), "ff ff ff ff"); // abc
    EXPECT_EQ(after.mid(0x0148, 60), QByteArray(60, '\0'));    // APN off
    EXPECT_EQ(after.mid(0x0185, 4).toHex(' '), "03 01 02 03");
    EXPECT_EQ(after.mid(0x01A5, 2).toHex(' '), "01 0a");
    EXPECT_EQ(after.mid(0x01C5, 3).toHex(' '), "02 41 54");
    EXPECT_EQ(after.mid(0x01DD, 16), QByteArray(16, '\0')); // data header off

    // A query reads back what the set wrote.
    const ServerRecord s = view.server();
    const PacketRecord p = view.packets();
    view.showServer({});
    view.showPackets({.login = {false, true}, .answer = {false, true}});
    notifier.messages.clear();
    ASSERT_TRUE(page->StartQuery());
    run();
    EXPECT_TRUE(notifier.messages.empty());
    ServerRecord backS = view.server();
    EXPECT_EQ(backS.backupIp, "255.255.255.255");
    backS.backupIp = s.backupIp;
    EXPECT_EQ(backS, s);
    EXPECT_EQ(view.packets().login, p.login);
    EXPECT_EQ(view.packets().heartbeat, p.heartbeat);
    EXPECT_EQ(view.packets().answer, p.answer);
    EXPECT_FALSE(view.packets().header.enabled);
}

TEST_F(ServerSequenceTest, OverlongOrControlTextIsRefusedBeforeAnythingIsSent) {
    const QByteArray before = area();
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* warning;
    } cases[] = {
        {"main domain", [&] { edit(1013)->setText(QString(60, u'd')); },
         "主服务器域名不允许超过59个字节！"},
        {"APN",
         [&] {
             box(1014)->setChecked(true);
             edit(1018)->setText(QString(30, u'网'));
         },
         "APN不允许超过59个字节！"},
        {"heartbeat response",
         [&] {
             box(1024)->setChecked(true);
             edit(1031)->setText("PONGPONG");
         },
         "心跳参数 响应包内容不允许超过7个字节！"},
        // A pasted tab or line break is no part of a name.
        {"tab in the main domain", [&] { edit(1013)->setText(QStringLiteral("a.b\tc")); },
         "主服务器域名：第4个字符是控制字符 U+0009，文本中不允许"},
        {"line break in the APN",
         [&] {
             box(1014)->setChecked(true);
             edit(1018)->setText(QStringLiteral("cmnet\r"));
         },
         "APN：第6个字符是控制字符 U+000D，文本中不允许"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.showServer({});
        view.showPackets({});
        c.prepare();
        notifier.messages.clear();
        EXPECT_FALSE(page->StartSet());
        EXPECT_FALSE(engine.busy());
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], messages::warning(QString::fromUtf8(c.warning)));
        run();
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(area(), before);
    }
    // The same text in a disabled group, or in hex mode, is no reason to refuse.
    view.showServer({});
    view.showPackets({.heartbeat = {false, false, "", "PONGPONG"},
                      .answer = {true, true, "", QByteArray::fromHex("01 02 03 04 05 06 07 08")}});
    notifier.messages.clear();
    EXPECT_TRUE(page->StartSet());
    run();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::setDone());
    EXPECT_EQ(area().mid(0x01BD, 1).toHex(), "00");
    EXPECT_EQ(area().mid(0x01D5, 8).toHex(' '), "07 01 02 03 04 05 06 07");
    EXPECT_EQ(area()[0x01DD], '\0'); // the data header length after the full response
}

TEST_F(ServerSequenceTest, AResendCarriesTheCurrentControls) {
    device.dropReplies(1); // W1's first reply is lost: W1 goes again after the reply window
    view.showServer({.station = "1"});
    ASSERT_TRUE(page->StartSet());
    clock.advance(300);
    ASSERT_EQ(link.sent.size(), 1u);
    edit(1010)->setText("2");
    run();
    ASSERT_GE(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1].bytes.mid(kHeaderSize, 2).toHex(' '), "00 02");
    EXPECT_EQ(area().mid(0x0008, 2).toHex(' '), "00 02");
}
