// The communication page's exchanges against the simulated device: what a set writes (and
// what it leaves alone), a set that gives up part way, and the rules after a query.

#include "comm_sequence.h"
#include "outcome_texts.h"

#include "ctrl_id.h"
#include "gui_wait.h"
#include "recording_notifier.h"
#include "scheduler.h"
#include "port_link.h"
#include "simulator.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::waitFor;

namespace {

class CommSequenceTest : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        link.open(sim.portPath(), QStringLiteral("115200,N,8,1"));
        ASSERT_TRUE(waitFor([&] { return link.isOpen(); }, 5000));
        QObject::connect(&sim, &sim::Simulator::memoryWritten, [this] { ++writes; });
    }
    QByteArray memory() const { return sim.device().memory(1); }
    // Runs the page's query or set to its end; the outcome.
    bool run(bool set) {
        std::optional<bool> accepted;
        const auto done = [&](const Outcome& o) { accepted = o.accepted; };
        if (!(set ? page->StartSet(done) : page->StartQuery(done)))
            return false;
        EXPECT_TRUE(waitFor([&] { return accepted.has_value(); }, 20000));
        return accepted.value_or(false);
    }
    QLineEdit* edit(int id) { return findCtrl<QLineEdit>(view, id); }

    sim::Simulator sim;
    PortLink link;
    QtScheduler scheduler;
    test::RecordingNotifier notifier;
    Engine engine{link, scheduler};
    CDLG1* view = new CDLG1(notifier);
    std::unique_ptr<Page> page = makeCommPage(engine, notifier, view);
    int writes = 0;

    ~CommSequenceTest() override { delete view; }
};

// memory with the bytes at address replaced.
QByteArray with(QByteArray memory, std::initializer_list<std::pair<int, const char*>> at) {
    for (const auto& [address, hex] : at) {
        const QByteArray b = QByteArray::fromHex(hex);
        memory.replace(address, b.size(), b);
    }
    return memory;
}

} // namespace

TEST_F(CommSequenceTest, SetWritesExactlyItsRangesSevenForAnAddressEightForAName) {
    ASSERT_TRUE(run(false));
    const struct {
        const char* target1;
        int writes;
        std::initializer_list<std::pair<int, const char*>> changed;
    } cases[] = {
        {"192.168.1.10", 7, {{0x00B8, "c0a8010a"}}},
        // A host name: 0.0.0.0 as the address, then the name range.
        {"modbus.example.net",
         8,
         {{0x00B8, "00000000"}, {0x00CA, "126d6f646275732e6578616d706c652e6e6574"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target1);
        const QByteArray before = memory();
        // Station, group number, a baud rate and the target.
        edit(1011)->setText(QStringLiteral("300"));
        edit(1010)->setText(QStringLiteral("65536"));
        view->showPort(PortRecord{.baud2 = 3, .format2 = 2, .baud3 = 8, .format3 = 0});
        edit(1026)->setText(QString::fromLatin1(c.target1));
        writes = 0;
        ASSERT_TRUE(run(true));
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(notifier.messages.back(), messages::setDone());

        // The ranges hold what the page shows, and no other byte changed.
        QByteArray expected = before;
        const struct {
            int address;
            QByteArray bytes;
        } ranges[] = {
            // Baud 0B, format 00, station 300, cloud 01.
            {0x0006, QByteArray::fromHex("0b00012c01")},
            {0x000F, QByteArray::fromHex("00010000")},
            {0x0018, QByteArray::fromHex("00")},
            // Flags, 192.168.1.100, 255.255.255.0, 192.168.1.1, DNS 114.114.114.114, protocols.
            {0x00A4, QByteArray::fromHex("02 c0a80164 ffffff00 c0a80101 72727272 0103")},
            // Channel 1 at port 502 (its address from the case), channel 2 192.168.1.20:8000.
            {0x00B8, QByteArray::fromHex("c0a8010a f601 c0a80114 401f")},
            {0x0140, QByteArray::fromHex("06020b00")},
            {0x0184, QByteArray::fromHex("00")},
        };
        for (const auto& r : ranges)
            expected.replace(r.address, r.bytes.size(), r.bytes);
        if (c.writes == 8)
            expected.replace(0x00CA, 60, QByteArray(60, '\0')); // the name from the case
        expected = with(expected, c.changed);
        EXPECT_EQ(memory().toHex(), expected.toHex());
        EXPECT_EQ(memory().mid(0x0008, 2).toHex(), "012c");
        EXPECT_EQ(edit(1012)->text(), QStringLiteral("44"));

        // Query shows what was written.
        view->showNet(NetRecord{});
        ASSERT_TRUE(run(false));
        EXPECT_EQ(edit(1026)->text(), QString::fromLatin1(c.target1));
        EXPECT_EQ(edit(1010)->text(), QStringLiteral("65536"));
    }
}

TEST_F(CommSequenceTest, ZeroAddressAlsoClearsTheOldName) {
    ASSERT_TRUE(run(false));
    edit(1026)->setText(QStringLiteral("old.example.net"));
    ASSERT_TRUE(run(true));
    edit(1026)->setText(QStringLiteral("0.0.0.0"));
    writes = 0;
    ASSERT_TRUE(run(true));
    EXPECT_EQ(writes, 8);
    EXPECT_EQ(memory().mid(0x00B8, 4).toHex(), "00000000");
    EXPECT_EQ(memory().mid(0x00CA, 60), QByteArray(60, '\0'));
    ASSERT_TRUE(run(false));
    EXPECT_EQ(edit(1026)->text(), QString()); // no stale name comes back
}

TEST_F(CommSequenceTest, AGiveUpInTheThirdStepKeepsTheFirstTwoWritten) {
    ASSERT_TRUE(run(false));
    const QByteArray before = memory();
    edit(1011)->setText(QStringLiteral("7"));
    edit(1010)->setText(QStringLiteral("4660"));
    // The device goes quiet once the second write is in.
    QObject::connect(&sim, &sim::Simulator::memoryWritten, [this] {
        if (writes == 2)
            sim.device().setSilent(true);
    });
    EXPECT_FALSE(run(true));
    EXPECT_EQ(notifier.messages.back(), messages::setFailed());
    EXPECT_EQ(writes, 2);
    const QByteArray expected = with(before, {{0x0006, "0b00000701"}, {0x000F, "00001234"}});
    EXPECT_EQ(memory().toHex(), expected.toHex());
}

TEST_F(CommSequenceTest, AnOverlongOrControlTargetNameIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(run(false));
    const QByteArray before = memory();
    const struct {
        QString name;
        const char* warning;
    } cases[] = {
        {QString(60, u'n'), "网络通道1 目标IP/域名不允许超过59个字节！"},
        {QStringLiteral("host\nname"), "网络通道1 目标IP/域名：第5个字符是控制字符 U+000A，文本中不允许"},
    };
    for (const auto& c : cases) {
        notifier.messages.clear();
        edit(1026)->setText(c.name);
        EXPECT_FALSE(page->StartSet());
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].title, QStringLiteral("警告"));
        EXPECT_EQ(notifier.messages[0].text, QString::fromUtf8(c.warning));
        EXPECT_FALSE(engine.busy());
        test::pump(300);
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(memory(), before);
    }
}

TEST_F(CommSequenceTest, AfterAQueryTheCloudServerSwitchWinsOverTheOptOut) {
    // Cloud server enabled and the opt-out set in the device.
    sim.device().setMemory(1, 0x000A, QByteArray(1, '\1'));
    sim.device().setMemory(1, 0x0184, QByteArray(1, '\1'));
    ASSERT_TRUE(run(false));
    EXPECT_TRUE(findCtrl<QCheckBox>(view, 1014)->isChecked());
    for (int id : {1010, 1011, 1012, 1013})
        EXPECT_TRUE(findCtrl(view, id)->isEnabled()) << id;
    // Published to the other pages.
    SyncTick tick;
    page->hooks().publish(tick);
    EXPECT_EQ(tick.get(kCloudOptOutShared), true);
    EXPECT_EQ(tick.get(kStationShared), edit(1011)->text());
}

TEST_F(CommSequenceTest, TheOptOutIsPassedOnOnlyWhenItChangesTheStationEveryTick) {
    std::map<std::string, QVariant> last;
    const auto tick = [&] {
        SyncTick t;
        page->hooks().publish(t);
        t.dropUnchanged(last);
        return t;
    };
    QCheckBox* optOut = findCtrl<QCheckBox>(view, 1014);
    const bool first = optOut->isChecked();
    const SyncTick t1 = tick();
    EXPECT_EQ(t1.get(kCloudOptOutShared), first); // the first tick always carries it
    const SyncTick t2 = tick();
    EXPECT_EQ(t2.get(kCloudOptOutShared), std::nullopt);
    EXPECT_EQ(t2.get(kStationShared), edit(1011)->text());
    optOut->setChecked(!first);
    EXPECT_EQ(tick().get(kCloudOptOutShared), !first);
    EXPECT_EQ(tick().get(kCloudOptOutShared), std::nullopt);
}
