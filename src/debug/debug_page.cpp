#include "debug_page.h"

#include "ctrl_id.h"
#include "numeric_edit.h"
#include "read_only_reason.h"
#include "tr.h"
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

} // namespace velqo
