/*
 * Collects the engine's traffic records into a store and shows them in a live table that can be
 * filtered, copied and exported. TrafficMonitor stamps each record with wall time and appends it
 * to the store; MonitorWindow's model reads that same store and hands new rows to the table in
 * batches. Its synced signal then scrolls the table and refreshes the counts. Copy and export read
 * their rows back through the model, so both filters apply to them as well.
 */
#include "monitor_window.h"

#include "elided_label.h"
#include "engine.h"
#include "file_writer.h"
#include "path_dialog.h"
#include "tr.h"
#include "traffic_decode.h"
#include "traffic_json.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <vector>

namespace velqo {

namespace {

constexpr int kBatchMs = 100; // rows reach the table at most ten times a second

// The cells drawn with one text layout each: the style's item drawing lays each text out three
// times (size, elision, drawing), which made a batch's repaint the largest cost of the window.
// A text wider than its cell is cut at the cell's edge; its tooltip holds it whole.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A selected row's highlight takes the place of the model's own background, and the text
        // colour below follows the same order: selection, then the model's colour, then the
        // palette.
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        if (selected)
            painter->fillRect(option.rect, pal.brush(QPalette::Highlight));
        else if (const QVariant bg = index.data(Qt::BackgroundRole); bg.isValid())
            painter->fillRect(option.rect, bg.value<QBrush>());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        // Font, pen and clip are set for this one cell; without the save and restore they would
        // carry over into the next cell drawn. An empty cell has returned before this, with
        // nothing to restore.
        painter->save();
        if (const QVariant font = index.data(Qt::FontRole); font.isValid())
            painter->setFont(font.value<QFont>());
        const QVariant fg = index.data(Qt::ForegroundRole);
        painter->setPen(selected       ? pal.color(QPalette::HighlightedText)
                        : fg.isValid() ? fg.value<QBrush>().color()
                                       : pal.color(QPalette::Text));
        painter->setClipRect(option.rect);
        painter->drawText(option.rect.adjusted(4, 0, -2, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

MonitorWindow::MonitorWindow(TrafficStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), model_(store) {
    setWindowTitle(Tr::tr("通信监视"));
    setAccessibleName(Tr::tr("通信监视"));
    setObjectName(QStringLiteral("monitorWindow"));

    auto* filterLabel = new QLabel(Tr::tr("显示："), this);
    filter_ = new QComboBox(this);
    // The index is cast straight to TrafficModel::Filter when the choice changes, so the order
    // here must stay that of the enum.
    filter_->addItems(
        {Tr::tr("全部"), Tr::tr("参数帧"), QStringLiteral("Modbus"), Tr::tr("仅错误")});
    filter_->setAccessibleName(Tr::tr("显示"));
    filterLabel->setBuddy(filter_);
    auto* findLabel = new QLabel(Tr::tr("查找："), this);
    find_ = new QLineEdit(this);
    find_->setAccessibleName(Tr::tr("查找"));
    find_->setPlaceholderText(Tr::tr("只显示含此文字的记录"));
    find_->setClearButtonEnabled(true);
    find_->setMinimumWidth(160);
    findLabel->setBuddy(find_);
    pause_ = button(Tr::tr("暂停"), this);
    pause_->setCheckable(true);
    auto* clear = button(Tr::tr("清除"), this);
    auto* copy = button(Tr::tr("复制"), this);
    auto* copyAll = button(Tr::tr("全部复制"), this);
    copyAll->setToolTip(Tr::tr("显示的每条记录复制为文本，带列标题，每行一条"));
    auto* exportButton = button(Tr::tr("导出…"), this);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("trafficTable"));
    table_->setAccessibleName(Tr::tr("通信记录"));
    table_->setModel(&model_);
    table_->setItemDelegate(new CellDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    // Fixed row heights and column widths: nothing is measured per row, so 100 000 rows cost
    // no more to show than a hundred.
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* h = table_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(true);
    const int ch = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The hex and its reading are cut at the column's edge (their tooltips hold them whole), so
    // that 结果 stays in view in the window's first size.
    // A column of words (方向, 类型) is as wide as its title and its widest word in the language
    // shown ("Direction", "Received" are longer than 方向, 接收).
    const auto widest = [this](int column, QStringList texts) {
        texts << model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        int w = 0;
        for (const QString& t : texts)
            w = std::max(w, table_->fontMetrics().horizontalAdvance(t));
        return w;
    };
    // The widths come from kindText on sample records, so they follow the wording in the language
    // shown. The Modbus sample carries two bytes, 01 and 10, while the others are measured by
    // their kind alone.
    TrafficRecord modbus;
    modbus.kind = TrafficKind::Modbus;
    modbus.bytes = QByteArray::fromHex("0110");
    QStringList kinds{kindText(modbus)};
    for (const TrafficKind k : {TrafficKind::ParamRead, TrafficKind::ParamWrite,
                                TrafficKind::Identity, TrafficKind::Unknown}) {
        TrafficRecord r;
        r.kind = k;
        kinds << kindText(r);
    }
    const QStringList dirs{directionText(Direction::Tx), directionText(Direction::Rx),
                           directionText(Direction::Event)};
    // Each column gets the larger of its own width and its title's, plus 16 px, of which the
    // delegate's margins use 6. With a digit 7 px wide the time column asks for 84 and, under a
    // narrower title, becomes 100 px. At least one entry must be spelt as std::pair, since that
    // gives the list its type.
    for (const auto& [column, width] : {std::pair{TrafficModel::Time, 12 * ch},
                                        {TrafficModel::Delta, 7 * ch},
                                        {TrafficModel::Dir, widest(TrafficModel::Dir, dirs)},
                                        {TrafficModel::Kind, widest(TrafficModel::Kind, kinds)},
                                        {TrafficModel::Hex, 26 * ch},
                                        {TrafficModel::Decoded, 25 * ch}})
        table_->setColumnWidth(column, std::max(width, widest(column, {})) + 16);

    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("trafficCounts"));
    note_ = new ElidedLabel(this);
    note_->setObjectName(QStringLiteral("trafficNote"));
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(filter_);
    top->addWidget(findLabel);
    top->addWidget(find_);
    top->addSpacing(12);
    top->addWidget(pause_);
    top->addWidget(clear);
    top->addWidget(copy);
    top->addWidget(copyAll);
    top->addWidget(exportButton);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(counts_);
    bottom->addStretch(1);
    bottom->addWidget(note_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    // followEnd_ is set after the scroll because the scroll bar's valueChanged handler may have
    // changed it; where the user had scrolled to under the old filter no longer counts.
    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int i) {
        model_.setFilter(TrafficModel::Filter(i));
        table_->scrollToBottom();
        followEnd_ = true;
    });
    connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
        model_.setPaused(paused);
        updateCounts();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        model_.clear();
        note_->setFullText({});
        followEnd_ = true;
    });
    connect(copy, &QPushButton::clicked, this, &MonitorWindow::copySelected);
    connect(copyAll, &QPushButton::clicked, this, &MonitorWindow::copyShown);
    connect(find_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.setTextFilter(text.trimmed());
        table_->scrollToBottom();
        followEnd_ = true;
    });
    connect(exportButton, &QPushButton::clicked, this, &MonitorWindow::exportRows);
    // A plain QWidget does not close on Escape as a QDialog would. Closing only hides this window,
    // as it has no WA_DeleteOnClose, so its filter and table are still there at the next show().
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    auto* copyKey = new QShortcut(QKeySequence::Copy, table_);
    // Active only while the table itself has the focus, so the copy key in the search box still
    // copies the text selected there.
    copyKey->setContext(Qt::WidgetShortcut);
    connect(copyKey, &QShortcut::activated, this, &MonitorWindow::copySelected);

    // The table follows the newest row unless the user has scrolled up from the end.
    QScrollBar* bar = table_->verticalScrollBar();
    // With a maximum of 500, scrolling to 480 stops the following and going back to 500 resumes
    // it. A table too short to scroll has value and maximum both 0 and follows.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followEnd_ = value >= bar->maximum(); });
    // Has to be read before the rows go in: at 500 of 500, 20 new rows raise the maximum to 520,
    // and the unchanged value would then look like a user who had scrolled up.
    connect(&model_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, bar] { followEnd_ = bar->value() >= bar->maximum(); });
    connect(&model_, &TrafficModel::synced, this, [this] {
        if (followEnd_)
            table_->scrollToBottom();
        updateCounts();
    });
    // Counts move while paused too.
    auto* countsTimer = new QTimer(this);
    connect(countsTimer, &QTimer::timeout, this, &MonitorWindow::updateCounts);
    countsTimer->start(500);
    model_.startBatching(kBatchMs);
    updateCounts();
    table_->scrollToBottom();
    resize(1000, 480);
}

// The total comes first, then up to three parts, each added only when it applies. 120 records, 3
// of them passing the filter, and 7 held back by a pause give 共120条记录，显示3条；已暂停，新记录7条（继续后显示）.
void MonitorWindow::updateCounts() {
    QString text = Tr::tr("共%1条记录").arg(store_.size());
    if (model_.filter() != TrafficModel::Filter::All || !model_.textFilter().isEmpty())
        text += Tr::tr("，显示%1条").arg(model_.rowCount());
    if (store_.dropped() > 0)
        text += Tr::tr("，最早的%1条已丢弃（最多保留%2条）")
                    .arg(store_.dropped())
                    .arg(store_.capacity());
    if (model_.paused())
        text += Tr::tr("；已暂停，新记录%1条（继续后显示）").arg(model_.pending());
    if (counts_->text() != text)
        counts_->setText(text);
}

void MonitorWindow::copySelected() {
    // The selection comes in no promised order; sorting puts the lines in table order, so rows
    // picked as 5 then 2 are copied as 2, 5.
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const QModelIndex& row : rows)
        lines << model_.rowText(row.row());
    // An empty selection leaves the clipboard and the note as they were.
    if (lines.isEmpty())
        return;
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    note_->setFullText(Tr::tr("已复制%1行").arg(lines.size()));
}

void MonitorWindow::copyShown() {
    QStringList lines{model_.headerText()};
    for (int row = 0; row < model_.rowCount(); ++row)
        lines << model_.rowText(row);
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The title line is not counted: 3 rows make 4 lines and the note says 3. With no rows the
    // titles alone are copied and it says 0.
    note_->setFullText(Tr::tr("已复制%1行").arg(lines.size() - 1));
}

void MonitorWindow::exportRows() {
    const QString name =
        Tr::tr("通信记录-%1.jsonl")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    auto* dialog =
        new PathDialog(PathDialog::Mode::Save, Tr::tr("导出通信记录"),
                       QDir(defaultFileFolder()).filePath(name), jsonLinesFileType(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { exportTo(dialog->path()); });
    dialog->open();
}

void MonitorWindow::exportTo(const QString& path) {
    // The records are copied here (their bytes are shared, not copied); the lines are made and
    // written on the file writer, so a full store does not stall the window.
    std::vector<StoredRecord> rows;
    rows.reserve(std::size_t(model_.rowCount()));
    for (int row = 0; row < model_.rowCount(); ++row)
        if (const StoredRecord* s = model_.record(row))
            rows.push_back(*s);
    // Taken after the loop, as rows without a record are skipped, and before the lambda below
    // moves the vector away.
    const qsizetype count = qsizetype(rows.size());
    note_->setFullText(Tr::tr("正在导出%1条…").arg(count));
    // The first lambda works only on its own path and rows and never touches the window, since it
    // runs off the UI thread. The string it returns reaches the second as error; empty means
    // success.
    writeOffThread(
        this,
        [path, rows = std::move(rows)]() -> QString {
            // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed
            // export leaves an earlier file of that name as it was. A failed write needs no check
            // of its own: it makes commit() return false.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return file.errorString();
            for (const StoredRecord& s : rows)
                file.write(trafficJsonLine(s.record, s.wallMs));
            if (!file.commit())
                return file.errorString();
            return {};
        },
        [this, path, count](const QString& error) {
            // The path goes in last, or together with the error in one two-argument arg(), so a %
            // sequence in a file name is not taken for a placeholder.
            note_->setFullText(
                error.isEmpty()
                    ? Tr::tr("已导出%1条到 %2").arg(count).arg(QDir::toNativeSeparators(path))
                    : Tr::tr("导出失败：%1（%2）").arg(QDir::toNativeSeparators(path), error));
        });
}

TrafficMonitor::TrafficMonitor(Engine& engine, QWidget* mainWindow)
    : QObject(mainWindow), mainWindow_(mainWindow) {
    connect(&engine, &Engine::traffic, this,
            [this](const TrafficRecord& r) { store_.append(r, clock_.wallMs(r.tick)); });
}

void TrafficMonitor::show() {
    // A closed window is only hidden and is used again; the QPointer goes null if it has been
    // deleted, and a new window then shows the same store.
    if (!window_)
        window_ = new MonitorWindow(store_, mainWindow_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace velqo
