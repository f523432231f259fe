#include "main_window.h"
#include "elided_label.h"
#include "reconnect_check.h"
#include "staged_paint.h"
#include "outcome_texts.h"

#include "about_dialog.h"
#include "backup_store.h"
#include "bundle_export.h"
#include "line_guard.h"
#include "question_box.h"
#include "settings_file.h"
#include "translation.h"
#include "changed_marker.h"
#include "connection_state.h"
#include "ctrl_id.h"
#include "engine.h"
#include "tab_keys.h"
#include "device_identity.h"
#include "profile.h"
#include "page_view.h"
#include "file_errors.h"
#include "input_file.h"
#include "tr.h"
#include "view_snapshot.h"
#include "window_geometry.h"

#include <QCloseEvent>
#include <QDir>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velqo {

namespace {

// The white page area of a tab: the page 20 px below the tabs, following the window's size.
QWidget* makeContainer(QWidget* page) {
    auto* box = new QWidget;
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::white);
    box->setPalette(pal);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 20, 0, 0);
    grid->addWidget(page, 0, 0);
    return box;
}

// A tab whose page this version does not have yet.
QWidget* makeAbsentPage() {
    auto* label = new QLabel(Tr::tr("此页面尚未提供"));
    label->setEnabled(false);
    return label;
}

} // namespace

CVelqoDlg::CVelqoDlg(Notifier& notifier, CDLGUart::Options portOptions, QWidget* parent)
    : QDialog(parent), notifier_(notifier), portOptions_(std::move(portOptions)),
      engine_(std::make_unique<Engine>(link_, scheduler_)), table_(pageTable()) {
    link_.setOptions(portOptions_.link);
    setWindowTitle(Tr::tr("RK20/RK60参数设置软件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    setCtrlId(tabs_, 1000);
    setButton_ = new QPushButton(Tr::tr("设置"), this);
    setButton_->setObjectName(QStringLiteral("setButton"));
    setCtrlId(setButton_, 1001);
    queryButton_ = new QPushButton(Tr::tr("查询"), this);
    queryButton_->setObjectName(QStringLiteral("queryButton"));
    setCtrlId(queryButton_, 1002);
    versionLabel_ = new QLabel(this);
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
    setCtrlId(versionLabel_, 1051);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    setCtrlId(statusLabel_, 1052);
    statusLabel_->hide();
    // The template's buttons 1, 2 and 1003 ("确定", "取消", "更改串口") are hidden and do nothing.
    for (const auto& [id, text] : {std::pair{1, QT_TRANSLATE_NOOP("velqo", "确定")},
                                   {2, QT_TRANSLATE_NOOP("velqo", "取消")},
                                   {1003, QT_TRANSLATE_NOOP("velqo", "更改串口")}}) {
        auto* hidden = new QPushButton(trShown(QString::fromUtf8(text)), this);
        setCtrlId(hidden, id);
        hidden->setAutoDefault(false);
        hidden->hide();
    }
    auto* about = new QPushButton(Tr::tr("关于"), this);
    about->setObjectName(QStringLiteral("aboutButton"));
    about->setAutoDefault(false);
    setButton_->setAutoDefault(false);
    queryButton_->setAutoDefault(false);
    saveProfileButton_ = new QPushButton(Tr::tr("保存配置…"), this);
    loadProfileButton_ = new QPushButton(Tr::tr("加载配置…"), this);
    for (QPushButton* b : {saveProfileButton_, loadProfileButton_}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    backup_ = new SessionBackup(*engine_, notifier_, this);
    changed_ = new ChangedMarker(this);
    lineGuard_ = new LineGuard(*engine_, link_, notifier_, portOptions_.settingsPath, this);
    profiles_ = new ProfileActions(*engine_, notifier_, *backup_, this,
                                   {[this] { return pageViews(); }, [this] { startChain(false); },
                                    [this] { return changed_->changedCount(); }, lineGuard_});
    connection_ = new ConnectionState(*engine_, this);
    connect(connection_, &ConnectionState::reconnectRequested, this, &CVelqoDlg::reconnect);
    connect(connection_, &ConnectionState::disconnectRequested, this, &CVelqoDlg::disconnectPort);

    monitor_ = new TrafficMonitor(*engine_, this);
    auto* monitorButton = new QPushButton(Tr::tr("通信监视"), this);
    monitorButton->setObjectName(QStringLiteral("monitorButton"));
    monitorButton->setAccessibleName(monitorButton->text());
    monitorButton->setAutoDefault(false);
    connect(monitorButton, &QPushButton::clicked, monitor_, &TrafficMonitor::show);
    status_ = new StatusBar(*engine_, this);
    // Followed to the device's new line: the status bar and the port text show it, and what
    // identified it there (the station may have been set too) is the window's device.
    connect(lineGuard_, &LineGuard::followed, this,
            [this](const LineSettings&, const IdentifyResult& r) {
                const DeviceIdentity device{r.mcuVersion, r.userProgramVersion, r.station};
                backup_->setDevice(device);
                status_->setConnection(link_.description(), link_.settings(), device);
                showVersions(device);
            });
    connect(lineGuard_, &LineGuard::lost, this, [this] {
        connection_->setLost(link_.description());
        status_->setDisconnected(link_.description());
    });
    connect(backup_, &SessionBackup::backupSaved, status_, &StatusBar::backupSaved);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(versionLabel_, 1);
    bottom->addWidget(connection_->disconnectButton());
    bottom->addWidget(about);
    bottom->addWidget(monitorButton);
    bottom->addSpacing(24);
    bottom->addWidget(saveProfileButton_);
    bottom->addWidget(loadProfileButton_);
    bottom->addWidget(setButton_);
    bottom->addWidget(queryButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    layout->addWidget(status_);
    // The lost port's line and its button (重新连接, 连接设备) stand in the status bar's message
    // row, which has room for them: in the bottom row they made the window wider than its pages.
    connection_->label()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    status_->addToMessageRow(connection_->label(), 1);
    status_->addToMessageRow(connection_->button());
    bottomRow_ = {connection_->disconnectButton(), about, monitorButton, saveProfileButton_,
                  loadProfileButton_, setButton_, queryButton_, connection_->button()};
    addTabSwitchKeys(this, tabs_);
    setButtonKey(queryButton_, QKeySequence(Qt::Key_F5));
    setButtonKey(saveProfileButton_, QKeySequence(Qt::CTRL | Qt::Key_S));
    setButtonKey(loadProfileButton_, QKeySequence(Qt::CTRL | Qt::Key_O));
    setButtonKey(monitorButton, QKeySequence(Qt::CTRL | Qt::Key_M));

    connect(setButton_, &QPushButton::clicked, this, &CVelqoDlg::dispatchSet);
    connect(queryButton_, &QPushButton::clicked, this, &CVelqoDlg::dispatchQuery);
    connect(about, &QPushButton::clicked, this, &CVelqoDlg::showAbout);
    connect(saveProfileButton_, &QPushButton::clicked, profiles_, &ProfileActions::save);
    connect(loadProfileButton_, &QPushButton::clicked, profiles_, &ProfileActions::load);
    // The buttons follow the one busy signal: no second exchange while one runs.
    connect(engine_.get(), &Engine::busyChanged, this, &CVelqoDlg::updateButtons);
    connect(&link_, &DeviceLink::failed, this, [this](const QString&) {
        const Message lost = messages::warning(
            Tr::tr("通信串口已断开：%1。请重新选择串口。").arg(link_.description()));
        if (!connected_ || portDialog_) {
            notifier_.notify(lost); // the port dialog is still up and starts over by itself
            return;
        }
        // The window stays as it is, locked until 重新连接: the exchange under way ends
        // without a message of its own (its give-up would be a second box about the same loss).
        chain_->stop();
        engine_->abort();
        connection_->setLost(link_.description());
        status_->setDisconnected(link_.description());
        notifier_.notify(lost);
    });

    chain_ = new StartupChain(*engine_, scheduler_, this);
    connect(chain_, &StartupChain::stepStarted, this, [this](int number, int count, const QString& name) {
        status_->chainStep(number, count, name);
    });
    connect(chain_, &StartupChain::pageRead, this, [this](Page* page) { changed_->baseline(page->view()); });
    connect(chain_, &StartupChain::ended, this, &CVelqoDlg::chainEnded);
    syncTimer_.setInterval(100);
    connect(&syncTimer_, &QTimer::timeout, this, &CVelqoDlg::syncTick);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (Page* p = currentPage(); p && p->hooks().selected)
            p->hooks().selected();
        updateButtons();
    });
    resize(720, 560);
    rememberGeometry(this);
}

CVelqoDlg::~CVelqoDlg() {
    chain_->stop();
    syncTimer_.stop();
    engine_->abort(); // nothing may call into the pages once they go
    delete portDialog_;
}

void CVelqoDlg::start() {
    createPages();
    CDLGUart::Options options = portOptions_;
    options.offlineButton = true;
    portDialog_ = new CDLGUart(link_, *engine_, notifier_, options);
    portDialog_->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(portDialog_, &QDialog::finished, this, &CVelqoDlg::onPortDialogFinished);
    portDialog_->show();
}

CDLGUart* CVelqoDlg::takePortDialog() {
    CDLGUart* dialog = std::exchange(portDialog_, nullptr);
    if (dialog)
        dialog->deleteLater(); // after its handler: its identity is read there
    return dialog;
}

DeviceIdentity CVelqoDlg::identified(const CDLGUart& dialog) {
    return {dialog.mcuVersion(), dialog.userProgramVersion(), dialog.station()};
}

void CVelqoDlg::onPortDialogFinished(int result) {
    CDLGUart* dialog = takePortDialog();
    if (!dialog)
        return;
    if (result == CDLGUart::kOffline) {
        link_.close();
        enterOffline(QString());
        return;
    }
    if (result != QDialog::Accepted) {
        // Cancelled: the program ends without asking.
        link_.close();
        closeConfirmed_ = true;
        emit ended();
        return;
    }
    connected_ = true;
    const DeviceIdentity device = identified(*dialog);
    status_->setConnection(link_.description(), link_.settings(), device);
    insertTabs(device);
    startChain();
    syncTimer_.start();
    // The first show lays out and paints the whole window: a turn of the event loop of its
    // own, after the first query has been armed.
    const auto pending = dialog->pendingMessage();
    QTimer::singleShot(1, this, [this, pending] {
        showInSteps(this, currentPage() ? currentPage()->view() : nullptr);
        if (pending)
            notifier_.notify(*pending);
    });
}

std::vector<QWidget*> CVelqoDlg::pageViews() const {
    std::vector<QWidget*> views;
    for (const auto& p : pages_)
        if (p)
            views.push_back(p->view());
    return views;
}

bool CVelqoDlg::connectedToDevice() const {
    return connected_ && connection_->connected();
}

void CVelqoDlg::startOffline(const QString& profilePath) {
    createPages();
    enterOffline(profilePath);
}

void CVelqoDlg::enterOffline(const QString& profilePath) {
    connected_ = true;
    offline_ = true;
    DeviceIdentity device;
    std::optional<Profile> profile;
    if (!profilePath.isEmpty()) {
        // Checked whole as 加载配置… checks it; the model it was taken from is the window's.
        const InputFile file = readInputFile(profilePath);
        QStringList errors;
        if (const QString error = openForReadingError(profilePath); !error.isEmpty())
            errors << error;
        else if (!file.error.isEmpty())
            errors << file.error;
        else if (auto read = readProfile(file.bytes); std::holds_alternative<QStringList>(read))
            errors = std::get<QStringList>(read);
        else
            profile = std::get<Profile>(std::move(read));
        if (profile) {
            device = {profile->source.mcu, profile->source.userProgram,
                      quint8(profile->source.station.value_or(0))};
            errors = profileMismatch(*profile, device, false);
            if (!errors.isEmpty())
                profile.reset();
        }
        if (!errors.isEmpty()) {
            device = {};
            notifier_.notify(messages::warning(
                Tr::tr("配置文件 %1 不能使用，页面为空：\n%2")
                    .arg(QDir::toNativeSeparators(profilePath), errors.join(u'\n'))));
        }
    }
    insertTabs(device);
    if (profile) {
        const DeviceSnapshot values = profile->onto(DeviceSnapshot{});
        for (QWidget* view : pageViews())
            if (auto* page = qobject_cast<PageView*>(view))
                page->fromSnapshot(values);
    }
    connection_->setOffline();
    status_->setOffline();
    syncTimer_.start();
    updateButtons();
    QTimer::singleShot(1, this, [this] { showInSteps(this, currentPage() ? currentPage()->view() : nullptr); });
}

void CVelqoDlg::connectedFromOffline(const DeviceIdentity& device) {
    // A device of another model cannot take what the pages hold.
    const QString want = modelCode(backup_->device().mcuVersion);
    const QString have = modelCode(device.mcuVersion);
    if (!want.isEmpty() && want != have) {
        link_.close();
        connection_->holdAgain();
        notifier_.notify(messages::warning(
            Tr::tr("设备的型号（单片机：%1）与离线编辑的型号（%2）不同，不能写入；页面保持不变。")
                .arg(device.mcuVersion, backup_->device().mcuVersion)));
        return;
    }
    offline_ = false;
    connection_->setConnected();
    status_->setConnection(link_.description(), link_.settings(), device);
    // The device's own pages (a LAN tab or not), what the pages show compared with it.
    restoreTabs();
    insertTabs(device);
    updateButtons();
    profiles_->compareShownWithDevice();
}

void CVelqoDlg::disconnectPort() {
    if (portDialog_ || !connection_->connected() || engine_->busy())
        return;
    chain_->stop();
    const QString port = link_.description();
    link_.close();
    connection_->setDisconnected(port);
    status_->setDisconnected(port, true);
}

void CVelqoDlg::reconnect() {
    if (portDialog_ || connection_->connected())
        return;
    CDLGUart::Options options = portOptions_;
    if (!connection_->lostPort().isEmpty())
        options.selectPort = connection_->lostPort();
    if (!options.selectPort.isEmpty() && !options.extraPorts.contains(options.selectPort))
        options.extraPorts.prepend(options.selectPort); // a typed path, or a port gone
    connection_->letGo();
    portDialog_ = new CDLGUart(link_, *engine_, notifier_, options, this);
    portDialog_->setWindowModality(Qt::WindowModal);
    connect(portDialog_, &QDialog::finished, this, &CVelqoDlg::onReconnectFinished);
    portDialog_->show();
}

void CVelqoDlg::onReconnectFinished(int result) {
    CDLGUart* dialog = takePortDialog();
    if (!dialog)
        return;
    if (result != QDialog::Accepted) {
        link_.close();
        connection_->holdAgain();
        return;
    }
    const DeviceIdentity now = identified(*dialog);
    if (offline_) {
        connectedFromOffline(now);
        return;
    }
    status_->setConnection(link_.description(), link_.settings(), now);
    const auto pending = dialog->pendingMessage();
    auto decide = [this, now, pending](bool same) {
        if (pending)
            notifier_.notify(*pending);
        if (same) {
            connection_->setConnected();
            showVersions(now);
            return;
        }
        anotherDevice(now);
    };
    // Another model, or another station number (another unit, or this one renumbered behind
    // the window's back), is another device: its pages are read, so the debug page's 站点号
    // follows the station identified.
    checkSameDevice(*engine_, notifier_, backup_->device(), connection_->mac(), now, decide);
}

void CVelqoDlg::anotherDevice(const DeviceIdentity& device) {
    const auto shown = backup_->lastRead();
    const bool typed = !shown || *shown != snapshotFromViews(pageViews());
    auto readAfresh = [this, device] {
        connection_->setConnected();
        backup_->reset();
        restoreTabs();
        insertTabs(device);
        startChain();
    };
    const QString text = Tr::tr("已连接到另一台设备（单片机：%1）。").arg(device.mcuVersion);
    if (!typed) {
        notifier_.notify(
            {text + Tr::tr("将重新读取参数。"), Tr::tr("提示"), Message::Icon::Information});
        readAfresh();
        return;
    }
    velqo::ask(this,
               {QMessageBox::Question, Tr::tr("另一台设备"),
                text + Tr::tr("重新读取参数将丢失页面上尚未设置的值，是否重新读取？"), {}, false},
               readAfresh, [this, device] {
                   // The pages keep what they show; 设置 writes it to this device.
                   connection_->setConnected();
                   backup_->reset();
                   backup_->setDevice(device);
                   showVersions(device);
               });
}

void CVelqoDlg::restoreTabs() {
    // Tabs an earlier device did not have come back in the table's order; insertTabs then takes
    // out what this device does not have.
    int at = 0;
    for (size_t i = 0; i < table_.size(); ++i) {
        if (tabs_->indexOf(containers_[i]) < 0)
            tabs_->insertTab(at, containers_[i], table_[i].tabText);
        ++at;
    }
}

void CVelqoDlg::createPages() {
    // The pages, the tabs and a first off-screen rendering are made while the port dialog is up,
    // so that nothing heavy (widget creation, layout, glyph caches) runs between identification
    // and the first query.
    for (const PageEntry& entry : table_) {
        pages_.push_back(entry.make ? entry.make(*engine_, notifier_) : nullptr);
        QWidget* view = pages_.back() ? pages_.back()->view() : makeAbsentPage();
        containers_.push_back(makeContainer(view));
        if (pages_.back() && pages_.back()->hasSet())
            changed_->track(view);
        tabs_->addTab(containers_.back(), entry.tabText);
    }
    // Tab runs through the tabs, the current page, then the bottom row as the screen shows it,
    // left to right: the row goes to the end of the chain, behind the pages just added.
    QWidget* last = previousInFocusChain();
    for (QWidget* b : bottomRow_) {
        if (b != last)
            QWidget::setTabOrder(last, b);
        last = b;
    }
    versionLabel_->setText(Tr::tr("单片机：\t用户程序："));
    layout()->activate();
    grab();
}

void CVelqoDlg::insertTabs(const DeviceIdentity& device) {
    backup_->setDevice(device);
    for (size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].present(device))
            continue;
        // The page of an absent tab still exists, hidden, and the chain reads it.
        tabs_->removeTab(tabs_->indexOf(containers_[i]));
        containers_[i]->setParent(tabs_);
        containers_[i]->hide();
    }
    for (const auto& page : pages_)
        if (page && page->hooks().identified)
            page->hooks().identified(device);
    tabs_->setCurrentIndex(0);
    showVersions(device);
}

void CVelqoDlg::showVersions(const DeviceIdentity& device) {
    versionLabel_->setText(
        Tr::tr("单片机：%1\t用户程序：%2").arg(device.mcuVersion, device.userProgramVersion));
}

QString CVelqoDlg::versionLabelText() const {
    return versionLabel_->text();
}

Page* CVelqoDlg::currentPage() const {
    QWidget* current = tabs_->currentWidget();
    for (size_t i = 0; i < containers_.size(); ++i)
        if (containers_[i] == current)
            return pages_[i].get();
    return nullptr;
}

void CVelqoDlg::updateButtons() {
    // 设置 and 查询 act on the current page: on one without such an exchange (调试功能) they
    // are disabled, as they are while any exchange runs.
    const bool idle = !engine_->busy();
    const Page* p = currentPage();
    setButton_->setEnabled(idle && p && p->hasSet());
    queryButton_->setEnabled(idle && p && p->hasQuery());
    for (QPushButton* b : {saveProfileButton_, loadProfileButton_})
        b->setEnabled(idle);
    // Offline: the pages are saved as a profile; nothing goes to a device, and the buttons
    // that would say so.
    if (offline_)
        saveProfileButton_->setEnabled(true);
    const QString why = offline_ ? Tr::tr("离线编辑：没有连接设备，点击“连接设备”连接后可用") : QString();
    for (QPushButton* b : {setButton_, queryButton_, loadProfileButton_}) {
        const QString key = b->shortcut().isEmpty()
                                ? QString()
                                : Tr::tr("快捷键：%1").arg(b->shortcut().toString(QKeySequence::NativeText));
        b->setToolTip(why.isEmpty() ? key : key.isEmpty() ? why : why + u'\n' + key);
    }
}

void CVelqoDlg::startChain(bool announce) {
    chainAnnounces_ = announce;
    std::vector<StartupChain::Step> steps;
    for (size_t i = 0; i < table_.size(); ++i)
        if (table_[i].inChain() && pages_[i] && pages_[i]->hasQuery())
            steps.push_back({pages_[i].get(), table_[i].tabText});
    chain_->start(std::move(steps));
}

void CVelqoDlg::chainEnded(bool completed) {
    status_->chainEnded();
    if (completed && chainAnnounces_)
        notifier_.notify({Tr::tr("已完成查询"), Tr::tr("完成"), Message::Icon::Question});
    emit startupChainEnded(completed);
}

void CVelqoDlg::syncTick() {
    SyncTick tick;
    for (const auto& page : pages_)
        if (page && page->hooks().publish)
            page->hooks().publish(tick);
    tick.dropUnchanged(lastShared_);
    for (const auto& page : pages_)
        if (page && page->hooks().receive)
            page->hooks().receive(tick);
}

void CVelqoDlg::dispatchSet() {
    if (Page* p = currentPage(); p && p->hasSet() && !engine_->busy())
        backup_->beforeWrite([this, p] {
            auto done = [this, p](const Outcome& o) {
                if (o.accepted)
                    changed_->baseline(p->view());
            };
            const Exchange planned = p->describeSet();
            if (planned.steps.empty())
                return; // refused, and said so
            if (lineGuard_->movesOf(planned).empty()) {
                p->StartSet(done);
                return;
            }
            // It moves the line the window talks on: asked first, written last, followed.
            lineGuard_->ask(lineGuard_->movesOf(planned), [this, p, done] {
                p->StartSet(done, [this](Exchange& e) {
                    lineGuard_->guard(e, lineGuard_->movesOf(e));
                    return true;
                });
            });
        });
}

void CVelqoDlg::dispatchQuery() {
    if (Page* p = currentPage())
        p->StartQuery([this, p](const Outcome& o) {
            if (o.accepted)
                changed_->baseline(p->view());
        });
}

QStringList CVelqoDlg::settingsInUse() const {
    const bool fixed = engine_->timing() == Timing::Fixed;
    return {
        QStringLiteral("port and line: %1").arg(status_->portText()),
        QStringLiteral("device: %1").arg(status_->deviceText()),
        QStringLiteral("connected: %1")
            .arg(!connected_ ? QStringLiteral("no")
                 : connection_->lostPort().isEmpty()
                     ? QStringLiteral("yes")
                     : QStringLiteral("no, lost %1").arg(connection_->lostPort())),
        QStringLiteral("last exchange: %1").arg(status_->lastText()),
        QStringLiteral("counters: %1").arg(status_->countersText()),
        QStringLiteral("timing: %1")
            .arg(fixed ? QStringLiteral("fixed timers (--spec-timing)")
                       : QStringLiteral("fast (a reply taken when whole)")),
        QStringLiteral("language: %1")
            .arg(installedLanguage() == Language::English ? QStringLiteral("en")
                                                          : QStringLiteral("zh")),
        QStringLiteral("settings file: %1").arg(QDir::toNativeSeparators(settingsFilePath())),
        QStringLiteral("backup folder: %1").arg(QDir::toNativeSeparators(backupFolder())),
    };
}

void CVelqoDlg::showAbout() {
    auto* about = new CAboutDlg(this, [this](QWidget* over) {
        exportDiagnosticsBundle(over, monitor_->store(), settingsInUse());
    });
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void CVelqoDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(Tr::tr("关于 Velqo(&A)..."), this, &CVelqoDlg::showAbout);
    menu.exec(event->globalPos());
}

#ifdef Q_OS_WIN
// The About entry in the window's system menu, command 16.
constexpr UINT kAboutCommand = 0x0010;

void CVelqoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (systemMenuAdded_)
        return;
    systemMenuAdded_ = true;
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (menu) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const QString about = Tr::tr("关于 Velqo(&A)...");
        AppendMenuW(menu, MF_STRING, kAboutCommand, reinterpret_cast<LPCWSTR>(about.utf16()));
    }
}

bool CVelqoDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kAboutCommand) {
        showAbout();
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif

void CVelqoDlg::askToClose() {
    if (closeQuestion_)
        return;
    const int unsaved = changed_->changedCount();
    closeQuestion_ = velqo::ask(
        this,
        {QMessageBox::Warning, Tr::tr("关闭软件"), Tr::tr("是否关闭软件？"),
         unsaved ? Tr::tr("有%1项修改尚未写入设备。").arg(unsaved) : QString(), false},
        [this] {
            closeConfirmed_ = true;
            chain_->stop();
            syncTimer_.stop();
            engine_->abort();
            hide();
            emit ended();
        });
}

void CVelqoDlg::closeEvent(QCloseEvent* event) {
    if (closeConfirmed_) {
        event->accept();
        return;
    }
    event->ignore();
    askToClose();
}

void CVelqoDlg::reject() {
    // Escape asks the same question as the close box.
    if (!closeConfirmed_)
        askToClose();
}

} // namespace velqo
