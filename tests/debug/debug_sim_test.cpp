// The debug page in the real main window, against the simulated device on a pty.

#include "../shell/sim_fixture.h"
#include "outcome_texts.h"

#include "ctrl_id.h"
#include "debug_page.h"
#include "engine.h"
#include "main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace velqo;
using velqo::test::waitFor;

namespace {

constexpr int kDebugTab = 4;

class DebugSimTest : public velqo::test::SimFixture {
protected:
    // The window through identification and the start-up chain, on the debug tab.
    void open() {
        CDLGUart::Options o;
        o.extraPorts = {sim.portPath()};
        o.selectPort = sim.portPath();
        o.settingsPath = settingsPath();
        window = std::make_unique<CVelqoDlg>(notifier, o);
        chainEnded = std::make_unique<QSignalSpy>(window.get(), &CVelqoDlg::startupChainEnded);
        window->start();
        page = window->findChild<CDLG5*>();
        ASSERT_NE(page, nullptr);
        // Identification holds the engine: the page is locked from the start.
        findCtrl<QPushButton>(window->portDialog(), 1)->click();
        ASSERT_TRUE(waitFor([&] { return window->engine().busy(); }));
        EXPECT_FALSE(button(1061)->isEnabled());
        ASSERT_TRUE(waitFor([&] { return chainEnded->count() > 0; }));
        notifier.messages.clear();
        window->tabs()->setCurrentIndex(kDebugTab);
        ASSERT_EQ(window->tabs()->tabText(kDebugTab), QStringLiteral("调试功能"));
    }
    QPushButton* button(int id) { return findCtrl<QPushButton>(page, id); }
    QLineEdit* edit(int id) { return findCtrl<QLineEdit>(page, id); }
    StateIcon* icon(int id) { return findCtrl<StateIcon>(page, id); }
    bool idle() { return !window->engine().busy() && button(1061)->isEnabled(); }
    // Presses the button and waits for its exchange to end.
    void run(int id) {
        ASSERT_TRUE(button(id)->isEnabled()) << id;
        button(id)->click();
        ASSERT_TRUE(window->engine().busy());
        ASSERT_TRUE(waitFor([&] { return idle(); }, 10000)) << id;
    }

    std::unique_ptr<CVelqoDlg> window;
    std::unique_ptr<QSignalSpy> chainEnded;
    CDLG5* page = nullptr;
};

} // namespace

TEST_F(DebugSimTest, RelaysInputsAnalogueAndClockAgainstTheDevice) {
    sim.device().setMemory(1, 0x0008, QByteArray::fromHex("002A")); // station 42
    ASSERT_NO_FATAL_FAILURE(open());
    // No communication page yet: the station is the one the handshake read.
    EXPECT_EQ(edit(1053)->text(), QStringLiteral("42"));
    // Ids are per dialog: 1001 and 1002 are Set and Query in the window, DO0's buttons here.
    EXPECT_EQ(findCtrl<QPushButton>(window.get(), 1001)->text(), QStringLiteral("设置"));
    EXPECT_EQ(findCtrl<QPushButton>(window.get(), 1002)->text(), QStringLiteral("查询"));
    EXPECT_EQ(button(1001)->accessibleName(), QStringLiteral("DO0 通"));
    EXPECT_EQ(button(1002)->accessibleName(), QStringLiteral("DO0 断"));

    run(1001 + 2 * 3); // DO3 通
    EXPECT_EQ(sim.device().io().relays(), 0x08);
    EXPECT_EQ(icon(1019 + 3)->state(), IoState::On);
    run(1001 + 2 * 6);
    run(1002 + 2 * 3); // DO3 断
    EXPECT_EQ(sim.device().io().relays(), 0x40);

    sim.device().io().setRelays(0x05);
    run(1050);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(icon(1019 + k)->state(), k == 0 || k == 2 ? IoState::On : IoState::Off) << k;

    ASSERT_TRUE(sim.control(QStringLiteral("inputs 8001")).ok);
    run(1051);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(icon(1027 + n)->state(), n == 0 || n == 15 ? IoState::On : IoState::Off) << n;

    ASSERT_TRUE(sim.control(QStringLiteral("analog 0 1")).ok);
    ASSERT_TRUE(sim.control(QStringLiteral("analog 7 19.996")).ok);
    run(1052);
    EXPECT_EQ(edit(1018)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(edit(1049)->text(), QStringLiteral("20.00"));

    const char* typed[] = {"2031", "7", "15", "12", "34", "56"};
    for (int i = 0; i < 6; ++i)
        edit(1054 + i)->setText(QString::fromLatin1(typed[i]));
    run(1061);
    const QDateTime set = sim.device().io().clock(sim.now());
    EXPECT_LE(qAbs(set.secsTo(sim::LiveIo::clockFromFields(2031, 7, 15, 12, 34, 56))), 2);

    ASSERT_TRUE(sim.control(QStringLiteral("clock 2024-12-31T23:59:58")).ok);
    findCtrl<QCheckBox>(page, 1017)->click();
    run(1060);
    EXPECT_FALSE(findCtrl<QCheckBox>(page, 1017)->isChecked());
    EXPECT_EQ(edit(1054)->text(), QStringLiteral("2024"));
    EXPECT_EQ(edit(1055)->text(), QStringLiteral("12"));
    EXPECT_EQ(edit(1056)->text(), QStringLiteral("31"));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(DebugSimTest, SilentAndRefusingDevicesGiveUpWithTheirMessages) {
    ASSERT_NO_FATAL_FAILURE(open());
    sim.device().setSilent(true);
    QElapsedTimer t;
    t.start();
    button(1001 + 2 * 3)->click();
    EXPECT_EQ(icon(1019 + 3)->state(), IoState::On);
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 10000));
    // Five sends 1.2 s apart, the message 100 ms after the last.
    EXPECT_GE(t.elapsed(), 4900);
    EXPECT_LT(t.elapsed(), 6500);
    EXPECT_EQ(notifier.messages[0], messages::error(QStringLiteral("无法控制继电器输出！")));
    EXPECT_EQ(icon(1019 + 3)->state(), IoState::Unknown);
    EXPECT_TRUE(idle());
    EXPECT_EQ(sim.device().io().relays(), 0x00);

    sim.device().setSilent(false);
    notifier.messages.clear();
    ASSERT_TRUE(sim.control(QStringLiteral("exception 2")).ok);
    button(1050)->click();
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 10000));
    EXPECT_EQ(notifier.messages[0],
              messages::error(QStringLiteral("无法查询开关量输出！ (异常码 02)")));
}

TEST_F(DebugSimTest, ButtonsAreLockedWhileTheStartUpChainRuns) {
    // Slow replies keep the chain's query running for a while.
    sim.device().setReplyDelay(600);
    CDLGUart::Options o;
    o.extraPorts = {sim.portPath()};
    o.selectPort = sim.portPath();
    o.settingsPath = settingsPath();
    CVelqoDlg w(notifier, o);
    QSignalSpy ended(&w, &CVelqoDlg::startupChainEnded);
    w.start();
    auto* p = w.findChild<CDLG5*>();
    findCtrl<QPushButton>(w.portDialog(), 1)->click();
    ASSERT_TRUE(waitFor([&] { return w.isVisible(); }, 15000));
    bool seenLocked = false;
    // Every moment the engine runs an exchange, the page's buttons are disabled.
    ASSERT_TRUE(waitFor(
        [&] {
            if (w.engine().busy()) {
                seenLocked = true;
                for (int id : {1001, 1016, 1050, 1051, 1052, 1060, 1061})
                    EXPECT_FALSE(findCtrl<QPushButton>(p, id)->isEnabled()) << id;
            }
            return ended.count() > 0;
        },
        20000));
    EXPECT_TRUE(seenLocked);
    EXPECT_TRUE(findCtrl<QPushButton>(p, 1061)->isEnabled());
}
