/*
 * Drives the parameter window end to end against a simulated device on a pseudo-terminal, clicking
 * its real controls and then comparing three things: what the pages show, what the device memory
 * holds and which messages were recorded. A typical test sets up the simulator, calls startWindow,
 * pressOk and waitForChain in that order, and then acts on one page. The startup chain queries the
 * pages one after another, so acting before it has ended would mix with its traffic. Later tests
 * cut the line, reconnect, or move the device to other line settings and check that the window
 * follows. Waiting goes through waitFor and pump, which let the Qt events run that carry the
 * exchange.
 */
#include "main_window.h"
#include "outcome_texts.h"

#include "about_dialog.h"
#include "comm_page.h"
#include "debug_page.h"
#include "diff_dialog.h"
#include "profile_actions.h"
#include "ctrl_id.h"
#include "engine.h"
#include "io_block.h"
#include "io_page.h"
#include "lan_block.h"
#include "lan_page.h"
#include "message_box_notifier.h"
#include "rtu_block.h"
#include "rtu_page.h"
#include "server_page.h"
#include "settings_file.h"
#include "sim_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace velqo;
using velqo::test::waitFor;

namespace {

// Adds the window and its two signal spies to the simulator fixture, which supplies sim, notifier
// and settingsPath(). The window itself is returned to the test and not kept here, so it is
// destroyed at the end of the test body or of a loop round, before the fixture members go.
class MainWindowTest : public velqo::test::SimFixture {
protected:
    // Starts the window and presses OK in the port dialog.
    std::unique_ptr<CVelqoDlg> startWindow() {
        // The simulator's port is both offered and preselected, so a plain OK is enough to
        // connect. The reconnect tests cannot rely on this, since a restarted simulator may have
        // another path; they type it into the dialog.
        CDLGUart::Options o;
        o.extraPorts = {sim.portPath()};
        o.selectPort = sim.portPath();
        o.settingsPath = settingsPath();
        auto w = std::make_unique<CVelqoDlg>(notifier, o);
        // Both spies have to be attached before start(), otherwise a signal sent early in the
        // startup would not be counted. Replacing them here also resets the counts, which the
        // tests that open a window per loop round depend on.
        chainEnded = std::make_unique<QSignalSpy>(w.get(), &CVelqoDlg::startupChainEnded);
        ended = std::make_unique<QSignalSpy>(w.get(), &CVelqoDlg::ended);
        w->start();
        EXPECT_TRUE(w->portDialog());
        return w;
    }
    static void pressOk(CVelqoDlg& w) { findCtrl<QPushButton>(w.portDialog(), 1)->click(); }
    // True once a chain has ended since startWindow, whether it succeeded or not; the outcome is
    // the bool in (*chainEnded)[0][0]. It returns at once when a chain has already ended, so tests
    // expecting a second one wait for count() == 2 themselves.
    bool waitForChain(int timeoutMs = 10000) {
        return waitFor([&] { return chainEnded->count() > 0; }, timeoutMs);
    }
    // Cuts the LAN block out of area 1 of the simulated device's memory, giving tests the raw
    // bytes to compare with a page without going through the window's own query.
    static QByteArray lanMemory(sim::Simulator& s) {
        return s.device().memory(1).mid(kLanOffset, kLanLength);
    }
    // The offsets of the parameter writes the device accepts, in order, into writes.
    static void recordWrites(CVelqoDlg& w, std::vector<quint16>& writes) {
        // Replies are watched rather than requests, so a write counts once it has been answered
        // and accepted. The vector is held by reference and the connection lives as long as the
        // window: declare the vector before the window, as both callers do, so that it outlives
        // it. Calling this twice on one window would record each write twice.
        QObject::connect(&w.engine(), &Engine::replyAccepted, &w,
                         [&writes](const QByteArray& request, const QByteArray&) {
                             ParamHeader h;
                             if (parseParamHeader(request, &h) && h.command == 0x01)
                                 writes.push_back(h.offset);
                         });
    }
    // The question before a write that moves port 1 from 115200 N-8-1 to 9600 O-8-2, answered;
    // 取消 writes nothing.
    void answerLineMove(bool write, const std::vector<quint16>& writes) {
        // The ASSERT below returns from this helper alone, not from the test, which is why callers
        // check HasFatalFailure() afterwards. With write true it returns right after the click,
        // and the caller has to wait for the result.
        auto* ask = velqo::test::waitForModal<QMessageBox>(5000);
        ASSERT_TRUE(ask);
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("警告"));
        EXPECT_TRUE(ask->text().startsWith(
            QStringLiteral("设备的串口1（本软件正在%1上使用的通信口）将从 115200 N-8-1 改为 9600 "
                           "O-8-2。")
                .arg(sim.portPath())))
            << ask->text().toStdString();
        ask->button(write ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        if (!write) {
            // Proving that nothing happens needs time for it to happen: 300 ms of events pass
            // before the checks. The two bytes at 0x0006 must then still be 0b 00, the stored form
            // of 115200 N-8-1; after a confirmed move they read 06 05.
            velqo::test::pump(300);
            EXPECT_TRUE(writes.empty());
            EXPECT_EQ(sim.device().memory(1).mid(0x0006, 2).toHex(), "0b00");
        }
    }

    // One entry per finished chain, with the success flag as first argument. A count that stays at
    // 1 after a reconnect shows that the pages were not read again.
    std::unique_ptr<QSignalSpy> chainEnded;
    // Counts the window's final end. Cancelled closes and a lost port must leave it at 0.
    std::unique_ptr<QSignalSpy> ended;
};

// The window's own Set and Query (ids 1001 and 1002 recur on the pages).
QPushButton* setButton(CVelqoDlg& w) {
    return w.findChild<QPushButton*>(QStringLiteral("setButton"));
}
QPushButton* queryButton(CVelqoDlg& w) {
    return w.findChild<QPushButton*>(QStringLiteral("queryButton"));
}

// Collects the captions in tab order, so comparing the list checks the order as well as the names.
// The tests that call setCurrentIndex with a fixed number depend on that order.
QStringList tabTexts(QTabWidget* t) {
    QStringList out;
    for (int i = 0; i < t->count(); ++i)
        out << t->tabText(i);
    return out;
}

} // namespace

TEST_F(MainWindowTest, M12DeviceHasSixTabsAndTheChainCompletes) {
    sim.device().setMcuVersion("M12V21");
    sim.device().setUserProgramVersion("W42-2B7706-V1.03");
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    // The first index picks the emission, the second its argument: this is the success flag of the
    // first chain.
    EXPECT_TRUE((*chainEnded)[0][0].toBool());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("RK20/RK60参数设置软件"));
    EXPECT_EQ(tabTexts(w->tabs()), (QStringList{"通讯参数", "服务器参数", "IO参数", "RTU参数",
                                                "调试功能", "LAN网口参数"}));
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(findCtrl<QLabel>(w.get(), 1051)->text(),
              QStringLiteral("单片机：M12V21\t用户程序：W42-2B7706-V1.03"));
    // One message for the whole chain: the page queries that succeed along the way report nothing
    // of their own. The size is asserted because the lines below index into the list.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("已完成查询"));
    EXPECT_EQ(notifier.messages[0].title, QStringLiteral("完成"));
    EXPECT_EQ(notifier.messages[0].icon, Message::Icon::Question);
    EXPECT_TRUE(setButton(*w)->isEnabled());
    EXPECT_TRUE(queryButton(*w)->isEnabled());
    EXPECT_EQ(setButton(*w)->text(), QStringLiteral("设置"));
    EXPECT_EQ(queryButton(*w)->text(), QStringLiteral("查询"));
    for (int hidden : {1, 2, 1003, 1052})
        EXPECT_FALSE(findCtrl(w.get(), hidden)->isVisible()) << hidden;
    // The chain read the server blocks and the LAN block into their pages.
    const QByteArray params = sim.device().memory(1);
    // The expected values are decoded from the simulator's memory, not written out, so the check
    // holds for whatever contents the device starts with.
    EXPECT_EQ(w->findChild<CDLG2*>()->server(),
              decodeServer(params.mid(kServerQ1Offset, kServerQ1Length)));
    EXPECT_EQ(w->findChild<CDLG2*>()->packets(),
              decodePackets(params.mid(kServerQ2Offset, kServerQ2Length)));
    EXPECT_EQ(w->findChild<CDLG6*>()->record(), decodeLan(lanMemory(sim)));
}

TEST_F(MainWindowTest, OtherDevicesHaveFiveTabsAndTheLanBlockIsStillRead) {
    sim.device().setMcuVersion("M11V21");
    sim.device().setUserProgramVersion("");
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    EXPECT_TRUE((*chainEnded)[0][0].toBool());
    EXPECT_EQ(w->tabs()->count(), 5);
    EXPECT_FALSE(tabTexts(w->tabs()).contains(QStringLiteral("LAN网口参数")));
    // With five tabs the LAN page is still a child of the window and is still filled by the chain;
    // it just has no tab and is never visible here. Code that looks the page up therefore cannot
    // take its existence as a sign that the device has a LAN tab.
    EXPECT_EQ(w->findChild<CDLG6*>()->record(), decodeLan(lanMemory(sim)));
    EXPECT_FALSE(w->findChild<CDLG6*>()->isVisible());
    EXPECT_EQ(w->versionLabelText(), QStringLiteral("单片机：M11V21\t用户程序："));
}

TEST_F(MainWindowTest, ChainStopsAtTheFirstFailingPage) {
    auto w = startWindow();
    // The device goes quiet once identified, before the first page query goes out.
    QObject::connect(w->portDialog(), &QDialog::accepted, [&] { sim.device().setSilent(true); });
    pressOk(*w);
    // The longer limit leaves room for the unanswered query to run through its resends before it
    // gives up.
    ASSERT_TRUE(waitForChain(15000));
    EXPECT_FALSE((*chainEnded)[0][0].toBool());
    // Exactly one message means that the chain stopped at the first failure: a second page tried
    // would have added another failure, and a completed chain its 已完成查询.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::queryFailed());
    EXPECT_TRUE(queryButton(*w)->isEnabled());
}

TEST_F(MainWindowTest, LanSetWritesExactlyTheEncodedBlockAndQueryShowsIt) {
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    notifier.messages.clear();
    w->tabs()->setCurrentIndex(5);
    CDLG6* lan = w->findChild<CDLG6*>();
    for (int id : {1010, 1011, 1012, 1013, 1015, 1017, 1018})
        findCtrl<QLineEdit>(lan, id)->clear();
    findCtrl<QLineEdit>(lan, 1010)->setText("192.168.1.10");
    findCtrl<QLineEdit>(lan, 1015)->setText("502");

    setButton(*w)->click();
    // Checked with no wait in between: the set has to lock the button before click() returns, or a
    // fast second click could start another one.
    EXPECT_FALSE(setButton(*w)->isEnabled()); // busy while it runs
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }));
    EXPECT_EQ(notifier.messages[0], messages::setDone());
    const auto record = lan->record();
    EXPECT_EQ(lanMemory(sim).toHex(' '),
              QByteArray::fromHex(QByteArray::number(record.protocol1, 16).rightJustified(2, '0') +
                                  QByteArray::number(record.protocol2, 16).rightJustified(2, '0') +
                                  "FFFFFFFF"
                                  "F601"
                                  "FFFFFFFF"
                                  "0000"
                                  "0A01A8C0"
                                  "FFFFFFFF"
                                  "FFFFFFFF")
                  .toHex(' '));

    // Clear the page, query, and the device's values come back.
    findCtrl<QLineEdit>(lan, 1010)->setText("1.1.1.1");
    notifier.messages.clear();
    queryButton(*w)->click();
    ASSERT_TRUE(waitFor([&] {
        return !w->engine().busy() &&
               findCtrl<QLineEdit>(lan, 1010)->text() == QStringLiteral("192.168.1.10");
    }));
    EXPECT_EQ(findCtrl<QLineEdit>(lan, 1010)->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(findCtrl<QLineEdit>(lan, 1013)->text(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(findCtrl<QLineEdit>(lan, 1018)->text(), QStringLiteral("0"));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(MainWindowTest, ChainReadsIoAndRtuAndB7706FirmwareLocksTheGridOnItsTab) {
    sim.device().setUserProgramVersion("W42-2B7706-V1.03");
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    ASSERT_TRUE((*chainEnded)[0][0].toBool());
    auto* io = w->findChild<CDLG3*>();
    auto* rtu = w->findChild<CDLG4*>();
    ASSERT_TRUE(io && rtu);
    EXPECT_EQ(io->record(), decodeIo(sim.device().memory(1).mid(kIoOffset, kIoLength)));
    EXPECT_EQ(rtu->cells(), decodeRtu(sim.device().memory(2).left(kRtuLength)));
    // The friendly controls and the grid, ids 1020 to 1059, are both enabled while another tab is
    // in front. The grid becomes locked once the RTU tab is selected, so the check below has to
    // come after setCurrentIndex(3).
    EXPECT_TRUE(findCtrl(rtu, 1011)->isEnabled());
    EXPECT_TRUE(findCtrl(rtu, 1020)->isEnabled());

    w->tabs()->setCurrentIndex(3);
    ASSERT_EQ(w->tabs()->tabText(3), QStringLiteral("RTU参数"));
    for (int id = 1020; id < 1060; ++id)
        EXPECT_FALSE(findCtrl(rtu, id)->isEnabled()) << id;

    // The friendly controls edit the block; a set writes all of it and only what changed.
    const QByteArray before = sim.device().memory(2);
    // The text is selected first so that the typed digits replace it. Key clicks, unlike setText,
    // also make the line edit emit textEdited, as a real user's typing does.
    auto* master = findCtrl<QLineEdit>(rtu, 1011);
    master->selectAll();
    QTest::keyClicks(master, "4660");
    findCtrl<QCheckBox>(rtu, 1014)->click();
    notifier.messages.clear();
    findCtrl<QPushButton>(w.get(), 1001)->click();
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }));
    EXPECT_EQ(notifier.messages[0], messages::setDone());
    // The whole area is compared, so a stray change elsewhere fails as well. The checkbox flips
    // byte 1 between 0 and 1, and 4660, which is 0x1234, goes into bytes 3 and 4 low byte first:
    // 34, then 12.
    QByteArray expected = before;
    expected[1] = char(!before[1]);
    expected[3] = 0x34;
    expected[4] = 0x12;
    EXPECT_EQ(sim.device().memory(2).toHex(' '), expected.toHex(' '));
}

TEST_F(MainWindowTest, OtherFirmwareKeepsTheRtuGridAndDisablesTheFriendlyControls) {
    // Differs from the version that locks the grid in one digit, W43 against W42, so the 2B7706
    // part alone must not be enough to select the friendly controls.
    sim.device().setUserProgramVersion("W43-2B7706-V1.03");
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    auto* rtu = w->findChild<CDLG4*>();
    w->tabs()->setCurrentIndex(3);
    for (int id : {1004, 1011, 1012, 1013, 1014, 1017, 1018, 1019})
        EXPECT_FALSE(findCtrl(rtu, id)->isEnabled()) << id;
    for (int id = 1020; id < 1060; ++id)
        EXPECT_TRUE(findCtrl(rtu, id)->isEnabled()) << id;
}

TEST_F(MainWindowTest, SetAndQueryDoNothingOnTheDebugTab) {
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    {
        w->tabs()->setCurrentIndex(4);
        ASSERT_EQ(w->tabs()->tabText(4), QStringLiteral("调试功能"));
        // A set or query that starts makes itself felt before click() returns, so the engine can
        // be checked straight away. The buttons are still there on this tab; pressing them must
        // simply start nothing.
        setButton(*w)->click();
        EXPECT_FALSE(w->engine().busy());
        queryButton(*w)->click();
        EXPECT_FALSE(w->engine().busy());
    }
}

TEST_F(MainWindowTest, CloseAsksFirstAndCancelKeepsTheWindow) {
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    // close() returns with the question still open, so the test can go on to read and answer it.
    // The window stays until OK is pressed.
    w->close();
    ASSERT_TRUE(w->closeQuestion());
    EXPECT_EQ(w->closeQuestion()->text(), QStringLiteral("是否关闭软件？"));
    EXPECT_EQ(w->closeQuestion()->windowTitle(), QStringLiteral("关闭软件"));
    EXPECT_EQ(w->closeQuestion()->icon(), QMessageBox::Warning);
    w->closeQuestion()->button(QMessageBox::Cancel)->click();
    velqo::test::pump(50);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ended->count(), 0);

    // Asking again after a cancel must work just as the first time; the answer to the first
    // question leaves nothing behind.
    w->close();
    ASSERT_TRUE(w->closeQuestion());
    w->closeQuestion()->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(waitFor([&] { return ended->count() == 1; }));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, CancellingThePortDialogEndsWithoutAsking) {
    auto w = startWindow();
    // No device has been chosen yet, so giving up here ends the program directly: ended is sent,
    // no question appears and the window is never shown. On a reconnect the same close box leaves
    // the window open and locked instead.
    w->portDialog()->close();
    EXPECT_TRUE(waitFor([&] { return ended->count() == 1; }));
    EXPECT_FALSE(w->closeQuestion());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, AboutBoxShowsTheProgramVersion) {
    EXPECT_TRUE(CAboutDlg::versionText().startsWith(QStringLiteral("RK20/RK60，")));
    EXPECT_TRUE(CAboutDlg::versionText().endsWith(QStringLiteral(" 版")));
    EXPECT_TRUE(
        CAboutDlg::versionText().contains(QRegularExpression("，\\d+\\.\\d+\\.\\d+\\.\\d+ 版$")));
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 RK20/RK60"));
    EXPECT_EQ(findCtrl<QLabel>(&about, 1020)->text(), CAboutDlg::versionText());
}

TEST_F(MainWindowTest, UnreadUserProgramVersionIsWarnedOnceTheWindowIsUp) {
    // With area 3 unanswered the user program version cannot be read. That costs a warning and an
    // empty place in the version label, but does not stop the connection: the warning is the first
    // message, and the chain then runs to a successful end.
    sim.device().muteArea(3);
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitFor([&] { return w->isVisible() && !notifier.messages.empty(); }, 8000));
    EXPECT_EQ(notifier.messages[0],
              messages::warning(QStringLiteral("无法读取用户程序的版本号！")));
    EXPECT_EQ(w->versionLabelText(), QStringLiteral("单片机：M12V21\t用户程序："));
    ASSERT_TRUE(waitForChain());
    EXPECT_TRUE((*chainEnded)[0][0].toBool()); // the pages are still read
}

// An unplug while idle and one in the middle of a query: one warning naming the port, and
// nothing after it (no give-up of the query that was running); the window stays, says it is
// disconnected and is locked until 重新连接 has found a device.
TEST_F(MainWindowTest, LostPortIsOneWarningAndTheWindowStaysLocked) {
    for (const bool midQuery : {false, true}) {
        SCOPED_TRACE(midQuery ? "mid query" : "idle");
        // The round before ended with sim.stop(), so the second one needs a new start. In the idle
        // round the simulator is already running.
        ASSERT_TRUE(!midQuery || sim.start()); // the second round on a fresh pty
        notifier.messages.clear();
        auto w = startWindow();
        pressOk(*w);
        ASSERT_TRUE(waitForChain());
        ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 2000));
        notifier.messages.clear();
        // Port and width are noted while the line is still up, to compare the warning and the
        // layout with them after the loss.
        const QString port = w->link().description();
        const int width = w->width();
        if (midQuery) {
            w->tabs()->setCurrentIndex(5);
            sim.device().setSilent(true); // the query is still waiting when the port goes
            queryButton(*w)->click();
            // Lets the query get under way. The device is silent, so it is certain to be still
            // waiting when the port goes.
            velqo::test::pump(300);
            ASSERT_TRUE(w->engine().busy());
        }
        QElapsedTimer t;
        t.start();
        sim.hangUp();
        ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 1000));
        EXPECT_LT(t.elapsed(), 1000);
        velqo::test::pump(1500); // past the query's next resend
        ASSERT_EQ(notifier.messages.size(), 1u);
        const Message& m = notifier.messages[0];
        EXPECT_EQ(m.title, QStringLiteral("警告"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("通信串口已断开")));
        EXPECT_TRUE(m.text.contains(port)) << m.text.toStdString();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->connectedToDevice());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("RK20/RK60参数设置软件（已断开）"));
        auto* label = w->findChild<QLabel*>(QStringLiteral("connectionLabel"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        // The whole text is the tooltip; shown, it is cut to the room the row has, so the
        // window keeps the width it had (it grew from 834 to 1565 px at 1024x768).
        EXPECT_EQ(label->toolTip(), QStringLiteral("通信串口已断开：%1").arg(port));
        // Applies the pending layout now. Without it the width could be compared before the newly
        // shown label had had its effect on the window.
        w->layout()->activate();
        EXPECT_EQ(w->width(), width);
        EXPECT_LE(w->minimumSizeHint().width(), width);
        // The engine is kept busy although no exchange is running, which is what keeps the two
        // buttons locked. Busy therefore does not by itself mean that a request is on its way.
        EXPECT_TRUE(w->engine().busy()); // held: nothing that follows busy can start
        EXPECT_FALSE(setButton(*w)->isEnabled());
        EXPECT_FALSE(queryButton(*w)->isEnabled());
        EXPECT_EQ(ended->count(), 0);
        sim.stop();
    }
}

TEST_F(MainWindowTest, ReconnectToTheSameDeviceReadsNoPage) {
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 2000));
    w->tabs()->setCurrentIndex(0);
    sim.hangUp();
    ASSERT_TRUE(waitFor([&] { return !w->connectedToDevice(); }, 2000));
    sim.stop();
    ASSERT_TRUE(sim.start()); // the same device on a new pty
    notifier.messages.clear();
    auto* reconnect = w->findChild<QPushButton*>(QStringLiteral("reconnectButton"));
    ASSERT_TRUE(reconnect && reconnect->isVisible());

    // Cancelled: locked again.
    reconnect->click();
    ASSERT_TRUE(w->portDialog());
    // Opening the port dialog releases the hold on the engine, because the dialog has to talk to
    // the device through it. Closing the dialog without connecting must put the hold back, which
    // the busy check after it confirms.
    EXPECT_FALSE(w->engine().busy());
    w->portDialog()->close(); // its close box
    ASSERT_TRUE(waitFor([&] { return !w->portDialog(); }, 1000));
    EXPECT_TRUE(w->engine().busy());
    EXPECT_FALSE(w->connectedToDevice());
    EXPECT_EQ(ended->count(), 0);

    reconnect->click();
    ASSERT_TRUE(w->portDialog());
    // The restarted simulator has a new pseudo-terminal, so the path is typed in and not taken
    // from the list.
    findCtrl<QComboBox>(w->portDialog(), 1004)->setEditText(sim.portPath());
    pressOk(*w);
    // The same MAC is read back on its own; no page is read.
    ASSERT_TRUE(waitFor([&] { return w->connectedToDevice() && !w->engine().busy(); }, 10000));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("RK20/RK60参数设置软件"));
    EXPECT_FALSE(reconnect->isVisible());
    EXPECT_TRUE(setButton(*w)->isEnabled());
    // Gives an unwanted chain or message time to turn up before both are ruled out. The count of 1
    // is the chain from the startup.
    velqo::test::pump(500);
    EXPECT_EQ(chainEnded->count(), 1);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(MainWindowTest, ReconnectToAnotherModelReadsThePagesAfresh) {
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 2000));
    EXPECT_EQ(w->tabs()->count(), 6);
    sim.hangUp();
    ASSERT_TRUE(waitFor([&] { return !w->connectedToDevice(); }, 2000));
    sim.stop();
    // Changed while the simulator is stopped, so that the device already answers as the other
    // model when it is identified again.
    sim.device().setMcuVersion("M14V10"); // no LAN port
    ASSERT_TRUE(sim.start());
    notifier.messages.clear();
    w->findChild<QPushButton*>(QStringLiteral("reconnectButton"))->click();
    ASSERT_TRUE(w->portDialog());
    findCtrl<QComboBox>(w->portDialog(), 1004)->setEditText(sim.portPath());
    pressOk(*w);
    ASSERT_TRUE(waitFor([&] { return chainEnded->count() == 2; }, 15000));
    EXPECT_TRUE((*chainEnded)[1][0].toBool());
    EXPECT_TRUE(w->connectedToDevice());
    // At least one, not exactly one: the notice about the other device comes first, and the new
    // chain may add its own messages after it. Nothing was typed on the pages here, so the window
    // announces the reading and does not ask.
    ASSERT_GE(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              QStringLiteral("已连接到另一台设备（单片机：M14V10）。将重新读取参数。"));
    EXPECT_EQ(w->tabs()->count(), 5);
    EXPECT_TRUE(w->versionLabelText().startsWith(QStringLiteral("单片机：M14V10")));
}

// The same model and MAC at another station number is another device too: read afresh, so the
// debug page's 站点号 follows the station identified.
TEST_F(MainWindowTest, ReconnectToAnotherStationReadsThePagesAfresh) {
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 2000));
    CDLG5* debug = w->findChild<CDLG5*>();
    ASSERT_TRUE(debug);
    // The starting number is checked first; without that, the later 263 would not show that the
    // page had changed. The bytes 01 07 are high byte first: 1 × 256 + 7 = 263.
    ASSERT_TRUE(waitFor([&] { return debug->stationText() == QStringLiteral("1"); }, 2000));
    sim.hangUp();
    ASSERT_TRUE(waitFor([&] { return !w->connectedToDevice(); }, 2000));
    sim.stop();
    sim.device().setMemory(1, kStationNumberOffset, QByteArray::fromHex("0107")); // 263: Modbus 7
    ASSERT_TRUE(sim.start());
    notifier.messages.clear();
    w->findChild<QPushButton*>(QStringLiteral("reconnectButton"))->click();
    ASSERT_TRUE(w->portDialog());
    findCtrl<QComboBox>(w->portDialog(), 1004)->setEditText(sim.portPath());
    pressOk(*w);
    ASSERT_TRUE(waitFor([&] { return chainEnded->count() == 2; }, 15000));
    EXPECT_TRUE((*chainEnded)[1][0].toBool());
    ASSERT_GE(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              QStringLiteral("已连接到另一台设备（单片机：M12V21）。将重新读取参数。"));
    EXPECT_TRUE(waitFor([&] { return debug->stationText() == QStringLiteral("263"); }, 2000))
        << debug->stationText().toStdString();
    EXPECT_TRUE(w->connectedToDevice());
}

// 设置 on the communication page that gives port 1, the port the window talks on, other
// settings: asked first (取消 writes nothing), the cloud head written last, the device followed
// to its new line; the status bar shows it there and the next 查询 works. A port the window is
// not on (port 2) moves nothing and asks nothing.
TEST_F(MainWindowTest, ASetThatMovesTheLineIsAskedWrittenLastAndFollowed) {
    sim.device().setRequireLineMatch(true);
    std::vector<quint16> writes; // the offsets written, in order
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 2000));
    recordWrites(*w, writes);
    w->tabs()->setCurrentIndex(0);
    CDLG1* comm = w->findChild<CDLG1*>();
    // Port 2 alone: no question.
    findCtrl<QComboBox>(comm, 1005)->setCurrentIndex(3);
    notifier.messages.clear();
    setButton(*w)->click();
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 10000));
    EXPECT_EQ(notifier.messages.back(), messages::setDone());

    findCtrl<QComboBox>(comm, 1004)->setCurrentText(QStringLiteral("9600"));
    findCtrl<QComboBox>(comm, 1007)->setCurrentText(QStringLiteral("O-8-2"));
    // The same page values serve both rounds. After 取消 the page keeps the chosen 9600 and O-8-2
    // while the device keeps its old settings, so the second 设置 has the same change to ask about.
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "确定" : "取消");
        notifier.messages.clear();
        writes.clear();
        setButton(*w)->click();
        answerLineMove(write, writes);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 15000));
    EXPECT_EQ(notifier.messages.back().title, QStringLiteral("设置完成"));
    EXPECT_EQ(notifier.messages.back().text,
              QStringLiteral("设置参数完成！\n设备现在在 9600 O-8-2 上应答，本软件已跟随到该设置（%1）。")
                  .arg(sim.portPath()));
    // The order matters because an accepted change to port 1 moves the line that the other writes
    // travel on. The head must therefore come last, and once; anything sent after it at the old
    // settings could go unanswered.
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back(), kCloudHeadOffset);
    EXPECT_EQ(std::count(writes.begin(), writes.end(), kCloudHeadOffset), 1);
    EXPECT_EQ(sim.device().memory(1).mid(0x0006, 2).toHex(), "0605");
    EXPECT_EQ(w->link().settings().text(), QStringLiteral("9600,O,8,2"));
    // The next start opens there.
    EXPECT_TRUE(waitFor([&] {
        // The file is loaded anew on each try, since the saving may come a moment after the
        // message.
        const ProfileFile f = ProfileFile::load(settingsPath());
        return f.value(kPortSection, kBaudKey) == QStringLiteral("9600") &&
               f.value(kPortSection, kFormatKey) == QStringLiteral("O-8-2");
    }, 3000));
    EXPECT_TRUE(w->statusBar().portText().contains(QStringLiteral("9600"))) << w->statusBar().portText().toStdString();
    EXPECT_TRUE(w->connectedToDevice());
    ASSERT_TRUE(waitFor([&] { return setButton(*w)->isEnabled(); }, 3000));
    notifier.messages.clear();
    queryButton(*w)->click();
    ASSERT_TRUE(waitFor([&] { return !w->engine().busy() && queryButton(*w)->isEnabled(); }, 5000));
    velqo::test::pump(200);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(findCtrl<QComboBox>(comm, 1004)->currentText(), QStringLiteral("9600"));
}

// 写入所选 of a profile giving port 1 other settings: asked as for 设置 (取消 writes nothing),
// port 1's range last, the device followed; 完成 says where it answers and the next 查询 works.
TEST_F(MainWindowTest, AProfileThatMovesTheLineIsAskedWrittenLastAndFollowed) {
    sim.device().setRequireLineMatch(true);
    std::vector<quint16> writes; // the offsets written, in order
    auto w = startWindow();
    pressOk(*w);
    ASSERT_TRUE(waitForChain());
    recordWrites(*w, writes);
    const QString path = QFileInfo(settingsPath()).absoluteDir().filePath(QStringLiteral("m.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "velqo-profile", "version": 1,
        "comm": {"port1": {"baud": 9600, "format": "O-8-2"}, "group": 42, "port2": {"baud": 2400}}})");
    // Closing flushes the buffered text to disk; loadFrom opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "确定" : "取消");
        notifier.messages.clear();
        writes.clear();
        w->profileActions().loadFrom(path);
        ASSERT_TRUE(waitFor([&] { return w->profileActions().diffDialog() != nullptr; }, 5000));
        DiffDialog* diff = w->profileActions().diffDialog();
        diff->writeButton()->click();
        answerLineMove(write, writes);
        if (HasFatalFailure())
            return;
        // A refused write leaves the comparison dialog open. It has to be gone before the profile
        // is loaded again, or the next wait would pick up the old dialog.
        if (!write) {
            diff->close();
            ASSERT_TRUE(waitFor([&] { return w->profileActions().diffDialog() == nullptr; }, 2000));
        }
    }
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 15000));
    EXPECT_EQ(notifier.messages.back().title, QStringLiteral("完成"));
    // Four values are reported but three writes are expected below, because port 1's baud rate and
    // format sit side by side and go out as one range at 0x0006. The group and port 2's baud rate
    // make up the other two.
    EXPECT_EQ(notifier.messages.back().text,
              QStringLiteral("已写入4项，设备已保存。\n设备现在在 9600 O-8-2 上应答，本软件已跟随到该设置（%1）。")
                  .arg(sim.portPath()));
    // Group, port 2, then port 1's range last, once.
    EXPECT_EQ(writes, (std::vector<quint16>{0x000F, 0x0140, 0x0006}));
    EXPECT_EQ(sim.device().memory(1).mid(0x0006, 2).toHex(), "0605");
    // The group number takes four bytes, high byte first: 42 is 0x2A, so 00 00 00 2a.
    EXPECT_EQ(sim.device().memory(1).mid(0x000F, 4).toHex(), "0000002a");
    EXPECT_EQ(sim.device().memory(1).mid(0x0140, 1).toHex(), "04");
    EXPECT_EQ(w->link().settings().text(), QStringLiteral("9600,O,8,2"));
    EXPECT_TRUE(w->statusBar().portText().contains(QStringLiteral("9600"))) << w->statusBar().portText().toStdString();
    EXPECT_TRUE(waitFor([&] {
        const ProfileFile f = ProfileFile::load(settingsPath());
        return f.value(kPortSection, kFormatKey) == QStringLiteral("O-8-2");
    }, 3000));
    // The pages read again on the new line, then a 查询 with no message.
    CDLG1* comm = w->findChild<CDLG1*>();
    ASSERT_TRUE(waitFor([&] { return findCtrl<QComboBox>(comm, 1007)->currentText() == QStringLiteral("O-8-2"); }, 10000));
    w->tabs()->setCurrentIndex(0);
    ASSERT_TRUE(waitFor([&] { return !w->engine().busy() && queryButton(*w)->isEnabled(); }, 10000));
    notifier.messages.clear();
    queryButton(*w)->click();
    // The engine has to be seen busy first. The wait after it asks for an idle engine and would be
    // met at once if the query had not begun yet.
    ASSERT_TRUE(waitFor([&] { return w->engine().busy(); }, 2000));
    ASSERT_TRUE(waitFor([&] { return !w->engine().busy() && queryButton(*w)->isEnabled(); }, 5000));
    velqo::test::pump(200);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(findCtrl<QComboBox>(comm, 1004)->currentText(), QStringLiteral("9600"));
}

// The same model with another MAC is another unit: with a value typed on a page the window
// asks before reading afresh; 取消 keeps what the pages show, 确定 reads them.
TEST_F(MainWindowTest, AnotherUnitWithTypedValuesIsAskedAbout) {
    for (const bool readAfresh : {false, true}) {
        SCOPED_TRACE(readAfresh ? "确定" : "取消");
        if (readAfresh) {
            ASSERT_TRUE(sim.start());
        }
        // Set in each round, because the first round leaves the device with the address ending in
        // 02. Both rounds have to start from 01 for the change further down to count as another
        // unit.
        sim.device().setMemory(1, 0x009E, QByteArray::fromHex("020000000001"));
        auto w = startWindow();
        pressOk(*w);
        ASSERT_TRUE(waitForChain());
        ASSERT_TRUE(waitFor([&] { return w->isVisible(); }, 2000));
        w->tabs()->setCurrentIndex(5);
        CDLG6* lan = w->findChild<CDLG6*>();
        findCtrl<QLineEdit>(lan, 1010)->setText("10.9.8.7"); // typed, not set
        sim.hangUp();
        ASSERT_TRUE(waitFor([&] { return !w->connectedToDevice(); }, 2000));
        sim.stop();
        // The model and station stay as they were and the last byte of the address alone changes,
        // so nothing else can be the cause of the question.
        sim.device().setMemory(1, 0x009E, QByteArray::fromHex("020000000002"));
        ASSERT_TRUE(sim.start());
        notifier.messages.clear();
        w->findChild<QPushButton*>(QStringLiteral("reconnectButton"))->click();
        findCtrl<QComboBox>(w->portDialog(), 1004)->setEditText(sim.portPath());
        pressOk(*w);
        auto* ask = velqo::test::waitForModal<QMessageBox>(10000);
        ASSERT_TRUE(ask);
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("另一台设备"));
        EXPECT_EQ(ask->text(), QStringLiteral("已连接到另一台设备（单片机：M12V21）。重新读取参数将"
                                              "丢失页面上尚未设置的值，是否重新读取？"));
        ask->button(readAfresh ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        if (readAfresh) {
            ASSERT_TRUE(waitFor([&] { return chainEnded->count() == 2; }, 15000));
            EXPECT_NE(findCtrl<QLineEdit>(lan, 1010)->text(), QStringLiteral("10.9.8.7"));
        } else {
            // Keeping the values still connects: the window is unlocked for the new unit, no
            // second chain runs, and the typed address stays on the page without having been
            // written.
            ASSERT_TRUE(waitFor([&] { return w->connectedToDevice(); }, 2000));
            velqo::test::pump(500);
            EXPECT_EQ(chainEnded->count(), 1);
            EXPECT_EQ(findCtrl<QLineEdit>(lan, 1010)->text(), QStringLiteral("10.9.8.7"));
        }
        EXPECT_TRUE(w->connectedToDevice());
        sim.stop();
    }
}

TEST_F(MainWindowTest, MessagesAreShownAsMessageBoxes) {
    // The other tests use a notifier that records messages; this one shows real boxes. notify()
    // has to return while the box is still open, since the test answers it from the same thread.
    MessageBoxNotifier boxes;
    boxes.notify(messages::queryFailed());
    auto* box = velqo::test::waitForModal<QMessageBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("无法查询参数！"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
}

TEST_F(MainWindowTest, ASetBetweenTwoChainStepsNeitherEndsTheChainNorCountsAsAStep) {
    auto w = startWindow();
    // The first page's query ends and the user presses 设置 at that moment, before the chain
    // has seen the outcome. (A click queued for later raced the chain's 10 ms look: on a busy
    // machine the overdue look came first and started the next step, and the click found the
    // buttons locked.)
    bool pressed = false;
    // Runs inside the signal, ahead of anything queued. The visibility check skips the exchanges
    // made while the port dialog is still identifying the device. The flag is set before the click
    // because the set changes busy as well and so leads back here; without it, each finished set
    // would press the button again.
    QObject::connect(&w->engine(), &Engine::busyChanged, w.get(), [&](bool busy) {
        if (!busy && !pressed && w->isVisible()) {
            pressed = true;
            ASSERT_TRUE(setButton(*w)->isEnabled());
            setButton(*w)->click();
        }
    });
    pressOk(*w);
    ASSERT_TRUE(waitForChain(30000));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE((*chainEnded)[0][0].toBool());
    QStringList texts;
    for (const auto& m : notifier.messages)
        texts << m.text;
    // The order shows that the set finished inside the chain, and the length shows that neither
    // message was lost or doubled.
    EXPECT_EQ(texts, (QStringList{"设置参数完成！", "已完成查询"}));
}
