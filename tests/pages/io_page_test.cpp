#include "io_page.h"
#include "outcome_texts.h"
#include "io_sequence.h"

#include "ctrl_id.h"
#include "crc.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"

#include <QAccessible>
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

class IoPageTest : public testing::Test {
protected:
    QComboBox* type(int input) { return list(1004 + input); }
    QComboBox* range(int input) { return list(1012 + input); }
    QComboBox* list(int id) {
        if (auto* w = findCtrl<QComboBox>(&page, id)) return w;
        throw std::runtime_error("no list with id " + std::to_string(id));
    }
    // The user moves to index in the list with the arrow keys, as on a closed list.
    static void choose(QComboBox* l, int index) {
        while (l->currentIndex() < index)
            QTest::keyClick(l, Qt::Key_Down);
        while (l->currentIndex() > index)
            QTest::keyClick(l, Qt::Key_Up);
        ASSERT_EQ(l->currentIndex(), index);
    }

    CDLG3 page;
};

QStringList items(const QComboBox* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->itemText(i);
    return out;
}

} // namespace

TEST_F(IoPageTest, SixteenListsInEightRowsOfTheGroup) {
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto* group = qobject_cast<QGroupBox*>(type(0)->parentWidget());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(str(group->title()), "IO设置");

    const auto labels = page.findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains("通道类型"));
    EXPECT_TRUE(texts.contains("档位选择"));

    // Screen readers and the tree walk meet the lists row by row: IN0 type, IN0 range, IN1 ...
    QList<QComboBox*> inOrder;
    QAccessibleInterface* g = QAccessible::queryAccessibleInterface(group);
    for (int i = 0; i < g->childCount(); ++i)
        if (auto* l = qobject_cast<QComboBox*>(g->child(i)->object())) inOrder << l;
    ASSERT_EQ(inOrder.size(), 16);

    for (int i = 0; i < kIoInputs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inOrder[2 * i], type(i));
        EXPECT_EQ(inOrder[2 * i + 1], range(i));
        EXPECT_EQ(type(i)->parentWidget(), group);
        EXPECT_EQ(range(i)->parentWidget(), group);
        const QString row = QStringLiteral("IN%1通道").arg(i);
        EXPECT_EQ(type(i)->accessibleName(), row + " 通道类型");
        EXPECT_EQ(range(i)->accessibleName(), row + " 档位选择");
        const QLabel* rowLabel = nullptr;
        for (const QLabel* l : labels)
            if (l->buddy() == type(i)) rowLabel = l;
        ASSERT_NE(rowLabel, nullptr);
        EXPECT_EQ(rowLabel->text(), row);
        // Same row, left of the type list, which is left of the range list.
        const int y = type(i)->geometry().center().y();
        EXPECT_NEAR(rowLabel->geometry().center().y(), y, 2);
        EXPECT_NEAR(range(i)->geometry().center().y(), y, 2);
        EXPECT_LT(rowLabel->geometry().right(), type(i)->geometry().left());
        EXPECT_LT(type(i)->geometry().right(), range(i)->geometry().left());
        if (i > 0) {
            EXPECT_GT(y, type(i - 1)->geometry().center().y());
        }
    }
}

TEST_F(IoPageTest, OpensWithEveryListOnPleaseChooseAndEnabled) {
    for (int i = 0; i < kIoInputs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items(type(i)), (QStringList{"请选择", "开关量", "模拟量", "计数器"}));
        EXPECT_EQ(items(range(i)), (QStringList{"请选择", "0~10V", "0~20mA"}));
        for (QComboBox* l : {type(i), range(i)}) {
            EXPECT_EQ(str(l->currentText()), "请选择");
            EXPECT_TRUE(l->isEnabled());
            EXPECT_FALSE(l->isEditable());
        }
    }
    // A set before any query sends sixteen zeros.
    EXPECT_EQ(encodeIo(page.record()), QByteArray(16, '\0'));
    EXPECT_TRUE(page.autoFillBackground());
    EXPECT_EQ(page.palette().color(QPalette::Window), QColor(Qt::white));
    const QSize needed = page.layout()->minimumSize();
    EXPECT_LE(needed.width(), page.width());
    EXPECT_LE(needed.height(), page.height());
}

TEST_F(IoPageTest, UserTypeChoiceDrivesTheRange) {
    // Analogue enables the range and keeps its selection.
    for (int i : {0, 3, 7}) {
        SCOPED_TRACE(i);
        choose(type(i), kIoDigital);
        EXPECT_FALSE(range(i)->isEnabled());
        choose(type(i), kIoAnalogue);
        EXPECT_TRUE(range(i)->isEnabled());
        choose(range(i), kIoRange20mA);
        choose(type(i), kIoAnalogue); // the same choice again changes nothing
        EXPECT_EQ(range(i)->currentIndex(), kIoRange20mA);
        // Another type disables it; IN1..IN7 go back to "请选择", IN0 keeps its range.
        choose(type(i), kIoCounter);
        EXPECT_FALSE(range(i)->isEnabled());
        EXPECT_EQ(range(i)->currentIndex(), i == 0 ? kIoRange20mA : kIoRangeNone);
        choose(type(i), kIoAnalogue);
        EXPECT_TRUE(range(i)->isEnabled());
        EXPECT_EQ(range(i)->currentIndex(), i == 0 ? kIoRange20mA : kIoRangeNone);
    }
    // A screen reader selects an item without activating the list.
    type(5)->setCurrentIndex(kIoAnalogue);
    EXPECT_TRUE(range(5)->isEnabled());
    range(5)->setCurrentIndex(kIoRange10V);
    type(5)->setCurrentIndex(kIoTypeNone);
    EXPECT_EQ(range(5)->currentIndex(), kIoRangeNone);
    EXPECT_FALSE(range(5)->isEnabled());
    // A disabled range is still sent: IN0's 0~20mA under a counter type.
    choose(type(0), kIoCounter);
    ASSERT_FALSE(range(0)->isEnabled());
    EXPECT_EQ(encodeIo(page.record()).toHex(' '),
              QByteArray::fromHex("03000002000000020200000000000000").toHex(' '));
}

TEST_F(IoPageTest, ShowAppliesTheTypeRuleToEveryInput) {
    page.show(decodeIo(QByteArray::fromHex("01020300020101010102010101000002")));
    const struct {
        const char* type;
        const char* range;
        bool enabled;
    } shown[] = {
        {"开关量", "0~10V", false},  {"模拟量", "0~20mA", true},   {"计数器", "请选择", false},
        {"请选择", "请选择", false}, {"模拟量", "0~10V", true},    {"开关量", "请选择", false},
        {"开关量", "请选择", false}, {"开关量", "请选择", false},
    };
    for (int i = 0; i < kIoInputs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(str(type(i)->currentText()), shown[i].type);
        EXPECT_EQ(str(range(i)->currentText()), shown[i].range);
        EXPECT_EQ(range(i)->isEnabled(), shown[i].enabled);
        EXPECT_TRUE(type(i)->isEnabled());
    }
    EXPECT_EQ(encodeIo(page.record()).toHex(' '),
              QByteArray::fromHex("01020300020101010102000001000000").toHex(' '));

    // A type code past the list: no selection, range disabled (and reset), FF on a set.
    page.show(decodeIo(QByteArray::fromHex("02040000000000000202000000000000")));
    EXPECT_EQ(type(1)->currentIndex(), -1);
    EXPECT_TRUE(type(1)->currentText().isEmpty());
    EXPECT_FALSE(range(1)->isEnabled());
    EXPECT_TRUE(range(0)->isEnabled());
    EXPECT_EQ(encodeIo(page.record()).first(10).toHex(' '),
              QByteArray("02 ff 00 00 00 00 00 00 02 00"));
    // A later analogue reply enables the lists the last one disabled.
    page.show(decodeIo(QByteArray::fromHex("02020202020202020101010101010101")));
    for (int i = 0; i < kIoInputs; ++i) {
        EXPECT_TRUE(range(i)->isEnabled()) << i;
        EXPECT_EQ(range(i)->currentIndex(), kIoRange10V) << i;
    }
}

// The page's own exchanges, against a scripted device in virtual time.
TEST(IoPageExchanges, QueryShowsTheReplyAndSetWritesTheListsBack) {
    velqo::test::ManualScheduler clock;
    velqo::test::ScriptedLink link{clock};
    velqo::test::RecordingNotifier notifier;
    Engine engine{link, clock};
    const auto owned = std::make_unique<CDLG3>();
    CDLG3* view = owned.get();
    const auto page = makeIoPage(engine, notifier, view);

    link.responder = [&](const QByteArray& request) {
        ParamHeader h;
        ASSERT_TRUE(parseParamHeader(request, &h));
        if (h.command == quint8(Command::ReadRequest))
            link.deliver(readReply(kIoArea, kIoOffset,
                                   QByteArray::fromHex("01020300020101010102010101000002")),
                         20);
        else
            link.deliver(writeReply(kIoArea, kIoOffset, kIoLength), 20);
    };
    ASSERT_TRUE(page->StartQuery());
    clock.advance(2000);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].bytes, readRequest(Area::Params, 0x0107, 16));
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(str(findCtrl<QComboBox>(view, 1013)->currentText()), "0~20mA");

    ASSERT_TRUE(page->StartSet());
    clock.advance(2000);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1].bytes.toHex(' '),
              writeRequest(Area::Params, 0x0107,
                           QByteArray::fromHex("01020300020101010102000001000000"))
                  .toHex(' '));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::setDone());
}
