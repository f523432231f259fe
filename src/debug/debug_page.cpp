#include "debug_page.h"

#include "ctrl_id.h"
#include "numeric_edit.h"
#include "read_only_reason.h"
#include "tr.h"
#include "traffic_decode.h"
#include "ui_debug_page.h"

#include <QKeyEvent>

namespace velqo {

namespace {

// Control ids of dialog 134.
constexpr int kRelayIconFirst = 1019;    // 1019..1026
constexpr int kRelayOnFirst = 1001;      // 1001 + 2k, off 1002 + 2k
constexpr int kInputIconFirst = 1027;    // 1027..1042
constexpr int kAnalogueFirstEdit = 1018; // input 0; inputs 1..7 are 1043..1049
constexpr int kAnalogueMoreFirst = 1043;
constexpr int kClockEditFirst = 1054; // 1054..1059
constexpr int kSystemTimeCheck = 1017;
constexpr int kRelayQueryButton = 1050;
constexpr int kInputQueryButton = 1051;
constexpr int kAnalogueQueryButton = 1052;
constexpr int kStationEdit = 1053;
constexpr int kClockQueryButton = 1060;
constexpr int kClockSetButton = 1061;

constexpr int kPcClockMs = 100;

} // namespace

CDLG5::CDLG5(QWidget* parent) : PageView(parent), ui_(std::make_unique<Ui::CDLG5>()) {
    ui_->setupUi(this);

    relayIcons_ = {ui_->relay0Icon, ui_->relay1Icon, ui_->relay2Icon, ui_->relay3Icon,
                   ui_->relay4Icon, ui_->relay5Icon, ui_->relay6Icon, ui_->relay7Icon};
    const std::array<QPushButton*, kRelayCount> on = {
        ui_->relay0OnButton, ui_->relay1OnButton, ui_->relay2OnButton, ui_->relay3OnButton,
        ui_->relay4OnButton, ui_->relay5OnButton, ui_->relay6OnButton, ui_->relay7OnButton};
    const std::array<QPushButton*, kRelayCount> off = {
        ui_->relay0OffButton, ui_->relay1OffButton, ui_->relay2OffButton, ui_->relay3OffButton,
        ui_->relay4OffButton, ui_->relay5OffButton, ui_->relay6OffButton, ui_->relay7OffButton};
    inputIcons_ = {ui_->input0Icon,  ui_->input1Icon,  ui_->input2Icon,  ui_->input3Icon,
                   ui_->input4Icon,  ui_->input5Icon,  ui_->input6Icon,  ui_->input7Icon,
                   ui_->input8Icon,  ui_->input9Icon,  ui_->input10Icon, ui_->input11Icon,
                   ui_->input12Icon, ui_->input13Icon, ui_->input14Icon, ui_->input15Icon};
    analogueEdits_ = {ui_->analogue0Edit, ui_->analogue1Edit, ui_->analogue2Edit,
                      ui_->analogue3Edit, ui_->analogue4Edit, ui_->analogue5Edit,
                      ui_->analogue6Edit, ui_->analogue7Edit};
    clockEdits_ = {ui_->yearEdit, ui_->monthEdit,  ui_->dayEdit,
                   ui_->hourEdit, ui_->minuteEdit, ui_->secondEdit};

    for (int k = 0; k < kRelayCount; ++k) {
        setCtrlId(relayIcons_[k], kRelayIconFirst + k);
        setCtrlId(on[k], kRelayOnFirst + 2 * k);
        setCtrlId(off[k], kRelayOnFirst + 2 * k + 1);
        connect(on[k], &QPushButton::clicked, this, [this, k] { emit relayPressed(k, true); });
        connect(off[k], &QPushButton::clicked, this, [this, k] { emit relayPressed(k, false); });
        buttons_.push_back(on[k]);
        buttons_.push_back(off[k]);
    }
    for (int n = 0; n < kDigitalInputCount; ++n)
        setCtrlId(inputIcons_[n], kInputIconFirst + n);
    for (int k = 0; k < kAnalogueCount; ++k)
        setCtrlId(analogueEdits_[k], k == 0 ? kAnalogueFirstEdit : kAnalogueMoreFirst + k - 1);
    for (int i = 0; i < kClockFieldCount; ++i)
        setCtrlId(clockEdits_[i], kClockEditFirst + i);
    setCtrlId(ui_->stationEdit, kStationEdit);
    for (QLineEdit* e : analogueEdits_)
        markNumber(e);
    for (QLineEdit* e : clockEdits_)
        markNumber(e);
    markNumber(ui_->stationEdit);
    for (QLineEdit* e : analogueEdits_)
        setReadOnlyFor(e, true, Tr::tr("点击模拟量的\"查询\"读取设备的值，不可修改"));
    setReadOnlyFor(ui_->stationEdit, true, Tr::tr("站点号取自通讯参数页，在通讯参数页修改"));
    setCtrlId(ui_->systemTimeCheck, kSystemTimeCheck);

    const std::pair<QPushButton*, int> own[] = {
        {ui_->relayQueryButton, kRelayQueryButton},
        {ui_->inputQueryButton, kInputQueryButton},
        {ui_->analogueQueryButton, kAnalogueQueryButton},
        {ui_->clockQueryButton, kClockQueryButton},
        {ui_->clockSetButton, kClockSetButton},
    };
    for (const auto& [button, id] : own) {
        setCtrlId(button, id);
        buttons_.push_back(button);
    }
    connect(ui_->relayQueryButton, &QPushButton::clicked, this, &CDLG5::readRelaysPressed);
    connect(ui_->inputQueryButton, &QPushButton::clicked, this, &CDLG5::readInputsPressed);
    connect(ui_->analogueQueryButton, &QPushButton::clicked, this, &CDLG5::readAnaloguePressed);
    connect(ui_->clockQueryButton, &QPushButton::clicked, this, &CDLG5::readClockPressed);
    connect(ui_->clockSetButton, &QPushButton::clicked, this, &CDLG5::setClockPressed);
    // Opens a window and sends nothing itself: it stays enabled while the engine is busy.
    connect(ui_->trendButton, &QPushButton::clicked, this, &CDLG5::trendPressed);

    for (const quint8 fn : {kReadCoils, kReadDiscreteInputs, kReadHoldingRegisters,
                            kReadInputRegisters, kWriteSingleCoil, kWriteSingleRegister,
                            kWriteMultipleCoils, kWriteMultipleRegisters})
        ui_->modbusFunctionCombo->addItem(
            QStringLiteral("%1 %2")
                .arg(QString::number(fn, 16).toUpper().rightJustified(2, u'0'),
                     modbusFunctionName(fn)),
            int(fn));
    ui_->modbusFunctionCombo->setCurrentIndex(2);
    markNumber(ui_->modbusCountEdit);
    ui_->modbusResultTable->verticalHeader()->hide();
    ui_->modbusResultTable->horizontalHeader()->setStretchLastSection(true);
    ui_->modbusResultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui_->modbusFunctionCombo, &QComboBox::currentIndexChanged, this,
            &CDLG5::applyModbusFunction);
    applyModbusFunction();
    buttons_.push_back(ui_->modbusSendButton);
    connect(ui_->modbusSendButton, &QPushButton::clicked, this, &CDLG5::modbusSendPressed);
    connect(ui_->modbusAddressEdit, &QLineEdit::returnPressed, ui_->modbusSendButton,
            &QPushButton::click);
    connect(ui_->modbusValuesEdit, &QLineEdit::returnPressed, ui_->modbusSendButton,
            &QPushButton::click);
    connect(ui_->modbusCountEdit, &QLineEdit::returnPressed, ui_->modbusSendButton,
            &QPushButton::click);
    connect(ui_->autoRefreshCheck, &QCheckBox::toggled, this, &CDLG5::autoRefreshToggled);

    pcClock_.setTimerType(Qt::PreciseTimer);
    pcClock_.setInterval(kPcClockMs);
    connect(&pcClock_, &QTimer::timeout, this, &CDLG5::showPcClock);
    connect(ui_->systemTimeCheck, &QCheckBox::toggled, this, &CDLG5::applyPcClock);
}

CDLG5::~CDLG5() = default;

QString CDLG5::stationText() const {
    return ui_->stationEdit->text();
}

void CDLG5::setStationText(const QString& text) {
    ui_->stationEdit->setText(text);
}

IoState CDLG5::relay(int k) const {
    return relayIcons_.at(k)->state();
}

void CDLG5::setRelay(int k, IoState state) {
    relayIcons_.at(k)->setState(state);
}

IoState CDLG5::input(int n) const {
    return inputIcons_.at(n)->state();
}

void CDLG5::setInput(int n, IoState state) {
    inputIcons_.at(n)->setState(state);
}

QString CDLG5::analogueText(int k) const {
    return analogueEdits_.at(k)->text();
}

void CDLG5::setAnalogueText(int k, const QString& text) {
    analogueEdits_.at(k)->setText(text);
}

std::array<QString, kClockFieldCount> CDLG5::clockTexts() const {
    std::array<QString, kClockFieldCount> out;
    for (int i = 0; i < kClockFieldCount; ++i)
        out[i] = clockEdits_[i]->text();
    return out;
}

void CDLG5::setClockTexts(const std::array<QString, kClockFieldCount>& texts) {
    for (int i = 0; i < kClockFieldCount; ++i)
        clockEdits_[i]->setText(texts[i]);
}

bool CDLG5::showsPcClock() const {
    return ui_->systemTimeCheck->isChecked();
}

void CDLG5::setShowsPcClock(bool on) {
    ui_->systemTimeCheck->setChecked(on); // toggled applies it
}

void CDLG5::applyPcClock(bool on) {
    for (QLineEdit* e : clockEdits_)
        setReadOnlyFor(e, on, Tr::tr("取消勾选\"%1\"后可修改").arg(ui_->systemTimeCheck->text()));
    if (on)
        pcClock_.start();
    else
        pcClock_.stop();
}

void CDLG5::showPcClock() {
    setClockTexts(velqo::clockTexts(localClock()));
}

void CDLG5::setButtonsEnabled(bool enabled) {
    for (QPushButton* b : buttons_)
        b->setEnabled(enabled);
}

quint8 CDLG5::modbusFunction() const {
    return quint8(ui_->modbusFunctionCombo->currentData().toInt());
}

void CDLG5::setModbusFunction(quint8 function) {
    const int at = ui_->modbusFunctionCombo->findData(int(function));
    if (at >= 0)
        ui_->modbusFunctionCombo->setCurrentIndex(at);
}

QString CDLG5::modbusAddressText() const {
    return ui_->modbusAddressEdit->text();
}

QString CDLG5::modbusCountText() const {
    return ui_->modbusCountEdit->text();
}

QString CDLG5::modbusValuesText() const {
    return ui_->modbusValuesEdit->text();
}

// A read takes a count, a write its values: the other edit is read-only and says why.
void CDLG5::applyModbusFunction() {
    const quint8 fn = modbusFunction();
    const bool writes = writeFunction(fn);
    setReadOnlyFor(ui_->modbusCountEdit, writes, Tr::tr("写入的数量即写入值的个数"));
    setReadOnlyFor(ui_->modbusValuesEdit, !writes, Tr::tr("选择写功能码（05、06、0F、10）后可填写"));
    ui_->modbusValuesEdit->setPlaceholderText(
        fn == kWriteSingleCoil      ? Tr::tr("1（通）或 0（断）")
        : fn == kWriteMultipleCoils ? Tr::tr("每个线圈 1 或 0，以空格分隔")
        : fn == kWriteSingleRegister ? Tr::tr("0～65535")
        : writes                     ? Tr::tr("每个寄存器 0～65535，以空格分隔")
                                     : QString());
    ui_->modbusCountEdit->setToolTip(
        writes ? ui_->modbusCountEdit->toolTip()
               : Tr::tr("1～%1").arg(modbusQuantityLimit(fn)));
}

void CDLG5::showModbusResult(const std::vector<CallValue>& values, bool bits) {
    QTableWidget* t = ui_->modbusResultTable;
    t->setRowCount(int(values.size()));
    const auto hex = [](int n, int width) {
        return QStringLiteral("0x") + QString::number(n, 16).toUpper().rightJustified(width, u'0');
    };
    for (int r = 0; r < int(values.size()); ++r) {
        const CallValue& v = values[size_t(r)];
        const QString cells[] = {hex(v.address, 4) + QStringLiteral(" (%1)").arg(v.address),
                                 QString::number(v.value), hex(v.value, bits ? 1 : 4)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(r, c, item);
        }
    }
    t->resizeColumnsToContents();
}

bool CDLG5::autoRefresh() const {
    return ui_->autoRefreshCheck->isChecked();
}

void CDLG5::setAutoRefresh(bool on) {
    ui_->autoRefreshCheck->setChecked(on);
}

int CDLG5::autoRefreshIntervalMs() const {
    return int(ui_->autoRefreshIntervalSpin->value() * 1000 + 0.5);
}

} // namespace velqo
