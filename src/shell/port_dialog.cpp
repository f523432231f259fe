#include "port_dialog.h"
#include "outcome_texts.h"

#include "ctrl_id.h"
#include "engine.h"
#include "file_writer.h"
#include "port_link.h"
#include "settings_file.h"
#include "tr.h"
#include "ui_port_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QSerialPortInfo>
#include <QSignalBlocker>

#include <algorithm>

namespace velqo {

namespace {

// Selects the item whose stored text equals text exactly; keeps the selection otherwise.
void selectStored(QComboBox* list, const QString& text) {
    if (text.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toString() == text) {
            list->setCurrentIndex(i);
            return;
        }
}

QString stageText(Identifier::Stage stage) {
    switch (stage) {
    case Identifier::Stage::StationNumber:
        return Tr::tr("读取站点号");
    case Identifier::Stage::ModbusWrite:
        return Tr::tr("握手");
    case Identifier::Stage::Identity:
        return Tr::tr("读取单片机版本");
    case Identifier::Stage::UserProgramVersion:
        return Tr::tr("读取用户程序版本");
    }
    return {};
}

} // namespace

QStringList CDLGUart::baudItems() {
    return kBaudItems;
}

QStringList CDLGUart::formatItems() {
    return kFormatItems;
}

QString CDLGUart::settingsText(const QString& baud, const QString& format) {
    return baud + u',' + QString(format).replace(u'-', u',');
}

int CDLGUart::portNumber(const QString& portText) {
    // Like atoi on characters 3..5: leading digits only.
    int n = 0;
    for (int i = 3; i < qMin<qsizetype>(6, portText.size()) && portText[i].isDigit(); ++i)
        n = n * 10 + portText[i].digitValue();
    return n;
}

CDLGUart::CDLGUart(PortLink& link, Engine& engine, Notifier& notifier, Options options,
                   QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CDLGUart>()), options_(options), link_(link),
      engine_(engine),
      notifier_(notifier), settingsPath_(options.settingsPath) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setCtrlId(ui_->portList, 1004);
    setCtrlId(ui_->baudList, 1005);
    setCtrlId(ui_->formatList, 1006);
    setCtrlId(ui_->okButton, 1);
    setCtrlId(ui_->cancelButton, 2);
    ui_->detectButton->setObjectName(QStringLiteral("detectButton"));
    ui_->portList->setAccessibleName(Tr::tr("串口号"));
    ui_->portList->setEditable(true);
    ui_->portList->setInsertPolicy(QComboBox::NoInsert);
    ui_->baudList->setAccessibleName(Tr::tr("波特率"));
    ui_->formatList->setAccessibleName(Tr::tr("格式"));
    ui_->cancelButton->hide();
    ui_->stopButton->hide();
    fillLists(options);
    ui_->lineNote->setObjectName(QStringLiteral("lineNote"));
    connect(ui_->portList, &QComboBox::currentTextChanged, this, &CDLGUart::updateLineNote);
    updateLineNote();
    ui_->refreshButton->setAccessibleName(Tr::tr("刷新"));
    ui_->offlineButton->setVisible(options.offlineButton);
    connect(ui_->offlineButton, &QPushButton::clicked, this, [this] {
        if (ui_->okButton->isEnabled())
            done(kOffline);
    });
    connect(ui_->refreshButton, &QPushButton::clicked, this, &CDLGUart::refreshPorts);
    portWatch_.setInterval(500);
    connect(&portWatch_, &QTimer::timeout, this, [this] {
        // Not while the list is open or a port is in use: the items would move under the user.
        if (ui_->okButton->isEnabled() && !ui_->portList->view()->isVisible())
            refreshPorts();
    });
    if (options.systemPorts)
        portWatch_.start();

    closeTimer_.setSingleShot(true);
    closeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&closeTimer_, &QTimer::timeout, this, [this] {
        closeTimer_.stop();
        accept();
    });
    QTimer::singleShot(0, this, &CDLGUart::warmUpGlyphs);
    beginTimer_.setSingleShot(true);
    connect(&beginTimer_, &QTimer::timeout, this, &CDLGUart::beginIdentification);
    connect(ui_->okButton, &QPushButton::clicked, this, &CDLGUart::connectDevice);
    connect(ui_->stopButton, &QPushButton::clicked, this, &CDLGUart::stopIdentifying);
    connect(ui_->detectButton, &QPushButton::clicked, this, &CDLGUart::detectLine);
    // An unplugged adapter ends the attempt; the owner of the link reports it.
    connect(&link_, &DeviceLink::failed, this, [this] {
        cancelIdentification();
        setIdle(true);
        ui_->statusLabel->clear();
    });
    connect(&link_, &DeviceLink::opened, this, [this] {
        if (auto then = std::exchange(afterOpen_, nullptr))
            then();
    });
    connect(&link_, &DeviceLink::openFailed, this, &CDLGUart::onOpenFailed);
}

CDLGUart::~CDLGUart() = default;

QList<std::pair<QString, QString>> CDLGUart::systemPorts() const {
    if (!options_.systemPorts)
        return {};
    if (options_.listPorts)
        return options_.listPorts();
    QList<std::pair<QString, QString>> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        out.append({info.portName(), info.description()});
    return out;
}

namespace {

QString portItemText(const QString& name, const QString& description) {
    return description.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, description);
}

} // namespace

void CDLGUart::refreshPorts() {
    QList<std::pair<QString, QString>> items; // (shown, name), the system's then the given
    for (const auto& [name, description] : systemPorts())
        items.append({portItemText(name, description), name});
    for (const QStringList& more : {options_.extraPorts, addresses_})
        for (const QString& p : more)
            if (std::none_of(items.begin(), items.end(),
                             [&](const auto& i) { return i.second == p; }))
                items.append({p, p});
    QList<std::pair<QString, QString>> now;
    for (int i = 0; i < ui_->portList->count(); ++i)
        now.append({ui_->portList->itemText(i), ui_->portList->itemData(i).toString()});
    if (items == now)
        return;
    // What the box shows stays: a listed port by its name, a typed path as typed.
    const QString text = ui_->portList->currentText();
    const QString chosen = selectedPort();
    QSignalBlocker quiet(ui_->portList);
    ui_->portList->clear();
    for (const auto& [shown, name] : items)
        ui_->portList->addItem(shown, name);
    const int at = ui_->portList->findData(chosen);
    if (at >= 0)
        ui_->portList->setCurrentIndex(at);
    else
        ui_->portList->setEditText(text);
}

void CDLGUart::fillLists(const Options& options) {
    for (const auto& [name, description] : systemPorts())
        ui_->portList->addItem(portItemText(name, description), name);
    for (const QString& p : options.extraPorts)
        if (ui_->portList->findData(p) < 0)
            ui_->portList->addItem(p, p);
    const ProfileFile stored = ProfileFile::load(settingsPath_);
    // The network addresses connected to before, newest first, and one kept as the port that
    // is no longer among them.
    QStringList addresses =
        stored.value(kPortSection, kRecentAddressesKey).split(u';', Qt::SkipEmptyParts);
    addresses << stored.value(kPortSection, kPortNameKey);
    for (const QString& a : addresses)
        if (isNetworkPort(a) && !addresses_.contains(a))
            addresses_ << a;
    for (const QString& a : addresses_)
        if (ui_->portList->findData(a) < 0)
            ui_->portList->addItem(a, a);
    for (const QString& b : baudItems())
        ui_->baudList->addItem(b, b);
    for (const QString& f : formatItems())
        ui_->formatList->addItem(f, f);
    ui_->portList->setCurrentIndex(ui_->portList->count() > 0 ? 0 : -1);
    ui_->baudList->setCurrentIndex(baudItems().indexOf(QStringLiteral("115200")));
    ui_->formatList->setCurrentIndex(0);

    const ProfileFile& settings = stored;
    selectStored(ui_->portList, settings.value(kPortSection, kPortNameKey));
    selectStored(ui_->baudList, settings.value(kPortSection, kBaudKey));
    selectStored(ui_->formatList, settings.value(kPortSection, kFormatKey));
    if (!options.selectPort.isEmpty())
        selectStored(ui_->portList, options.selectPort);
}

QString CDLGUart::selectedPort() const {
    // A listed port by its name; otherwise the path as typed (e.g. /dev/serial/by-id/...).
    const QString text = ui_->portList->currentText().trimmed();
    const int i = ui_->portList->findText(text, Qt::MatchExactly);
    return i >= 0 ? ui_->portList->itemData(i).toString() : text;
}

void CDLGUart::updateLineNote() {
    const auto spec = parsePortSpec(selectedPort());
    const bool raw = spec && spec->kind == PortSpec::Kind::Tcp;
    const QString note =
        raw ? Tr::tr("原始TCP：设备的线路由串口服务器设置，波特率和格式只用于计算等待时间。")
            : QString();
    ui_->lineNote->setText(note);
    ui_->lineNote->setVisible(raw);
    ui_->baudList->setAccessibleDescription(note);
    ui_->formatList->setAccessibleDescription(note);
}

bool CDLGUart::identifying() const {
    return identifier_ && identifier_->running();
}

bool CDLGUart::detecting() const {
    return scanner_ && scanner_->running();
}

void CDLGUart::setIdle(bool idle) {
    ui_->portList->setEnabled(idle);
    ui_->baudList->setEnabled(idle);
    ui_->formatList->setEnabled(idle);
    ui_->okButton->setEnabled(idle);
    ui_->detectButton->setEnabled(idle);
    ui_->refreshButton->setEnabled(idle);
    ui_->offlineButton->setEnabled(idle);
    ui_->stopButton->setVisible(!idle);
    ui_->stopButton->setEnabled(!idle);
}

void CDLGUart::openPort(const QString& port, const QString& line, std::function<void()> then) {
    QString spec = port;
#ifdef Q_OS_WIN
    // A serial port by its number (COM1..COM1024); a network address as typed.
    if (!isNetworkPort(port)) {
        const int number = portNumber(port);
        spec = number >= 1 && number <= 1024 ? QStringLiteral("COM%1").arg(number) : QString();
    }
#endif
    afterOpen_ = std::move(then);
    setIdle(false);
    link_.open(spec, line);
}

void CDLGUart::onOpenFailed() {
    if (!afterOpen_)
        return;
    afterOpen_ = nullptr;
    setIdle(true);
    ui_->statusLabel->clear();
    // Another program on the port is said so; the user can close it and try again. A network
    // address that did not answer or refused is named with the reason.
    QString text = Tr::tr("无法打开当前通信串口！");
    switch (link_.openError()) {
    case DeviceLink::OpenError::HeldElsewhere:
        text = Tr::tr("无法打开当前通信串口！串口被占用。");
        break;
    case DeviceLink::OpenError::NoPermission:
        // The group that gives the right to the port, and how to join it.
        text += u'\n' + portOpenFailureText(false, true, link_.accessGroup(), {});
        break;
    case DeviceLink::OpenError::NoAnswer:
        text = Tr::tr("无法连接 %1：%2秒内无应答。").arg(link_.spec()).arg(kConnectTimeoutMs / 1000);
        break;
    case DeviceLink::OpenError::Refused:
        text = Tr::tr("无法连接 %1：连接被拒绝。").arg(link_.spec());
        break;
    case DeviceLink::OpenError::Other:
        if (link_.network())
            text = Tr::tr("无法连接 %1：%2").arg(link_.spec(), link_.errorString());
        break;
    }
    notifier_.notify(messages::warning(text));
}

void CDLGUart::connectDevice() {
    if (identifying() || detecting() || afterOpen_)
        return;
    const QString port = selectedPort();
    const QString baud = ui_->baudList->currentText();
    const QString format = ui_->formatList->currentText();
    ui_->statusLabel->setText(Tr::tr("正在连接设备……"));
    openPort(port, settingsText(baud, format), [this, port, baud, format] {
        // The settings file and the handshake follow on the next turn of the event loop, so
        // that opening the port, repainting the dialog and writing the file do not add up to
        // one stall.
        pendingSettings_ = {port, baud, format};
        beginTimer_.start(1);
    });
}

void CDLGUart::beginIdentification() {
    ProfileFile settings = ProfileFile::load(settingsPath_);
    settings.setValue(kPortSection, kPortNameKey, pendingSettings_[0]);
    settings.setValue(kPortSection, kBaudKey, pendingSettings_[1]);
    settings.setValue(kPortSection, kFormatKey, pendingSettings_[2]);
    if (isNetworkPort(pendingSettings_[0])) {
        QStringList recent = settings.value(kPortSection, kRecentAddressesKey)
                                 .split(u';', Qt::SkipEmptyParts);
        recent.removeAll(pendingSettings_[0]);
        recent.prepend(pendingSettings_[0]);
        settings.setValue(kPortSection, kRecentAddressesKey,
                          recent.mid(0, kRecentAddresses).join(u';'));
    }
    // Written off the UI thread: a save ends with fsync, which can take tens of milliseconds
    // while the handshake is starting. One writer keeps the saves in order.
    fileWriter().start([settings] {
        QString error;
        // The user's config folder may not be there yet; the current directory always is.
        QDir().mkpath(QFileInfo(settings.path()).absolutePath());
        if (!settings.save(&error))
            qWarning("settings file not written: %s", qPrintable(error));
    });

    mcuVersion_.clear();
    userProgramVersion_.clear();
    pending_.reset();
    identifier_ =
        std::make_unique<Identifier>(engine_, settings.value(kMcuSection, kMcuVersionKey));
    connect(identifier_.get(), &Identifier::progress, this, &CDLGUart::onProgress);
    connect(identifier_.get(), &Identifier::finished, this, &CDLGUart::onFinished);
    if (!identifier_->start()) {
        setIdle(true);
        ui_->statusLabel->clear();
    }
}

void CDLGUart::warmUpGlyphs() {
    // The status line's texts rendered once off screen while the dialog waits for the user:
    // the first rendering of CJK glyphs looks up the font and rasterises them, which would
    // otherwise stall the event loop right after OK.
    QString all = Tr::tr("正在连接设备……等待设备应答：（0123456789 次请求无应答）"
                         "已停止连接，端口已关闭。正在尝试 …（/）已停止自动检测，"
                         "已找到设备：单片机版本。请按确定连接。");
    for (auto stage : {Identifier::Stage::StationNumber, Identifier::Stage::ModbusWrite,
                       Identifier::Stage::Identity, Identifier::Stage::UserProgramVersion})
        all += stageText(stage);
    const QString shown = ui_->statusLabel->text();
    ui_->statusLabel->setText(all);
    grab();
    ui_->statusLabel->setText(shown);
}

void CDLGUart::onProgress(Identifier::Stage stage, int unanswered) {
    QString text = Tr::tr("等待设备应答：%1").arg(stageText(stage));
    if (unanswered > 0)
        text += Tr::tr("（%1 次请求无应答）").arg(unanswered);
    ui_->statusLabel->setText(text);
}

void CDLGUart::onFinished(const IdentifyResult& result) {
    // A dialog about to close keeps its lists disabled (enabled for its last 100 ms they would
    // flash back just before the main window shows); only 停止 has nothing left to stop.
    const bool closes = result.status == IdentifyResult::Status::Identified ||
                        result.status == IdentifyResult::Status::UserVersionMissing;
    if (closes)
        ui_->stopButton->setEnabled(false);
    else
        setIdle(true);
    ui_->statusLabel->clear();
    mcuVersion_ = result.mcuVersion;
    userProgramVersion_ = result.userProgramVersion;
    station_ = result.station;
    const auto message = messageFor(result, mcuCodesPlace(settingsPath_));
    switch (result.status) {
    case IdentifyResult::Status::Identified:
        closeTimer_.start(100);
        break;
    case IdentifyResult::Status::UserVersionMissing:
        // The dialog closes with OK; the main window shows the warning once it is up.
        pending_ = message;
        closeTimer_.start(100);
        break;
    case IdentifyResult::Status::McuRejected:
    case IdentifyResult::Status::UserVersionUnreadable:
    case IdentifyResult::Status::LineBusy:
        if (message)
            notifier_.notify(*message);
        break;
    }
}

void CDLGUart::cancelIdentification() {
    afterOpen_ = nullptr;
    beginTimer_.stop();
    identifier_.reset(); // destroying it stops it: no timer or gather is left behind
    scanner_.reset();
}

void CDLGUart::stopIdentifying() {
    const bool scan = detecting() || (afterOpen_ && detectOpening_);
    cancelIdentification();
    link_.close();
    setIdle(true);
    ui_->statusLabel->setText(scan ? Tr::tr("已停止自动检测，端口已关闭。")
                                   : Tr::tr("已停止连接，端口已关闭。"));
}

void CDLGUart::detectLine() {
    if (identifying() || detecting() || afterOpen_)
        return;
    const QString port = selectedPort();
    const auto spec = parsePortSpec(port);
    if (spec && spec->kind == PortSpec::Kind::Tcp) {
        // Raw TCP carries no line settings: the server's own decide.
        notifier_.notify(messages::warning(
            Tr::tr("经原始TCP（tcp://）连接时，设备的线路设置由串口服务器决定，无法自动检测。"
                   "请在服务器上设置，或改用 rfc2217:// 地址。")));
        return;
    }
    const std::vector<LineSettings> order = scanOrder();
    detectOpening_ = true;
    openPort(port, order.front().text(), [this, order] {
        detectOpening_ = false;
        scanner_ = std::make_unique<LineScanner>(
            engine_, [this](const LineSettings& l) { return link_.setLine(l); }, order);
        connect(scanner_.get(), &LineScanner::trying, this,
                [this](const LineSettings& l, int number, int count) {
                    ui_->statusLabel->setText(Tr::tr("正在尝试 %1 %2 …（%3/%4）")
                                                  .arg(l.baud)
                                                  .arg(formatItem(l))
                                                  .arg(number)
                                                  .arg(count));
                });
        connect(scanner_.get(), &LineScanner::finished, this, &CDLGUart::onScanFinished);
        if (!scanner_->start()) {
            scanner_.reset();
            link_.close();
            setIdle(true);
        }
    });
}

void CDLGUart::onScanFinished(const ScanResult& result) {
    // Closed until 确定, which opens it with the settings selected.
    link_.close();
    setIdle(true);
    if (result.status == ScanResult::Status::Found) {
        selectStored(ui_->baudList, QString::number(result.line.baud));
        selectStored(ui_->formatList, formatItem(result.line));
        ui_->statusLabel->setText(Tr::tr("已找到设备：%1 %2，单片机版本 %3。请按确定连接。")
                                      .arg(result.line.baud)
                                      .arg(formatItem(result.line), result.mcuVersion));
        return;
    }
    ui_->statusLabel->clear();
    if (result.status == ScanResult::Status::LineBusy) {
        notifier_.notify(messages::warning(lineBusyText(result.lineBusy.value_or(LineBusy{}))));
        return;
    }
    notifier_.notify(messages::warning(
        Tr::tr("自动检测失败：在全部 %1 种波特率和格式下设备均无应答。").arg(result.tried)));
}

void CDLGUart::reject() {
    cancelIdentification();
    closeTimer_.stop();
    QDialog::reject();
}

} // namespace velqo
