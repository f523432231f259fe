#pragma once

// The main window (dialog 102, "RK20/RK60参数设置软件"): owns the device link and the engine,
// runs port selection, holds the pages in a tab control, dispatches Set and Query to the
// visible page, runs the start-up query chain and asks before closing.

#include "page_table.h"
#include "startup_chain.h"
#include "port_dialog.h"
#include "profile_actions.h"
#include "session_backup.h"
#include "scheduler.h"
#include "monitor_window.h"
#include "status_bar.h"
#include "port_link.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <memory>
#include <vector>

class QLabel;

class QPushButton;
class QTabWidget;

namespace velqo {

class ChangedMarker;
class LineGuard;
class ConnectionState;
class Engine;

class CVelqoDlg final : public QDialog {
    Q_OBJECT
public:
    CVelqoDlg(Notifier& notifier, CDLGUart::Options portOptions, QWidget* parent = nullptr);
    ~CVelqoDlg() override;

    // Window start: runs the port-selection dialog; the window shows once it closes with OK.
    void start();
    // Offline editing (velqo --offline [PROFILE], 离线编辑 in the port dialog): the window with
    // no device, its pages filled from the profile (empty without one; the profile's model
    // decides which tabs there are), 保存配置 writing them; 连接设备 then connects, refuses a
    // device of another model and shows the diff dialog to write what differs.
    void startOffline(const QString& profilePath);
    bool offline() const { return offline_; }

    PortLink& link() { return link_; }
    Engine& engine() { return *engine_; }
    CDLGUart* portDialog() const { return portDialog_; }
    QTabWidget* tabs() const { return tabs_; }
    // The page of the current tab; null on a tab whose page this version does not have.
    Page* currentPage() const;
    QString versionLabelText() const;
    ChangedMarker& changedMarker() { return *changed_; }
    // The close question while it is up.
    QMessageBox* closeQuestion() const { return closeQuestion_; }

    SessionBackup& sessionBackup() { return *backup_; }
    // Identified and the port not lost since.
    bool connectedToDevice() const;
    ProfileActions& profileActions() { return *profiles_; }
    TrafficMonitor& trafficMonitor() { return *monitor_; }
    StatusBar& statusBar() { return *status_; }

    // The current page's set, after the session's backup.
    void dispatchSet();
    void dispatchQuery();
    void showAbout();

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
    // The port dialog that has just finished (none when it was already taken), deleted later.
    CDLGUart* takePortDialog();
    static DeviceIdentity identified(const CDLGUart& dialog);
    void onPortDialogFinished(int result);
    std::vector<QWidget*> pageViews() const;
    // 重新连接: the port dialog over the window; the window is connected again once it closes
    // with OK, and reads the pages afresh only for another device.
    // 断开: the port closed, the pages kept as they are, locked until 连接设备.
    void disconnectPort();
    void enterOffline(const QString& profilePath);
    void connectedFromOffline(const DeviceIdentity& device);
    void reconnect();
    void onReconnectFinished(int result);
    void anotherDevice(const DeviceIdentity& device);
    void restoreTabs();
    void showVersions(const DeviceIdentity& device);
    void createPages();
    void insertTabs(const DeviceIdentity& device);
    // announce: "已完成查询" at its end (not when the pages are read again after a profile's
    // write, whose own box has said what was written).
    void startChain(bool announce = true);
    void updateButtons();
    void chainEnded(bool completed);
    void syncTick();
    void askToClose();
    // The settings in use, for the diagnostics bundle: "name: value" each.
    QStringList settingsInUse() const;

    Notifier& notifier_;
    CDLGUart::Options portOptions_;
    PortLink link_;
    QtScheduler scheduler_;
    std::unique_ptr<Engine> engine_;

    QTabWidget* tabs_ = nullptr;
    QPushButton* setButton_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QPushButton* saveProfileButton_ = nullptr;
    QPushButton* loadProfileButton_ = nullptr;
    SessionBackup* backup_ = nullptr;
    ConnectionState* connection_ = nullptr;
    ProfileActions* profiles_ = nullptr;
    ChangedMarker* changed_ = nullptr;
    TrafficMonitor* monitor_ = nullptr;
    StatusBar* status_ = nullptr;
    LineGuard* lineGuard_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    std::vector<QWidget*> bottomRow_; // left to right
    QLabel* statusLabel_ = nullptr;
    std::vector<PageEntry> table_;
    std::vector<std::unique_ptr<Page>> pages_; // by table entry; null where no page is made
    std::vector<QWidget*> containers_;         // by table entry: the page's area in the tabs

    QPointer<CDLGUart> portDialog_;
    QPointer<QMessageBox> closeQuestion_;
    bool closeConfirmed_ = false;
    bool connected_ = false; // the port dialog closed with OK: the window is up
    bool offline_ = false;   // offline editing: no device since the window came up
    bool systemMenuAdded_ = false; // Windows: the About entry is in the system menu

    StartupChain* chain_ = nullptr;
    bool chainAnnounces_ = true;

    QTimer syncTimer_; // timer 100: values carried between pages
    std::map<std::string, QVariant> lastShared_; // the on-change values the last tick passed on
};

} // namespace velqo
