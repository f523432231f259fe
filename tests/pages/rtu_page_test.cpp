#include "rtu_page.h"
#include "outcome_texts.h"
#include "rtu_sequence.h"

#include "crc.h"
#include "ctrl_id.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <QAccessible>
#include <QCheckBox>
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

constexpr int kMaster = 1011, kPeriod = 1012, kAi = 1013, kDi = 1018, kDo = 1019;
constexpr int kIoBox = 1014, kUploadBox = 1017, kChannel = 1004;
const int kFriendlyIds[] = {kChannel, kIoBox, kUploadBox, kMaster, kPeriod, kAi, kDi, kDo};

int cellId(int byte) {
    return 1020 + byte;
}

// The page on a scripted device in virtual time, made as the main window makes it.
class RtuPageTest : public testing::Test {
protected:
    template <class T = QWidget> T* ctrl(int id) {
        if (T* w = findCtrl<T>(view, id)) return w;
        throw std::runtime_error("no control of that kind with id " + std::to_string(id));
    }
    QLineEdit* edit(int id) { return ctrl<QLineEdit>(id); }
    QLineEdit* cell(int byte) { return edit(cellId(byte)); }
    QString text(int id) { return edit(id)->text(); }
    // The user replaces an edit's text with typed keys.
    void type(int id, const char* keys) {
        edit(id)->selectAll();
        QTest::keyClicks(edit(id), QString::fromUtf8(keys));
    }
    QByteArray block() { return encodeRtu(view->cells()); }
    void identify(const QString& userProgramVersion) {
        page->hooks().identified({QStringLiteral("M12V21"), userProgramVersion});
    }

    velqo::test::ManualScheduler clock;
    velqo::test::ScriptedLink link{clock};
    velqo::test::RecordingNotifier notifier;
    Engine engine{link, clock};
    std::unique_ptr<CDLG4> owned = std::make_unique<CDLG4>(notifier);
    CDLG4* view = owned.get();
    std::unique_ptr<Page> page = makeRtuPage(engine, notifier, view);
};

QByteArray bytesOf(std::initializer_list<std::pair<int, int>> set) {
    QByteArray b(kRtuLength, '\0');
    for (const auto& [i, v] : set)
        b[i] = char(v);
    return b;
}

const Message kByteWarning = messages::warning(QStringLiteral("当前值不允许超过255！"));
const Message kWordWarning = messages::warning(QStringLiteral("当前值不允许超过65535！"));

} // namespace

TEST_F(RtuPageTest, GridOfFortyCellsInFourRowsOfTen) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    auto* group = qobject_cast<QGroupBox*>(cell(0)->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(str(group->title()), "自定义参数");

    // The tree meets them in byte order.
    QList<QLineEdit*> inOrder;
    QAccessibleInterface* g = QAccessible::queryAccessibleInterface(group);
    for (int i = 0; i < g->childCount(); ++i)
        if (auto* e = qobject_cast<QLineEdit*>(g->child(i)->object())) inOrder << e;
    ASSERT_EQ(inOrder.size(), kRtuLength);

    QMap<QString, QPoint> headings; // label text -> centre
    for (const QLabel* l : group->findChildren<QLabel*>())
        headings[l->text()] = l->geometry().center();
    for (int i = 0; i < kRtuLength; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inOrder[i], cell(i));
        EXPECT_EQ(cell(i)->parentWidget(), group);
        EXPECT_EQ(str(cell(i)->accessibleName()), "自定义参数 " + std::to_string(i));
        EXPECT_TRUE(cell(i)->alignment() & Qt::AlignHCenter);
        // Under its column heading "0x<units>", beside its row heading "0<tens>x".
        const QPoint c = cell(i)->geometry().center();
        const QString column = QStringLiteral("0x%1").arg(i % 10);
        const QString row = QStringLiteral("0%1x").arg(i / 10);
        ASSERT_TRUE(headings.contains(column) && headings.contains(row));
        EXPECT_NEAR(c.x(), headings[column].x(), 2);
        EXPECT_LT(headings[column].y(), cell(i % 10)->geometry().top());
        EXPECT_NEAR(c.y(), headings[row].y(), 2);
        EXPECT_LT(headings[row].x(), cell(i - i % 10)->geometry().left());
    }
    const QSize needed = view->layout()->minimumSize();
    EXPECT_LE(needed.width(), view->width());
    EXPECT_LE(needed.height(), view->height());
}

TEST_F(RtuPageTest, FriendlyControlsCarryTheirLabelsInTheirGroups) {
    const struct {
        int id;
        const char* group;
        const char* label; // the buddy label, or a check box's own text
    } controls[] = {
        {kIoBox, "自动IO扩展", "激活IO扩展"}, {kUploadBox, "主动上传", "开启主动上传"},
        {kChannel, "主动上传", "上传通道"},   {kMaster, "主动上传", "主站地址"},
        {kPeriod, "主动上传", "上传周期"},    {kAi, "主动上传", "上传AI数量"},
        {kDi, "主动上传", "上传DI数量"},      {kDo, "主动上传", "上传DO数量"},
    };
    const auto labels = view->findChildren<QLabel*>();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        QWidget* w = ctrl(c.id);
        auto* group = qobject_cast<QGroupBox*>(w->parentWidget());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(str(group->title()), c.group);
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            EXPECT_EQ(str(box->text()), c.label);
            continue;
        }
        EXPECT_EQ(str(w->accessibleName()), c.label);
        const QLabel* label = nullptr;
        for (const QLabel* l : labels)
            if (l->buddy() == w) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(str(label->text()), c.label);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_TRUE(e->alignment() & Qt::AlignHCenter);
        }
    }
    QStringList ioLines;
    for (const QLabel* l : ctrl(kIoBox)->parentWidget()->findChildren<QLabel*>())
        ioLines << l->text();
    EXPECT_EQ(ioLines, (QStringList{"作为头模块，需要勾选。", "作为扩展IO，不可勾选。",
                                    "软件版本为W45*的既可以做头模", "块，也可以做扩展IO",
                                    "其它版本只能做头模块", "W45*做头模块扩展口为UART2",
                                    "其它版本做头模块扩展口为UART1", "上位机只能向主模块采集数据"}));
    QStringList uploadTexts;
    for (const QLabel* l : ctrl(kUploadBox)->parentWidget()->findChildren<QLabel*>())
        uploadTexts << l->text();
    EXPECT_TRUE(uploadTexts.contains("×0.1秒"));
    EXPECT_TRUE(uploadTexts.contains("*上传内容从0开始，最多255个"));
}

TEST_F(RtuPageTest, OpensEmptyWithTheFirstChannel) {
    auto* channel = ctrl<QComboBox>(kChannel);
    QStringList items;
    for (int i = 0; i < channel->count(); ++i)
        items << channel->itemText(i);
    EXPECT_EQ(items, (QStringList{"串口1", "4G云", "备用", "网络通道1", "网口云", "备用", "串口2",
                                  "串口3", "标准UDP", "网络通道2", "无"}));
    EXPECT_EQ(channel->currentIndex(), 0);
    EXPECT_EQ(view->controls(), RtuControls{});
    for (int id : kFriendlyIds)
        EXPECT_TRUE(ctrl(id)->isEnabled()) << id;
    for (int i = 0; i < kRtuLength; ++i)
        EXPECT_TRUE(cell(i)->isEnabled() && !cell(i)->isReadOnly()) << i;
    // An untouched page sends zeros.
    EXPECT_EQ(block(), QByteArray(kRtuLength, '\0'));
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(RtuPageTest, TypingOnEitherSideKeepsTheOtherInStep) {
    // Every keystroke stays where it was typed while the cells follow.
    type(kMaster, "4660");
    EXPECT_EQ(str(text(kMaster)), "4660");
    EXPECT_EQ(edit(kMaster)->cursorPosition(), 4);
    EXPECT_EQ(str(cell(3)->text()), "52");
    EXPECT_EQ(str(cell(4)->text()), "18");
    type(kPeriod, "600");
    EXPECT_EQ(str(cell(18)->text()), "2");
    EXPECT_EQ(str(cell(19)->text()), "88");
    type(kAi, "12");
    EXPECT_EQ(str(cell(15)->text()), "12");

    type(cellId(19), "89");
    EXPECT_EQ(str(text(kPeriod)), "601");
    type(cellId(4), "0");
    EXPECT_EQ(str(text(kMaster)), "52");
    type(cellId(17), "255");
    EXPECT_EQ(str(text(kDo)), "255");
    type(cellId(5), "12");
    EXPECT_EQ(str(ctrl<QComboBox>(kChannel)->currentText()), "无");
    EXPECT_EQ(str(cell(5)->text()), "12");
    type(cellId(1), "1");
    EXPECT_TRUE(ctrl<QCheckBox>(kIoBox)->isChecked());
    type(cellId(1), "7");
    EXPECT_FALSE(ctrl<QCheckBox>(kIoBox)->isChecked());

    QTest::mouseClick(ctrl<QCheckBox>(kUploadBox), Qt::LeftButton);
    EXPECT_EQ(str(cell(2)->text()), "1");
    // A screen reader's toggle action and its selection in a list, which click nothing.
    ctrl<QCheckBox>(kIoBox)->toggle();
    EXPECT_EQ(str(cell(1)->text()), "1");
    ctrl<QCheckBox>(kIoBox)->toggle();
    EXPECT_EQ(str(cell(1)->text()), "0");
    ctrl<QComboBox>(kChannel)->setCurrentIndex(8);
    EXPECT_EQ(str(cell(5)->text()), "8");
    QTest::keyClick(ctrl<QComboBox>(kChannel), Qt::Key_Home); // "串口1"
    EXPECT_EQ(str(cell(5)->text()), "0");
    QTest::keyClick(ctrl<QComboBox>(kChannel), Qt::Key_Down); // "4G云"
    EXPECT_EQ(str(cell(5)->text()), "1");

    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(block().toHex(' '),
              bytesOf({{2, 1}, {3, 52}, {5, 1}, {15, 12}, {17, 255}, {18, 2}, {19, 89}})
                  .toHex(' '));
}

TEST_F(RtuPageTest, ValuesPastABoundAreWarnedAndSetBack) {
    type(kMaster, "4660");
    type(kPeriod, "600");
    type(cellId(10), "7");
    const QByteArray before = block();

    const struct {
        int id;
        const char* pasted;
        Message warning;
        const char* back; // the edit's text after
    } cases[] = {
        {kMaster, "70000", kWordWarning, "4660"},  // the address of cells 3 and 4
        {kPeriod, "65536", kWordWarning, "600"},
        {cellId(18), "300", kByteWarning, "2"},    // the high byte of the period
        {cellId(3), "256", kByteWarning, "52"},    // the low byte of the address
        {cellId(15), "999", kByteWarning, ""},     // the AI count as it is
        {kAi, "256", kByteWarning, ""},
        {cellId(10), "256", kByteWarning, "7"},    // a cell without a friendly control
        {cellId(39), "1000", kByteWarning, ""},
        {cellId(1), "257", kByteWarning, ""},      // a flag cell, whose low bits would send 1
        {cellId(5), "266", kByteWarning, ""},      // the list cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        notifier.messages.clear();
        edit(c.id)->setText(QString::fromLatin1(c.pasted));
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], c.warning);
        EXPECT_EQ(str(text(c.id)), c.back);
        EXPECT_EQ(block().toHex(' '), before.toHex(' '));
    }
    EXPECT_EQ(str(text(kMaster)), "4660");
    EXPECT_EQ(str(text(kPeriod)), "600");

    // Typed digit by digit, the fifth one of 70000 is refused: the cells hold 7000 by then.
    notifier.messages.clear();
    type(kMaster, "70000");
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], kWordWarning);
    EXPECT_EQ(str(text(kMaster)), "7000");
    EXPECT_EQ(block().mid(3, 2).toHex(' '), QByteArray("58 1b"));
}

TEST_F(RtuPageTest, QueryReplyFillsTheGridAndTheFriendlyControlsFollow) {
    type(kMaster, "999"); // what the page held before is replaced
    view->show(decodeRtu(bytesOf({{0, 9}, {1, 7}, {2, 1}, {3, 0x34}, {4, 0x12}, {5, 12},
                                  {15, 8}, {16, 16}, {17, 4}, {18, 2}, {19, 88}, {39, 255}})));
    EXPECT_EQ(str(cell(1)->text()), "1");
    EXPECT_TRUE(ctrl<QCheckBox>(kIoBox)->isChecked());
    EXPECT_TRUE(ctrl<QCheckBox>(kUploadBox)->isChecked());
    EXPECT_EQ(str(text(kMaster)), "4660");
    EXPECT_EQ(str(text(kPeriod)), "600");
    EXPECT_EQ(str(ctrl<QComboBox>(kChannel)->currentText()), "无");
    EXPECT_EQ(str(text(kAi)), "8");
    EXPECT_EQ(str(text(kDi)), "16");
    EXPECT_EQ(str(text(kDo)), "4");
    EXPECT_EQ(str(cell(39)->text()), "255");
    EXPECT_EQ(str(cell(20)->text()), "0");
    EXPECT_TRUE(notifier.messages.empty());
    // A set right after sends byte 1 as 1 and byte 5 as the 12 it holds.
    EXPECT_EQ(block().toHex(' '), bytesOf({{0, 9}, {1, 1}, {2, 1}, {3, 0x34}, {4, 0x12}, {5, 12},
                                           {15, 8}, {16, 16}, {17, 4}, {18, 2}, {19, 88},
                                           {39, 255}})
                                      .toHex(' '));
}

TEST_F(RtuPageTest, FirmwareDecidesWhichViewIsEdited) {
    const struct {
        const char* version;
        bool b7706;
    } versions[] = {
        {"W42-2B7706-V1.03", true}, {"W41-1B7706", true},         {"W45-0B7706-V2.00", true},
        {"W42-2B7707-V1.03", false}, {"W43-2B7706-V1.03", false}, {"w42-2B7706-V1.03", false},
        {"W42-B7706-V1.03", false},  {"W42-2B770", false},        {"", false},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        CDLG4 fresh(notifier);
        view = &fresh;
        page = makeRtuPage(engine, notifier, view);
        EXPECT_EQ(isB7706Firmware(QString::fromLatin1(v.version)), v.b7706);

        identify(QString::fromLatin1(v.version));
        for (int id : kFriendlyIds)
            EXPECT_EQ(ctrl(id)->isEnabled(), v.b7706) << id;
        // Until the tab is shown the grid stays as it was; then it locks on B7706 firmware,
        // and for good.
        EXPECT_TRUE(cell(0)->isEnabled());
        for (int shown = 0; shown < 2; ++shown) {
            page->hooks().selected();
            for (int i = 0; i < kRtuLength; ++i) {
                EXPECT_EQ(cell(i)->isEnabled(), !v.b7706) << i;
                EXPECT_EQ(cell(i)->isReadOnly(), v.b7706) << i;
            }
        }
        if (!v.b7706) {
            QTest::keyClicks(cell(21), "5");
            EXPECT_EQ(str(cell(21)->text()), "5");
            continue;
        }
        // The friendly controls still write the locked cells, and a set sends all 40.
        QTest::mouseClick(ctrl<QCheckBox>(kIoBox), Qt::LeftButton);
        QTest::keyClicks(edit(kMaster), "4660");
        EXPECT_EQ(str(cell(1)->text()), "1");
        EXPECT_EQ(block().mid(1, 4).toHex(' '), QByteArray("01 00 34 12"));
        view->show(decodeRtu(bytesOf({{3, 1}, {39, 3}})));
        EXPECT_EQ(str(text(kMaster)), "1");
        EXPECT_EQ(str(cell(39)->text()), "3");
        EXPECT_FALSE(cell(39)->isEnabled());
    }
    view = owned.get();
    page = makeRtuPage(engine, notifier, view);
}

TEST_F(RtuPageTest, QueryResendsOnADamagedCrcAndSetSendsTheWholeGrid) {
    const QByteArray stored = bytesOf({{1, 1}, {3, 0x34}, {4, 0x12}, {18, 2}, {19, 88}, {30, 77}});
    int reads = 0;
    link.responder = [&](const QByteArray& request) {
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(request, &h));
        if (h.command == quint8(Command::ReadRequest)) {
            QByteArray reply = readReply(kRtuArea, kRtuOffset, stored);
            if (++reads == 1)
                reply[reply.size() - 1] = char(reply.back() ^ 0x5A); // damaged on the way
            link.deliver(reply, 20);
        } else {
            link.deliver(writeReply(kRtuArea, kRtuOffset, kRtuLength), 20);
        }
    };
    ASSERT_TRUE(page->StartQuery());
    clock.advance(5000);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1].at - link.sent[0].at, 1200u);
    for (const auto& s : link.sent)
        EXPECT_EQ(s.bytes.toHex(' '), readRequest(Area::Rtu, 0, 40).toHex(' '));
    EXPECT_EQ(str(text(kMaster)), "4660");
    EXPECT_EQ(str(cell(30)->text()), "77");

    type(cellId(30), "78");
    cell(31)->clear();
    ASSERT_TRUE(page->StartSet());
    clock.advance(5000);
    ASSERT_EQ(link.sent.size(), 3u);
    QByteArray expected = stored;
    expected[30] = char(78);
    EXPECT_EQ(link.sent[2].bytes.size(), 56);
    EXPECT_EQ(link.sent[2].bytes.toHex(' '), writeRequest(Area::Rtu, 0, expected).toHex(' '));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::setDone());
}

TEST_F(RtuPageTest, ExchangesThatGiveUpKeepTheGrid) {
    type(cellId(7), "70");
    ASSERT_TRUE(page->StartQuery());
    clock.advance(20000);
    EXPECT_EQ(link.sent.size(), 5u);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::queryFailed());
    EXPECT_EQ(str(cell(7)->text()), "70");

    // A set is rebuilt from the cells at every resend and given up after the third send.
    notifier.messages.clear();
    link.sent.clear();
    link.responder = [&](const QByteArray&) {
        if (link.sent.size() == 1) cell(7)->setText("71");
    };
    ASSERT_TRUE(page->StartSet());
    clock.advance(20000);
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(quint8(link.sent[0].bytes[14 + 7]), 70);
    EXPECT_EQ(quint8(link.sent[1].bytes[14 + 7]), 71);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::setFailed());
    EXPECT_EQ(str(cell(7)->text()), "71");
}
