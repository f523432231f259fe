#pragma once

// 通信监视: every record of the engine's traffic since the window was made, in a table newest
// at the bottom, with a filter, a text filter (查找), 暂停, 清除, 复制, 全部复制 and 导出…. The
// records are kept from the start (the port dialog's handshake too) whether or not the window is
// open; the window is non-modal and stays open beside the pages.

#include "traffic_model.h"
#include "traffic_store.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velqo {

class ElidedLabel;
class Engine;

class MonitorWindow final : public QWidget {
    Q_OBJECT
public:
    MonitorWindow(TrafficStore& store, QWidget* parent = nullptr);

    TrafficModel& model() { return model_; }
    QTableView* table() const { return table_; }
    // The selected rows as text, one a line, the cells separated by tabs; to the clipboard.
    void copySelected();
    // Every row shown (the filters applied), after a line of the column titles, the same way.
    void copyShown();
    void exportRows();
    // Writes the rows the table shows as JSON Lines; the status line says how it went.
    void exportTo(const QString& path);

private:
    void updateCounts();

    TrafficStore& store_;
    TrafficModel model_;
    QTableView* table_;
    QComboBox* filter_;
    QLineEdit* find_;
    QPushButton* pause_;
    QLabel* counts_;
    ElidedLabel* note_;
    bool followEnd_ = true;
};

// The records of one main window, and its 通信监视 window once asked for.
class TrafficMonitor final : public QObject {
    Q_OBJECT
public:
    TrafficMonitor(Engine& engine, QWidget* mainWindow);

    TrafficStore& store() { return store_; }
    // Shows the window (made on first use) and brings it to the front.
    void show();
    MonitorWindow* window() const { return window_; }

private:
    QWidget* mainWindow_;
    TrafficStore store_;
    QPointer<MonitorWindow> window_;
    TickClock clock_;
};

} // namespace velqo
