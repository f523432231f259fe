#pragma once

// "趋势": a window beside the main window that plots AI0..AI7 against time, read every period
// the user picks, with one check box per channel, 暂停 and 导出… (CSV). Reads run while the
// window is open and not paused; the rows stay when it is closed and shown again.

#include "trend_store.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QChart;
class QDateTimeAxis;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace velqo {

class ElidedLabel;
class Engine;
class TrendSampler;

class TrendWindow final : public QWidget {
    Q_OBJECT
public:
    // parent: the debug page; the window goes with it.
    TrendWindow(Engine& engine, std::function<QString()> stationText, QWidget* parent);
    ~TrendWindow() override;

    // Shows the window (raised, when it is open already) and starts reading unless paused.
    void open();

    const TrendStore& store() const { return store_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void add(qint64 timeMs, const AnalogueValues& values);
    void missed(const QString& reason);
    void setPaused(bool paused);
    void redraw();
    void exportCsv();
    void writeCsv(const QString& path);

    TrendStore store_;
    TrendSampler* sampler_;
    QDoubleSpinBox* period_;
    QPushButton* pause_;
    QPushButton* export_;
    std::array<QCheckBox*, kAnalogueCount> shown_{};
    std::array<QLineSeries*, kAnalogueCount> series_{};
    QChart* chart_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* valueAxis_;
    ElidedLabel* status_;
    ElidedLabel* exportStatus_;
    int missedInRow_ = 0;
    QString folder_;
    QPointer<QWidget> host_; // the main window, watched for its hiding
};

} // namespace velqo
