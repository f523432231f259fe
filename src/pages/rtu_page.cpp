#include "rtu_page.h"

#include "device_snapshot.h"

#include "ctrl_id.h"
#include "numeric_edit.h"
#include "page.h"
#include "tr.h"
#include "ui_rtu_page.h"

#include <QLabel>

namespace velqo {

namespace {

// Control ids of dialog 133: cell i at 1020 + i.
constexpr int kCellBase = 1020;
constexpr int kChannelList = 1004;
constexpr int kMasterEdit = 1011;
constexpr int kPeriodEdit = 1012;
constexpr int kAiCountEdit = 1013;
constexpr int kIoExpansionBox = 1014;
constexpr int kUploadBox = 1017;
constexpr int kDiCountEdit = 1018;
constexpr int kDoCountEdit = 1019;

void setIfDiffers(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

CDLG4::CDLG4(Notifier& notifier, QWidget* parent)
    : PageView(parent), ui_(std::make_unique<Ui::CDLG4>()) {
    ui_->setupUi(this);
    cells_ = {ui_->cell00Edit, ui_->cell01Edit, ui_->cell02Edit, ui_->cell03Edit, ui_->cell04Edit,
              ui_->cell05Edit, ui_->cell06Edit, ui_->cell07Edit, ui_->cell08Edit, ui_->cell09Edit,
              ui_->cell10Edit, ui_->cell11Edit, ui_->cell12Edit, ui_->cell13Edit, ui_->cell14Edit,
              ui_->cell15Edit, ui_->cell16Edit, ui_->cell17Edit, ui_->cell18Edit, ui_->cell19Edit,
              ui_->cell20Edit, ui_->cell21Edit, ui_->cell22Edit, ui_->cell23Edit, ui_->cell24Edit,
              ui_->cell25Edit, ui_->cell26Edit, ui_->cell27Edit, ui_->cell28Edit, ui_->cell29Edit,
              ui_->cell30Edit, ui_->cell31Edit, ui_->cell32Edit, ui_->cell33Edit, ui_->cell34Edit,
              ui_->cell35Edit, ui_->cell36Edit, ui_->cell37Edit, ui_->cell38Edit, ui_->cell39Edit};

    ui_->channelCombo->addItems(trShown(kRtuChannelItems));
    setCtrlId(ui_->channelCombo, kChannelList);
    setCtrlId(ui_->masterEdit, kMasterEdit);
    setCtrlId(ui_->periodEdit, kPeriodEdit);
    setCtrlId(ui_->aiCountEdit, kAiCountEdit);
    setCtrlId(ui_->ioExpansionCheck, kIoExpansionBox);
    setCtrlId(ui_->uploadCheck, kUploadBox);
    setCtrlId(ui_->diCountEdit, kDiCountEdit);
    setCtrlId(ui_->doCountEdit, kDoCountEdit);

    // Every cell is a byte and every edit holds at most its cells' value: the bound rule comes
    // first, so the mirroring only ever sees values within the bounds.
    // The headers take the byte's index apart, tens by row and units by column, both in
    // decimal (a "0x" in them reads as hex); and a locked cell still shows its value clearly:
    // its text is the label colour, not the faint grey of a disabled edit.
    auto* note =
        new QLabel(Tr::tr("字节序号为十进制：行为十位，列为个位（如 01x 行 0x5 列为第15字节）"),
                   ui_->gridGroup);
    note->setObjectName(QStringLiteral("gridNote"));
    QFont small = note->font(); // the page keeps to its 440 px height
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    const int columns = ui_->gridGroupLayout->columnCount();
    ui_->gridGroupLayout->addWidget(note, ui_->gridGroupLayout->rowCount(), 0, 1, columns);
    // A wider page widens the space after the grid, not between its row labels and cells.
    ui_->gridGroupLayout->setColumnStretch(columns, 1);
    for (int i = 0; i < kRtuLength; ++i) {
        QPalette pal = cells_[i]->palette();
        pal.setColor(QPalette::Disabled, QPalette::Text,
                     pal.color(QPalette::Active, QPalette::WindowText));
        cells_[i]->setPalette(pal);
        setCtrlId(cells_[i], kCellBase + i);
        makeNumericEdit(cells_[i], kByteMax, notifier);
        connect(cells_[i], &QLineEdit::textChanged, this, [this, i] { cellChanged(i); });
    }
    const struct {
        QLineEdit* edit;
        int max;
        RtuControl control;
    } edits[] = {
        {ui_->masterEdit, kWordMax, RtuControl::Master},
        {ui_->periodEdit, kWordMax, RtuControl::Period},
        {ui_->aiCountEdit, kByteMax, RtuControl::AiCount},
        {ui_->diCountEdit, kByteMax, RtuControl::DiCount},
        {ui_->doCountEdit, kByteMax, RtuControl::DoCount},
    };
    for (const auto& e : edits) {
        makeNumericEdit(e.edit, e.max, notifier);
        connect(e.edit, &QLineEdit::textChanged, this,
                [this, c = e.control] { controlChanged(c); });
        friendly_.emplace_back(e.edit, e.control);
    }
    // Any change but display()'s is the user's: a click, a key, or a screen reader's toggle
    // action (which toggles without a click).
    connect(ui_->ioExpansionCheck, &QCheckBox::toggled, this,
            [this] { controlChanged(RtuControl::IoExpansion); });
    connect(ui_->uploadCheck, &QCheckBox::toggled, this,
            [this] { controlChanged(RtuControl::Upload); });
    connect(ui_->channelCombo, &QComboBox::currentIndexChanged, this,
            [this] { controlChanged(RtuControl::Channel); });
    friendly_.emplace_back(ui_->ioExpansionCheck, RtuControl::IoExpansion);
    friendly_.emplace_back(ui_->uploadCheck, RtuControl::Upload);
    friendly_.emplace_back(ui_->channelCombo, RtuControl::Channel);
}

CDLG4::~CDLG4() = default;

RtuCells CDLG4::cells() const {
    RtuCells out;
    for (int i = 0; i < kRtuLength; ++i)
        out[i] = cells_[i]->text();
    return out;
}

RtuControls CDLG4::controls() const {
    RtuControls c;
    c.cells = cells();
    c.ioExpansion = ui_->ioExpansionCheck->isChecked();
    c.upload = ui_->uploadCheck->isChecked();
    c.channel = ui_->channelCombo->currentIndex();
    c.master = ui_->masterEdit->text();
    c.period = ui_->periodEdit->text();
    c.aiCount = ui_->aiCountEdit->text();
    c.diCount = ui_->diCountEdit->text();
    c.doCount = ui_->doCountEdit->text();
    return c;
}

void CDLG4::show(const RtuCells& cells) {
    display(mirrorReply(controls(), cells));
}

QList<QWidget*> CDLG4::uploadControls() const {
    return {ui_->channelCombo, ui_->ioExpansionCheck, ui_->uploadCheck, ui_->masterEdit,
            ui_->periodEdit,   ui_->aiCountEdit,      ui_->diCountEdit, ui_->doCountEdit};
}

void CDLG4::DisableUploadControls() {
    for (QWidget* w : uploadControls())
        w->setEnabled(false);
}

void CDLG4::EnableUploadControls() {
    for (QWidget* w : uploadControls())
        w->setEnabled(true);
}

void CDLG4::ApplyVersionLock() {
    if (!isB7706Firmware(userProgramVersion_))
        return;
    for (QLineEdit* cell : cells_) {
        cell->setEnabled(false);
        cell->setReadOnly(true);
    }
}

void CDLG4::cellChanged(int cell) {
    if (!displaying_)
        display(mirrorCell(controls(), cell));
}

void CDLG4::follow(QWidget* changed) {
    for (int i = 0; i < kRtuLength; ++i)
        if (cells_[i] == changed)
            return cellChanged(i);
    for (const auto& [widget, control] : friendly_)
        if (widget == changed)
            return controlChanged(control);
}

void CDLG4::controlChanged(RtuControl control) {
    if (!displaying_)
        display(mirrorControl(controls(), control));
}

void CDLG4::display(const RtuControls& next) {
    displaying_ = true;
    for (int i = 0; i < kRtuLength; ++i)
        setIfDiffers(cells_[i], next.cells[i]);
    ui_->ioExpansionCheck->setChecked(next.ioExpansion);
    ui_->uploadCheck->setChecked(next.upload);
    if (ui_->channelCombo->currentIndex() != next.channel)
        ui_->channelCombo->setCurrentIndex(next.channel);
    setIfDiffers(ui_->masterEdit, next.master);
    setIfDiffers(ui_->periodEdit, next.period);
    setIfDiffers(ui_->aiCountEdit, next.aiCount);
    setIfDiffers(ui_->diCountEdit, next.diCount);
    setIfDiffers(ui_->doCountEdit, next.doCount);
    displaying_ = false;
}

void CDLG4::fromSnapshot(const DeviceSnapshot& s) {
    show(s.rtu);
}

void CDLG4::intoSnapshot(DeviceSnapshot& s) const {
    s.rtu = cells();
}

} // namespace velqo
