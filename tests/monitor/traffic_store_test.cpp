/*
 * Checks the bounded record store and the table model that shows it. Records go into the
 * TrafficStore, which drops its oldest ones when full; the TrafficModel picks up new ones when
 * sync() is called or a pause ends, and shows those that pass its kind and text filters. Store
 * indices keep counting as records are dropped, while model rows count just what is visible, so
 * the two numbers differ after a drop or under a filter. The model works on a reference to the
 * store, so a test creates the store first.
 */
#include "traffic_decode.h"
#include "traffic_model.h"
#include "traffic_store.h"
#include "hex.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>

using namespace velqo;

namespace {

using velqo::test::hex;

// Marks the record as the first of five sends; the wall time is not part of the record and is
// given to append() instead.
TrafficRecord tx(TrafficKind kind, const QByteArray& bytes) {
    TrafficRecord r;
    r.direction = Direction::Tx;
    r.kind = kind;
    r.bytes = bytes;
    r.send = 1;
    r.sends = 5;
    return r;
}

// Starts from tx(), so a reply carries the same send 1 of 5 as its request; only the direction and
// the verdict differ.
TrafficRecord rx(TrafficKind kind, const QByteArray& bytes, Verdict verdict) {
    TrafficRecord r = tx(kind, bytes);
    r.direction = Direction::Rx;
    r.verdict = verdict;
    return r;
}

const QByteArray kLanRead = hex("4F3F2F1F5F6FFFFE 01 02 2601 1A00 E2BF");
const QByteArray kCoils = hex("0101 00000008 3DCC");

// Eight records in a store of five: indices 0 to 2 are dropped, so first() is 3 and end(), one
// past the newest, is 8. A record keeps its index when older ones go, which is why at(3) still
// gives the byte 3 and at(7) the time 1000 + 7.
TEST(TrafficStore, KeepsTheNewestUpToItsCapacityAndCountsTheDropped) {
    TrafficStore store(5);
    for (int i = 0; i < 8; ++i)
        store.append(tx(TrafficKind::ParamRead, QByteArray(1, char(i))), 1000 + i);
    EXPECT_EQ(store.size(), 5u);
    EXPECT_EQ(store.dropped(), 3u);
    EXPECT_EQ(store.first(), 3u);
    EXPECT_EQ(store.end(), 8u);
    EXPECT_EQ(store.at(3).record.bytes, QByteArray(1, '\3'));
    EXPECT_EQ(store.at(7).wallMs, 1007);

    store.clear();
    EXPECT_EQ(store.size(), 0u);
    // Clearing starts the dropped count again; cleared records are not counted as dropped.
    EXPECT_EQ(store.dropped(), 0u);
    EXPECT_EQ(store.first(), store.end());
    store.append(tx(TrafficKind::Modbus, kCoils), 2000);
    // Asks first() for the index, since the checks above fix only that first() equals end() in an
    // empty store, not which number that is.
    EXPECT_EQ(store.at(store.first()).record.bytes, kCoils);
}

// glibc's heap statistics (mallinfo2) count the bytes: the figure is the Linux build's.
#ifdef __GLIBC__
// What 100 000 records of a typical 42-byte reply take (the window's whole capacity), measured
// as the heap grows; the figure goes to the test's output.
TEST(TrafficStore, MemoryPerRecordAtCapacity) {
    const QByteArray reply =
        hex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, '\x11') + hex("BD69");
    // Taken before the store exists, so the difference covers the store's own bookkeeping as well
    // as its records.
    const size_t before = mallinfo2().uordblks;
    {
        TrafficStore store;
        // Goes 1000 past the capacity so that dropping has taken place and the figure is that of a
        // full store in steady use.
        for (size_t i = 0; i < kMaxTrafficRecords + 1000; ++i)
            // Each a buffer of its own, as the engine's received() copies give.
            store.append(rx(TrafficKind::ParamRead, QByteArray(reply.constData(), reply.size()),
                            Verdict::Accepted),
                         qint64(i));
        EXPECT_EQ(store.size(), kMaxTrafficRecords);
        EXPECT_EQ(store.dropped(), 1000u);
        // Has to be read inside this block, while the store still holds its memory.
        const size_t after = mallinfo2().uordblks;
        // Also keeps the unsigned subtraction below from wrapping round to a huge figure.
        if (after <= before)
            GTEST_SKIP() << "the allocator reports no heap use (a sanitizer's allocator)";
        const size_t used = after - before;
        const double perRecord = double(used) / double(store.size());
        std::printf("traffic store: %zu records of %lld bytes hold %.1f MB, %.0f bytes a record\n",
                    store.size(), qlonglong(reply.size()), used / 1e6, perRecord);
        // Record (64 bytes) + its byte array (42 bytes, header and allocator overhead).
        EXPECT_LT(perRecord, 200.0);
    }
}
#endif

// A store and model with the records of a query with one refused reply, a Modbus read and a
// give-up.
struct Fixture {
    // Must stay above the model: members are built in this order and destroyed in reverse, so the
    // store outlives the model that refers to it.
    TrafficStore store{100};
    TrafficModel model{store};
    // Each record gets the wall time 0, so time differences between rows are 0 and play no part in
    // the tests that use the fixture.
    void add(const TrafficRecord& r) { store.append(r, 0); }
    void addSession() {
        add(tx(TrafficKind::ParamRead, kLanRead));                                     // 0
        add(rx(TrafficKind::ParamRead, hex("4F3F2F1F5F6FFFFE 0103"), Verdict::Short)); // 1
        // Has no bytes and keeps the default direction, which the Dir column is expected to show
        // as 事件.
        TrafficRecord resend;
        resend.kind = TrafficKind::ParamRead;
        resend.event = TrafficEvent::Resend;
        resend.send = 2;
        resend.sends = 5;
        add(resend);                                                           // 2
        add(tx(TrafficKind::Modbus, kCoils));                                  // 3
        add(rx(TrafficKind::Modbus, hex("01010105 918B"), Verdict::Accepted)); // 4
        // Copies the resend to keep sends at 5; with send also 5 the result reads 放弃（已发送5次）.
        TrafficRecord gaveUp = resend;
        gaveUp.kind = TrafficKind::Modbus;
        gaveUp.event = TrafficEvent::GaveUp;
        gaveUp.send = 5;
        add(gaveUp); // 5
    }
    // Reads the visible rows from top to bottom, so the result reflects the filters and the last
    // sync, not the whole store.
    QStringList column(int c) const {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, c), Qt::DisplayRole).toString();
        return out;
    }
};

TEST(TrafficModel, RowsComeInBatchesAndFollowTheFilter) {
    Fixture f;
    QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
    f.addSession();
    EXPECT_EQ(f.model.rowCount(), 0) << "rows come with a sync, not with each record";
    f.model.sync();
    // Six records must arrive as a single insertion; one signal for each record would mean that
    // the batching is lost.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(f.model.rowCount(), 6);
    EXPECT_EQ(f.column(TrafficModel::Dir),
              QStringList({"发送", "接收", "事件", "发送", "接收", "事件"}));
    EXPECT_EQ(f.column(TrafficModel::Hex)[0], "4F 3F 2F 1F 5F 6F FF FE 01 02 26 01 1A 00 E2 BF");
    EXPECT_EQ(f.column(TrafficModel::Decoded)[0], QString::fromUtf8("区01 读 偏移0x0126 长度26"));
    EXPECT_EQ(f.column(TrafficModel::Result),
              QStringList({"", "长度不足", "第1次重发（共4次）", "", "正确", "放弃（已发送5次）"}));
    EXPECT_EQ(f.model.headerData(TrafficModel::Result, Qt::Horizontal, Qt::DisplayRole), "结果");

    // A refused reply and a give-up stand out by colour as well as by their text.
    const auto background = [&](int row) {
        return f.model.data(f.model.index(row, 0), Qt::BackgroundRole);
    };
    EXPECT_TRUE(background(1).isValid());
    EXPECT_TRUE(background(5).isValid());
    EXPECT_FALSE(background(0).isValid());
    EXPECT_FALSE(background(4).isValid());
    EXPECT_NE(background(1), background(2)) << "a resend is not shown as a fault";

    struct Case {
        TrafficModel::Filter filter;
        QStringList kinds;
    };
    // The resend has no bytes but still passes the Parameter filter, because its kind is
    // ParamRead. The give-up has no function byte to show, so its kind reads plain Modbus. The
    // last case returns to All to prove that filtering hides rows without losing them.
    for (const Case& c : {
             Case{TrafficModel::Filter::Parameter, {"参数读", "参数读", "参数读"}},
             Case{TrafficModel::Filter::Modbus, {"Modbus 01", "Modbus 01", "Modbus"}},
             Case{TrafficModel::Filter::Faults, {"参数读", "Modbus"}},
             Case{TrafficModel::Filter::All,
                  {"参数读", "参数读", "参数读", "Modbus 01", "Modbus 01", "Modbus"}},
         }) {
        f.model.setFilter(c.filter);
        EXPECT_EQ(f.column(TrafficModel::Kind), c.kinds) << int(c.filter);
    }
    // New records pass the filter as they come.
    f.model.setFilter(TrafficModel::Filter::Faults);
    f.add(rx(TrafficKind::Modbus, hex("07010105 9103"), Verdict::WrongStation));
    f.add(rx(TrafficKind::Modbus, hex("01010105 918B"), Verdict::Accepted));
    f.model.sync();
    EXPECT_EQ(f.column(TrafficModel::Result),
              QStringList({"长度不足", "放弃（已发送5次）", "站号不符"}));
    // Row 2 is the third visible row, not record 2 of the store. mid(1) skips the time column, and
    // the 0 that follows is the difference to the previous record, as both have the time 0.
    EXPECT_EQ(f.model.rowText(2).split('\t').mid(1),
              QStringList({"0", "接收", "Modbus 01", "07 01 01 05 91 03", "站7 读线圈 字节数1 数据 05",
                           "站号不符"}));
}

TEST(TrafficModel, PauseCountsRecordsAndShowsThemOnResume) {
    Fixture f;
    f.add(tx(TrafficKind::Modbus, kCoils));
    f.model.sync();
    f.model.setPaused(true);
    f.addSession();
    f.model.sync();
    EXPECT_EQ(f.model.rowCount(), 1);
    // Counts all six waiting records, of either kind; the filter set next does not hide the one
    // visible row, which is a Modbus request.
    EXPECT_EQ(f.model.pending(), 6u);
    // A filter changed while paused shows what was there at the pause.
    f.model.setFilter(TrafficModel::Filter::Modbus);
    EXPECT_EQ(f.model.rowCount(), 1);
    // Resuming brings the waiting rows in by itself, without a sync(). Of the six, three are
    // Modbus and join the row already shown, which makes four; pending() falls to 0 although the
    // filter hides the other three.
    f.model.setPaused(false);
    EXPECT_EQ(f.model.pending(), 0u);
    EXPECT_EQ(f.column(TrafficModel::Kind),
              QStringList({"Modbus 01", "Modbus 01", "Modbus 01", "Modbus"}));

    // Clearing through the model empties the store as well, and the record added next must still
    // turn up as a row.
    f.model.clear();
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_EQ(f.store.size(), 0u);
    f.add(tx(TrafficKind::Modbus, kCoils));
    f.model.sync();
    EXPECT_EQ(f.model.rowCount(), 1);
}

TEST(TrafficModel, RowsOfDroppedRecordsGoFromTheTop) {
    TrafficStore store(4);
    TrafficModel model(store);
    for (int i = 0; i < 3; ++i)
        store.append(tx(TrafficKind::ParamRead, QByteArray(1, char(i))), 0);
    model.sync();
    model.setPaused(true);
    // Record 3 fills the store of four; records 4 and 5 push out 0 and 1, whose rows the paused
    // model still has.
    for (int i = 3; i < 6; ++i)
        store.append(tx(TrafficKind::ParamRead, QByteArray(1, char(i))), 0);
    // Before the next sync a dropped row shows nothing (and reads no freed record).
    EXPECT_FALSE(model.data(model.index(0, TrafficModel::Hex), Qt::DisplayRole).isValid());
    model.sync(); // paused: the dropped rows go, the new ones wait
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, TrafficModel::Hex), Qt::DisplayRole), "02");
    model.setPaused(false);
    // Record 2 was already a row and 3 to 5 were waiting, so the rows are now 02 to 05, the whole
    // content of the store.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, TrafficModel::Hex), Qt::DisplayRole), "05");
    EXPECT_EQ(store.dropped(), 2u);
}

} // namespace

// The application object is created first and lives until the tests are done. Tests register
// themselves during static initialisation, so the one defined below main() runs too.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Each difference is taken from the record just before, whatever its kind or direction: 10035 -
// 10000 = 35, 11200 - 10035 = 1165, 11229 - 11200 = 29. The first record has none before it and
// shows an empty cell. As the four values differ, the checks below use them to tell which rows
// passed a filter.
TEST(TrafficModel, DeltaIsTheTimeSinceThePreviousRecordAndTheTextFilterFindsAnyCell) {
    TrafficStore store(4);
    TrafficModel model(store);
    // A request, its reply 35 ms later, a resend 1200 ms after the request, the reply.
    store.append(tx(TrafficKind::Modbus, kCoils), 10000);
    store.append(rx(TrafficKind::Modbus, hex("01010105 918B"), Verdict::BadCrc), 10035);
    TrafficRecord resend;
    resend.kind = TrafficKind::Modbus;
    resend.event = TrafficEvent::Resend;
    resend.send = 2;
    resend.sends = 5;
    store.append(resend, 11200);
    store.append(rx(TrafficKind::Modbus, hex("07010105 9103"), Verdict::WrongStation), 11229);
    model.sync();
    const auto column = [&](int c) {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, c), Qt::DisplayRole).toString();
        return out;
    };
    EXPECT_EQ(column(TrafficModel::Delta), QStringList({"", "35", "1165", "29"}));
    EXPECT_EQ(model.headerData(TrafficModel::Delta, Qt::Horizontal, Qt::DisplayRole),
              QString::fromUtf8("Δt（毫秒）"));

    // Any cell, any case: the hex, the reading, the verdict.
    const struct {
        const char* text;
        QStringList deltas;
    } cases[] = {
        {"91 03", {"29"}},
        {"站7", {"29"}},
        {"crc错误", {"35"}},
        {"重发", {"1165"}},
        {"站1 读线圈", {"", "35"}},
        {"nothing like it", {}},
        {"", {"", "35", "1165", "29"}},
    };
    for (const auto& c : cases) {
        model.setTextFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(column(TrafficModel::Delta), c.deltas) << c.text;
    }
    // With the kind filter, and on new records as they come.
    model.setTextFilter(QStringLiteral("站1"));
    // A row must pass both filters: 站1 leaves the request and the first reply, and of these only
    // the reply with the bad CRC is a fault.
    model.setFilter(TrafficModel::Filter::Faults);
    EXPECT_EQ(column(TrafficModel::Delta), QStringList({"35"}));
    // This record follows the one at 11229, so its difference is 71 even though the text filter
    // hides that row. The next one, from station 7, fails the text filter.
    store.append(rx(TrafficKind::Modbus, hex("01010105 0000"), Verdict::BadCrc), 11300);
    store.append(rx(TrafficKind::Modbus, hex("07010105 9103"), Verdict::WrongStation), 11310);
    model.sync();
    // The store holds four: the first two are gone, the Δt of the rows stays theirs.
    EXPECT_EQ(column(TrafficModel::Delta), QStringList({"71"}));
    // The header line has the same tab-separated columns in the same order as rowText(), so both
    // can be put together as one table.
    EXPECT_EQ(model.headerText().split('\t'),
              QStringList({"时间", "Δt（毫秒）", "方向", "类型", "内容", "解读", "结果"}));
}
