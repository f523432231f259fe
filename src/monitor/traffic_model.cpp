#include "traffic_model.h"

#include "traffic_decode.h"
#include "tr.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFont>

#include <iterator>

namespace velqo {

TrafficModel::TrafficModel(TrafficStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), scanned_(store.first()) {
    connect(&timer_, &QTimer::timeout, this, &TrafficModel::sync);
    sync();
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// The cell of the store's record seq.
QString cellText(const TrafficStore& store, quint64 seq, int column) {
    const StoredRecord& s = store.at(seq);
    const TrafficRecord& r = s.record;
    switch (column) {
    case TrafficModel::Time:
        return QDateTime::fromMSecsSinceEpoch(s.wallMs).toString(QStringLiteral("HH:mm:ss.zzz"));
    case TrafficModel::Delta:
        // Nothing for the first record held: the one before it is gone or never was.
        return seq > store.first() ? QString::number(s.wallMs - store.at(seq - 1).wallMs)
                                   : QString();
    case TrafficModel::Dir:
        return directionText(r.direction);
    case TrafficModel::Kind:
        return kindText(r);
    case TrafficModel::Hex:
        return hexText(r.bytes);
    case TrafficModel::Decoded:
        return decodedText(r);
    case TrafficModel::Result:
        return resultText(r);
    }
    return {};
}

const char* const kColumnNames[] = {
    QT_TRANSLATE_NOOP("velqo", "时间"), QT_TRANSLATE_NOOP("velqo", "Δt（毫秒）"),
    QT_TRANSLATE_NOOP("velqo", "方向"), QT_TRANSLATE_NOOP("velqo", "类型"),
    QT_TRANSLATE_NOOP("velqo", "内容"), QT_TRANSLATE_NOOP("velqo", "解读"),
    QT_TRANSLATE_NOOP("velqo", "结果")};
static_assert(std::size(kColumnNames) == TrafficModel::ColumnCount);

} // namespace

const StoredRecord* TrafficModel::record(int row) const {
    if (row < 0 || row >= int(rows_.size()))
        return nullptr;
    const quint64 seq = rows_[std::size_t(row)];
    return seq >= store_.first() && seq < store_.end() ? &store_.at(seq) : nullptr;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    const StoredRecord* held = index.isValid() ? record(index.row()) : nullptr;
    if (!held)
        return {};
    const StoredRecord& s = *held;
    const TrafficRecord& r = s.record;
    const quint64 seq = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(store_, seq, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Time)
            return QDateTime::fromMSecsSinceEpoch(s.wallMs).toString(
                QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (index.column() == Hex || index.column() == Decoded)
            return cellText(store_, seq, index.column());
        return {};
    case Qt::BackgroundRole:
        // Refusals and give-ups stand out; their 结果 says what happened, so nothing rests on
        // the colour alone.
        if (isFault(r))
            return QBrush(QColor(0xFF, 0xD6, 0xD6));
        if (r.event == TrafficEvent::Resend)
            return QBrush(QColor(0xFF, 0xF3, 0xC4));
        return {};
    case Qt::ForegroundRole:
        if (isFault(r))
            return QBrush(QColor(0x9B, 0x00, 0x00));
        if (r.direction == Direction::Event)
            return QBrush(QColor(0x5A, 0x4A, 0x00));
        return {};
    case Qt::FontRole:
        if (r.event == TrafficEvent::GaveUp || (isFault(r) && index.column() == Result)) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    return {};
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < ColumnCount
               ? QVariant(trShown(QString::fromUtf8(kColumnNames[section])))
               : QVariant();
}

QString TrafficModel::rowText(int row) const {
    QStringList cells;
    if (record(row))
        for (int c = 0; c < ColumnCount; ++c)
            cells << cellText(store_, rows_[std::size_t(row)], c);
    return cells.join(QLatin1Char('\t'));
}

QString TrafficModel::headerText() const {
    QStringList cells;
    for (const char* name : kColumnNames)
        cells << trShown(QString::fromUtf8(name));
    return cells.join(QLatin1Char('\t'));
}

bool TrafficModel::shows(quint64 seq) const {
    if (!passes(filter_, store_.at(seq).record))
        return false;
    if (text_.isEmpty())
        return true;
    for (int c = 0; c < ColumnCount; ++c)
        if (cellText(store_, seq, c).contains(text_, Qt::CaseInsensitive))
            return true;
    return false;
}

bool TrafficModel::passes(Filter filter, const TrafficRecord& r) {
    switch (filter) {
    case Filter::All:
        return true;
    case Filter::Parameter:
        return isParameterKind(r.kind);
    case Filter::Modbus:
        return r.kind == TrafficKind::Modbus;
    case Filter::Faults:
        return isFault(r);
    }
    return true;
}

void TrafficModel::sync() {
    bool changed = false;
    // Rows whose records the store has dropped go from the top.
    std::size_t gone = 0;
    while (gone < rows_.size() && rows_[gone] < store_.first())
        ++gone;
    if (gone > 0) {
        beginRemoveRows({}, 0, int(gone) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + qsizetype(gone));
        endRemoveRows();
        changed = true;
    }
    if (paused_) {
        if (changed)
            emit synced();
        return;
    }
    scanned_ = qMax(scanned_, store_.first());
    std::vector<quint64> added;
    for (quint64 seq = scanned_; seq < store_.end(); ++seq)
        if (shows(seq))
            added.push_back(seq);
    scanned_ = store_.end();
    if (!added.empty()) {
        const int at = int(rows_.size());
        beginInsertRows({}, at, at + int(added.size()) - 1);
        rows_.insert(rows_.end(), added.begin(), added.end());
        endInsertRows();
        changed = true;
    }
    if (changed)
        emit synced();
}

void TrafficModel::setFilter(Filter filter) {
    if (filter == filter_)
        return;
    filter_ = filter;
    refilter();
}

void TrafficModel::setTextFilter(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    refilter();
}

void TrafficModel::refilter() {
    beginResetModel();
    rows_.clear();
    // While paused the table keeps to what it showed: the records up to the pause.
    for (quint64 seq = store_.first(); seq < qMax(scanned_, store_.first()); ++seq)
        if (shows(seq))
            rows_.push_back(seq);
    endResetModel();
    emit synced();
}

void TrafficModel::setPaused(bool paused) {
    paused_ = paused;
    if (!paused_)
        sync();
}

void TrafficModel::clear() {
    beginResetModel();
    store_.clear();
    rows_.clear();
    scanned_ = store_.end();
    endResetModel();
    emit synced();
}

void TrafficModel::startBatching(int intervalMs) {
    timer_.start(intervalMs);
}

} // namespace velqo
