#include "comm_page.h"

#include "device_snapshot.h"

#include "ctrl_id.h"
#include "numeric_edit.h"
#include "read_only_reason.h"
#include "text.h"
#include "tr.h"
#include "ui_comm_page.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace velqo {

namespace {

void fill(QComboBox* list, const QStringList& items, int initial) {
    list->addItems(items);
    list->setCurrentIndex(initial);
}

void enable(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets)
        w->setEnabled(enabled);
}

} // namespace

CDLG1::CDLG1(Notifier& notifier, QWidget* parent)
    : PageView(parent), ui_(std::make_unique<Ui::CDLG1>()) {
    ui_->setupUi(this);
    const std::pair<QWidget*, int> ids[] = {
        {ui_->baud1Combo, 1004},      {ui_->baud2Combo, 1005},       {ui_->baud3Combo, 1006},
        {ui_->format1Combo, 1007},    {ui_->format2Combo, 1008},     {ui_->format3Combo, 1009},
        {ui_->cloudServerCheck, 1031}, {ui_->groupEdit, 1010},       {ui_->stationEdit, 1011},
        {ui_->modbusEdit, 1012},      {ui_->terminalEdit, 1013},     {ui_->optOutCheck, 1014},
        {ui_->tcpRadio, 1015},        {ui_->udpRadio, 1016},         {ui_->autoIpCheck, 1017},
        {ui_->localIpEdit, 1018},     {ui_->maskEdit, 1019},         {ui_->gatewayEdit, 1020},
        {ui_->dnsEdit, 1021},         {ui_->editButton, 1001},       {ui_->channel1Check, 1022},
        {ui_->channel2Check, 1023},   {ui_->protocol1Combo, 1024},   {ui_->protocol2Combo, 1025},
        {ui_->target1Edit, 1026},     {ui_->target2Edit, 1027},      {ui_->port1Edit, 1028},
        {ui_->port2Edit, 1029},       {ui_->macEdit, 1030},
    };
    for (const auto& [w, id] : ids)
        setCtrlId(w, id);

    for (QComboBox* l : {ui_->baud1Combo, ui_->baud2Combo, ui_->baud3Combo})
        fill(l, kBaudItems, 8);
    for (QComboBox* l : {ui_->format1Combo, ui_->format2Combo, ui_->format3Combo})
        fill(l, kFormatItems, 0);
    for (QComboBox* l : {ui_->protocol1Combo, ui_->protocol2Combo})
        fill(l, kChannelProtocolItems, 1);
    // TCP and UDP exclude each other once one is checked; both start unchecked.
    auto* protocol = new QButtonGroup(this);
    protocol->addButton(ui_->tcpRadio);
    protocol->addButton(ui_->udpRadio);

    makeNumericEdit(ui_->groupEdit, kGroupMax, notifier);
    makeNumericEdit(ui_->stationEdit, kStationMax, notifier, Tr::tr("站点号不允许大于65535。"));
    makeNumericEdit(ui_->port1Edit, kPortMax, notifier);
    makeNumericEdit(ui_->port2Edit, kPortMax, notifier);

    // clicked and activated come from the user only; what show*() sets emits neither.
    connect(ui_->optOutCheck, &QCheckBox::clicked, this, &CDLG1::applyOptOutRule);
    connect(ui_->autoIpCheck, &QCheckBox::clicked, this, &CDLG1::applyAutoIpRule);
    connect(ui_->channel1Check, &QCheckBox::clicked, this, [this] { applyChannelRule(1); });
    connect(ui_->channel2Check, &QCheckBox::clicked, this, [this] { applyChannelRule(2); });
    connect(ui_->cloudServerCheck, &QCheckBox::clicked, this, &CDLG1::applyCloudServerRule);
    connect(ui_->editButton, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {ui_->maskEdit, ui_->gatewayEdit, ui_->dnsEdit})
            setReadOnlyFor(e, false, {});
    });
    // Read-only for good: what the device or another field decides.
    setReadOnlyFor(ui_->modbusEdit, true, Tr::tr("由站点号决定（站点号的低字节），修改站点号即可"));
    setReadOnlyFor(ui_->terminalEdit, true, Tr::tr("终端ID由设备提供，不可修改"));
    setReadOnlyFor(ui_->macEdit, true, Tr::tr("MAC地址由设备提供，不可修改"));
    for (QLineEdit* e : {ui_->maskEdit, ui_->gatewayEdit, ui_->dnsEdit})
        setReadOnlyFor(e, true, pressToEdit(ui_->editButton->text()));
    connect(ui_->protocol1Combo, &QComboBox::activated, this,
            [this](int index) { applyServerModeRule(1, index); });
    connect(ui_->protocol2Combo, &QComboBox::activated, this,
            [this](int index) { applyServerModeRule(2, index); });
    connect(ui_->stationEdit, &QLineEdit::textChanged, this, &CDLG1::checkStation);

    // Beside the Modbus address while it is 0, in its row, so that no row is added and the
    // page keeps its height: a short text, the whole sentence as its name and tooltip.
    broadcastWarning_ = new QLabel(Tr::tr("广播地址，调试功能无法访问"), ui_->cloudGroup);
    broadcastWarning_->setObjectName(QStringLiteral("broadcastWarning"));
    const QString whole = Tr::tr("MODBUS地址将为0（广播地址），调试功能无法访问该设备。");
    broadcastWarning_->setAccessibleName(whole);
    broadcastWarning_->setToolTip(whole);
    QPalette warn = broadcastWarning_->palette();
    warn.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
    broadcastWarning_->setPalette(warn);
    int modbusRow = -1;
    QFormLayout::ItemRole role;
    ui_->cloudLayout->getWidgetPosition(ui_->modbusEdit, &modbusRow, &role);
    ui_->cloudLayout->removeWidget(ui_->modbusEdit);
    auto* modbusField = new QHBoxLayout;
    modbusField->setContentsMargins(0, 0, 0, 0);
    modbusField->addWidget(ui_->modbusEdit, 1);
    modbusField->addWidget(broadcastWarning_);
    ui_->cloudLayout->setLayout(modbusRow, QFormLayout::FieldRole, modbusField);
    broadcastWarning_->hide();
}

CDLG1::~CDLG1() = default;

CloudRecord CDLG1::cloud() const {
    CloudRecord r;
    r.baud1 = ui_->baud1Combo->currentIndex();
    r.format1 = ui_->format1Combo->currentIndex();
    r.station = ui_->stationEdit->text();
    r.modbusAddress = ui_->modbusEdit->text();
    r.cloudServer = ui_->cloudServerCheck->isChecked();
    r.terminalId = ui_->terminalEdit->text();
    r.group = ui_->groupEdit->text();
    r.tcp = ui_->tcpRadio->isChecked();
    return r;
}

NetRecord CDLG1::net() const {
    NetRecord r;
    r.mac = ui_->macEdit->text();
    r.autoIp = ui_->autoIpCheck->isChecked();
    r.channel1 = ui_->channel1Check->isChecked();
    r.channel2 = ui_->channel2Check->isChecked();
    r.localIp = ui_->localIpEdit->text();
    r.mask = ui_->maskEdit->text();
    r.gateway = ui_->gatewayEdit->text();
    r.dns = ui_->dnsEdit->text();
    r.protocol1 = ui_->protocol1Combo->currentIndex();
    r.protocol2 = ui_->protocol2Combo->currentIndex();
    r.target1 = ui_->target1Edit->text();
    r.port1 = ui_->port1Edit->text();
    r.target2 = ui_->target2Edit->text();
    r.port2 = ui_->port2Edit->text();
    return r;
}

PortRecord CDLG1::port() const {
    return {ui_->baud2Combo->currentIndex(), ui_->format2Combo->currentIndex(),
            ui_->baud3Combo->currentIndex(), ui_->format3Combo->currentIndex(),
            ui_->optOutCheck->isChecked()};
}

void CDLG1::showCloud(const CloudRecord& r) {
    ui_->baud1Combo->setCurrentIndex(r.baud1);
    ui_->format1Combo->setCurrentIndex(r.format1);
    ui_->stationEdit->setText(r.station);
    ui_->modbusEdit->setText(r.modbusAddress);
    ui_->cloudServerCheck->setChecked(r.cloudServer);
    ui_->terminalEdit->setText(r.terminalId);
    ui_->groupEdit->setText(r.group);
    (r.tcp ? ui_->tcpRadio : ui_->udpRadio)->setChecked(true);
}

void CDLG1::showNet(const NetRecord& r) {
    ui_->macEdit->setText(r.mac);
    ui_->autoIpCheck->setChecked(r.autoIp);
    ui_->channel1Check->setChecked(r.channel1);
    ui_->channel2Check->setChecked(r.channel2);
    ui_->localIpEdit->setText(r.localIp);
    ui_->maskEdit->setText(r.mask);
    ui_->gatewayEdit->setText(r.gateway);
    ui_->dnsEdit->setText(r.dns);
    ui_->protocol1Combo->setCurrentIndex(r.protocol1);
    ui_->protocol2Combo->setCurrentIndex(r.protocol2);
    ui_->target1Edit->setText(r.target1);
    ui_->port1Edit->setText(r.port1);
    ui_->target2Edit->setText(r.target2);
    ui_->port2Edit->setText(r.port2);
}

void CDLG1::showPort(const PortRecord& r) {
    ui_->baud2Combo->setCurrentIndex(r.baud2);
    ui_->format2Combo->setCurrentIndex(r.format2);
    ui_->baud3Combo->setCurrentIndex(r.baud3);
    ui_->format3Combo->setCurrentIndex(r.format3);
    ui_->optOutCheck->setChecked(r.cloudOptOut);
}

void CDLG1::applyQueryRules() {
    applyOptOutRule();
    applyAutoIpRule();
    applyChannelRule(1);
    applyChannelRule(2);
    applyCloudServerRule();
}

void CDLG1::showModbusAddress(const QString& station) {
    ui_->modbusEdit->setText(QString::number(modbusAddressOf(station)));
}

bool CDLG1::cloudOptOut() const {
    return ui_->optOutCheck->isChecked();
}

QString CDLG1::stationText() const {
    return ui_->stationEdit->text();
}

void CDLG1::applyOptOutRule() {
    enable({ui_->groupEdit, ui_->stationEdit, ui_->modbusEdit, ui_->tcpRadio, ui_->udpRadio,
                ui_->terminalEdit},
               !ui_->optOutCheck->isChecked());
}

void CDLG1::applyAutoIpRule() {
    const bool manual = !ui_->autoIpCheck->isChecked();
    enable({ui_->localIpEdit, ui_->maskEdit, ui_->gatewayEdit, ui_->dnsEdit, ui_->editButton},
               manual);
    if (manual)
        for (QLineEdit* e : {ui_->maskEdit, ui_->gatewayEdit, ui_->dnsEdit})
            setReadOnlyFor(e, true, pressToEdit(ui_->editButton->text()));
}

void CDLG1::applyChannelRule(int channel) {
    if (channel == 1)
        enable({ui_->protocol1Combo, ui_->target1Edit, ui_->port1Edit},
                   ui_->channel1Check->isChecked());
    else
        enable({ui_->protocol2Combo, ui_->target2Edit, ui_->port2Edit},
                   ui_->channel2Check->isChecked());
}

void CDLG1::applyCloudServerRule() {
    enable({ui_->optOutCheck, ui_->groupEdit, ui_->stationEdit, ui_->modbusEdit,
                ui_->tcpRadio, ui_->udpRadio, ui_->terminalEdit},
               ui_->cloudServerCheck->isChecked());
}

void CDLG1::applyServerModeRule(int channel, int index) {
    // A server channel listens: its target address and port are the peer's, not set here.
    const bool server = index == 0 || index == 2;
    QLineEdit* target = channel == 1 ? ui_->target1Edit : ui_->target2Edit;
    QLineEdit* port = channel == 1 ? ui_->port1Edit : ui_->port2Edit;
    const QString unlock = Tr::tr("服务器模式下不用目标地址和端口；选择客户端协议后可编辑");
    setReadOnlyFor(target, server, unlock);
    setReadOnlyFor(port, server, unlock);
}

void CDLG1::checkStation() {
    // The Modbus address follows the station number's low byte as it is typed.
    const qint32 low = modbusAddressOf(ui_->stationEdit->text());
    if (atoi32(ui_->modbusEdit->text()) != low)
        ui_->modbusEdit->setText(QString::number(low));
    broadcastWarning_->setVisible(broadcastAddress(ui_->stationEdit->text()));
}

bool CDLG1::broadcastWarningShown() const {
    return broadcastWarning_->isVisibleTo(this);
}

void CDLG1::keyPressEvent(QKeyEvent* event) {
    // Enter does nothing on this page either (Escape is the base's).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    PageView::keyPressEvent(event);
}

void CDLG1::fromSnapshot(const DeviceSnapshot& s) {
    showCloud(s.cloud);
    showNet(s.net);
    showPort(s.port);
}

void CDLG1::intoSnapshot(DeviceSnapshot& s) const {
    s.cloud = cloud();
    s.net = net();
    s.port = port();
}

} // namespace velqo
