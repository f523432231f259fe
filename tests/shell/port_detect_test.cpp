// 自动检测 in the port dialog against the simulated device in this process, answering only at
// its own speed and stop bits (what a pty carries).

#include "port_dialog.h"

#include "ctrl_id.h"
#include "engine.h"
#include "scheduler.h"
#include "port_link.h"
#include "sim_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace velqo;
using velqo::test::waitFor;

namespace {

// Joins the real dialog, link and engine to the simulated device, so that a test clicks buttons
// and then reads the widgets, the link and the notifier. The dialog works on the fixture's members
// and must go before them; the tests keep it in a local, which ends first.
class PortDetectTest : public velqo::test::SimFixture {
protected:
    // port1 is the setting the device itself runs at, such as 9600,N,8,1. It has to parse, because
    // the result is dereferenced at once.
    std::unique_ptr<CDLGUart> makeDialog(const char* port1) {
        sim.device().setPcPortSettings(*parseLineSettings(QString::fromLatin1(port1)));
        sim.device().setRequireLineMatch(true);
        CDLGUart::Options o;
        o.extraPorts = {sim.portPath()};
        o.selectPort = sim.portPath();
        o.settingsPath = settingsPath();
        auto d = std::make_unique<CDLGUart>(link, engine, notifier, o);
        d->show();
        return d;
    }
    static QComboBox* list(QWidget* d, int id) { return findCtrl<QComboBox>(d, id); }
    static QPushButton* button(QWidget* d, const char* name) {
        return d->findChild<QPushButton*>(QLatin1String(name));
    }
    static QString status(QWidget* d) { return d->findChild<QLabel*>("statusLabel")->text(); }
    static bool idle(QWidget* d) {
        return list(d, 1004)->isEnabled() && list(d, 1005)->isEnabled() &&
               list(d, 1006)->isEnabled() && findCtrl<QPushButton>(d, 1)->isEnabled() &&
               button(d, "detectButton")->isEnabled() && !button(d, "stopButton")->isVisible();
    }

    PortLink link;
    QtScheduler scheduler;
    // Declared after link and scheduler because it is built from both; members are destroyed in
    // reverse, so it also goes before them.
    Engine engine{link, scheduler};
};

} // namespace

// The device is set to E-8-2, yet N-8-2 is the expected find: a pty does not carry parity, so the
// first format tried with two stop bits is answered.
TEST_F(PortDetectTest, FoundSettingIsSelectedAndOkConnectsWithIt) {
    auto d = makeDialog("19200,E,8,2");
    EXPECT_EQ(button(d.get(), "detectButton")->text(), QStringLiteral("自动检测"));
    button(d.get(), "detectButton")->click();
    ASSERT_TRUE(waitFor([&] { return !status(d.get()).isEmpty(); }, 5000));
    EXPECT_EQ(status(d.get()), QStringLiteral("正在尝试 115200 N-8-1 …（1/72）"));
    EXPECT_FALSE(idle(d.get()));
    EXPECT_TRUE(button(d.get(), "stopButton")->isVisible());
    ASSERT_TRUE(waitFor([&] { return idle(d.get()); }, 15000)) << status(d.get()).toStdString();
    // 115200 (11), 9600 (8) and 57600, 38400 (16) went before; 19200 N-8-2 is the 5th at 19200.
    EXPECT_EQ(list(d.get(), 1005)->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(list(d.get(), 1006)->currentText(), QStringLiteral("N-8-2"));
    EXPECT_EQ(status(d.get()),
              QStringLiteral("已找到设备：19200 N-8-2，单片机版本 M12V21。请按确定连接。"));
    // Detection only selects the setting and closes the port again; the connection is made by the
    // click on OK below.
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(engine.busy());
    EXPECT_TRUE(notifier.messages.empty());

    findCtrl<QPushButton>(d.get(), 1)->click();
    EXPECT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
    EXPECT_EQ(link.settings().text(), QStringLiteral("19200,N,8,2"));
}

TEST_F(PortDetectTest, StopEndsTheScanAtOnce) {
    auto d = makeDialog("9600,N,8,1");
    sim.device().setSilent(true);
    button(d.get(), "detectButton")->click();
    ASSERT_TRUE(
        waitFor([&] { return status(d.get()).contains(QStringLiteral("（10/72）")); }, 5000))
        << status(d.get()).toStdString();
    button(d.get(), "stopButton")->click();
    // No event loop runs between the click and this check, so stopping has to finish inside the
    // click itself.
    EXPECT_TRUE(idle(d.get()));
    EXPECT_EQ(status(d.get()), QStringLiteral("已停止自动检测，端口已关闭。"));
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(engine.busy());
    // Time for a timer or reply left over from the cancelled try to arrive; it must neither change
    // the status nor raise a warning.
    velqo::test::pump(600);
    EXPECT_EQ(status(d.get()), QStringLiteral("已停止自动检测，端口已关闭。"));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(PortDetectTest, NothingAnsweringIsOneWarning) {
    auto d = makeDialog("9600,N,8,1");
    sim.device().setSilent(true);
    button(d.get(), "detectButton")->click();
    // 20 s for 72 tries leaves about 277 ms for each. The size check after it shows that the
    // failed tries raise no messages of their own.
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 20000));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text,
              QStringLiteral("自动检测失败：在全部 72 种波特率和格式下设备均无应答。"));
    EXPECT_TRUE(idle(d.get()));
    EXPECT_FALSE(link.isOpen());
}
