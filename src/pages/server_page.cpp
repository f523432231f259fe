#include "server_page.h"

#include "device_snapshot.h"

#include "ctrl_id.h"
#include "numeric_edit.h"
#include "packet_text.h"
#include "read_only_reason.h"
#include "text.h"
#include "tr.h"
#include "ui_server_page.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace velqo {

namespace {


// A box set to a query's value: no rule or conversion runs.
void setQuietly(QAbstractButton* box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

// Bytes in the notation of the group's hex box: hex text, or text up to the first zero byte.
QString shownText(const QByteArray& bytes, bool hex) {
    return hex ? BytesToHexText(bytes) : fromAnsiZ(bytes);
}

void setTexts(QLineEdit* packet, QLineEdit* response, const PacketGroup& g) {
    packet->setText(shownText(g.packet, g.hex));
    if (response)
        response->setText(shownText(g.response, g.hex));
}

} // namespace

CDLG2::CDLG2(Notifier& notifier, QWidget* parent)
    : PageView(parent), ui_(std::make_unique<Ui::CDLG2>()) {
    ui_->setupUi(this);
    Ui::CDLG2& u = *ui_;

    const std::pair<QWidget*, int> ids[] = {
        {u.stationEdit, 1010},
        {u.mainIpEdit, 1011},
        {u.mainPortEdit, 1012},
        {u.mainDomainEdit, 1013},
        {u.apnCheck, 1014},
        {u.tcpRadio, 1015},
        {u.udpRadio, 1016},
        {u.backupCheck, 1017},
        {u.apnEdit, 1018},
        {u.backupIpEdit, 1019},
        {u.backupPortEdit, 1020},
        {u.backupDomainEdit, 1021},
        {u.loginCheck, 1022},
        {u.loginHexCheck, 1023},
        {u.heartbeatCheck, 1024},
        {u.heartbeatHexCheck, 1025},
        {u.loginPacketEdit, 1026},
        {u.loginResponseEdit, 1027},
        {u.loginFailuresEdit, 1028},
        {u.loginIntervalEdit, 1029},
        {u.heartbeatPacketEdit, 1030},
        {u.heartbeatResponseEdit, 1031},
        {u.heartbeatFailuresEdit, 1032},
        {u.heartbeatIntervalEdit, 1033},
        {u.headerCheck, 1034},
        {u.headerHexCheck, 1035},
        {u.headerEdit, 1036},
        {u.answerCheck, 1037},
        {u.answerHexCheck, 1038},
        {u.answerPacketEdit, 1039},
        {u.answerResponseEdit, 1040},
    };
    for (const auto& [w, id] : ids)
        setCtrlId(w, id);

    makeNumericEdit(u.stationEdit, kStationMax, notifier, Tr::tr("站点号不允许大于65535。"));
    makeNumericEdit(u.mainPortEdit, kPortMax, notifier);
    makeNumericEdit(u.backupPortEdit, kPortMax, notifier);
    for (QLineEdit* e : {u.loginFailuresEdit, u.loginIntervalEdit, u.heartbeatFailuresEdit,
                         u.heartbeatIntervalEdit})
        makeNumericEdit(e, kCountMax, notifier);

    texts_ = {
        {TextField::MainDomain, u.mainDomainEdit, u.mainDomainCount, nullptr},
        {TextField::Apn, u.apnEdit, u.apnCount, nullptr},
        {TextField::BackupDomain, u.backupDomainEdit, u.backupDomainCount, nullptr},
        {TextField::DataHeader, u.headerEdit, u.headerCount, u.headerHexCheck},
        {TextField::LoginPacket, u.loginPacketEdit, u.loginPacketCount, u.loginHexCheck},
        {TextField::LoginResponse, u.loginResponseEdit, u.loginResponseCount, u.loginHexCheck},
        {TextField::HeartbeatPacket, u.heartbeatPacketEdit, u.heartbeatPacketCount,
         u.heartbeatHexCheck},
        {TextField::HeartbeatResponse, u.heartbeatResponseEdit, u.heartbeatResponseCount,
         u.heartbeatHexCheck},
        {TextField::AnswerPacket, u.answerPacketEdit, u.answerPacketCount, u.answerHexCheck},
        {TextField::AnswerResponse, u.answerResponseEdit, u.answerResponseCount, u.answerHexCheck},
    };
    for (const TextEdit& t : texts_) {
        connect(t.edit, &QLineEdit::textChanged, this, [this, t] { updateCount(t); });
        updateCount(t);
    }

    groups_ = {
        {u.loginCheck,
         u.loginHexCheck,
         {u.loginPacketEdit, u.loginResponseEdit, u.loginFailuresEdit, u.loginIntervalEdit}},
        {u.heartbeatCheck,
         u.heartbeatHexCheck,
         {u.heartbeatPacketEdit, u.heartbeatResponseEdit, u.heartbeatFailuresEdit,
          u.heartbeatIntervalEdit}},
        {u.headerCheck, u.headerHexCheck, {u.headerEdit}},
        {u.answerCheck, u.answerHexCheck, {u.answerPacketEdit, u.answerResponseEdit}},
    };
    // toggled comes from the user's click, key or accessibility action alike; show*() sets
    // the boxes with their signals blocked.
    for (size_t i = 0; i < groups_.size(); ++i) {
        const Group& g = groups_[i];
        connect(g.enable, &QCheckBox::toggled, this, [this, i] { applyGroupRule(groups_[i]); });
        connect(g.hex, &QCheckBox::toggled, this,
                [this, hex = g.hex](bool checked) { convert(hex, checked); });
    }
    connect(u.apnCheck, &QCheckBox::toggled, this, &CDLG2::applyApnRule);
    connect(u.backupCheck, &QCheckBox::toggled, this, &CDLG2::applyBackupRule);
}

CDLG2::~CDLG2() = default;

ServerRecord CDLG2::server() const {
    const Ui::CDLG2& u = *ui_;
    ServerRecord r;
    r.station = u.stationEdit->text();
    r.loginFailures = u.loginFailuresEdit->text();
    r.loginInterval = u.loginIntervalEdit->text();
    r.heartbeatFailures = u.heartbeatFailuresEdit->text();
    r.heartbeatInterval = u.heartbeatIntervalEdit->text();
    r.tcp = u.tcpRadio->isChecked();
    r.mainIp = u.mainIpEdit->text();
    r.mainPort = u.mainPortEdit->text();
    r.mainDomain = u.mainDomainEdit->text();
    r.backup = u.backupCheck->isChecked();
    r.backupIp = u.backupIpEdit->text();
    r.backupPort = u.backupPortEdit->text();
    r.backupDomain = u.backupDomainEdit->text();
    return r;
}

PacketRecord CDLG2::packets() const {
    const Ui::CDLG2& u = *ui_;
    const auto group = [](const QCheckBox* enable, const QCheckBox* hex, const QLineEdit* packet,
                          const QLineEdit* response) {
        const bool h = hex->isChecked();
        return PacketGroup{enable->isChecked(), h, textBytes(packet->text(), h),
                           response ? textBytes(response->text(), h) : QByteArray()};
    };
    PacketRecord r;
    r.apnEnabled = u.apnCheck->isChecked();
    r.apn = u.apnEdit->text();
    r.login = group(u.loginCheck, u.loginHexCheck, u.loginPacketEdit, u.loginResponseEdit);
    r.heartbeat = group(u.heartbeatCheck, u.heartbeatHexCheck, u.heartbeatPacketEdit,
                        u.heartbeatResponseEdit);
    r.header = group(u.headerCheck, u.headerHexCheck, u.headerEdit, nullptr);
    r.answer = group(u.answerCheck, u.answerHexCheck, u.answerPacketEdit, u.answerResponseEdit);
    return r;
}

void CDLG2::showServer(const ServerRecord& r) {
    Ui::CDLG2& u = *ui_;
    u.stationEdit->setText(r.station);
    u.loginFailuresEdit->setText(r.loginFailures);
    u.loginIntervalEdit->setText(r.loginInterval);
    u.heartbeatFailuresEdit->setText(r.heartbeatFailures);
    u.heartbeatIntervalEdit->setText(r.heartbeatInterval);
    (r.tcp ? u.tcpRadio : u.udpRadio)->setChecked(true);
    u.mainIpEdit->setText(r.mainIp);
    u.mainPortEdit->setText(r.mainPort);
    u.mainDomainEdit->setText(r.mainDomain);
    setQuietly(u.backupCheck, r.backup);
    u.backupIpEdit->setText(r.backupIp);
    u.backupPortEdit->setText(r.backupPort);
    u.backupDomainEdit->setText(r.backupDomain);
}

void CDLG2::showPackets(const PacketRecord& r) {
    Ui::CDLG2& u = *ui_;
    setQuietly(u.apnCheck, r.apnEnabled);
    u.apnEdit->setText(r.apn);
    const auto group = [](QCheckBox* enable, QCheckBox* hex, const PacketGroup& g) {
        setQuietly(enable, g.enabled);
        setQuietly(hex, g.hex);
    };
    // Boxes first: a count follows its field's notation.
    group(u.loginCheck, u.loginHexCheck, r.login);
    group(u.heartbeatCheck, u.heartbeatHexCheck, r.heartbeat);
    group(u.headerCheck, u.headerHexCheck, r.header);
    group(u.answerCheck, u.answerHexCheck, r.answer);
    setTexts(u.loginPacketEdit, u.loginResponseEdit, r.login);
    setTexts(u.heartbeatPacketEdit, u.heartbeatResponseEdit, r.heartbeat);
    setTexts(u.headerEdit, nullptr, r.header);
    setTexts(u.answerPacketEdit, u.answerResponseEdit, r.answer);
    for (const TextEdit& t : texts_)
        updateCount(t);
}

void CDLG2::applyQueryRules() {
    applyApnRule();
    applyBackupRule();
    for (const Group& g : groups_)
        applyGroupRule(g);
}

void CDLG2::SetServerEditable(bool editable) {
    Ui::CDLG2& u = *ui_;
    locked_ = !editable;
    for (QLineEdit* e : {u.stationEdit, u.mainIpEdit, u.mainPortEdit, u.mainDomainEdit, u.apnEdit,
                         u.backupIpEdit, u.backupPortEdit, u.backupDomainEdit})
        setReadOnlyFor(e, !editable, lockedReason());
    for (QWidget* w :
         std::initializer_list<QWidget*>{u.tcpRadio, u.udpRadio, u.apnCheck, u.backupCheck})
        w->setEnabled(editable);
    for (const Group& g : groups_)
        g.enable->setEnabled(editable);
    for (const Group& g : groups_)
        applyGroupRule(g);
}

QString CDLG2::lockedReason() {
    return tickToEdit(Tr::tr("不使用澜序云"));
}

QString CDLG2::fieldName(TextField field) const {
    return textEdit(field).edit->accessibleName();
}


void CDLG2::applyApnRule() {
    // While the server fields are locked no box rule opens one of them.
    setReadOnlyFor(ui_->apnEdit, locked_ || !ui_->apnCheck->isChecked(),
                   locked_ ? lockedReason() : tickToEdit(ui_->apnCheck->accessibleName()));
}

void CDLG2::applyBackupRule() {
    const bool readOnly = locked_ || !ui_->backupCheck->isChecked();
    for (QLineEdit* e : {ui_->backupIpEdit, ui_->backupPortEdit, ui_->backupDomainEdit})
        setReadOnlyFor(e, readOnly,
                       locked_ ? lockedReason() : tickToEdit(ui_->backupCheck->accessibleName()));
}

void CDLG2::applyGroupRule(const Group& g) {
    const bool on = g.enable->isChecked();
    g.hex->setEnabled(on);
    // While the server fields are locked the group's box is disabled too: the opt-out first.
    for (QLineEdit* e : g.edits)
        setReadOnlyFor(e, !on, locked_ ? lockedReason() : tickToEdit(g.enable->accessibleName()));
}

void CDLG2::convert(const QCheckBox* hex, bool toHex) {
    for (const TextEdit& t : texts_) {
        if (t.hex != hex)
            continue;
        const int cap = capacity(t.field);
        const QString text = t.edit->text();
        t.edit->setText(toHex ? BytesToHexText(toAnsi(text).left(cap))
                              : fromAnsiZ(HexTextToBytes(text, cap)));
        updateCount(t);
    }
}

void CDLG2::updateCount(const TextEdit& t) {
    const int cap = capacity(t.field);
    const qsizetype used = textBytes(t.edit->text(), t.hex && t.hex->isChecked()).size();
    t.count->setText(QStringLiteral("%1/%2").arg(used).arg(cap));
    // Past the capacity the count turns red: a set refuses the text, or in hex mode writes
    // only the first bytes.
    QPalette pal = t.count->palette();
    pal.setColor(QPalette::WindowText,
                 used > cap ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    t.count->setPalette(pal);
}

const CDLG2::TextEdit& CDLG2::textEdit(TextField field) const {
    for (const TextEdit& t : texts_)
        if (t.field == field)
            return t;
    return texts_.front();
}

void CDLG2::fromSnapshot(const DeviceSnapshot& s) {
    showServer(s.server);
    showPackets(s.packets);
}

void CDLG2::intoSnapshot(DeviceSnapshot& s) const {
    s.server = server();
    s.packets = packetsAsWritten(packets());
}

} // namespace velqo
