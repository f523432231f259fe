/*
 * Clicks through the port dialog against a simulated device and checks what the user sees, what
 * reaches the settings file and what state the port is left in. A click on OK starts work that
 * goes on in the event loop: the port is opened, the device is identified and its versions are
 * read, so the tests wait for a result or a message before they check. Warnings land in the
 * fixture's notifier, apart from the one the dialog keeps for its caller after it has closed with
 * OK. Link and engine belong to the fixture and outlive a dialog, which lets a test check that a
 * stop has released both.
 */
#include "port_dialog.h"
#include "outcome_texts.h"

#include "ctrl_id.h"
#include "engine.h"
#include "scheduler.h"
#include "port_link.h"
#include "sim_fixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#ifdef Q_OS_LINUX
#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace velqo;
using velqo::test::waitFor;

namespace {

// Owns what the dialog works with; each test makes its own dialog, so the settings file can be
// prepared before the dialog reads it.
class PortDialogTest : public velqo::test::SimFixture {
protected:
    // With no argument the dialog gets the simulated device's port. The first port given is also
    // the selected one, so a click on OK opens exactly that port whatever the machine itself has.
    std::unique_ptr<CDLGUart> makeDialog(QStringList ports = {}) {
        CDLGUart::Options o;
        o.extraPorts = ports.isEmpty() ? QStringList{sim.portPath()} : ports;
        o.selectPort = o.extraPorts.first();
        o.settingsPath = settingsPath();
        auto d = std::make_unique<CDLGUart>(link, engine, notifier, o);
        d->show();
        return d;
    }
    static QComboBox* list(QWidget* d, int id) { return findCtrl<QComboBox>(d, id); }
    static QPushButton* okButton(QWidget* d) { return findCtrl<QPushButton>(d, 1); }
    static QPushButton* stopButton(QWidget* d) { return d->findChild<QPushButton*>("stopButton"); }
    static QString status(QWidget* d) { return d->findChild<QLabel*>("statusLabel")->text(); }
    // Covers only the controls that start a connection; the stop button is checked separately
    // where it matters.
    static bool idle(QWidget* d) {
        return list(d, 1004)->isEnabled() && list(d, 1005)->isEnabled() &&
               list(d, 1006)->isEnabled() && okButton(d)->isEnabled();
    }

    PortLink link;
    QtScheduler scheduler;
    // Refers to link and scheduler, so it must stay declared after them.
    Engine engine{link, scheduler};
};

} // namespace

// COM10 need not exist, as showing the dialog opens nothing. The defaults checked here are those
// used when no selection has been stored.
TEST_F(PortDialogTest, ListsTextsAndDefaults) {
    auto d = makeDialog({"COM10"});
    EXPECT_EQ(d->windowTitle(), QStringLiteral("选择串口号"));
    QStringList bauds, formats;
    for (int i = 0; i < list(d.get(), 1005)->count(); ++i)
        bauds << list(d.get(), 1005)->itemText(i);
    for (int i = 0; i < list(d.get(), 1006)->count(); ++i)
        formats << list(d.get(), 1006)->itemText(i);
    EXPECT_EQ(bauds, CDLGUart::baudItems());
    // Nine speeds by the eight formats below make the 72 combinations that automatic detection
    // counts.
    EXPECT_EQ(bauds.size(), 9);
    EXPECT_EQ(formats, (QStringList{"N-8-1", "O-8-1", "E-8-1", "M-8-1", "N-8-2", "O-8-2", "E-8-2",
                                    "M-8-2"}));
    EXPECT_EQ(list(d.get(), 1005)->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(list(d.get(), 1006)->currentText(), QStringLiteral("N-8-1"));
    EXPECT_EQ(okButton(d.get())->text(), QStringLiteral("确定"));
    EXPECT_FALSE(findCtrl(d.get(), 2)->isVisible()); // cancel is hidden
    EXPECT_FALSE(stopButton(d.get())->isVisible());
    EXPECT_TRUE(idle(d.get()));
}

TEST_F(PortDialogTest, SettingsTextAndPortNumber) {
    EXPECT_EQ(CDLGUart::settingsText("9600", "E-8-1"), QStringLiteral("9600,E,8,1"));
    EXPECT_EQ(CDLGUart::settingsText("115200", "M-8-2"), QStringLiteral("115200,M,8,2"));
    EXPECT_EQ(CDLGUart::portNumber("COM3"), 3);
    EXPECT_EQ(CDLGUart::portNumber("COM12"), 12);
    // At most three digits after COM count, so 1024 is cut to 102. A name that does not start with
    // COM gives 0, even when it ends in a digit.
    EXPECT_EQ(CDLGUart::portNumber("COM1024"), 102);
    EXPECT_EQ(CDLGUart::portNumber("ttyUSB0"), 0);
    EXPECT_EQ(CDLGUart::portNumber(""), 0);
}

// The stored COM1 is a prefix of the listed COM10 and must not select it; the port falls back to
// the first entry. Speed and format are restored all the same, so one value without a match does
// not discard the others.
TEST_F(PortDialogTest, StoredSelectionMustMatchExactly) {
    ProfileFile f = ProfileFile::load(settingsPath());
    f.setValue(kPortSection, kPortNameKey, "COM1");
    f.setValue(kPortSection, kBaudKey, "9600");
    f.setValue(kPortSection, kFormatKey, "E-8-1");
    ASSERT_TRUE(f.save());
    CDLGUart::Options o;
    o.extraPorts = {"COM10"};
    o.settingsPath = settingsPath();
    CDLGUart d(link, engine, notifier, o);
    EXPECT_NE(list(&d, 1004)->currentData().toString(), QStringLiteral("COM1"));
    EXPECT_EQ(list(&d, 1004)->currentIndex(), 0);
    EXPECT_EQ(list(&d, 1005)->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(list(&d, 1006)->currentText(), QStringLiteral("E-8-1"));
}

TEST_F(PortDialogTest, OpenFailureWarnsAndWritesNothing) {
    auto d = makeDialog({"/dev/velqo-no-such-port"});
    okButton(d.get())->click();
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 5000));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::warning(QStringLiteral("无法打开当前通信串口！")));
    EXPECT_EQ(notifier.messages[0].title, QStringLiteral("警告"));
    EXPECT_TRUE(idle(d.get()));
    // The selection is saved only after a successful connection, so a port that cannot be opened
    // leaves no settings file behind.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

#ifdef Q_OS_LINUX
// Root is refused a file only without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in its
// effective set; they stay permitted, so setting them back restores root.
bool setFileRightsOverride(bool on) {
    // A pid of 0 means the calling thread. Version 3 of the interface has 64-bit sets passed as
    // two 32-bit halves, hence the two data elements; with one the kernel would write past it.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both capabilities have numbers below 32 (1 and 2), so the mask is 6 and only data[0] needs
    // changing.
    const quint32 bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // Switching on adds only what is still permitted. For an ordinary user that is nothing, so the
    // call changes nothing and still succeeds, and the test runs the same way with and without
    // root.
    data[0].effective = on ? (data[0].effective | (data[0].permitted & bits))
                           : (data[0].effective & ~bits);
    return ::syscall(SYS_capset, &header, data) == 0;
}

// A port the user has no right to: the warning adds the group that gives it and how to join.
TEST_F(PortDialogTest, PortWithoutPermissionNamesTheGroupThatGivesIt) {
    const QString port = dir.filePath(QStringLiteral("ttyUSB9"));
    QFile file(port);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString group = QFileInfo(port).group();
    // A file made by root would normally belong to the group root, for which the warning names no
    // group. Handing it to dialout, where that group exists, lets a run as root check the longer
    // text too.
    if (const struct group* dialout = ::getgrnam("dialout"); dialout && ::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(port).constData(), 0, dialout->gr_gid), 0);
        group = QStringLiteral("dialout");
    }
    // No permission bits at all, so even the file's owner is refused.
    ASSERT_TRUE(QFile::setPermissions(port, {}));
    ASSERT_TRUE(setFileRightsOverride(false));
    auto d = makeDialog({port});
    okButton(d.get())->click();
    // The outcome is kept rather than asserted here, because an assertion that fails leaves the
    // test at once and the rights would stay dropped for the tests that follow.
    const bool told = waitFor([&] { return !notifier.messages.empty(); }, 5000);
    ASSERT_TRUE(setFileRightsOverride(true));
    ASSERT_TRUE(told);
    ASSERT_EQ(notifier.messages.size(), 1u);
    // With dialout the text names that group twice, once as the one that may open the port and
    // once in the usermod command. For root it stops after the first sentence, since joining that
    // group is not offered.
    const QString why =
        group == QLatin1String("root")
            ? QStringLiteral("没有使用该串口的权限。")
            : QStringLiteral("没有使用该串口的权限：%1 组的用户才能打开它。执行 sudo usermod "
                             "-aG %1 $USER 加入该组，然后注销并重新登录。")
                  .arg(group);
    EXPECT_EQ(notifier.messages[0],
              messages::warning(QStringLiteral("无法打开当前通信串口！\n") + why));
    EXPECT_TRUE(idle(d.get()));
}
#endif

// With the system's ports off and no extra ones the list is empty. OK stays enabled and gives the
// plain warning, without a reason after it.
TEST_F(PortDialogTest, EmptyPortListFailsToOpen) {
    CDLGUart::Options o;
    o.systemPorts = false;
    o.settingsPath = settingsPath();
    CDLGUart d(link, engine, notifier, o);
    EXPECT_EQ(list(&d, 1004)->count(), 0);
    okButton(&d)->click();
    ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }, 5000));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("无法打开当前通信串口！"));
    EXPECT_TRUE(idle(&d));
}

TEST_F(PortDialogTest, IdentifiesTheDeviceAndRemembersTheSettings) {
    sim.device().setMcuVersion("M12V2.10"); // 8 characters: the dialog keeps 6
    sim.device().setUserProgramVersion("W42-2B7706-V1.03");
    auto d = makeDialog();
    okButton(d.get())->click();
    // The click returns while identification is still running; the controls are already locked by
    // then.
    EXPECT_FALSE(idle(d.get()));
    EXPECT_TRUE(stopButton(d.get())->isVisible());
    // The lists stay disabled until the dialog has gone: they do not flash back on in its last
    // 100 ms, before the main window shows.
    bool listsBack = false;
    ASSERT_TRUE(waitFor([&] {
        // Sampled on each poll and never reset, so a brief return of the lists is remembered even
        // if they are disabled again before the dialog closes.
        listsBack = listsBack || (d->isVisible() && idle(d.get()));
        return d->result() == QDialog::Accepted && !d->isVisible();
    }));
    EXPECT_FALSE(listsBack);
    EXPECT_EQ(d->mcuVersion(), QStringLiteral("M12V2."));
    EXPECT_EQ(d->userProgramVersion(), QStringLiteral("W42-2B7706-V1.03"));
    EXPECT_EQ(d->station(), sim.device().station());
    EXPECT_FALSE(d->pendingMessage());
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_TRUE(link.isOpen());
    EXPECT_FALSE(engine.busy());

    // Read back from disk, so this checks what was really written, including the UTF-16 encoding.
    const ProfileFile f = ProfileFile::load(settingsPath());
    EXPECT_EQ(f.encoding(), ProfileFile::Encoding::Utf16Le);
    EXPECT_EQ(f.value(kPortSection, kPortNameKey), sim.portPath());
    EXPECT_EQ(f.value(kPortSection, kBaudKey), QStringLiteral("115200"));
    EXPECT_EQ(f.value(kPortSection, kFormatKey), QStringLiteral("N-8-1"));
}

TEST_F(PortDialogTest, SilentDeviceShowsTheWaitAndCanBeStopped) {
    sim.device().setSilent(true);
    auto d = makeDialog();
    okButton(d.get())->click();
    // The status counts the tries; waiting for the second shows that the handshake is repeated
    // when nothing answers.
    ASSERT_TRUE(waitFor([&] { return status(d.get()).contains(QStringLiteral("2 次")); }, 3000))
        << status(d.get()).toStdString();
    EXPECT_TRUE(status(d.get()).contains(QStringLiteral("读取站点号")));
    EXPECT_FALSE(idle(d.get()));
    stopButton(d.get())->click();
    EXPECT_TRUE(idle(d.get()));
    EXPECT_FALSE(stopButton(d.get())->isVisible());
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(engine.busy());
    // Long enough for a pending retry to fire if the stop had missed it. The dialog must stay open
    // and quiet, and OK must then work as at first.
    velqo::test::pump(800);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(notifier.messages.empty());

    // From idle, OK starts again.
    sim.device().setSilent(false);
    okButton(d.get())->click();
    EXPECT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
}

// Replies do arrive here, unlike with a silent device, but none is accepted. The dialog goes on
// trying without a warning; only the user ends the wait.
TEST_F(PortDialogTest, RepliesThatNeverMatchKeepTheDialogWaiting) {
    // Modbus replies from another station never echo the handshake write.
    sim.device().setReplyStation(quint8(sim.device().station() + 1));
    auto d = makeDialog();
    okButton(d.get())->click();
    velqo::test::pump(4000);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->identifying());
    EXPECT_FALSE(idle(d.get()));
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(PortDialogTest, McuVersionOutsideTheAcceptedCodes) {
    // An empty setting stands for the built-in list M11,M12,M14, so M14V1 passes; a setting of M12
    // replaces that list, so M11V3 is refused although the default would take it. The codes column
    // is the list the warning quotes and is read only for refused versions.
    const struct {
        const char* setting;
        const char* mcu;
        bool accepted;
        const char* codes;
    } cases[] = {
        {"", "M99V1", false, "M11,M12,M14"},
        {"", "M14V1", true, ""},
        {"M12", "M11V3", false, "M12"},
        {"M12", "M12V3", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.mcu);
        // The notifier is shared by all cases; a warning left from an earlier one would end the
        // wait below too soon.
        notifier.messages.clear();
        ProfileFile f = ProfileFile::load(settingsPath());
        f.setValue(kMcuSection, kMcuVersionKey, c.setting);
        ASSERT_TRUE(f.save());
        sim.device().setMcuVersion(c.mcu);
        auto d = makeDialog();
        okButton(d.get())->click();
        if (c.accepted) {
            EXPECT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
            EXPECT_TRUE(notifier.messages.empty());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !notifier.messages.empty(); }));
        EXPECT_EQ(notifier.messages[0],
                  messages::warning(QStringLiteral("连接PLC失败！\n设备的单片机版本为“%1”，不是可接受"
                                                   "的型号（%2）之一。可接受的型号在 %3 [单片机] "
                                                   "版本= 中设置。")
                                        .arg(QLatin1String(c.mcu), QLatin1String(c.codes),
                                             settingsPath())));
        EXPECT_TRUE(idle(d.get()));
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(link.isOpen()); // the port stays open
        // 0 is also the value before a dialog has finished, so only together with isVisible above
        // does it show that the dialog is still open.
        EXPECT_EQ(d->result(), 0);
    }
}

TEST_F(PortDialogTest, UnreadUserProgramVersionClosesWithOkAndAWarning) {
    sim.device().muteArea(3); // everything but the user-program version is answered
    auto d = makeDialog();
    okButton(d.get())->click();
    // The longer limit leaves time for the unanswered read to use up its tries. A missing user
    // program version does not prevent the connection, whereas a refused MCU version does.
    ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }, 8000));
    EXPECT_TRUE(d->userProgramVersion().isEmpty());
    EXPECT_EQ(d->mcuVersion(), sim.device().mcuVersion().left(6));
    // The dialog is closing with OK, so the warning is handed to the caller to show.
    ASSERT_TRUE(d->pendingMessage());
    EXPECT_EQ(*d->pendingMessage(),
              messages::warning(QStringLiteral("无法读取用户程序的版本号！")));
}

TEST_F(PortDialogTest, PortsPluggedInOrPulledOutShowWithinASecondAndOnRefresh) {
    auto ports = std::make_shared<QList<std::pair<QString, QString>>>(
        QList<std::pair<QString, QString>>{{"ttyS0", ""}});
    CDLGUart::Options o;
    o.extraPorts = {"/tmp/given.tty"};
    o.settingsPath = settingsPath();
    // The lambda holds the shared list itself, not a copy of its contents, so changes made further
    // down look to the dialog like ports coming and going.
    o.listPorts = [ports] { return *ports; };
    CDLGUart d(link, engine, notifier, o);
    d.show();
    QComboBox* portList = list(&d, 1004);
    const auto items = [&] {
        QStringList out;
        for (int i = 0; i < portList->count(); ++i)
            out << portList->itemText(i);
        return out;
    };
    EXPECT_EQ(items(), (QStringList{"ttyS0", "/tmp/given.tty"}));
    // Selects the given path, at index 1. When ttyUSB0 is inserted before it the path moves to
    // index 2, so keeping the old index would select the wrong port.
    portList->setCurrentIndex(1);

    // Plugged in: listed within a second, the selection kept.
    ports->append(std::pair<QString, QString>{"ttyUSB0", "FT232R USB UART"});
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitFor([&] { return items().contains("ttyUSB0 (FT232R USB UART)"); }, 2000));
    // The wait allows 2 s so that a slow update fails here with its measured time instead of as a
    // bare timeout.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(items(), (QStringList{"ttyS0", "ttyUSB0 (FT232R USB UART)", "/tmp/given.tty"}));
    EXPECT_EQ(d.findChild<QComboBox*>("portList")->currentData().toString(), "/tmp/given.tty");

    // A typed path stays as typed while the list changes under it.
    portList->setEditText("/dev/serial/by-id/usb-x");
    ports->removeFirst();
    ASSERT_TRUE(waitFor([&] { return !items().contains("ttyS0"); }, 2000));
    // The typed path matches no entry, so a rebuild of the list that restored the selection only
    // by index or by data would lose it.
    EXPECT_EQ(portList->currentText(), "/dev/serial/by-id/usb-x");

    // 刷新: at once.
    ports->append(std::pair<QString, QString>{"ttyACM0", ""});
    d.findChild<QPushButton*>("refreshButton")->click();
    // Checked with no wait after the click: the button has to refill the list itself, not leave it
    // to the next periodic look.
    EXPECT_TRUE(items().contains("ttyACM0"));
}
