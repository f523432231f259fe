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
#include "tr.h"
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
#include <QTranslator>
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

// The views in their tabs, as the window holds them, in the language installed when it is made.
struct Window {
    test::RecordingNotifier notifier;
    QTabWidget tabs;
    CDLG1* comm = new CDLG1(notifier);
    CDLG2* server = new CDLG2(notifier);
    CDLG4* rtu = new CDLG4(notifier);
    CDLG6* lan = new CDLG6(notifier);
    Window() {
        tabs.addTab(comm, Tr::tr("通讯参数"));
        tabs.addTab(server, Tr::tr("服务器参数"));
        tabs.addTab(rtu, Tr::tr("RTU参数"));
        tabs.addTab(lan, Tr::tr("LAN网口参数"));
        comm->showCloud(CloudRecord{}); // one of TCP and UDP checked, as after a query
        // The RTU block as a device holds it: period 300 (×0.1 s) in cells 19 (low) and 18
        // (high), master address 0x0201 in cells 3 (low) and 4, upload on, channel 2.
        RtuCells cells;
        cells.fill(QStringLiteral("0"));
        cells[kRtuUpload] = QStringLiteral("1");
        cells[kRtuChannel] = QStringLiteral("2");
        cells[kRtuMasterLow] = QStringLiteral("1");
        cells[kRtuMasterHigh] = QStringLiteral("2");
        cells[kRtuPeriodLow] = QStringLiteral("44");
        cells[kRtuPeriodHigh] = QStringLiteral("1");
        rtu->show(cells);
    }
    std::vector<QWidget*> views() { return {comm, server, rtu, lan}; }
};

// Each field is named by its page and control in the window's language. A named RTU field is
// named by its friendly control, not by the grid cells it is kept in (a change of either moves
// it); a cell of the grid by the cell. The server page's packet groups are all off and empty.
TEST(FieldLabelsTest, EachFieldIsNamedByItsPageAndControlAndNothingShownChanges) {
    const struct {
        const char* path;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"comm.port2.baud", "通讯参数 · 串口2（TTL/485） · 波特率",
         "Communication · Serial port 2 (TTL/485) · Baud rate"},
        {"comm.station", "通讯参数 · 澜序云 · 站点号",
         "Communication · Lanxu Cloud · Station number"},
        {"comm.lan_port.mask", "通讯参数 · 网口 · 子网掩码",
         "Communication · Ethernet port · Subnet mask"},
        {"comm.protocol", "通讯参数 · 网络协议 · TCP/UDP",
         "Communication · Network protocol · TCP/UDP"},
        {"server.main.port", "服务器参数 · 服务器参数 · 主服务器 端口",
         "Server · Server · Main server Port"},
        {"lan.own_ip", "LAN网口参数 · LAN网口自身参数 · 本机IP",
         "LAN port · LAN port (device) · Device IP"},
        {"rtu.period", "RTU参数 · 主动上传 · 上传周期", "RTU · Active upload · Upload period"},
        {"rtu.master", "RTU参数 · 主动上传 · 主站地址", "RTU · Active upload · Master address"},
        {"rtu.upload", "RTU参数 · 主动上传 · 开启主动上传",
         "RTU · Active upload · Enable active upload"},
        {"rtu.channel", "RTU参数 · 主动上传 · 上传通道", "RTU · Active upload · Upload channel"},
        {"rtu.io_expansion", "RTU参数 · 自动IO扩展 · 激活IO扩展",
         "RTU · Automatic IO expansion · Activate IO expansion"},
        {"rtu.grid.19", "RTU参数 · 自定义参数 · 19", "RTU · Custom parameters · 19"},
        {"rtu.grid.18", "RTU参数 · 自定义参数 · 18", "RTU · Custom parameters · 18"},
        {"rtu.grid.4", "RTU参数 · 自定义参数 · 4", "RTU · Custom parameters · 4"},
        {"rtu.grid.2", "RTU参数 · 自定义参数 · 2", "RTU · Custom parameters · 2"},
        // A packet group that is off with an empty packet: no one control moves its fields
        // (the device holds no flag), its box and each control beside it do.
        {"server.answer.enabled", "服务器参数 · 应答参数 · 启用", "Server · Answer · Enable"},
        {"server.answer.packet", "服务器参数 · 应答参数 · 应答包内容", "Server · Answer · packet"},
        {"server.header.packet", "服务器参数 · 指定数据头 · 数据包加头",
         "Server · Data header · Header on data packets"},
        {"server.apn.name", "服务器参数 · 服务器参数 · APN", "Server · Server · APN"},
    };
    std::vector<const ProfileField*> fields;
    for (const auto& c : cases) {
        const ProfileField* f = findProfileField(QString::fromUtf8(c.path));
        ASSERT_NE(f, nullptr) << c.path;
        fields.push_back(f);
    }
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/velqo_en.qm")));
    for (const bool inEnglish : {false, true}) {
        if (inEnglish)
            QCoreApplication::installTranslator(&english);
        Window w;
        const DeviceSnapshot before = snapshotFromViews(w.views());
        const QHash<QString, QString> labels = fieldLabels(w.views(), fields);
        for (const auto& c : cases)
            EXPECT_EQ(labels.value(QString::fromUtf8(c.path)).toStdString(),
                      inEnglish ? c.english : c.chinese)
                << c.path;
        // Every control was put back, and no rule or bound warning ran.
        EXPECT_EQ(snapshotFromViews(w.views()), before);
        EXPECT_EQ(w.rtu->controls().period, QStringLiteral("300"));
        EXPECT_TRUE(w.notifier.messages.empty());
    }
    QCoreApplication::removeTranslator(&english);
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
