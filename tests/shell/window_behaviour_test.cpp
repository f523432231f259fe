// The window's behaviour below the pages: changed fields and their count, where a profile
// field is shown, file errors in the window's words, focus given back after a control was
// disabled, the read-only look.

#include "changed_marker.h"
#include "field_labels.h"
#include "file_errors.h"
#include "window_behaviour.h"
#include "window_geometry.h"

#include "comm_page.h"
#include "gui_wait.h"
#include "lan_page.h"
#include "profile_field.h"
#include "recording_notifier.h"
#include "rtu_page.h"
#include "server_page.h"
#include "view_snapshot.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velqo;

namespace {

// A form of the kinds of field the pages hold: an edit, a list, a radio pair, and a read-only
// edit that follows the first edit.
struct Form {
    QWidget view;
    QLineEdit* edit = new QLineEdit(QStringLiteral("1"), &view);
    QComboBox* list = new QComboBox(&view);
    QRadioButton* tcp = new QRadioButton(QStringLiteral("TCP"), &view);
    QRadioButton* udp = new QRadioButton(QStringLiteral("UDP"), &view);
    QLineEdit* follower = new QLineEdit(QStringLiteral("1"), &view);
    QPushButton* button = new QPushButton(QStringLiteral("编辑"), &view);
    Form() {
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        tcp->setChecked(true);
        follower->setReadOnly(true);
        follower->setToolTip(QStringLiteral("由站点号决定"));
        QObject::connect(edit, &QLineEdit::textChanged, follower, &QLineEdit::setText);
    }
};

TEST(ChangedMarkerTest, CountsWhatTheUserChangedOnceAndForgetsItWhenRead) {
    Form f;
    ChangedMarker marker;
    marker.track(&f.view);
    EXPECT_EQ(marker.changedCount(), 0);

    f.edit->setText(QStringLiteral("2")); // the follower changes with it: one change
    EXPECT_EQ(marker.changedCount(), 1);
    EXPECT_EQ(f.edit->accessibleDescription(), ChangedMarker::description());
    // A field with a tooltip keeps it after the marker.
    EXPECT_EQ(f.follower->accessibleDescription(),
              ChangedMarker::description() + QStringLiteral("；由站点号决定"));
    f.udp->setChecked(true); // two radios change, one choice
    f.list->setCurrentIndex(1);
    EXPECT_EQ(marker.changedCount(), 3);

    f.edit->setText(QStringLiteral("1")); // typed back: no change left there
    EXPECT_EQ(marker.changedCount(), 2);
    EXPECT_EQ(f.edit->accessibleDescription(), QString());

    marker.baseline(&f.view); // read or written: the values are the device's
    EXPECT_EQ(marker.changedCount(), 0);
    EXPECT_EQ(f.udp->accessibleDescription(), QString());
    EXPECT_EQ(f.follower->accessibleDescription(), QString()); // its tooltip is its description
    f.tcp->setChecked(true);
    EXPECT_EQ(marker.changedCount(), 1);
}

// The views in their tabs, as the window holds them.
struct Window {
    test::RecordingNotifier notifier;
    QTabWidget tabs;
    CDLG1* comm = new CDLG1(notifier);
    CDLG2* server = new CDLG2(notifier);
    CDLG4* rtu = new CDLG4(notifier);
    CDLG6* lan = new CDLG6(notifier);
    Window() {
        tabs.addTab(comm, QStringLiteral("通讯参数"));
        tabs.addTab(server, QStringLiteral("服务器参数"));
        tabs.addTab(rtu, QStringLiteral("RTU参数"));
        tabs.addTab(lan, QStringLiteral("LAN网口参数"));
        comm->showCloud(CloudRecord{}); // one of TCP and UDP checked, as after a query
    }
    std::vector<QWidget*> views() { return {comm, server, rtu, lan}; }
};

TEST(FieldLabelsTest, EachFieldIsNamedByItsPageAndControlAndNothingShownChanges) {
    Window w;
    const DeviceSnapshot before = snapshotFromViews(w.views());
    const struct {
        const char* path;
        const char* label;
    } cases[] = {
        {"comm.port2.baud", "通讯参数 · 串口2（TTL/485） · 波特率"},
        {"comm.station", "通讯参数 · 澜序云 · 站点号"},
        {"comm.lan_port.mask", "通讯参数 · 网口 · 子网掩码"},
        {"comm.protocol", "通讯参数 · 网络协议 · TCP/UDP"},
        {"server.main.port", "服务器参数 · 服务器参数 · 主服务器 端口"},
        {"lan.own_ip", "LAN网口参数 · LAN网口自身参数 · 本机IP"},
    };
    std::vector<const ProfileField*> fields;
    for (const auto& c : cases) {
        const ProfileField* f = findProfileField(QString::fromUtf8(c.path));
        ASSERT_NE(f, nullptr) << c.path;
        fields.push_back(f);
    }
    const QHash<QString, QString> labels = fieldLabels(w.views(), fields);
    for (const auto& c : cases)
        EXPECT_EQ(labels.value(QString::fromUtf8(c.path)).toStdString(), c.label) << c.path;
    // Every control was put back, and no rule or bound warning ran.
    EXPECT_EQ(snapshotFromViews(w.views()), before);
    EXPECT_TRUE(w.notifier.messages.empty());
}

TEST(FileErrorsTest, SaysWhatIsWrongInTheWindowsWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString missing = dir.filePath("none.json");
    const QString file = dir.filePath("p.json");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString native = QDir::toNativeSeparators(folder);
    const struct {
        QString got;
        QString expected;
    } cases[] = {
        {openForReadingError(folder),
         QStringLiteral("无法打开文件：%1（是一个文件夹）").arg(native)},
        {openForReadingError(missing),
         QStringLiteral("无法打开文件：%1（文件不存在）").arg(QDir::toNativeSeparators(missing))},
        {openForReadingError(file), QString()},
        {openForWritingError(folder),
         QStringLiteral("无法打开文件：%1（是一个文件夹）").arg(native)},
        {openForWritingError(dir.filePath("no/dir/p.json")),
         QStringLiteral("无法打开文件：%1（文件夹不存在：%2）")
             .arg(QDir::toNativeSeparators(dir.filePath("no/dir/p.json")),
                  QDir::toNativeSeparators(dir.filePath("no/dir")))},
        {openForWritingError(missing), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got.toStdString(), c.expected.toStdString());
}

// A dialog with an exchange's button, another button and an edit.
struct Dialog {
    QWidget window;
    QPushButton* start = new QPushButton(QStringLiteral("设置"), &window);
    QPushButton* other = new QPushButton(QStringLiteral("关于"), &window);
    QLineEdit* edit = new QLineEdit(&window);
    Dialog() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(start), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(edit)})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        test::waitFor([&] { return QApplication::activeWindow() == &window; }, 2000);
    }
};

TEST(WindowBehaviourTest, FocusComesBackToTheControlThatWasDisabled) {
    WindowBehaviour behaviour;
    Dialog d;
    ASSERT_EQ(QApplication::activeWindow(), &d.window);
    d.start->setFocus();
    d.start->setEnabled(false); // the exchange runs: Qt moves the focus on
    ASSERT_TRUE(test::waitFor([&] { return d.other->hasFocus(); }, 1000));
    d.start->setEnabled(true);
    EXPECT_TRUE(test::waitFor([&] { return d.start->hasFocus(); }, 1000));

    // The user moved the focus meanwhile: it stays where they put it.
    d.start->setEnabled(false);
    ASSERT_TRUE(test::waitFor([&] { return d.other->hasFocus(); }, 1000));
    d.edit->setFocus();
    d.start->setEnabled(true);
    test::pump(50);
    EXPECT_TRUE(d.edit->hasFocus());
}

TEST(WindowBehaviourTest, ReadOnlyEditsHaveTheDisabledBase) {
    WindowBehaviour behaviour;
    Dialog d;
    const QColor editable = d.edit->palette().color(QPalette::Active, QPalette::Base);
    d.edit->setReadOnly(true);
    const QColor readOnly = d.edit->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_NE(readOnly, editable);
    d.edit->setReadOnly(false);
    EXPECT_EQ(d.edit->palette().color(QPalette::Active, QPalette::Base), editable);
}

} // namespace

// A geometry saved on a larger screen, or one the window grew to, comes back fitted to the
// screen it opens on: no larger than its free area, and inside it.
TEST(WindowGeometry, ASizeLargerThanTheScreenIsFittedToIt) {
    QWidget w;
    const QRect room = w.screen()->availableGeometry();
    const struct {
        QRect saved;
    } cases[] = {
        {{room.left() + 3000, room.top() + 2000, 1565, 900}}, // off the screen, wider
        {{room.left() - 50, room.top() - 40, room.width() + 541, room.height() + 10}},
        {{room.left() + 10, room.top() + 20, 300, 200}}, // fits: left as it is
    };
    for (const auto& c : cases) {
        w.setGeometry(c.saved);
        fitToScreen(&w);
        EXPECT_TRUE(room.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y()
                                                 << " " << w.width() << "x" << w.height();
        if (room.contains(c.saved))
            EXPECT_EQ(w.geometry(), c.saved);
        else
            EXPECT_EQ(w.size(), c.saved.size().boundedTo(room.size()));
    }
}
