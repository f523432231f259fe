/*
 * Exercises the server settings page as a live widget: control identity and labels, records in and
 * out, hex and text notation, enable boxes, byte counts, number limits and the lock. Tests find
 * controls by numeric id and act on them either as a user would, with clicks and key presses, or
 * as a query does, with showServer and showPackets followed by applyQueryRules. Showing a record
 * fills the fields; the separate applyQueryRules call is what opens or closes them by their boxes.
 * The lock tests wrap the same widget in a Page and feed it shared values through its receive
 * hook, so the widget's own rules and the lock act on one set of controls.
 */
#include "server_page.h"
#include "comm_sequence.h"
#include "outcome_texts.h"

#include "manual_scheduler.h"
#include "page_escape.h"
#include "qt_print.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "server_samples.h"

#include "ctrl_id.h"
#include "engine.h"
#include "comm_sequence.h"
#include "server_sequence.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace velqo;

namespace {

// Gives GoogleTest a std::string, so a comparison with a narrow literal is by content and a
// failure prints readable UTF-8.
std::string str(const QString& s) {
    return s.toStdString();
}

// The eight server fields the lock governs, the radio buttons and the six enable boxes.
const int kLockedEdits[] = {1010, 1011, 1012, 1013, 1018, 1019, 1020, 1021};
// Kept apart from the edits because the lock shows differently: an edit becomes read-only, while a
// button becomes disabled.
const int kLockedButtons[] = {1015, 1016, 1014, 1017, 1022, 1024, 1034, 1037};

// Each packet group: enable box, hex box, every edit the enable box governs.
struct GroupIds {
    int enable, hex;
    std::vector<int> edits;
};
// The first edit of each group also serves as the typing probe, so no list may be empty; the third
// group has just one edit.
const GroupIds kGroups[] = {
    {1022, 1023, {1026, 1027, 1028, 1029}},
    {1024, 1025, {1030, 1031, 1032, 1033}},
    {1034, 1035, {1036}},
    {1037, 1038, {1039, 1040}},
};

// GoogleTest builds a new fixture for each test, so every test starts with a blank page and no
// recorded messages.
class ServerPageTest : public testing::Test {
protected:
    // Throws instead of returning null, so a wrong id or a control of another kind fails the test
    // with the id in the message and the callers can dereference the result directly.
    template <class T> T* ctrl(int id) {
        if (T* w = findCtrl<T>(&page, id))
            return w;
        throw std::runtime_error("no control of that kind with id " + std::to_string(id));
    }
    QLineEdit* edit(int id) { return ctrl<QLineEdit>(id); }
    QCheckBox* box(int id) { return ctrl<QCheckBox>(id); }
    QRadioButton* radio(int id) { return ctrl<QRadioButton>(id); }
    // The byte count beside an edit: the label after it in its row.
    QLabel* count(int id) {
        // Only edits with a byte count are listed; at() throws for another id, such as the station
        // field 1010.
        static const std::map<int, const char*> names = {
            {1013, "mainDomainCount"},        {1018, "apnCount"},
            {1021, "backupDomainCount"},      {1026, "loginPacketCount"},
            {1027, "loginResponseCount"},     {1030, "heartbeatPacketCount"},
            {1031, "heartbeatResponseCount"}, {1036, "headerCount"},
            {1039, "answerPacketCount"},      {1040, "answerResponseCount"},
        };
        auto* l = page.findChild<QLabel*>(names.at(id));
        if (!l)
            throw std::runtime_error("no count label for " + std::to_string(id));
        return l;
    }
    // A user click: the box toggles and emits clicked.
    void click(int id) { ctrl<QAbstractButton>(id)->click(); }

    // Must stay above page, which is constructed from it: members are built in declaration order
    // and destroyed in reverse, so the notifier outlives the page.
    velqo::test::RecordingNotifier notifier;
    CDLG2 page{notifier};
};

} // namespace

TEST_F(ServerPageTest, ControlsCarryTheirIdsGroupsLabelsAndNames) {
    // A null label means that no label may have the edit as its buddy. The centred flag is checked
    // for edits only, so its value in a button's row has no effect. Label texts may repeat, as
    // with the two ports, which is why the accessible names carry a prefix there.
    const struct {
        int id;
        const char* group;
        const char* label; // the buddy label's text; for a box its own text
        const char* accessibleName;
        bool centred;
    } controls[] = {
        {1010, "服务器参数", "站点号", "站点号", true},
        {1015, "网络协议", "TCP", "TCP", false},
        {1016, "网络协议", "UDP", "UDP", false},
        {1011, "服务器参数", "主服务器IP", "主服务器IP", true},
        {1012, "服务器参数", "端口", "主服务器 端口", true},
        {1013, "服务器参数", "主服务器域名", "主服务器域名", true},
        {1014, "服务器参数", "启用APN", "启用APN", false},
        {1018, "服务器参数", nullptr, "APN", true},
        {1017, "服务器参数", "备用服务器", "备用服务器", false},
        {1019, "服务器参数", "备服务器IP", "备服务器IP", true},
        {1020, "服务器参数", "端口", "备服务器 端口", true},
        {1021, "服务器参数", "备服务器域名", "备服务器域名", true},
        {1022, "登录/注册参数", "启用", "登录/注册参数 启用", false},
        {1023, "登录/注册参数", "16进制", "登录/注册参数 16进制", false},
        {1026, "登录/注册参数", "登录包内容", "登录包内容", false},
        {1027, "登录/注册参数", "响应包内容", "登录/注册参数 响应包内容", false},
        {1028, "登录/注册参数", "注册失败次数", "注册失败次数", true},
        {1029, "登录/注册参数", "注册间隔时间", "注册间隔时间", true},
        {1024, "心跳参数", "启用", "心跳参数 启用", false},
        {1025, "心跳参数", "16进制", "心跳参数 16进制", false},
        {1030, "心跳参数", "心跳包内容", "心跳包内容", false},
        {1031, "心跳参数", "响应包内容", "心跳参数 响应包内容", false},
        {1032, "心跳参数", "心跳失败次数", "心跳失败次数", true},
        {1033, "心跳参数", "心跳间隔时间", "心跳间隔时间", true},
        {1034, "指定数据头", "启用", "指定数据头 启用", false},
        {1035, "指定数据头", "16进制", "指定数据头 16进制", false},
        {1036, "指定数据头", "数据包加头", "数据包加头", false},
        {1037, "应答参数", "启用", "应答参数 启用", false},
        {1038, "应答参数", "16进制", "应答参数 16进制", false},
        {1039, "应答参数", "应答包内容", "应答包内容", false},
        {1040, "应答参数", "响应包内容", "应答参数 响应包内容", false},
    };
    const auto all = page.findChildren<QWidget*>();
    const auto labels = page.findChildren<QLabel*>();
    QStringList names;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        int holders = 0;
        // A widget without the property yields 0, which matches no row. The comparison adds 0 or
        // 1, so a sum of 2 reveals an id given to two widgets.
        for (QWidget* w : all)
            holders += w->property(kCtrlIdProperty).toInt() == c.id;
        EXPECT_EQ(holders, 1);

        QWidget* w = findCtrl(&page, c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(str(w->accessibleName()), c.accessibleName);
        names << w->accessibleName();
        // Looks at the direct parent only, so placing a control in a container inside its group
        // box would fail here.
        auto* group = qobject_cast<QGroupBox*>(w->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(str(group->title()), c.group);

        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(bool(e->alignment() & Qt::AlignHCenter), c.centred);
            const QLabel* label = nullptr;
            // QLabel knows its buddy but an edit does not know its label, so the search runs over
            // all labels of the page.
            for (const QLabel* l : labels)
                if (l->buddy() == w)
                    label = l;
            if (c.label) {
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(str(label->text()), c.label);
                EXPECT_EQ(label->parentWidget(), group);
            } else {
                EXPECT_EQ(label, nullptr);
            }
        } else {
            EXPECT_EQ(str(qobject_cast<QAbstractButton*>(w)->text()), c.label);
        }
    }
    // Every name is unique on the page, so a screen reader tells the controls apart.
    names.removeDuplicates();
    // removeDuplicates shortens the list in place, so the size still equals the 31 rows only if no
    // name occurred twice.
    EXPECT_EQ(names.size(), int(std::size(controls)));
    // The intervals are followed by "秒" in their group.
    for (const char* name : {"loginSecondsLabel", "heartbeatSecondsLabel"}) {
        auto* l = page.findChild<QLabel*>(name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(str(l->text()), "秒");
    }
}

// On a new page the fields are open although their enable boxes are unchecked, because no rule has
// run yet. After a query the same unchecked boxes close their fields, as
// AnEmptyDeviceLeavesEveryGroupOffAfterAQuery expects.
TEST_F(ServerPageTest, OpensEditableUncheckedAndEmptyOnWhite) {
    for (QLineEdit* e : page.findChildren<QLineEdit*>()) {
        EXPECT_TRUE(e->isEnabled()) << str(e->objectName());
        EXPECT_FALSE(e->isReadOnly()) << str(e->objectName());
        EXPECT_TRUE(e->text().isEmpty()) << str(e->objectName());
    }
    for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
        EXPECT_TRUE(b->isEnabled()) << str(b->objectName());
        EXPECT_FALSE(b->isChecked()) << str(b->objectName());
    }
    // The default records and the blank page must agree, also on the protocol, where neither radio
    // button is checked.
    EXPECT_EQ(page.server(), ServerRecord{});
    EXPECT_EQ(page.packets(), PacketRecord{});
    EXPECT_EQ(str(count(1013)->text()), "0/59");
    EXPECT_EQ(str(count(1026)->text()), "0/31");
    EXPECT_EQ(str(count(1040)->text()), "0/7");
    EXPECT_TRUE(page.autoFillBackground());
    EXPECT_EQ(page.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(ServerPageTest, ShowsAndGathersRecords) {
    // The second record holds the limits of the number fields, 0, 255 and 65535, and turns both
    // flags off. It must stay last, because the radio button checks after the loop rely on its tcp
    // = false.
    const ServerRecord servers[] = {
        velqo::test::sampleServer(),
        {.station = "65535",
         .loginFailures = "255",
         .loginInterval = "0",
         .heartbeatFailures = "0",
         .heartbeatInterval = "255",
         .tcp = false,
         .mainIp = "0.0.0.0",
         .mainPort = "0",
         .backup = false,
         .backupIp = "255.255.255.255",
         .backupPort = "65535"},
    };
    // All records go through the same page, so a field that showServer failed to overwrite would
    // keep the earlier value and break the comparison.
    for (const ServerRecord& r : servers) {
        page.showServer(r);
        EXPECT_EQ(page.server(), r);
    }
    EXPECT_TRUE(radio(1016)->isChecked());
    EXPECT_FALSE(radio(1015)->isChecked());

    // The response 00 FF is in a hex group because text mode would stop at its zero byte. The
    // answer bytes are two double-byte characters in text mode, so they must survive decoding and
    // encoding. The empty record comes last to prove that everything is cleared again.
    const PacketRecord packets[] = {
        {.apnEnabled = true,
         .apn = "CMNET",
         .login = {true, false, "RK20-0001", "OK"},
         .heartbeat = {true, true, "PING", QByteArray::fromHex("00 FF")},
         .header = {false, false, "", ""},
         .answer = {true, false, QByteArray::fromHex("D3 A6 B4 F0"), "ACK"}}, // 应答
        {},
    };
    for (const PacketRecord& r : packets) {
        page.showPackets(r);
        EXPECT_EQ(page.packets(), r);
    }
}

TEST_F(ServerPageTest, RecordsHoldTheBytesTheTextsStandFor) {
    // Gathered: text mode as code page 936, hex mode every byte the hex text makes, past the
    // capacity too (the set cuts them).
    QString pairs31;
    // Produces "01 02 ... 1f " with a trailing blank, so the "7" appended in the table below
    // stands alone and becomes a byte 07, the 32nd.
    for (int i = 1; i <= 31; ++i)
        pairs31 += QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0'));
    const QByteArray bytes31 = QByteArray::fromHex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"
                                                   "11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F");
    // In hex mode a digit between blanks makes a whole byte: "1 2 3" gives 01 02 03. The same
    // input "01 02" in text mode stays five characters, and text without hex digits gives no
    // bytes.
    const struct {
        const char* name;
        bool hex;
        QString packet;
        QString response;
        QByteArray packetBytes;
        QByteArray responseBytes;
    } gathered[] = {
        {"text", false, "RK20-0001", QStringLiteral("头"), "RK20-0001",
         QByteArray::fromHex("CD B7")},
        {"text that reads as hex", false, "01 02", "", "01 02", ""},
        {"31 hex bytes and a lone digit, a response past 7", true, pairs31 + "7",
         "1 2 3 4 5 6 7 8 9", bytes31 + QByteArray::fromHex("07"),
         QByteArray::fromHex("01 02 03 04 05 06 07 08 09")},
        {"hex, no digits", true, "zz", "", "", ""},
    };
    for (const auto& c : gathered) {
        SCOPED_TRACE(c.name);
        // Set before the texts, since toggling the box converts whatever the edits hold; done
        // afterwards it would rewrite the sample.
        box(1023)->setChecked(c.hex);
        edit(1026)->setText(c.packet);
        edit(1027)->setText(c.response);
        // The group's enable box is unchecked throughout this loop, and the bytes are gathered all
        // the same.
        const PacketGroup g = page.packets().login;
        EXPECT_EQ(g.hex, c.hex);
        EXPECT_EQ(g.packet.toHex(' '), c.packetBytes.toHex(' '));
        EXPECT_EQ(g.response.toHex(' '), c.responseBytes.toHex(' '));
    }

    // Shown: in the notation of the record's hex flag, as text up to the first zero byte.
    const QByteArray bytes = QByteArray::fromHex("41 00 42");
    // The same three bytes go into a text group and a hex group, so the results differ only by
    // notation: "A" against "41 00 42".
    page.showPackets({.login = {true, false, bytes, "OK"}, .answer = {true, true, bytes, "OK"}});
    EXPECT_EQ(str(edit(1026)->text()), "A");
    EXPECT_EQ(str(edit(1027)->text()), "OK");
    EXPECT_EQ(str(edit(1039)->text()), "41 00 42");
    EXPECT_EQ(str(edit(1040)->text()), "4F 4B");
    EXPECT_EQ(str(count(1039)->text()), "3/15");
}

TEST_F(ServerPageTest, HexBoxSwitchesOnlyItsGroupsShownText) {
    edit(1030)->setText("AT");
    edit(1031)->setText("OK");
    edit(1026)->setText("AT"); // another group: untouched
    click(1024);               // the group's enable box first, or its hex box stays disabled
    click(1025);
    EXPECT_EQ(str(edit(1030)->text()), "41 54");
    EXPECT_EQ(str(edit(1031)->text()), "4F 4B");
    EXPECT_EQ(str(edit(1026)->text()), "AT");
    // The count is of bytes, not of characters shown: "41 54" has five characters but stands for 2
    // bytes.
    EXPECT_EQ(str(count(1030)->text()), "2/15");
    click(1025);
    EXPECT_EQ(str(edit(1030)->text()), "AT");
    EXPECT_EQ(str(edit(1031)->text()), "OK");

    // Each row gives the typed text, what one click on the hex box shows and what a second click
    // brings back. Where the last differs from the first, the conversion has dropped the surplus
    // bytes for good.
    const struct {
        int enable, hex, id;
        QString text;
        const char* shown;
        const char* back;
    } cases[] = {
        // An 11-character answer is kept whole (capacity 15).
        {1037, 1038, 1039, "hello world", "68 65 6C 6C 6F 20 77 6F 72 6C 64", "hello world"},
        // Past the capacity, the first bytes: 7 of a response.
        {1037, 1038, 1040, "ACKNOWLEDGED", "41 43 4B 4E 4F 57 4C", "ACKNOWL"},
        {1034, 1035, 1036, QStringLiteral("头"), "CD B7", "头"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The first two rows share a group, so an unconditional click would switch it off again
        // for the second row.
        if (!box(c.enable)->isChecked())
            click(c.enable);
        edit(c.id)->setText(c.text);
        // Two clicks per row leave the hex box unchecked, so each row starts in text mode.
        click(c.hex);
        EXPECT_EQ(str(edit(c.id)->text()), c.shown);
        click(c.hex);
        EXPECT_EQ(str(edit(c.id)->text()), c.back);
    }
    // Hex to text stops at the first zero byte.
    click(1022);
    click(1023);
    // click() does nothing on a disabled button. Without this check the text below could be
    // entered in text mode and the final comparison would fail for a misleading reason.
    ASSERT_TRUE(box(1023)->isChecked());
    edit(1026)->setText("41 00 42");
    click(1023);
    EXPECT_EQ(str(edit(1026)->text()), "A");
    // A screen reader's toggle action sets the box without a click; it converts all the same.
    edit(1030)->setText("AT");
    // The two clicks at the start of the test left this box unchecked, so toggle() turns hex on.
    // It emits toggled but not clicked, so a conversion tied to clicked alone would miss it.
    box(1025)->toggle();
    EXPECT_EQ(str(edit(1030)->text()), "41 54");
    // Nothing about a conversion touches the device: no exchange is involved at all.
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ServerPageTest, EnableBoxesGovernTheirFields) {
    // Unchecking each box from the checked state makes its fields read-only, checking opens them.
    page.showPackets({.apnEnabled = true,
                      .login = {true},
                      .heartbeat = {true},
                      .header = {true},
                      .answer = {true}});
    page.showServer({.backup = true});
    // Has to follow both show calls, because it sets the fields by what the boxes hold at that
    // moment.
    page.applyQueryRules();
    for (const GroupIds& g : kGroups) {
        SCOPED_TRACE(g.enable);
        click(g.enable);
        EXPECT_FALSE(box(g.hex)->isEnabled());
        for (int id : g.edits)
            EXPECT_TRUE(edit(id)->isReadOnly()) << id;
        // Needs real key events: setText ignores the read-only state. The records shown above left
        // these edits empty, so any text would have come from this key.
        QTest::keyClicks(edit(g.edits[0]), "x");
        EXPECT_TRUE(edit(g.edits[0])->text().isEmpty());
        click(g.enable);
        EXPECT_TRUE(box(g.hex)->isEnabled());
        for (int id : g.edits)
            EXPECT_FALSE(edit(id)->isReadOnly()) << id;
    }
    click(1014);
    EXPECT_TRUE(edit(1018)->isReadOnly());
    click(1014);
    EXPECT_FALSE(edit(1018)->isReadOnly());
    // One box governs the backup address, port and domain together; the main server fields do not
    // depend on it.
    click(1017);
    for (int id : {1019, 1020, 1021})
        EXPECT_TRUE(edit(id)->isReadOnly()) << id;
    click(1017);
    for (int id : {1019, 1020, 1021})
        EXPECT_FALSE(edit(id)->isReadOnly()) << id;
}

TEST_F(ServerPageTest, AnEmptyDeviceLeavesEveryGroupOffAfterAQuery) {
    // Replies filled with zeros take the same path as real ones: decode, show, then apply the
    // rules.
    page.showServer(decodeServer(QByteArray(kServerQ1Length, '\0')));
    page.showPackets(typedAs(decodePackets(QByteArray(kServerQ2Length, '\0')), page.packets()));
    page.applyQueryRules();
    for (const GroupIds& g : kGroups) {
        EXPECT_FALSE(box(g.enable)->isChecked()) << g.enable;
        // The enable box itself has to stay usable, or a group that is off could never be turned
        // on by the user.
        EXPECT_TRUE(box(g.enable)->isEnabled()) << g.enable;
        EXPECT_FALSE(box(g.hex)->isEnabled()) << g.hex;
        for (int id : g.edits)
            EXPECT_TRUE(edit(id)->isReadOnly()) << id;
    }
    EXPECT_FALSE(box(1014)->isChecked());
    EXPECT_TRUE(edit(1018)->isReadOnly());
    EXPECT_FALSE(box(1017)->isChecked());
    for (int id : {1019, 1020, 1021})
        EXPECT_TRUE(edit(id)->isReadOnly()) << id;
    // The station and main server fields have no enable box, so the query rules leave them open.
    for (int id : {1010, 1011, 1012, 1013})
        EXPECT_FALSE(edit(id)->isReadOnly()) << id;
}

TEST_F(ServerPageTest, CountsFollowEveryChangeInTheFieldsNotation) {
    QTest::keyClicks(edit(1026), "RK20-0001xyz");
    EXPECT_EQ(str(count(1026)->text()), "12/31");
    edit(1013)->setText(QStringLiteral("物联网.cn")); // 3 GBK characters and 3 ASCII
    // Each of the three Chinese characters takes two bytes in code page 936, so 3 x 2 + 3 = 9,
    // although the text has six characters.
    EXPECT_EQ(str(count(1013)->text()), "9/59");
    const QColor normal = count(1013)->palette().color(QPalette::WindowText);
    // One byte past the capacity: the field keeps the whole text and only the count and its colour
    // show the excess.
    edit(1013)->setText(QString(60, u'd'));
    EXPECT_EQ(str(count(1013)->text()), "60/59");
    EXPECT_NE(count(1013)->palette().color(QPalette::WindowText), normal);
    edit(1013)->setText(QString(59, u'd'));
    // Exactly 59 bytes is still within the limit, so the colour must return to normal.
    EXPECT_EQ(count(1013)->palette().color(QPalette::WindowText), normal);

    // A query reply updates them, in the notation of the group's hex box.
    page.showPackets({.apnEnabled = true,
                      .apn = "CMNET",
                      .login = {true, true, QByteArray::fromHex("01 02 03"), "\x0A"},
                      .answer = {true, false, "ABCDEFGHIJKLMNOP", ""}});
    EXPECT_EQ(str(count(1018)->text()), "5/59");
    EXPECT_EQ(str(count(1026)->text()), "3/31");
    EXPECT_EQ(str(count(1027)->text()), "1/7");
    // A record longer than the capacity is shown uncut: the 16 letters are one byte over 15.
    EXPECT_EQ(str(count(1039)->text()), "16/15");
    // Typing hex past the capacity shows it: the set writes only the first 7 bytes.
    edit(1027)->setText("01 02 03 04 05 06 07 08");
    EXPECT_EQ(str(count(1027)->text()), "8/7");
    // A switch of notation recounts.
    click(1023);
    // The bytes 01 02 03 are control characters that text mode puts into the edit unchanged, so
    // the expected string is built from them by code and the count stays 3.
    EXPECT_EQ(str(edit(1026)->text()), QString::fromLatin1("\x01\x02\x03").toStdString());
    EXPECT_EQ(str(count(1026)->text()), "3/31");
}

TEST_F(ServerPageTest, NumbersStayWithinTheirFields) {
    // The key that would push the value over the limit is refused and the digits before it remain:
    // "70000" stops at 7000 and "1000" at 100. The limit itself is accepted, and a letter is
    // dropped without a warning.
    const struct {
        int id;
        const char* typed;
        const char* kept;
        const char* warning;
    } cases[] = {
        {1010, "70000", "7000", "站点号不允许大于65535。"},
        {1010, "65535", "65535", nullptr},
        {1012, "65536", "6553", "当前值不允许超过65535！"},
        {1020, "99999", "9999", "当前值不允许超过65535！"},
        {1028, "256", "25", "当前值不允许超过255！"},
        {1029, "255", "255", nullptr},
        {1032, "300", "30", "当前值不允许超过255！"},
        {1033, "1000", "100", "当前值不允许超过255！"},
        {1033, "6a0", "60", nullptr}, // digits only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        notifier.messages.clear();
        // Ids 1010 and 1033 occur twice, and typed keys would be added to the digits left by the
        // earlier row.
        edit(c.id)->clear();
        // Sends one key at a time, so the limit is tested against every intermediate text, as with
        // a user typing.
        QTest::keyClicks(edit(c.id), c.typed);
        EXPECT_EQ(str(edit(c.id)->text()), c.kept);
        if (c.warning) {
            // Stops the test if the number of messages is wrong, since the next line indexes the
            // first one. A single warning is expected because only the last key of each such row
            // is refused.
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0], messages::warning(QString::fromUtf8(c.warning)));
        } else {
            EXPECT_TRUE(notifier.messages.empty());
        }
    }
}

// The names equal the accessible names in the control table. "响应包内容" occurs in three groups, so
// that field's name starts with its group title.
TEST_F(ServerPageTest, NamesWarningsGiveAFieldByItsLabel) {
    EXPECT_EQ(str(page.fieldName(TextField::MainDomain)), "主服务器域名");
    EXPECT_EQ(str(page.fieldName(TextField::Apn)), "APN");
    EXPECT_EQ(str(page.fieldName(TextField::HeartbeatResponse)), "心跳参数 响应包内容");
    EXPECT_EQ(str(page.fieldName(TextField::DataHeader)), "数据包加头");
}

// The lock arrives through the page's receive hook, as the main window's 100 ms tick calls it.
class ServerLockTest : public ServerPageTest {
protected:
    // The condition tests whether a value is given, not whether it is true: false is put into the
    // tick and locks, true unlocks, and nullopt leaves the key out. The station value is added
    // each time, so a tick without the lock key still carries something.
    void tick(std::optional<bool> cloudOptOut) {
        SyncTick t;
        if (cloudOptOut)
            t.put(kCloudOptOutShared, *cloudOptOut);
        t.put(kStationShared, QStringLiteral("1"));
        page_->hooks().receive(t);
    }
    // Demands the same state of every listed control, so expectLocked(false) fits only while all
    // optional fields are open. After query rules with unchecked boxes on an unlocked page, the
    // fields must be checked one by one.
    void expectLocked(bool locked) {
        for (int id : kLockedEdits)
            EXPECT_EQ(edit(id)->isReadOnly(), locked) << id;
        for (int id : kLockedButtons)
            EXPECT_EQ(ctrl<QAbstractButton>(id)->isEnabled(), !locked) << id;
    }

    // The order matters: the link takes the scheduler, the engine takes both, and page_ comes last
    // because it is made from the engine. On destruction page_ goes first, while the widget and
    // notifier in the base class still exist.
    velqo::test::ManualScheduler scheduler;
    velqo::test::ScriptedLink link{scheduler};
    Engine engine{link, scheduler};
    // The page does not own its view; the fixture does.
    std::unique_ptr<Page> page_ = makeServerPage(engine, notifier, &page);
};

TEST_F(ServerLockTest, CloudOptOutLocksAndUnlocksTheServerFields) {
    tick(false); // "不使用澜序云" unchecked: the cloud's settings
    expectLocked(true);
    QTest::keyClicks(edit(1013), "x");
    EXPECT_TRUE(edit(1013)->text().isEmpty());
    tick(true);
    expectLocked(false);
    // Unlocking opens the APN and backup fields whatever their boxes show.
    EXPECT_FALSE(box(1014)->isChecked());
    EXPECT_FALSE(box(1017)->isChecked());
    tick(false);
    tick(std::nullopt); // no change this tick: nothing happens
    // A tick without the key must not count as an opt-out; the lock set by the tick before it
    // stays in force.
    expectLocked(true);
    // Locking and unlocking change only the page; nothing goes out on the link.
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(ServerLockTest, PacketGroupsFollowTheirOwnBoxesWhileLocked) {
    page.showPackets({.login = {true}, .heartbeat = {false}, .header = {true}, .answer = {false}});
    page.applyQueryRules();
    tick(false);
    for (const GroupIds& g : kGroups) {
        SCOPED_TRACE(g.enable);
        // The checked state still tells whether a group is on, even though the lock disables the
        // box. With login and header on and the other two off, both outcomes are covered.
        const bool on = box(g.enable)->isChecked();
        EXPECT_FALSE(box(g.enable)->isEnabled());
        EXPECT_EQ(box(g.hex)->isEnabled(), on);
        for (int id : g.edits)
            EXPECT_EQ(edit(id)->isReadOnly(), !on) << id;
    }
    tick(true);
    for (const GroupIds& g : kGroups) {
        EXPECT_TRUE(box(g.enable)->isEnabled());
        EXPECT_EQ(box(g.hex)->isEnabled(), box(g.enable)->isChecked());
    }
}

TEST_F(ServerLockTest, AQueryWhileLockedKeepsTheServerFieldsLocked) {
    tick(false);
    // The backup and APN boxes are checked on purpose: the query rules alone would open their
    // fields, so read-only fields afterwards can only come from the lock.
    page.showServer({.backup = true});
    page.showPackets({.apnEnabled = true, .apn = "CMNET", .login = {true}});
    page.applyQueryRules();
    expectLocked(true);
    EXPECT_FALSE(edit(1026)->isReadOnly()); // the packet groups are not the lock's
    tick(true);
    expectLocked(false);
    // Unlocked, the query rules open what the boxes allow and no more.
    page.showServer({.backup = false});
    page.showPackets({.apnEnabled = false});
    page.applyQueryRules();
    // Unlike a plain unlock, which opens these fields whatever the boxes show, a query on an
    // unlocked page closes them when their boxes are off.
    EXPECT_TRUE(edit(1018)->isReadOnly());
    for (int id : {1019, 1020, 1021})
        EXPECT_TRUE(edit(id)->isReadOnly()) << id;
    EXPECT_FALSE(edit(1010)->isReadOnly());
}

// Uses a plain test because the page has to be created inside a host, which the fixture's page
// lacks. The ids cover an edit, a radio button, a check box and a packet edit, since key handling
// can differ by the kind of widget that has the focus.
TEST(ServerPageEscape, DoesNotReachTheHostDialog) {
    velqo::test::RecordingNotifier n;
    velqo::test::expectEscapeStaysInPage([&](QWidget* host) { return new CDLG2(n, host); },
                                         {1010, 1015, 1022, 1026});
}

TEST_F(ServerPageTest, FitsTheMainWindowsTabArea) {
    // The page sits in the tab area of the 720 x 560 main window, below a 20 px margin; a page
    // that needs more makes the whole window grow.
    const QSize needed = page.layout()->minimumSize();
    // The width limit is 720 minus the 20 px margin; the height limit leaves 100 of the 560 px for
    // the rest of the window. Adding a row or lengthening a label can raise the layout's minimum
    // past either one.
    EXPECT_LE(needed.width(), 700);
    EXPECT_LE(needed.height(), 460);
}
