#pragma once

// The main window (dialog 102, "RK20/RK60参数设置软件"): owns the serial link and the engine,
// runs port selection, holds the pages in a tab control, dispatches Set and Query to the
// visible page, runs the start-up query chain and asks before closing.

#include "port_dialog.h"
#include "scheduler.h"
#include "serial_link.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class QLabel;

class QPushButton;
class QTabWidget;

namespace velqo {

class CDLG6;
class Engine;
class Page;

class CVelqoDlg final : public QDialog {
    Q_OBJECT
public:
    enum Tab { CommTab = 0, ServerTab, IoTab, RtuTab, DebugTab, LanTab, TabCount };

    CVelqoDlg(Notifier& notifier, CDLGUart::Options portOptions, QWidget* parent = nullptr);
    ~CVelqoDlg() override;

    // Window start: runs the port-selection dialog; the window shows once it closes with OK.
    void start();

    SerialLink& link() { return link_; }
    Engine& engine() { return *engine_; }
    CDLGUart* portDialog() const { return portDialog_; }
    QTabWidget* tabs() const { return tabs_; }
    Page* page(Tab tab) const { return pages_[tab].get(); }
    CDLG6* lanView() const { return lanView_; }
    bool lanFlag() const { return lanFlag_; }
    QString versionLabelText() const;
    // The close question while it is up.
    QMessageBox* closeQuestion() const { return closeQuestion_; }

    void dispatchSet();
    void dispatchQuery();
    void showAbout();

    // "M12..." devices have the LAN tab.
    static bool hasLan(const QString& mcuVersion);

signals:
    // The start-up chain ended: completed (every page read) or stopped at a failing page.
    void startupChainEnded(bool completed);
    // The program should end: the port dialog was cancelled or closing was confirmed.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
#ifdef Q_OS_WIN
    void showEvent(QShowEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void onPortDialogFinished(int result);
    void createPages();
    void insertTabs(const QString& mcuVersion, const QString& userProgramVersion);
    void startChain();
    void chainTick();
    void askToClose();

    Notifier& notifier_;
    CDLGUart::Options portOptions_;
    SerialLink link_;
    QtScheduler scheduler_;
    std::unique_ptr<Engine> engine_;

    QTabWidget* tabs_ = nullptr;
    QPushButton* setButton_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    std::array<QWidget*, TabCount> containers_{};
    std::array<std::unique_ptr<Page>, TabCount> pages_;
    CDLG6* lanView_ = nullptr;
    bool lanFlag_ = false;

    QPointer<CDLGUart> portDialog_;
    QPointer<QMessageBox> closeQuestion_;
    bool closeConfirmed_ = false;
    bool systemMenuAdded_ = false; // Windows: the About entry is in the system menu

    QTimer chainTimer_; // timers 1..5: 10 ms watch on PageStatus
    std::vector<Tab> chain_;
    size_t chainPos_ = 0;
    bool chainStartPending_ = false;
};

} // namespace velqo
