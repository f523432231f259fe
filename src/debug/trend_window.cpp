/*
 * Draws the stored samples as live line charts and runs the controls around them: sampling period,
 * pause, channel check boxes and CSV export. The sampler drives it by signals: a sample goes into
 * the store, then the status line and the whole chart are brought up to date, while a missed read
 * changes just the status line. Sampling starts on a show or on leaving pause and stops on a close
 * or on pause, and none of these touches the stored rows. An export works on a copy of the rows
 * away from this thread, so sampling can go on meanwhile.
 */
#include "trend_window.h"

#include "elided_label.h"
#include "engine.h"
#include "file_writer.h"
#include "path_dialog.h"
#include "tr.h"
#include "trend_csv.h"
#include "trend_sampler.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace velqo {

namespace {

// A plot a few screens wide: 2 points per run of rows, 1000 runs, per channel.
constexpr std::size_t kPlotPoints = 2000;
constexpr double kDefaultPeriodS = 1.0;
// Eight colours told apart on white (the chart theme has five and would repeat them).
constexpr QRgb kChannelColours[kAnalogueCount] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2,
                                                  0x59a14f, 0x9c755f, 0xb07aa1, 0xff9da7};

// Gives local time, although rows hold UTC milliseconds.
QString clockText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace

TrendWindow::TrendWindow(Engine& engine, std::function<QString()> stationText, QWidget* parent)
    : QWidget(parent, Qt::Window), sampler_(new TrendSampler(
                                       engine, std::move(stationText),
                                       [] { return QDateTime::currentMSecsSinceEpoch(); }, this)),
      period_(new QDoubleSpinBox(this)), pause_(new QPushButton(Tr::tr("暂停"), this)),
      export_(new QPushButton(Tr::tr("导出…"), this)), chart_(new QChart),
      timeAxis_(new QDateTimeAxis), valueAxis_(new QValueAxis),
      status_(new ElidedLabel(this, Qt::ElideRight)), exportStatus_(new ElidedLabel(this)),
      folder_(defaultFileFolder()) {
    setWindowTitle(Tr::tr("趋势"));
    setAccessibleName(Tr::tr("趋势"));
    resize(900, 560);

    auto* periodLabel = new QLabel(Tr::tr("周期（秒）"), this);
    periodLabel->setBuddy(period_);
    period_->setAccessibleName(Tr::tr("周期"));
    period_->setRange(kTrendPeriodMinMs / 1000.0, kTrendPeriodMaxMs / 1000.0);
    period_->setSingleStep(0.5);
    period_->setDecimals(1);
    period_->setValue(kDefaultPeriodS);
    // Set by hand because the box gets its value before its signal is connected. Rounded, not cut,
    // since tenths of a second have no exact binary form; 1.0 s gives 1000 ms.
    sampler_->setPeriodMs(int(std::lround(kDefaultPeriodS * 1000)));
    connect(period_, &QDoubleSpinBox::valueChanged, this,
            [this](double s) { sampler_->setPeriodMs(int(std::lround(s * 1000))); });

    pause_->setAccessibleName(Tr::tr("暂停"));
    pause_->setCheckable(true);
    pause_->setAutoDefault(false);
    connect(pause_, &QPushButton::toggled, this, &TrendWindow::setPaused);
    export_->setAccessibleName(Tr::tr("导出…"));
    export_->setAutoDefault(false);
    connect(export_, &QPushButton::clicked, this, &TrendWindow::exportCsv);

    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
    timeAxis_->setTickCount(7);
    valueAxis_->setLabelFormat(QStringLiteral("%.2f"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);

    auto* controls = new QHBoxLayout;
    controls->addWidget(periodLabel);
    controls->addWidget(period_);
    controls->addWidget(pause_);
    controls->addWidget(export_);
    controls->addSpacing(16);
    for (int k = 0; k < kAnalogueCount; ++k) {
        const QString name = QStringLiteral("AI%1").arg(k);
        auto* series = new QLineSeries;
        series->setName(name);
        chart_->addSeries(series);
        // The pen comes after addSeries so that it replaces the colour the chart theme hands out.
        // attachAxis likewise needs the series and both axes to be in the chart already.
        series->setPen(QPen(QColor(kChannelColours[k]), 2));
        series->attachAxis(timeAxis_);
        series->attachAxis(valueAxis_);
        series_[k] = series;

        auto* box = new QCheckBox(name, this);
        box->setAccessibleName(name);
        box->setChecked(true);
        QPixmap swatch(12, 12);
        swatch.fill(series->color());
        box->setIcon(QIcon(swatch));
        // Connected after setChecked(true), so building the row causes no redraws. Hiding the
        // series alone would not be enough: redraw() also fits the value axis to the channels
        // still checked.
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
            series_[k]->setVisible(on);
            redraw();
        });
        shown_[k] = box;
        controls->addWidget(box);
    }
    controls->addStretch(1);

    // The view takes ownership of the chart, which already owns its axes and series.
    auto* view = new QChartView(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 240);

    // The status lines are named by what they say, as a screen reader reads a label.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportStatus_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(exportStatus_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(view, 1);
    layout->addLayout(statusRow);

    connect(sampler_, &TrendSampler::sampled, this, &TrendWindow::add);
    connect(sampler_, &TrendSampler::missed, this, &TrendWindow::missed);
    // With no rows yet, this just gives both axes their placeholder ranges.
    redraw();
}

TrendWindow::~TrendWindow() = default;

void TrendWindow::open() {
    // The window goes when the main window is hidden (a lost port, the program's end), not
    // left on the screen over a window that is gone; a minimised main window leaves it.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr; host && !host_) {
        // Remembering the host keeps later calls from installing the filter again.
        host_ = host;
        host->installEventFilter(this);
    }
    show();
    raise();
    activateWindow();
}

// A spontaneous hide comes from the window system, as on minimising, and is ignored. For a hide
// made by the program, close() leads to closeEvent(), which stops the sampler. The event is passed
// on, so the host still handles it.
bool TrendWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Hide && !event->spontaneous())
        close();
    return QWidget::eventFilter(watched, event);
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Being restored from minimised is spontaneous too, and sampling was not stopped for it. A
    // pause outlasts closing and showing again.
    if (event->spontaneous() || pause_->isChecked())
        return;
    if (store_.size() == 0)
        status_->setFullText(Tr::tr("正在读取…"));
    sampler_->start();
}

void TrendWindow::closeEvent(QCloseEvent* event) {
    sampler_->stop();
    QWidget::closeEvent(event);
}

// Leaving pause while the window is hidden starts nothing; showEvent() does that at the next show.
void TrendWindow::setPaused(bool paused) {
    if (paused) {
        sampler_->stop();
        status_->setFullText(Tr::tr("已暂停，已存 %1 行").arg(store_.size()));
    } else if (isVisible()) {
        status_->setFullText(Tr::tr("正在读取…，已存 %1 行").arg(store_.size()));
        sampler_->start();
    }
}

void TrendWindow::add(qint64 timeMs, const AnalogueValues& values) {
    // Appended first, so that the row count shown below includes this sample.
    store_.append({timeMs, values});
    missedInRow_ = 0;
    status_->setFullText(
        Tr::tr("最近读取 %1，已存 %2 行").arg(clockText(timeMs)).arg(store_.size()));
    redraw();
}

void TrendWindow::missed(const QString& reason) {
    // Nothing but add() sets this back to zero, so a run of misses keeps counting across a pause
    // or a close.
    ++missedInRow_;
    // What a technician at the cable needs: when it last failed, why, that it keeps trying,
    // and how long the gap in the curve has grown.
    status_->setFullText(Tr::tr("%1 %2 下个周期再试（连续 %3 次），已存 %4 行")
                             .arg(clockText(QDateTime::currentMSecsSinceEpoch()), reason)
                             .arg(missedInRow_)
                             .arg(store_.size()));
}

// Rebuilds the curves from the store each time instead of adding one point, because a thinning or
// a row inserted at an earlier time can change points already drawn.
void TrendWindow::redraw() {
    const auto& rows = store_.rows();
    if (rows.empty()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(now - 60'000),
                            QDateTime::fromMSecsSinceEpoch(now));
        valueAxis_->setRange(0, 10);
        return;
    }
    // lo and hi mean nothing until any is set; the first finite value sets both, so the range is
    // not forced to include 0.
    float lo = 0, hi = 0;
    bool any = false;
    for (int k = 0; k < kAnalogueCount; ++k) {
        if (!shown_[k]->isChecked()) {
            series_[k]->clear();
            continue;
        }
        QList<QPointF> points;
        for (const TrendPoint& p : store_.plot(k, kPlotPoints)) {
            // A NaN or infinity would spoil the axis range. The curve joins the points on either
            // side of it directly.
            if (!std::isfinite(p.value))
                continue;
            points.append(QPointF(double(p.timeMs), double(p.value)));
            lo = any ? std::min(lo, p.value) : p.value;
            hi = any ? std::max(hi, p.value) : p.value;
            any = true;
        }
        series_[k]->replace(points);
    }
    const qint64 first = rows.front().timeMs;
    // Keeps the range from being empty: a single row at time t is shown on t to t + 1000 ms.
    const qint64 last = std::max(rows.back().timeMs, first + 1000);
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(first),
                        QDateTime::fromMSecsSinceEpoch(last));
    // Reached when no box is checked or no value is finite; the time axis above still follows the
    // rows.
    if (!any) {
        valueAxis_->setRange(0, 10);
        return;
    }
    // Ticks 1, 2 or 5 times a power of ten apart, about five of them, the range on ticks.
    const double span = std::max(double(hi) - double(lo), 0.1);
    // The floor of 0.1 on the span keeps log10 away from zero for a flat curve. Values from 1.2 to
    // 9.1 span 7.9: magnitude 1, and step 1 would need 7.9 intervals, over the limit of 6, so step
    // 2 is taken and the axis runs from 0 to 10 with 6 ticks.
    const double magnitude = std::pow(10.0, std::floor(std::log10(span / 5)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (span / (m * magnitude) <= 6) {
            step = m * magnitude;
            break;
        }
    const double from = std::floor(double(lo) / step) * step;
    // A flat curve lying on a tick would give an empty range. With all values 0 the step is 0.02
    // and the axis runs from 0 to 0.02.
    const double to = std::max(std::ceil(double(hi) / step) * step, from + step);
    valueAxis_->setRange(from, to);
    // Rounded because the quotient may fall just short of a whole number; one more tick than
    // intervals.
    valueAxis_->setTickCount(int(std::lround((to - from) / step)) + 1);
}

void TrendWindow::exportCsv() {
    const QString name =
        Tr::tr("趋势-%1.csv")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    auto* dialog = new PathDialog(PathDialog::Mode::Save, Tr::tr("导出趋势"),
                                  QDir(folder_).filePath(name), csvFileType(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not block, so samples still arrive while it is open, and the export takes
    // the rows present on acceptance. Its deletion on close is deferred, so path() can still be
    // read here.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { writeCsv(dialog->path()); });
    dialog->open();
}

void TrendWindow::writeCsv(const QString& path) {
    // The rows as they are now; formatting 86 400 rows and the file's fsync run on the writer.
    const std::vector<TrendRow> rows = store_.rows();
    const QString shown = QDir::toNativeSeparators(path);
    exportStatus_->setFullText(Tr::tr("正在导出 %1 行…").arg(rows.size()));
    // The job holds its own copies of path and rows and uses no member of the window.
    writeOffThread(
        this,
        [path, rows]() -> QString {
            const QByteArray csv = trendCsv(rows);
            QSaveFile file(path);
            // QSaveFile writes to a temporary file and replaces the target on commit(), so a
            // failed export leaves an existing file as it was. An empty result means success.
            if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
                return file.errorString();
            return {};
        },
        [this, path, shown, count = rows.size()](const QString& error) {
            if (!error.isEmpty()) {
                exportStatus_->setFullText(Tr::tr("无法导出到 %1：%2").arg(shown, error));
                return;
            }
            // Moved only after a successful export, so the next dialog starts in the last folder
            // that worked. The count was captured with the rows, as the store may have grown
            // since.
            folder_ = QFileInfo(path).absolutePath();
            exportStatus_->setFullText(Tr::tr("已导出 %1 行到 %2").arg(count).arg(shown));
        });
}

} // namespace velqo
