#include "io_page.h"

#include "device_snapshot.h"

#include "ctrl_id.h"
#include "tr.h"
#include "ui_io_page.h"

namespace velqo {

namespace {

// Control ids of dialog 132: type list of INi at 1004 + i, range list at 1012 + i.
constexpr int kTypeListBase = 1004;
constexpr int kRangeListBase = 1012;

} // namespace

CDLG3::CDLG3(QWidget* parent) : PageView(parent), ui_(std::make_unique<Ui::CDLG3>()) {
    ui_->setupUi(this);
    types_ = {ui_->in0TypeCombo, ui_->in1TypeCombo, ui_->in2TypeCombo, ui_->in3TypeCombo,
              ui_->in4TypeCombo, ui_->in5TypeCombo, ui_->in6TypeCombo, ui_->in7TypeCombo};
    ranges_ = {ui_->in0RangeCombo, ui_->in1RangeCombo, ui_->in2RangeCombo, ui_->in3RangeCombo,
               ui_->in4RangeCombo, ui_->in5RangeCombo, ui_->in6RangeCombo, ui_->in7RangeCombo};

    for (int i = 0; i < kIoInputs; ++i) {
        types_[i]->addItems(trShown(kIoTypeItems));
        ranges_[i]->addItems(trShown(kIoRangeItems));
        setCtrlId(types_[i], kTypeListBase + i);
        setCtrlId(ranges_[i], kRangeListBase + i);
        // Any change but show()'s is the user's (a screen reader may select without
        // activating); show() applies the rule itself once every list is set.
        connect(types_[i], &QComboBox::currentIndexChanged, this, [this, i] {
            if (!showing_)
                applyTypeRule(i);
        });
    }
}

CDLG3::~CDLG3() = default;

IoRecord CDLG3::record() const {
    IoRecord r;
    for (int i = 0; i < kIoInputs; ++i) {
        r.type[i] = types_[i]->currentIndex();
        r.range[i] = ranges_[i]->currentIndex();
    }
    return r;
}

void CDLG3::show(const IoRecord& r) {
    // An index outside a list (kNoSelection) leaves it without a selection.
    showing_ = true;
    for (int i = 0; i < kIoInputs; ++i) {
        types_[i]->setCurrentIndex(r.type[i]);
        ranges_[i]->setCurrentIndex(r.range[i]);
    }
    showing_ = false;
    for (int i = 0; i < kIoInputs; ++i)
        applyTypeRule(i);
}

void CDLG3::applyTypeRule(int input) {
    const bool analogue = types_[input]->currentIndex() == kIoAnalogue;
    ranges_[input]->setEnabled(analogue);
    if (!analogue && input != 0)
        ranges_[input]->setCurrentIndex(kIoRangeNone);
}

void CDLG3::fromSnapshot(const DeviceSnapshot& s) {
    show(s.io);
}

void CDLG3::intoSnapshot(DeviceSnapshot& s) const {
    s.io = record();
}

} // namespace velqo
