#pragma once

// The traffic table over a store: 时间, Δt (the milliseconds since the previous record, where
// gaps and late replies show), 方向, 类型, 内容, 解读, 结果, one row per record that passes the
// filter and holds the text filter's text. Rows are added in batches (sync(), from a timer), never per record, and
// not at all while paused: records still go into the store and show on resume. The texts are
// made when a row is painted, so a record costs nothing but its place in the store.

#include "traffic_store.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <deque>

namespace velqo {

class TrafficModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Delta, Dir, Kind, Hex, Decoded, Result, ColumnCount };
    enum class Filter { All, Parameter, Modbus, Faults };

    explicit TrafficModel(TrafficStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The record of a row; null when the store has dropped it since the last sync.
    const StoredRecord* record(int row) const;
    // A row's cells as text, separated by tabs.
    QString rowText(int row) const;
    // The column titles the same way.
    QString headerText() const;

    void setFilter(Filter filter);
    Filter filter() const { return filter_; }
    // Only the records one of whose cells holds text (any case); empty: every record.
    void setTextFilter(const QString& text);
    QString textFilter() const { return text_; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Records stored since the rows were last brought up to date (while paused: since pausing).
    quint64 pending() const { return store_.end() - scanned_; }
    // Brings the rows up to the store: drops rows whose records the store dropped, adds the
    // new ones that pass the filter. Nothing while paused.
    void sync();
    // Empties the store and the table.
    void clear();
    // Calls sync() every interval ms.
    void startBatching(int intervalMs);

    static bool passes(Filter filter, const TrafficRecord& r);
    // Whether the store's record seq passes the filter and the text filter.
    bool shows(quint64 seq) const;

signals:
    // After a sync that changed the rows.
    void synced();

private:
    void refilter();

    TrafficStore& store_;
    std::deque<quint64> rows_; // the store's numbers of the records shown
    quint64 scanned_ = 0;      // records up to here have been looked at
    Filter filter_ = Filter::All;
    QString text_;
    bool paused_ = false;
    QTimer timer_;
};

} // namespace velqo
