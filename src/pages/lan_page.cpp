/*
 * Shows a LanRecord in the page's controls and gathers one back from them. Query replies and
 * snapshots both enter through show() and leave through record(), so the controls are the only
 * copy of the values. The constructor fills the lists and puts the digit and bound rules on the
 * ports. Read-only state follows the user's choice in a protocol list and not the values shown.
 */
#include "lan_page.h"

#include "device_snapshot.h"

#include "read_only_reason.h"

#include "ctrl_id.h"
#include "numeric_edit.h"
#include "tr.h"
#include "ui_lan_page.h"

namespace velqo {

namespace {

// Control ids of dialog 138.
constexpr int kProtocol1List = 1004;
constexpr int kProtocol2List = 1005;
constexpr int kOwnIpEdit = 1010;
constexpr int kMaskEdit = 1011;
constexpr int kGatewayEdit = 1012;
constexpr int kTargetIp1Edit = 1013;
constexpr int kPort1Edit = 1015;
constexpr int kTargetIp2Edit = 1017;
constexpr int kPort2Edit = 1018;

} // namespace

CDLG6::CDLG6(Notifier& notifier, QWidget* parent) : PageView(parent), ui_(std::make_unique<Ui::CDLG6>()) {
    ui_->setupUi(this);

    for (QComboBox* l : {ui_->protocol1Combo, ui_->protocol2Combo}) {
        // An item's index is the protocol byte sent, so the items must stay in the order of the
        // kLan codes.
        l->addItems(trShown(kLanProtocolItems));
        l->setCurrentIndex(kLanTcpServer);
    }
    setCtrlId(ui_->protocol1Combo, kProtocol1List);
    setCtrlId(ui_->protocol2Combo, kProtocol2List);
    setCtrlId(ui_->ownIpEdit, kOwnIpEdit);
    setCtrlId(ui_->maskEdit, kMaskEdit);
    setCtrlId(ui_->gatewayEdit, kGatewayEdit);
    setCtrlId(ui_->targetIp1Edit, kTargetIp1Edit);
    setCtrlId(ui_->port1Edit, kPort1Edit);
    setCtrlId(ui_->targetIp2Edit, kTargetIp2Edit);
    setCtrlId(ui_->port2Edit, kPort2Edit);

    makeNumericEdit(ui_->port1Edit, kPortMax, notifier);
    makeNumericEdit(ui_->port2Edit, kPortMax, notifier);

    // activated is the user's choice only; a selection made by show() does not emit it.
    connect(ui_->protocol1Combo, &QComboBox::activated, this,
            [this](int index) { applyChannelRule(1, index); });
    connect(ui_->protocol2Combo, &QComboBox::activated, this,
            [this](int index) { applyChannelRule(2, index); });
}

// Defined here because unique_ptr needs the complete Ui::CDLG6 to delete it, and the header only
// declares that type.
CDLG6::~CDLG6() = default;

// Takes the edit texts unchecked; encodeLan converts them. Read-only edits are read too, so a
// closed channel's target and port are still sent.
LanRecord CDLG6::record() const {
    LanRecord r;
    r.protocol1 = ui_->protocol1Combo->currentIndex();
    r.protocol2 = ui_->protocol2Combo->currentIndex();
    r.targetIp1 = ui_->targetIp1Edit->text();
    r.port1 = ui_->port1Edit->text();
    r.targetIp2 = ui_->targetIp2Edit->text();
    r.port2 = ui_->port2Edit->text();
    r.ownIp = ui_->ownIpEdit->text();
    r.mask = ui_->maskEdit->text();
    r.gateway = ui_->gatewayEdit->text();
    return r;
}

void CDLG6::show(const LanRecord& r) {
    // An index outside the list (kNoSelection) leaves it without a selection.
    const auto select = [](QComboBox* list, int index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    };
    select(ui_->protocol1Combo, r.protocol1);
    select(ui_->protocol2Combo, r.protocol2);
    ui_->targetIp1Edit->setText(r.targetIp1);
    // setText emits textChanged, so the port's bound rule also sees this value and keeps it as the
    // last good text when it is within the bound.
    ui_->port1Edit->setText(r.port1);
    ui_->targetIp2Edit->setText(r.targetIp2);
    ui_->port2Edit->setText(r.port2);
    ui_->ownIpEdit->setText(r.ownIp);
    ui_->maskEdit->setText(r.mask);
    ui_->gatewayEdit->setText(r.gateway);
}

// Channel 1 selects the first pair of edits and any other number the second. Index 4
// (kLanChannelOff) locks the pair; 0..3 unlock it.
void CDLG6::applyChannelRule(int channel, int index) {
    const bool readOnly = index == kLanChannelOff;
    QLineEdit* target = channel == 1 ? ui_->targetIp1Edit : ui_->targetIp2Edit;
    QLineEdit* port = channel == 1 ? ui_->port1Edit : ui_->port2Edit;
    const QString unlock = Tr::tr("通道关闭时不用目标地址和端口；选择其他工作模式后可编辑");
    setReadOnlyFor(target, readOnly, unlock);
    setReadOnlyFor(port, readOnly, unlock);
}

void CDLG6::fromSnapshot(const DeviceSnapshot& s) {
    show(s.lan);
}

void CDLG6::intoSnapshot(DeviceSnapshot& s) const {
    s.lan = record();
}

} // namespace velqo
