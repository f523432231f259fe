#include "debug_page.h"
#include "outcome_texts.h"
#include "debug_sequence.h"
#include "comm_sequence.h"

#include "crc.h"
#include "ctrl_id.h"
#include "gui_wait.h"
#include "manual_scheduler.h"
#include "recording_notifier.h"
#include "scripted_link.h"
#include "hex.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace velqo;
using velqo::test::ManualScheduler;
using velqo::test::RecordingNotifier;
using velqo::test::ScriptedLink;

namespace {

using velqo::test::hex;

std::string str(const QString& s) {
    return s.toStdString();
}

const char kRelayGroup[] = "开关量输出";
const char kInputGroup[] = "开关量输入（前8路与模拟量共用）";
const char kAnalogueGroup[] = "模拟量输入（电流档单位为mA，电压档单位为V）";
const char kClockGroup[] = "时钟";

// Every button of the page: the relay buttons 1001..1016 and 1050, 1051, 1052, 1060, 1061.
std::vector<int> ownButtonIds() {
    std::vector<int> ids;
    for (int id = 1001; id <= 1016; ++id)
        ids.push_back(id);
    for (int id : {1050, 1051, 1052, 1060, 1061})
        ids.push_back(id);
    return ids;
}

int relayIcon(int k) {
    return 1019 + k;
}
int onButton(int k) {
    return 1001 + 2 * k;
}
int offButton(int k) {
    return 1002 + 2 * k;
}
int inputIcon(int n) {
    return 1027 + n;
}
int analogueEdit(int k) {
    return k == 0 ? 1018 : 1042 + k;
}

class DebugPageTest : public testing::Test {
protected:
    template <class T> T* ctrl(int id) {
        if (T* w = findCtrl<T>(view, id))
            return w;
        throw std::runtime_error("no control of that kind with id " + std::to_string(id));
    }
    QPushButton* button(int id) { return ctrl<QPushButton>(id); }
    QLineEdit* edit(int id) { return ctrl<QLineEdit>(id); }
    StateIcon* icon(int id) { return ctrl<StateIcon>(id); }
    QCheckBox* systemTime() { return ctrl<QCheckBox>(1017); }

    // The device answers every request with reply (CRC appended) 30 ms later.
    void answer(const char* replyBeforeCrc) {
        const QByteArray reply = withCrc(hex(replyBeforeCrc));
        link.responder = [this, reply](const QByteArray&) { link.deliver(reply, 30); };
    }
    std::vector<quint64> sendTimes() const {
        std::vector<quint64> t;
        for (const auto& s : link.sent)
            t.push_back(s.at);
        return t;
    }
    QByteArray lastSent() const {
        return link.sent.empty() ? QByteArray() : link.sent.back().bytes;
    }
    bool buttonsEnabled(bool enabled) {
        for (int id : ownButtonIds())
            if (button(id)->isEnabled() != enabled)
                return false;
        return true;
    }
    void setClockEdits(const std::array<const char*, 6>& texts) {
        for (int i = 0; i < 6; ++i)
            edit(1054 + i)->setText(QString::fromUtf8(texts[i]));
    }
    std::array<QString, 6> clockEdits() {
        std::array<QString, 6> out;
        for (int i = 0; i < 6; ++i)
            out[i] = edit(1054 + i)->text();
        return out;
    }

    ManualScheduler clock;
    ScriptedLink link{clock};
    RecordingNotifier notifier;
    Engine engine{link, clock};
    std::unique_ptr<CDLG5> owner = std::make_unique<CDLG5>();
    CDLG5* view = owner.get();
    std::unique_ptr<Page> page = makeDebugPage(engine, notifier, view);

    void SetUp() override { view->setStationText(QStringLiteral("17")); } // 0x11
};

} // namespace

// ---- the view --------------------------------------------------------------------------------

TEST_F(DebugPageTest, ControlsCarryTheirIdsGroupsLabelsAndNames) {
    struct Control {
        int id;
        std::string group; // empty: outside the group boxes
        std::string label; // the buddy label's text, or a button's own text
        std::string name;
    };
    std::vector<Control> controls;
    for (int k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k);
        controls.push_back(
            {relayIcon(k), kRelayGroup, "DO" + n + "(Q" + n + ")", "DO" + n + "(Q" + n + ")"});
        controls.push_back({onButton(k), kRelayGroup, "通", "DO" + n + " 通"});
        controls.push_back({offButton(k), kRelayGroup, "断", "DO" + n + " 断"});
        // IN0..IN7 name both an input icon and an analogue edit: both lead with their group.
        controls.push_back(
            {analogueEdit(k), kAnalogueGroup, "IN" + n, std::string(kAnalogueGroup) + " IN" + n});
    }
    for (int n = 0; n < 16; ++n) {
        const std::string in = "IN" + std::to_string(n);
        controls.push_back(
            {inputIcon(n), kInputGroup, in, n < 8 ? std::string(kInputGroup) + " " + in : in});
    }
    controls.push_back({1050, kRelayGroup, "查询", std::string(kRelayGroup) + " 查询"});
    controls.push_back({1051, kInputGroup, "查询", std::string(kInputGroup) + " 查询"});
    controls.push_back({1052, kAnalogueGroup, "查询", std::string(kAnalogueGroup) + " 查询"});
    controls.push_back({1060, kClockGroup, "查询", std::string(kClockGroup) + " 查询"});
    controls.push_back({1061, kClockGroup, "修改", "修改"});
    controls.push_back({1017, kClockGroup, "系统时间", "系统时间"});
    const char* clockLabels[] = {"年", "月", "日", "时", "分", "秒"};
    for (int i = 0; i < 6; ++i)
        controls.push_back({1054 + i, kClockGroup, clockLabels[i], clockLabels[i]});
    controls.push_back({1053, "", "站点号", "站点号"});

    const auto all = view->findChildren<QWidget*>();
    const auto labels = view->findChildren<QLabel*>();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        int holders = 0;
        for (QWidget* w : all)
            holders += w->property(kCtrlIdProperty).toInt() == c.id;
        ASSERT_EQ(holders, 1);
        QWidget* w = findCtrl(view, c.id);
        EXPECT_EQ(str(w->accessibleName()), c.name);

        auto* group = qobject_cast<QGroupBox*>(w->parentWidget());
        EXPECT_EQ(group ? str(group->title()) : std::string(), c.group);

        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(str(b->text()), c.label);
            continue;
        }
        const QLabel* label = nullptr;
        for (const QLabel* l : labels)
            if (l->buddy() == w)
                label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(str(label->text()), c.label);
        EXPECT_EQ(label->parentWidget(), w->parentWidget());
    }
    for (const char* title : {kRelayGroup, kInputGroup, kAnalogueGroup, kClockGroup}) {
        int found = 0;
        for (auto* g : view->findChildren<QGroupBox*>())
            found += str(g->title()) == title;
        EXPECT_EQ(found, 1) << title;
    }
}

TEST_F(DebugPageTest, OpensGreyEmptyAndUnlockedOnWhite) {
    view->setStationText({});
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(icon(relayIcon(k))->state(), IoState::Unknown);
        EXPECT_EQ(str(icon(relayIcon(k))->accessibleDescription()), "未知");
        EXPECT_TRUE(edit(analogueEdit(k))->isReadOnly());
        EXPECT_TRUE(edit(analogueEdit(k))->text().isEmpty());
    }
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(str(icon(inputIcon(n))->accessibleDescription()), "未知");
    for (int id = 1054; id <= 1059; ++id) {
        EXPECT_FALSE(edit(id)->isReadOnly());
        EXPECT_TRUE(edit(id)->text().isEmpty());
    }
    EXPECT_TRUE(edit(1053)->isReadOnly());
    EXPECT_FALSE(systemTime()->isChecked());
    EXPECT_TRUE(buttonsEnabled(true));
    for (int id : ownButtonIds())
        EXPECT_FALSE(button(id)->autoDefault()) << id; // Enter in an edit switches no relay
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(view->autoFillBackground());
    // The page takes no part in the start-up chain, and 设置/查询 have nothing to run.
    EXPECT_FALSE(page->hasQuery());
    EXPECT_FALSE(page->hasSet());
    EXPECT_FALSE(page->StartQuery());
    EXPECT_FALSE(page->StartSet());
    clock.advance(3000);
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(DebugPageTest, StateIconsAreRedGreyGreenWithMarksThatDifferInShape) {
    const QImage off = stateIcon(IoState::Off).toImage();
    const QImage unknown = stateIcon(IoState::Unknown).toImage();
    const QImage on = stateIcon(IoState::On).toImage();
    ASSERT_EQ(on.size(), QSize(64, 64));
    // The colour away from the mark, near the rim.
    const auto body = [](const QImage& i) { return i.pixelColor(32, 10); };
    EXPECT_GT(body(off).red(), 2 * body(off).green());
    EXPECT_GT(body(on).green(), 2 * body(on).red());
    EXPECT_LT(qAbs(body(unknown).red() - body(unknown).green()), 16);
    EXPECT_EQ(on.pixelColor(1, 1).alpha(), 0); // round, on a transparent ground
    // Without colour: the white marks differ in many pixels between any two states.
    const auto mark = [](const QImage& i) {
        std::vector<bool> m;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x) {
                const QColor c = i.pixelColor(x, y);
                m.push_back(c.alpha() > 200 && qMin(c.red(), qMin(c.green(), c.blue())) > 220);
            }
        return m;
    };
    const auto differ = [&](const QImage& a, const QImage& b) {
        const auto ma = mark(a), mb = mark(b);
        int n = 0;
        for (size_t i = 0; i < ma.size(); ++i)
            n += ma[i] != mb[i];
        return n;
    };
    EXPECT_GT(differ(off, on), 150);
    EXPECT_GT(differ(off, unknown), 150);
    EXPECT_GT(differ(on, unknown), 150);
    const QImage hiDpi = stateIcon(IoState::On, 40, 2.0).toImage();
    EXPECT_EQ(hiDpi.size(), QSize(80, 80));
}

// ---- relays ----------------------------------------------------------------------------------

TEST_F(DebugPageTest, RelayOnShowsGreenAtOnceAndTheGoodReplyKeepsIt) {
    answer("110F00030001");
    button(onButton(3))->click();
    // Green and locked before anything is sent.
    EXPECT_EQ(icon(relayIcon(3))->state(), IoState::On);
    EXPECT_EQ(str(icon(relayIcon(3))->accessibleDescription()), "通");
    EXPECT_TRUE(buttonsEnabled(false));
    EXPECT_TRUE(link.sent.empty());
    clock.advance(3000);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].at, 0u); // the line has been quiet: at once
    EXPECT_EQ(lastSent().toHex(' '), withCrc(hex("110F00030001 0101")).toHex(' '));
    EXPECT_EQ(icon(relayIcon(3))->state(), IoState::On);
    EXPECT_TRUE(buttonsEnabled(true));
    EXPECT_TRUE(notifier.messages.empty());

    answer("110F00030001");
    button(offButton(3))->click();
    EXPECT_EQ(str(icon(relayIcon(3))->accessibleDescription()), "断");
    clock.advance(3000);
    EXPECT_EQ(lastSent().toHex(' '), withCrc(hex("110F00030001 0100")).toHex(' '));
    EXPECT_EQ(icon(relayIcon(3))->state(), IoState::Off);
    // The other relays were never touched.
    for (int k : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(icon(relayIcon(k))->state(), IoState::Unknown) << k;
}

TEST_F(DebugPageTest, SilentDeviceGivesUpAfterTheFourthResendAndTheRelayTurnsGrey) {
    quint64 messageAt = 0;
    button(onButton(3))->click();
    for (quint64 t = 0; t < 8000 && notifier.messages.empty(); t += 10) {
        clock.advance(10);
        if (!notifier.messages.empty())
            messageAt = clock.now();
    }
    // A resend 1200 ms after each send; the last send waits one 100 ms poll.
    EXPECT_EQ(sendTimes(), (std::vector<quint64>{0, 1200, 2400, 3600, 4800}));
    for (const auto& s : link.sent)
        EXPECT_EQ(s.bytes, relayRequest(0x11, 3, true).frame);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::error(QStringLiteral("无法控制继电器输出！")));
    EXPECT_EQ(messageAt, 4900u);
    EXPECT_EQ(icon(relayIcon(3))->state(), IoState::Unknown);
    EXPECT_EQ(engine.retryCount(), 0);
    EXPECT_TRUE(buttonsEnabled(true));
}

TEST_F(DebugPageTest, ForeignAndRefusedRepliesCountAsNoReplyAndTheCodeIsNamed) {
    // Another station, a wrong echo, a damaged CRC, then refusals with exception code 02.
    int send = 0;
    link.responder = [&](const QByteArray&) {
        const char* replies[] = {"120F00030001", "110F00040001", nullptr, "118F02", "118F02"};
        const char* r = replies[send++];
        link.deliver(r ? withCrc(hex(r)) : hex("110F00030001 0000"), 30);
    };
    button(onButton(3))->click();
    clock.advance(8000);
    EXPECT_EQ(link.sent.size(), 5u);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0],
              messages::error(QStringLiteral("无法控制继电器输出！ (异常码 02)")));
    EXPECT_EQ(icon(relayIcon(3))->state(), IoState::Unknown);
}

// ---- 自动刷新 ---------------------------------------------------------------------------------

// The buttons stay enabled through the refresh's own reads: a press during one waits for it and
// goes out before the next read, in the order pressed. A read that gets no answer takes the
// presses behind it away with the refresh.
TEST_F(DebugPageTest, APressDuringARefreshReadGoesOutOnceTheReadHasEnded) {
    link.responder = [this](const QByteArray& rx) {
        const QByteArray reply = rx.at(1) == 0x0F ? rx.first(6) : hex("11010105");
        link.deliver(withCrc(reply), 30);
    };
    view->setAutoRefresh(true);
    // The refresh's timer runs on the event loop's clock, the engine on virtual time.
    auto sentReach = [&](size_t n) {
        return test::waitFor([&] {
            clock.advance(1);
            return link.sent.size() == n;
        }, 5000);
    };
    ASSERT_TRUE(sentReach(1));
    EXPECT_EQ(lastSent(), withCrc(hex("110100000008")));
    EXPECT_TRUE(engine.busy());
    EXPECT_TRUE(buttonsEnabled(true));
    button(onButton(2))->click();
    button(offButton(4))->click();
    EXPECT_EQ(link.sent.size(), 1u); // nothing until the read has ended
    ASSERT_TRUE(sentReach(2));
    EXPECT_EQ(lastSent(), withCrc(hex("110F00020001 0101")));
    EXPECT_TRUE(buttonsEnabled(false)); // a press's own exchange locks them
    ASSERT_TRUE(sentReach(3));
    EXPECT_EQ(lastSent(), withCrc(hex("110F00040001 0100")));
    clock.advance(100);
    EXPECT_EQ(icon(relayIcon(2))->state(), IoState::On);
    EXPECT_EQ(icon(relayIcon(4))->state(), IoState::Off);
    EXPECT_TRUE(notifier.messages.empty());

    // The next refresh read comes after them; no answer to it, and a press behind it is dropped.
    ASSERT_TRUE(sentReach(4));
    EXPECT_EQ(lastSent(), withCrc(hex("110200000010")));
    link.responder = nullptr;
    button(onButton(6))->click();
    clock.advance(10000);
    test::pump(50);
    ASSERT_GE(link.sent.size(), 4u);
    for (size_t i = 3; i < link.sent.size(); ++i) // the unanswered read and its resends only
        EXPECT_EQ(link.sent[i].bytes, withCrc(hex("110200000010"))) << i;
    EXPECT_FALSE(view->autoRefresh());
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(buttonsEnabled(true));
}

// ---- reads -----------------------------------------------------------------------------------

TEST_F(DebugPageTest, ReadRelaysShowsEachBit) {
    view->setRelay(1, IoState::On);
    answer("11010105");
    button(1050)->click();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(icon(relayIcon(k))->state(), IoState::Unknown) << k; // grey while it runs
    clock.advance(3000);
    EXPECT_EQ(lastSent(), withCrc(hex("110100000008")));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(str(icon(relayIcon(k))->accessibleDescription()), k == 0 || k == 2 ? "通" : "断")
            << k;
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(DebugPageTest, ReadInputsShowsBothBytesBitZeroFirst) {
    answer("1102020080");
    button(1051)->click();
    clock.advance(3000);
    EXPECT_EQ(lastSent(), withCrc(hex("110200000010")));
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(icon(inputIcon(n))->state(), n == 15 ? IoState::On : IoState::Off) << n;
    answer("1102020301");
    button(1051)->click();
    clock.advance(3000);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(icon(inputIcon(n))->state(), n <= 1 || n == 8 ? IoState::On : IoState::Off) << n;
}

TEST_F(DebugPageTest, ReadAnalogueShowsZeroWhileItRunsThenTwoDecimals) {
    answer("110420 0000803F 00002041 0000A0C0 00000000 CDCC4C3E 0000A040 00008040 0000C841");
    button(1052)->click();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(str(edit(analogueEdit(k))->text()), "0.0");
    clock.advance(3000);
    EXPECT_EQ(lastSent(), withCrc(hex("110475300010")));
    const char* shown[] = {"1.00", "10.00", "-5.00", "0.00", "0.20", "5.00", "4.00", "25.00"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(str(edit(analogueEdit(k))->text()), shown[k]) << k;
}

TEST_F(DebugPageTest, GiveUpsShowTheirMessageAndLeaveTheirState) {
    const struct {
        int button;
        const char* message;
    } cases[] = {
        {1050, "无法查询开关量输出！"}, {1051, "无法查询开关量输入！"},
        {1052, "无法查询模拟量输入！"}, {1060, "无法查询时间！"},
        {1061, "无法设置时间！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        notifier.messages.clear();
        link.sent.clear();
        view->setRelay(5, IoState::On);
        setClockEdits({"2024", "06", "01", "08", "00", "00"});
        button(c.button)->click();
        clock.advance(8000);
        EXPECT_EQ(link.sent.size(), 5u); // the clock set too gives up on the reads' count
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], messages::error(QString::fromUtf8(c.message)));
        EXPECT_TRUE(buttonsEnabled(true));
        const bool relayRead = c.button == 1050;
        EXPECT_EQ(icon(relayIcon(5))->state(), relayRead ? IoState::Unknown : IoState::On);
        EXPECT_EQ(str(clockEdits()[0]), "2024");
        if (c.button == 1052) {
            EXPECT_EQ(str(edit(analogueEdit(7))->text()), "0.0");
        }
        if (c.button == 1051) {
            EXPECT_EQ(icon(inputIcon(0))->state(), IoState::Unknown);
        }
    }
}

// ---- clock -----------------------------------------------------------------------------------

TEST_F(DebugPageTest, ClockReadShowsTheDeviceTime) {
    answer("110306180C1F173B3B");
    button(1060)->click();
    clock.advance(3000);
    EXPECT_EQ(lastSent(), withCrc(hex("110327100003")));
    const auto shown = clockEdits();
    const char* expected[] = {"2024", "12", "31", "23", "59", "59"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(str(shown[i]), expected[i]);
}

TEST_F(DebugPageTest, PcClockShowsLocalTimeAndTheClockQueryClearsItFirst) {
    systemTime()->click();
    ASSERT_TRUE(systemTime()->isChecked());
    for (int id = 1054; id <= 1059; ++id)
        EXPECT_TRUE(edit(id)->isReadOnly());
    ASSERT_TRUE(test::waitFor([&] { return !edit(1054)->text().isEmpty(); }, 1000));
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(edit(1054)->text(), now.toString(QStringLiteral("yyyy")));
    const QDateTime shown =
        QDateTime::fromString(clockEdits()[0] + clockEdits()[1] + clockEdits()[2] +
                                  clockEdits()[3] + clockEdits()[4] + clockEdits()[5],
                              QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_LE(qAbs(shown.secsTo(now)), 2);

    answer("110306180C1F173B3B");
    button(1060)->click();
    // Cleared before the request goes out: the edits are editable and the display stops.
    EXPECT_FALSE(systemTime()->isChecked());
    for (int id = 1054; id <= 1059; ++id)
        EXPECT_FALSE(edit(id)->isReadOnly());
    clock.advance(3000);
    test::pump(300);
    EXPECT_EQ(str(clockEdits()[0]), "2024");
    EXPECT_EQ(str(clockEdits()[5]), "59");
}

TEST_F(DebugPageTest, ClockSetSendsTheEditsAndRefusesTimesThatDoNotExist) {
    answer("111027130004");
    setClockEdits({"2024", "12", "31", "23", "59", "59"});
    button(1061)->click();
    clock.advance(3000);
    EXPECT_EQ(lastSent(), withCrc(hex("1110271300040818 0C1F173B3B0100")));
    EXPECT_TRUE(notifier.messages.empty()); // a good reply only unlocks

    for (const auto& bad :
         std::vector<std::array<const char*, 6>>{{"24", "12", "31", "23", "59", "59"},
                                                 {"2024", "13", "01", "00", "00", "00"},
                                                 {"2023", "02", "29", "00", "00", "00"},
                                                 {"2024", "01", "01", "00", "00", ""}}) {
        link.sent.clear();
        notifier.messages.clear();
        setClockEdits(bad);
        button(1061)->click();
        EXPECT_TRUE(buttonsEnabled(true));
        clock.advance(3000);
        EXPECT_TRUE(link.sent.empty()) << bad[0] << " " << bad[1] << " " << bad[2];
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], messages::warning(invalidClockWarning()));
    }
}

TEST_F(DebugPageTest, ClockSetFromThePcClockSendsTheCurrentTime) {
    answer("111027130004");
    systemTime()->click();
    ASSERT_TRUE(test::waitFor([&] { return !edit(1054)->text().isEmpty(); }, 1000));
    const QDateTime now = QDateTime::currentDateTime();
    button(1061)->click();
    clock.advance(3000);
    const QByteArray f = lastSent();
    ASSERT_EQ(f.size(), 17);
    const QDateTime sent(QDate(2000 + quint8(f[7]), f[8], f[9]), QTime(f[10], f[11], f[12]));
    EXPECT_LE(qAbs(sent.secsTo(now)), 2);
    EXPECT_EQ(f.mid(13, 2), hex("0100"));
}

TEST_F(DebugPageTest, ResendsReadTheEditsAgainAndKeepTheLastGoodValues) {
    setClockEdits({"2024", "12", "31", "23", "59", "59"});
    button(1061)->click();
    clock.advance(1000); // first send at 100
    setClockEdits({"2025", "01", "02", "03", "04", "05"});
    view->setStationText(QStringLiteral("18"));
    clock.advance(1200);                                   // second send at 1300
    setClockEdits({"2025", "02", "30", "03", "04", "05"}); // no such day
    view->setStationText(QString());                       // and no station
    clock.advance(1200);                                   // third send at 2500
    ASSERT_EQ(link.sent.size(), 3u);
    EXPECT_EQ(link.sent[0].bytes, withCrc(hex("1110271300040818 0C1F173B3B0100")));
    EXPECT_EQ(link.sent[1].bytes, withCrc(hex("1210271300040819 0102030405 0100")));
    EXPECT_EQ(link.sent[2].bytes, link.sent[1].bytes);
}

// ---- station and locking ---------------------------------------------------------------------

TEST_F(DebugPageTest, NoStationNoRequest) {
    for (const char* station : {"", "0", "256"}) {
        SCOPED_TRACE(station);
        notifier.messages.clear();
        view->setStationText(QString::fromUtf8(station));
        setClockEdits({"2024", "12", "31", "23", "59", "59"});
        for (int id : {onButton(0), offButton(7), 1050, 1051, 1052, 1060, 1061})
            button(id)->click();
        clock.advance(3000);
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(notifier.messages.size(), 7u);
        for (const auto& m : notifier.messages)
            EXPECT_EQ(m, messages::warning(noStationWarning()));
        EXPECT_EQ(icon(relayIcon(0))->state(), IoState::Unknown);
        EXPECT_EQ(icon(relayIcon(7))->state(), IoState::Unknown);
    }
    // The low eight bits address the device, as the device reads its station number.
    view->setStationText(QStringLiteral("257"));
    answer("01010100");
    button(1050)->click();
    clock.advance(3000);
    EXPECT_EQ(lastSent(), withCrc(hex("010100000008")));
}

TEST_F(DebugPageTest, ButtonsFollowEveryExchangeOfTheEngine) {
    // A parameter page's query (the start-up chain's, say).
    ASSERT_TRUE(engine.start(
        queryExchange({Step{[] { return readBlock(Area::Params, 0x0126, 26); }, nullptr}}, notifier)));
    EXPECT_TRUE(buttonsEnabled(false));
    button(onButton(2))->click(); // a locked button does nothing
    EXPECT_EQ(icon(relayIcon(2))->state(), IoState::Unknown);
    clock.advance(8000);
    EXPECT_TRUE(buttonsEnabled(true));
    ASSERT_EQ(link.sent.size(), 5u);
    for (const auto& s : link.sent)
        EXPECT_EQ(s.bytes, readRequest(Area::Params, 0x0126, 26));
    // The identification handshake holds the engine the same way.
    ASSERT_TRUE(engine.acquire());
    EXPECT_TRUE(buttonsEnabled(false));
    engine.release();
    EXPECT_TRUE(buttonsEnabled(true));
    // A page made while the engine is busy starts locked.
    ASSERT_TRUE(engine.acquire());
    CDLG5 other;
    const auto otherPage = makeDebugPage(engine, notifier, &other);
    EXPECT_FALSE(findCtrl<QPushButton>(&other, 1061)->isEnabled());
    engine.release();
    EXPECT_TRUE(findCtrl<QPushButton>(&other, 1061)->isEnabled());
}

TEST_F(DebugPageTest, StationFollowsTheSyncAndStartsWithTheIdentifiedOne) {
    view->setStationText({});
    page->hooks().identified({QStringLiteral("M12V21"), {}, 5});
    EXPECT_EQ(str(edit(1053)->text()), "5");
    page->hooks().receive(SyncTick{});
    EXPECT_EQ(str(edit(1053)->text()), "5"); // nothing to copy
    SyncTick twelve;
    twelve.put(kStationShared, QStringLiteral("12"));
    page->hooks().receive(twelve);
    EXPECT_EQ(str(edit(1053)->text()), "12");
    SyncTick empty;
    empty.put(kCloudOptOutShared, true);
    empty.put(kStationShared, QString());
    page->hooks().receive(empty);
    EXPECT_TRUE(edit(1053)->text().isEmpty());
    // A station already shown is not replaced by the handshake's.
    view->setStationText(QStringLiteral("9"));
    page->hooks().identified({QStringLiteral("M12V21"), {}, 5});
    EXPECT_EQ(str(edit(1053)->text()), "9");
}
