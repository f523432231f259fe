// The 通信监视 window in-process: it follows the end unless scrolled up, copies the selected
// rows, exports JSON Lines, and what 10 000 records cost the UI thread with it open.

#include "monitor_window.h"
#include "traffic_decode.h"
#include "hex.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace velqo;

namespace {

using velqo::test::hex;

TrafficRecord record(int i) {
    TrafficRecord r;
    r.tick = quint64(i);
    r.direction = i % 2 ? Direction::Rx : Direction::Tx;
    r.kind = TrafficKind::ParamRead;
    r.bytes = i % 2
                  ? hex("4F3F2F1F5F6FFFFE 01 03 2601 1A00") + QByteArray(26, char(i)) + hex("BD69")
                  : hex("4F3F2F1F5F6FFFFE 01 02 2601 1A00 E2BF");
    r.verdict = i % 2 ? (i % 10 == 3 ? Verdict::BadCrc : Verdict::Accepted) : Verdict::None;
    r.send = 1;
    r.sends = 5;
    return r;
}

// Runs the event loop until the window has shown the store's records.
void settle(MonitorWindow& w, TrafficStore& store) {
    QTRY_COMPARE_WITH_TIMEOUT(quint64(w.model().rowCount()), quint64(store.size()), 2000);
    QApplication::processEvents();
}

TEST(MonitorWindow, FollowsTheEndUnlessScrolledUp) {
    TrafficStore store;
    MonitorWindow w(store);
    w.show();
    for (int i = 0; i < 200; ++i)
        store.append(record(i), 0);
    settle(w, store);
    QScrollBar* bar = w.table()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int i = 200; i < 240; ++i)
        store.append(record(i), 0);
    settle(w, store);
    EXPECT_EQ(bar->value(), bar->maximum()) << "at the end: the table follows";

    bar->setValue(10);
    for (int i = 240; i < 280; ++i)
        store.append(record(i), 0);
    settle(w, store);
    EXPECT_EQ(bar->value(), 10) << "scrolled up: the table stays where the user is";
    bar->setValue(bar->maximum());
    for (int i = 280; i < 300; ++i)
        store.append(record(i), 0);
    settle(w, store);
    EXPECT_EQ(bar->value(), bar->maximum()) << "back at the end: it follows again";
}

TEST(MonitorWindow, CopiesSelectedRowsExportsJsonLinesAndClosesOnEscape) {
    TrafficStore store;
    MonitorWindow w(store);
    w.show();
    for (int i = 0; i < 4; ++i)
        store.append(record(i), 0);
    settle(w, store);
    w.table()->selectRow(1);
    w.table()->selectionModel()->select(w.model().index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.copySelected();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].split('\t').mid(1, 3), QStringList({"0", "接收", "参数读"}));
    EXPECT_TRUE(lines[1].endsWith("\t区01 读 偏移0x0126 长度26\t")) << lines[1].toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("t.jsonl");
    w.exportTo(path);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> out = f.readAll().split('\n');
    ASSERT_EQ(out.size(), 5); // four lines and the empty rest after the last newline
    EXPECT_EQ(QJsonDocument::fromJson(out[3]).object()["verdict"].toString(), "bad-crc");
    EXPECT_EQ(QJsonDocument::fromJson(out[0]).object()["dir"].toString(), "tx");

    // Escape closes the window (its records stay in the store).
    QApplication::setActiveWindow(&w);
    QTest::keyClick(w.table(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(store.size(), 4u);
}

// 10 000 records while the window is open and following: the cost of each append (what the
// engine's signal pays, inside the exchange), and of the batched syncs and paints after them.
TEST(MonitorWindow, TenThousandRecordsWithTheWindowOpen) {
    TrafficStore store;
    MonitorWindow w(store);
    w.show();
    QApplication::processEvents();
    constexpr int kRecords = 10000;
    constexpr int kBurst = 20; // about what a start-up chain sends in a second
    std::vector<TrafficRecord> records;
    for (int i = 0; i < kRecords; ++i)
        records.push_back(record(i));
    qint64 appendNs = 0;
    qint64 worstSyncNs = 0;
    qint64 syncNs = 0;
    qint64 syncOnlyNs = 0;
    int syncs = 0;
    QElapsedTimer t;
    for (int i = 0; i < kRecords; i += kBurst) {
        t.start();
        for (int k = i; k < i + kBurst; ++k)
            store.append(records[std::size_t(k)], k);
        appendNs += t.nsecsElapsed();
        // One batch as its timer runs it: the sync, then the repaint it asks for.
        t.start();
        w.model().sync();
        QApplication::sendPostedEvents();
        syncOnlyNs += t.nsecsElapsed();
        w.table()->viewport()->repaint();
        const qint64 ns = t.nsecsElapsed();
        syncNs += ns;
        worstSyncNs = std::max(worstSyncNs, ns);
        ++syncs;
    }
    EXPECT_EQ(w.model().rowCount(), kRecords);
    const double perAppend = double(appendNs) / kRecords;
    std::printf("append: %.0f ns a record; a batch of %d (sync and repaint): mean %.2f ms "
                "(the sync and its layout %.2f ms), worst %.2f ms, %.1f us a record\n",
                perAppend, kBurst, syncNs / 1e6 / syncs, syncOnlyNs / 1e6 / syncs,
                worstSyncNs / 1e6, double(syncNs) / kRecords / 1e3);
    // An append must stay far below the engine's 1 ms timer grain.
    EXPECT_LT(perAppend, 20000.0);

    // A flood: 10 000 more at once, then the one batch that shows them.
    for (int k = 0; k < kRecords; ++k)
        store.append(records[std::size_t(k)], k);
    t.start();
    w.model().sync();
    QApplication::sendPostedEvents();
    w.table()->viewport()->repaint();
    const qint64 floodNs = t.nsecsElapsed();
    EXPECT_EQ(w.model().rowCount(), 2 * kRecords);
    std::printf("a batch of %d (sync and repaint): %.2f ms, %.2f us a record\n", kRecords,
                floodNs / 1e6, double(floodNs) / kRecords / 1e3);
}

} // namespace
