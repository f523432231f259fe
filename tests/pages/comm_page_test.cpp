#include "comm_page.h"
#include "outcome_texts.h"

#include "ctrl_id.h"
#include "recording_notifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velqo;

namespace {

class CommPageTest : public testing::Test {
protected:
    QWidget* w(int id) {
        QWidget* found = findCtrl(&page, id);
        if (!found)
            throw std::runtime_error("no control " + std::to_string(id));
        return found;
    }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(w(id)); }
    QComboBox* list(int id) { return qobject_cast<QComboBox*>(w(id)); }
    QAbstractButton* box(int id) { return qobject_cast<QAbstractButton*>(w(id)); }
    // What the user does: a click, or keys.
    void click(int id) { QTest::mouseClick(box(id), Qt::LeftButton); }
    std::vector<bool> enabled(std::initializer_list<int> ids) {
        std::vector<bool> out;
        for (int id : ids)
            out.push_back(w(id)->isEnabled());
        return out;
    }

    test::RecordingNotifier notifier;
    CDLG1 page{notifier};
};

const std::initializer_list<int> kCloudFields = {1010, 1011, 1012, 1013, 1015, 1016};

} // namespace

TEST_F(CommPageTest, ControlsCarryTheirGroupsLabelsAndAccessibleNames) {
    const struct {
        int id;
        const char* group;
        const char* label; // the buddy label; empty for buttons, whose text names them
        const char* name;
    } controls[] = {
        {1004, "串口1（TTL）", "波特率", "串口1（TTL） 波特率"},
        {1007, "串口1（TTL）", "格式", "串口1（TTL） 格式"},
        {1005, "串口2（TTL/485）", "波特率", "串口2（TTL/485） 波特率"},
        {1008, "串口2（TTL/485）", "格式", "串口2（TTL/485） 格式"},
        {1006, "串口3（485）", "波特率", "串口3（485） 波特率"},
        {1009, "串口3（485）", "格式", "串口3（485） 格式"},
        {1010, "澜序云", "组号", "组号"},
        {1011, "澜序云", "站点号", "站点号"},
        {1012, "澜序云", "MODBUS地址", "MODBUS地址"},
        {1013, "澜序云", "终端ID", "终端ID"},
        {1018, "网口", "本机IP", "本机IP"},
        {1019, "网口", "子网掩码", "子网掩码"},
        {1020, "网口", "默认网关", "默认网关"},
        {1021, "网口", "DNS服务器", "DNS服务器"},
        {1030, "网口", "MAC地址", "MAC地址"},
        {1024, "网络通道1", "协议类型", "网络通道1 协议类型"},
        {1026, "网络通道1", "目标IP/域名", "网络通道1 目标IP/域名"},
        {1028, "网络通道1", "目标端口", "网络通道1 目标端口"},
        {1025, "网络通道2", "协议类型", "网络通道2 协议类型"},
        {1027, "网络通道2", "目标IP/域名", "网络通道2 目标IP/域名"},
        {1029, "网络通道2", "目标端口", "网络通道2 目标端口"},
        {1031, "澜序云", "", "启用云服务器"},
        {1014, "澜序云", "", "不使用澜序云"},
        {1015, "网络协议", "", "TCP"},
        {1016, "网络协议", "", "UDP"},
        {1017, "网口", "", "自动获取IP"},
        {1001, "网口", "", "编辑"},
        {1022, "网络通道1", "", "网络通道1"},
        {1023, "网络通道2", "", "网络通道2"},
    };
    const auto labels = page.findChildren<QLabel*>();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        QWidget* control = w(c.id);
        auto* group = qobject_cast<QGroupBox*>(control->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), QString::fromUtf8(c.group));
        if (*c.label) {
            EXPECT_EQ(control->accessibleName(), QString::fromUtf8(c.name));
            const QLabel* label = nullptr;
            for (const QLabel* l : labels)
                if (l->buddy() == control)
                    label = l;
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(c.label)); // no colon added
        } else {
            EXPECT_EQ(box(c.id)->text(), QString::fromUtf8(c.name));
        }
    }
}

TEST_F(CommPageTest, OpensWithTheListsItemsAndReadOnlyEdits) {
    const QStringList bauds = {"1200",  "2400",  "4800",  "9600", "14400",
                               "19200", "38400", "57600", "115200"};
    const QStringList formats = {"N-8-1", "O-8-1", "E-8-1", "M-8-1",
                                 "N-8-2", "O-8-2", "E-8-2", "M-8-2"};
    const QStringList protocols = {"TCP-Server", "TCP-Client", "UDP-Server", "UDP-Client"};
    const struct {
        std::initializer_list<int> ids;
        const QStringList& items;
        const char* initial;
    } lists[] = {{{1004, 1005, 1006}, bauds, "115200"},
                 {{1007, 1008, 1009}, formats, "N-8-1"},
                 {{1024, 1025}, protocols, "TCP-Client"}};
    for (const auto& l : lists)
        for (int id : l.ids) {
            QStringList items;
            for (int i = 0; i < list(id)->count(); ++i)
                items << list(id)->itemText(i);
            EXPECT_EQ(items, l.items) << id;
            EXPECT_EQ(list(id)->currentText(), QString::fromUtf8(l.initial)) << id;
        }
    // Read-only, not disabled, so they can be read and selected.
    for (int id : {1012, 1013, 1019, 1020, 1021, 1030}) {
        EXPECT_TRUE(edit(id)->isReadOnly()) << id;
        EXPECT_TRUE(edit(id)->isEnabled()) << id;
    }
    for (int id : {1014, 1015, 1016, 1017, 1022, 1023, 1031})
        EXPECT_FALSE(box(id)->isChecked()) << id;
    EXPECT_TRUE(page.autoFillBackground());
    EXPECT_EQ(page.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(CommPageTest, ShowsAndGathersRecords) {
    const CloudRecord cloud{.baud1 = 3, .format1 = kNoSelection, .station = "300",
                            .modbusAddress = "44", .cloudServer = true, .terminalId = "12345",
                            .group = "-2", .tcp = true};
    const NetRecord net{.mac = "02-56-51-20-00-01", .autoIp = true, .channel1 = true,
                        .localIp = "192.168.1.100", .mask = "255.255.255.0",
                        .gateway = "192.168.1.1", .dns = "8.8.8.8", .protocol1 = 0,
                        .protocol2 = kNoSelection, .target1 = "example.com", .port1 = "80",
                        .target2 = "10.0.0.5", .port2 = "8000"};
    const PortRecord port{1, 7, kNoSelection, 0, true};
    page.showCloud(cloud);
    page.showNet(net);
    page.showPort(port);
    EXPECT_EQ(page.cloud(), cloud);
    EXPECT_EQ(page.net(), net);
    EXPECT_EQ(page.port(), port);
    page.showCloud(CloudRecord{.tcp = false});
    EXPECT_TRUE(box(1016)->isChecked());
    EXPECT_FALSE(box(1015)->isChecked());
}

TEST_F(CommPageTest, EnableRulesFollowTheUsersClicks) {
    // R1: the opt-out disables the cloud fields.
    click(1014);
    EXPECT_EQ(enabled(kCloudFields), std::vector<bool>(6, false));
    click(1014);
    EXPECT_EQ(enabled(kCloudFields), std::vector<bool>(6, true));
    // R5: the cloud server switch disables them and the opt-out too.
    click(1031); // checked
    click(1031); // unchecked
    EXPECT_EQ(enabled({1014, 1010, 1011, 1012, 1013, 1015, 1016}), std::vector<bool>(7, false));
    click(1031);
    EXPECT_EQ(enabled({1014, 1010, 1011, 1012, 1013, 1015, 1016}), std::vector<bool>(7, true));

    // R2 and 编辑.
    click(1001);
    EXPECT_FALSE(edit(1019)->isReadOnly());
    click(1017);
    EXPECT_EQ(enabled({1018, 1019, 1020, 1021, 1001}), std::vector<bool>(5, false));
    click(1017);
    EXPECT_EQ(enabled({1018, 1019, 1020, 1021, 1001}), std::vector<bool>(5, true));
    for (int id : {1019, 1020, 1021})
        EXPECT_TRUE(edit(id)->isReadOnly()) << id;

    // R3 and R4: a channel's fields follow its box.
    click(1022);
    EXPECT_EQ(enabled({1024, 1026, 1028}), std::vector<bool>(3, true));
    click(1022);
    EXPECT_EQ(enabled({1024, 1026, 1028}), std::vector<bool>(3, false));
    EXPECT_EQ(enabled({1025, 1027, 1029}), std::vector<bool>(3, true)); // not yet applied
    click(1023);
    click(1023);
    EXPECT_EQ(enabled({1025, 1027, 1029}), std::vector<bool>(3, false));
}

TEST_F(CommPageTest, ServerProtocolMakesTheTargetReadOnlyOnTheUsersChoiceOnly) {
    const struct {
        int list, target, port;
    } channels[] = {{1024, 1026, 1028}, {1025, 1027, 1029}};
    for (const auto& ch : channels) {
        SCOPED_TRACE(ch.list);
        QTest::keyClick(list(ch.list), Qt::Key_Up); // TCP-Server
        EXPECT_TRUE(edit(ch.target)->isReadOnly());
        EXPECT_TRUE(edit(ch.port)->isReadOnly());
        QTest::keyClick(list(ch.list), Qt::Key_Down); // TCP-Client
        EXPECT_FALSE(edit(ch.target)->isReadOnly());
        QTest::keyClick(list(ch.list), Qt::Key_Down); // UDP-Server
        EXPECT_TRUE(edit(ch.port)->isReadOnly());
        QTest::keyClick(list(ch.list), Qt::Key_Down); // UDP-Client
        EXPECT_FALSE(edit(ch.port)->isReadOnly());
    }
    // A query's selection does not apply the rule.
    NetRecord net;
    net.protocol1 = 0;
    page.showNet(net);
    EXPECT_FALSE(edit(1026)->isReadOnly());
}

TEST_F(CommPageTest, QueryRulesEndWithTheCloudServerSwitch) {
    page.showCloud(CloudRecord{.cloudServer = true});
    page.showPort(PortRecord{.cloudOptOut = true});
    page.showNet(NetRecord{.autoIp = true, .channel1 = true});
    page.applyQueryRules();
    // The opt-out would disable the cloud fields; the cloud server switch, applied last,
    // enables them again.
    EXPECT_EQ(enabled(kCloudFields), std::vector<bool>(6, true));
    EXPECT_EQ(enabled({1018, 1001}), (std::vector<bool>{false, false}));
    EXPECT_EQ(enabled({1024, 1025}), (std::vector<bool>{true, false}));
    page.showCloud(CloudRecord{.cloudServer = false});
    page.applyQueryRules();
    EXPECT_EQ(enabled(kCloudFields), std::vector<bool>(6, false));
    EXPECT_FALSE(w(1014)->isEnabled());
}

TEST_F(CommPageTest, StationNumberIsBoundedAndTheModbusAddressFollowsItsLowByte) {
    QTest::keyClicks(edit(1011), "300");
    EXPECT_EQ(edit(1012)->text(), QStringLiteral("44"));
    edit(1011)->clear();
    QTest::keyClicks(edit(1011), "65536");
    EXPECT_EQ(edit(1011)->text(), QStringLiteral("6553"));
    EXPECT_EQ(edit(1012)->text(), QStringLiteral("153"));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::warning(QStringLiteral("站点号不允许大于65535。")));
    QTest::keyClicks(edit(1011), "x");
    EXPECT_EQ(edit(1011)->text(), QStringLiteral("6553")); // digits only

    // Ports and the group number follow the same rule with the bound in the warning.
    notifier.messages.clear();
    QTest::keyClicks(edit(1028), "70000");
    EXPECT_EQ(edit(1028)->text(), QStringLiteral("7000"));
    QTest::keyClicks(edit(1010), "21474836470");
    EXPECT_EQ(edit(1010)->text(), QStringLiteral("2147483647"));
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("当前值不允许超过65535！"));
    EXPECT_EQ(notifier.messages[1].text, QStringLiteral("当前值不允许超过2147483647！"));
}

// A low byte of 0 is the broadcast address: a warning under the Modbus address, nothing
// refused, no box.
TEST_F(CommPageTest, AStationWhoseModbusAddressIsZeroIsSaidUnderIt) {
    struct Case {
        const char* typed;
        const char* modbus;
        bool warned;
    };
    const Case cases[] = {{"256", "0", true},  {"1", "1", false},  {"0", "0", true},
                          {"512", "0", true},  {"257", "1", false}, {"", "0", false},
                          {"65280", "0", true}, {"255", "255", false}};
    page.show();
    const auto* warning = page.findChild<QLabel*>("broadcastWarning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->accessibleName(),
              QStringLiteral("MODBUS地址将为0（广播地址），调试功能无法访问该设备。"));
    EXPECT_EQ(warning->text(), QStringLiteral("广播地址，调试功能无法访问"));
    const int height = page.sizeHint().height();
    EXPECT_FALSE(warning->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit(1011)->clear();
        QTest::keyClicks(edit(1011), c.typed);
        EXPECT_EQ(edit(1012)->text(), QLatin1String(c.modbus));
        EXPECT_EQ(page.broadcastWarningShown(), c.warned);
        EXPECT_EQ(warning->isVisible(), c.warned);
    }
    EXPECT_EQ(page.sizeHint().height(), height); // in the Modbus address's row
    // A query's record shows it too.
    CloudRecord shown;
    shown.station = QStringLiteral("768");
    page.showCloud(shown);
    EXPECT_TRUE(page.broadcastWarningShown());
    EXPECT_EQ(page.cloud().station, QStringLiteral("768")); // kept as typed: not a refusal
    EXPECT_TRUE(notifier.messages.empty());
}

TEST(CommPageKeys, EnterAndEscapeDoNotReachTheHostDialog) {
    test::RecordingNotifier notifier;
    QDialog host;
    auto* page = new CDLG1(notifier, &host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(page);
    QSignalSpy rejected(&host, &QDialog::rejected);
    QSignalSpy accepted(&host, &QDialog::accepted);
    host.show();
    QLineEdit* station = findCtrl<QLineEdit>(page, 1011);
    station->setFocus();
    QTest::keyClick(station, Qt::Key_Escape);
    QTest::keyClick(station, Qt::Key_Return);
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(host.isVisible());
}
