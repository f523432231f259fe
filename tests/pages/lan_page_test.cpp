#include "lan_page.h"

#include "page_escape.h"
#include "recording_notifier.h"

#include "ctrl_id.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace velqo;

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

class LanPageTest : public testing::Test {
protected:
    template <class T> T* ctrl(int id) {
        if (T* w = findCtrl<T>(&page, id)) return w;
        throw std::runtime_error("no control of that kind with id " + std::to_string(id));
    }
    QLineEdit* edit(int id) { return ctrl<QLineEdit>(id); }
    QComboBox* list(int id) { return ctrl<QComboBox>(id); }

    velqo::test::RecordingNotifier notifier;
    CDLG6 page{notifier};
};

const int kEditIds[] = {1010, 1011, 1012, 1013, 1015, 1017, 1018};

} // namespace

TEST_F(LanPageTest, ControlsCarryTheirIdsGroupsLabelsAndNames) {
    const struct {
        int id;
        bool isList;
        const char* group;
        const char* label;
        const char* accessibleName;
        bool centred;
    } controls[] = {
        {1010, false, "LAN网口自身参数", "本机IP", "本机IP", true},
        {1011, false, "LAN网口自身参数", "子网掩码", "子网掩码", true},
        {1012, false, "LAN网口自身参数", "默认网关", "默认网关", true},
        {1004, true, "LAN网络通道1", "协议类型", "LAN网络通道1 协议类型", false},
        {1013, false, "LAN网络通道1", "目标IP", "LAN网络通道1 目标IP", true},
        {1015, false, "LAN网络通道1", "端口", "LAN网络通道1 端口", false},
        {1005, true, "LAN网络通道2", "协议类型", "LAN网络通道2 协议类型", false},
        {1017, false, "LAN网络通道2", "目标IP", "LAN网络通道2 目标IP", true},
        {1018, false, "LAN网络通道2", "端口", "LAN网络通道2 端口", false},
    };
    const auto all = page.findChildren<QWidget*>();
    const auto labels = page.findChildren<QLabel*>();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        int holders = 0;
        for (QWidget* w : all)
            holders += w->property(kCtrlIdProperty).toInt() == c.id;
        EXPECT_EQ(holders, 1);

        QWidget* w = c.isList ? static_cast<QWidget*>(list(c.id)) : edit(c.id);
        EXPECT_EQ(str(w->accessibleName()), c.accessibleName);

        auto* group = qobject_cast<QGroupBox*>(w->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(str(group->title()), c.group);

        const QLabel* label = nullptr;
        for (const QLabel* l : labels) {
            if (l->buddy() == w) label = l;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(str(label->text()), c.label);
        EXPECT_EQ(label->parentWidget(), group);

        if (!c.isList) {
            EXPECT_EQ(bool(edit(c.id)->alignment() & Qt::AlignHCenter), c.centred);
        }
    }
}

TEST_F(LanPageTest, OpensWithTcpServerAndEmptyEditsOnWhite) {
    const QStringList items = {"TCP-Client", "TCP-Server", "UDP-Client", "UDP-Server", "关闭通道"};
    for (int id : {1004, 1005}) {
        SCOPED_TRACE(id);
        QComboBox* l = list(id);
        QStringList shown;
        for (int i = 0; i < l->count(); ++i)
            shown << l->itemText(i);
        EXPECT_EQ(shown, items);
        EXPECT_EQ(l->currentIndex(), 1);
        EXPECT_EQ(str(l->currentText()), "TCP-Server");
        EXPECT_FALSE(l->isEditable());
    }
    for (int id : kEditIds) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(edit(id)->text().isEmpty());
        EXPECT_FALSE(edit(id)->isReadOnly());
    }

    // Set without a query first sends the defaults.
    EXPECT_EQ(page.record(), LanRecord{});
    EXPECT_EQ(encodeLan(page.record()).toHex(' '),
              QByteArray("01 01 ff ff ff ff 00 00 ff ff ff ff 00 00 "
                         "ff ff ff ff ff ff ff ff ff ff ff ff"));

    EXPECT_TRUE(page.autoFillBackground());
    EXPECT_EQ(page.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(page.size(), QSize(480, 360));
    // The form fits the page without squeezing any control below its minimum.
    const QSize needed = page.layout()->minimumSize();
    EXPECT_LE(needed.width(), 480);
    EXPECT_LE(needed.height(), 360);
}

TEST_F(LanPageTest, ShowsAndGathersRecords) {
    const LanRecord records[] = {
        {.protocol1 = 0,
         .protocol2 = 4,
         .targetIp1 = "10.0.0.2",
         .port1 = "502",
         .targetIp2 = "8.8.4.4",
         .port2 = "65535",
         .ownIp = "192.168.1.10",
         .mask = "255.255.255.0",
         .gateway = "192.168.1.1"},
        {.protocol1 = kNoSelection,
         .protocol2 = 3,
         .targetIp1 = "0.0.0.0",
         .port1 = "0",
         .targetIp2 = "255.255.255.255",
         .port2 = "1",
         .ownIp = "1.2.3.4",
         .mask = "0.0.0.0",
         .gateway = "4.3.2.1"},
        {.protocol1 = 2, .protocol2 = kNoSelection},
    };
    for (const LanRecord& r : records) {
        page.show(r);
        EXPECT_EQ(page.record(), r);
    }

    // A decoded code the list lacks shows no selection at all.
    page.show(decodeLan(QByteArray::fromHex("05 09")));
    EXPECT_EQ(list(1004)->currentIndex(), -1);
    EXPECT_TRUE(list(1004)->currentText().isEmpty());
    EXPECT_EQ(list(1005)->currentIndex(), -1);
    EXPECT_EQ(encodeLan(page.record()).first(2).toHex(' '), QByteArray("ff ff"));
}

TEST_F(LanPageTest, TypedValuesReachTheBlock) {
    const struct {
        int id;
        const char* typed;
    } typing[] = {
        {1010, "192.168.1.10"}, {1011, "255.255.255.0"}, {1012, "192.168.1.1"}, {1013, "10.0.0.2"},
        {1015, "502"},          {1017, "8.8.4.4"},       {1018, "65535"},
    };
    for (const auto& t : typing)
        QTest::keyClicks(edit(t.id), t.typed);
    QTest::keyClick(list(1004), Qt::Key_Up); // TCP-Client
    QTest::keyClick(list(1005), Qt::Key_Down);
    QTest::keyClick(list(1005), Qt::Key_Down); // UDP-Server

    EXPECT_EQ(encodeLan(page.record()).toHex(' '),
              QByteArray("00 03 02 00 00 0a f6 01 04 04 08 08 ff ff "
                         "0a 01 a8 c0 00 ff ff ff 01 01 a8 c0"));
}

TEST_F(LanPageTest, UserClosingAChannelMakesItsTargetAndPortReadOnly) {
    const struct {
        int list, target, port, otherTarget, otherPort;
    } channels[] = {
        {1004, 1013, 1015, 1017, 1018},
        {1005, 1017, 1018, 1013, 1015},
    };
    for (const auto& ch : channels) {
        SCOPED_TRACE(ch.list);
        velqo::test::RecordingNotifier n;
        CDLG6 p(n);
        QComboBox* l = findCtrl<QComboBox>(&p, ch.list);
        QLineEdit* target = findCtrl<QLineEdit>(&p, ch.target);
        QLineEdit* port = findCtrl<QLineEdit>(&p, ch.port);
        ASSERT_TRUE(l && target && port);

        QTest::keyClick(l, Qt::Key_End);
        ASSERT_EQ(str(l->currentText()), "关闭通道");
        EXPECT_TRUE(target->isReadOnly());
        EXPECT_TRUE(port->isReadOnly());
        EXPECT_FALSE(findCtrl<QLineEdit>(&p, ch.otherTarget)->isReadOnly());
        EXPECT_FALSE(findCtrl<QLineEdit>(&p, ch.otherPort)->isReadOnly());
        QTest::keyClicks(port, "80");
        EXPECT_TRUE(port->text().isEmpty());

        QTest::keyClick(l, Qt::Key_Up);
        ASSERT_EQ(str(l->currentText()), "UDP-Server");
        EXPECT_FALSE(target->isReadOnly());
        EXPECT_FALSE(port->isReadOnly());

        // Choosing it again through the list's activation, as a mouse pick does.
        l->setCurrentIndex(kLanChannelOff);
        emit l->activated(kLanChannelOff);
        EXPECT_TRUE(port->isReadOnly());
        l->setCurrentIndex(kLanTcpClient);
        emit l->activated(kLanTcpClient);
        EXPECT_FALSE(port->isReadOnly());
    }
}

TEST_F(LanPageTest, QueryReplyLeavesTheReadOnlyStateAlone) {
    // A reply selecting "关闭通道" keeps the channel editable until the user changes the list.
    page.show(LanRecord{.protocol1 = kLanChannelOff, .protocol2 = kLanChannelOff});
    EXPECT_EQ(list(1004)->currentIndex(), kLanChannelOff);
    for (int id : {1013, 1015, 1017, 1018})
        EXPECT_FALSE(edit(id)->isReadOnly()) << id;

    // And a reply selecting another protocol keeps a closed channel read-only.
    QTest::keyClick(list(1005), Qt::Key_Home);
    QTest::keyClick(list(1005), Qt::Key_End); // the user closes channel 2
    ASSERT_TRUE(edit(1017)->isReadOnly());
    page.show(LanRecord{.protocol1 = kLanTcpServer, .protocol2 = kLanTcpClient});
    EXPECT_EQ(list(1005)->currentIndex(), kLanTcpClient);
    EXPECT_TRUE(edit(1017)->isReadOnly());
    EXPECT_TRUE(edit(1018)->isReadOnly());
    EXPECT_FALSE(edit(1013)->isReadOnly());
}

TEST_F(LanPageTest, PortEditsTakeOnlyValuesThatFitSixteenBits) {
    for (int id : {1015, 1018}) {
        SCOPED_TRACE(id);
        QLineEdit* port = edit(id);
        QTest::keyClicks(port, "70000");
        EXPECT_EQ(str(port->text()), "7000");
        port->clear();
        QTest::keyClicks(port, "65535");
        EXPECT_EQ(str(port->text()), "65535");
        port->clear();
        QTest::keyClicks(port, "5a0.2");
        EXPECT_EQ(str(port->text()), "502");
    }
    // Address edits take free text; inet_addr judges it when the block is built.
    QTest::keyClicks(edit(1013), "1.2.3 x");
    EXPECT_EQ(str(edit(1013)->text()), "1.2.3 x");
}

TEST(LanPageEscape, DoesNotReachTheHostDialog) {
    velqo::test::RecordingNotifier n;
    velqo::test::expectEscapeStaysInPage([&](QWidget* host) { return new CDLG6(n, host); },
                                         {1004, 1010, 1015});
}
