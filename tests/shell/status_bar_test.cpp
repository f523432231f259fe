// The status bar on a real engine in virtual time: the chain's step, the resends while waiting,
// the hint after a give-up (and when it goes), the counters and the backup's place.

#include "engine.h"
#include "manual_scheduler.h"
#include "outcome_texts.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "status_bar.h"
#include "hex.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

using velqo::test::hex;

// A port as its system names it, and a file's path as the window shows it there.
#ifdef Q_OS_WIN
const QString kPort = QStringLiteral("COM3");
const QString kBackupShown = QStringLiteral("\\data\\velqo\\backups\\M12-st3.json");
#else
const QString kPort = QStringLiteral("/dev/ttyUSB0");
const QString kBackupShown = QStringLiteral("/data/velqo/backups/M12-st3.json");
#endif

// The LAN block read (area 01, 0x0126, 26 bytes) and its good reply.
const QByteArray kGoodReply =
    hex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, '\x11') + hex("BD69");

struct Fixture {
    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    StatusBar bar{engine};
    // The replies the device gives, one a send; "" for none.
    std::vector<QByteArray> replies;
    size_t sends = 0;

    Fixture() {
        link.responder = [this](const QByteArray&) {
            const QByteArray r = sends < replies.size() ? replies[sends] : QByteArray();
            ++sends;
            if (!r.isEmpty())
                link.deliver(r, 50);
        };
        bar.setConnection(kPort, LineSettings{9600}, {"M12V21", "", 3});
    }
    void query() {
        sends = 0;
        Step step;
        step.build = [] { return readBlock(Area::Params, 0x0126, 26); };
        ASSERT_TRUE(engine.start(queryExchange({step}, notifier)));
    }
};

TEST(StatusBar, ResendsWhileWaitingThenTheHintAfterAGiveUp) {
    Fixture f;
    EXPECT_EQ(f.bar.portText(), kPort + " 9600,N,8,1");
    EXPECT_EQ(f.bar.deviceText(), "站号3 单片机M12V21");
    f.bar.chainStep(2, 5, QStringLiteral("服务器参数"));
    f.query();
    EXPECT_EQ(f.bar.messageText(), "正在读取服务器参数（2/5）");
    f.clock.advance(1300); // the first send's window has passed: the first resend
    EXPECT_EQ(f.bar.messageText(), "正在读取服务器参数（2/5），等待应答，第1次重发（共4次）");
    EXPECT_EQ(f.bar.countersText(), "重发1次 失败0次");
    f.clock.advance(1200);
    EXPECT_EQ(f.bar.messageText(), "正在读取服务器参数（2/5），等待应答，第2次重发（共4次）");
    f.clock.advance(5000);
    ASSERT_FALSE(f.engine.busy());
    f.bar.chainEnded(); // as the window ends the chain at a failing step
    EXPECT_EQ(f.bar.messageText(), "通信失败：无应答，已发送5次。详情请看“通信监视”");
    EXPECT_EQ(f.bar.countersText(), "重发4次 失败1次");
    EXPECT_TRUE(QRegularExpression("^上次通信 \\d\\d:\\d\\d:\\d\\d\\.\\d{3} 放弃（已发送5次）$")
                    .match(f.bar.lastText())
                    .hasMatch())
        << f.bar.lastText().toStdString();

    // A refused reply keeps the hint; an exchange that goes through takes it away.
    QByteArray badCrc = kGoodReply;
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0xFF);
    f.replies = {badCrc, kGoodReply};
    f.query();
    f.clock.advance(400);
    EXPECT_EQ(f.bar.messageText(), "通信失败：无应答，已发送5次。详情请看“通信监视”");
    EXPECT_TRUE(f.bar.lastText().endsWith(" CRC错误")) << f.bar.lastText().toStdString();
    f.clock.advance(1500);
    ASSERT_FALSE(f.engine.busy());
    EXPECT_EQ(f.bar.messageText(), "");
    EXPECT_TRUE(f.bar.lastText().endsWith(" 正确"));
    EXPECT_EQ(f.bar.countersText(), "重发5次 失败1次");

    // A give-up names what its last send got back.
    f.replies = std::vector<QByteArray>(5, badCrc);
    f.query();
    f.clock.advance(8000);
    ASSERT_FALSE(f.engine.busy());
    EXPECT_EQ(f.bar.messageText(), "通信失败：CRC错误，已发送5次。详情请看“通信监视”");

    // A new connection counts from 0.
    f.bar.setConnection(QStringLiteral("/dev/ttyUSB1"), LineSettings{}, {"M11V10", "", 1});
    EXPECT_EQ(f.bar.countersText(), "重发0次 失败0次");
}

TEST(StatusBar, TheBackupsPlaceStaysBesideTheResendsOfLaterExchanges) {
    Fixture f;
    // The fixed timers: the resend's reply is taken 200 ms after it, so the resend is seen.
    f.engine.setTiming(Timing::Fixed);
    f.bar.backupSaved(QStringLiteral("/data/velqo/backups/M12-st3.json"));
    EXPECT_EQ(f.bar.messageText(), "已自动备份到 " + kBackupShown);
    f.replies = {QByteArray(), kGoodReply};
    f.query();
    f.clock.advance(1300);
    EXPECT_EQ(f.bar.messageText(), "等待应答，第1次重发（共4次）");
    f.clock.advance(1000);
    ASSERT_FALSE(f.engine.busy());
    EXPECT_EQ(f.bar.messageText(), "已自动备份到 " + kBackupShown);
}

// A set whose first range was written and whose second got no reply: the give-up's hint stays
// (the first range's accepted reply does not take it away), and so does the backup's place.
TEST(StatusBar, APartlyFailedSetKeepsTheBackupsPlaceAndShowsTheGiveUp) {
    Fixture f;
    f.bar.backupSaved(QStringLiteral("/data/velqo/backups/M12-st3.json"));
    // The first range's write reply, judged on its 14 header bytes; nothing for the second.
    f.replies = {hex("4F3F2F1F5F6FFFFE 01 04 2601 1A00 0000")};
    Step first, second;
    first.build = [] { return writeBlock(Area::Params, 0x0126, QByteArray(26, '\x11')); };
    second.build = [] { return writeBlock(Area::Params, 0x0140, QByteArray(4, '\x22')); };
    ASSERT_TRUE(f.engine.start(setExchange({first, second}, f.notifier)));
    f.clock.advance(8000);
    ASSERT_FALSE(f.engine.busy());
    ASSERT_EQ(f.sends, 4u); // the first range once, the second three times
    EXPECT_EQ(f.bar.messageText(),
              "通信失败：无应答，已发送3次。详情请看“通信监视”，已自动备份到 " + kBackupShown);

    // The next exchange that goes through takes the hint away; the backup's place stays.
    f.replies = {kGoodReply};
    f.query();
    f.clock.advance(500);
    ASSERT_FALSE(f.engine.busy());
    EXPECT_EQ(f.bar.messageText(), "已自动备份到 " + kBackupShown);
}

} // namespace
