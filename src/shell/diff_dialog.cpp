/*
 * Lays out the rows it is given as a table, and reports the user's choice through a signal without
 * writing to the device itself. The constructor makes one Line per row; the other methods get back
 * to a row's widgets through lines_, by path. A round goes from writeRequested with the checked
 * paths, through setWriting while the write runs, to showChecks with what was read back.
 */
#include "diff_dialog.h"

#include "profile_field.h"
#include "tr.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velqo {

QString valueText(const QString& path, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: {
        // A list's item is stored as its Chinese text and shown in the window's language.
        const ProfileField* field = findProfileField(path);
        return field && field->list ? trShown(value.toString()) : value.toString();
    }
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 because QString::number on a double keeps six
        // significant digits: 1234567 would read 1.23457e+06. A value such as 0.5 takes the second
        // branch.
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end here, so a value missing on either side still gets a visible text.
    default:
        return Tr::tr("（无）");
    }
}

namespace {

// The name says which cell this is and the description repeats its text. Code that later changes
// the text has to set the description as well.
QLabel* cell(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(name);
    label->setAccessibleDescription(text);
    return label;
}

} // namespace

DiffDialog::DiffDialog(std::vector<Row> rows, QWidget* parent) : QDialog(parent) {
    setWindowTitle(Tr::tr("加载配置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* grid = new QWidget;
    auto* table = new QGridLayout(grid);
    table->setHorizontalSpacing(16);
    const QStringList heads{Tr::tr("字段"), Tr::tr("页面 · 控件"), Tr::tr("设备的值"),
                            Tr::tr("文件的值"), Tr::tr("结果")};
    for (int c = 0; c < heads.size(); ++c) {
        auto* head = new QLabel(QStringLiteral("<b>%1</b>").arg(heads[c]), grid);
        head->setAccessibleName(heads[c]);
        table->addWidget(head, 0, c);
    }
    int differing = 0;
    for (const Row& r : rows) {
        // The heads occupy row 0, so rowCount gives 1 for the first field and one more for each
        // field after it. Rows stay in the order they were passed in.
        const int row = table->rowCount();
        const bool differs = r.differs;
        // Adds 1 for a row that differs and 0 otherwise; a total of 0 selects the other summary
        // text below.
        differing += differs;
        auto* box = new QCheckBox(r.path, grid);
        box->setAccessibleName(r.path);
        box->setChecked(differs);
        box->setAccessibleDescription(r.label);
        auto* where = cell(r.label, r.path + Tr::tr(" 控件"), grid);
        auto* device = cell(valueText(r.path, r.device), r.path + Tr::tr(" 设备的值"), grid);
        auto* file = cell(valueText(r.path, r.file), r.path + Tr::tr(" 文件的值"), grid);
        auto* result = cell({}, r.path + Tr::tr(" 结果"), grid);
        table->addWidget(box, row, 0);
        table->addWidget(where, row, 1);
        table->addWidget(device, row, 2);
        table->addWidget(file, row, 3);
        table->addWidget(result, row, 4);
        lines_.push_back({r.path, box, device, result});
    }
    // The empty row after the last one takes up the spare height, so a short table stays together
    // at the top.
    table->setRowStretch(table->rowCount(), 1);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of grid, which was made without a parent, and so of the
    // widgets lines_ points to.
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);

    summary_ =
        new QLabel(differing ? Tr::tr("文件中有 %1 个字段与设备不同，已勾选。").arg(differing)
                             : Tr::tr("设备已与文件一致。"),
                   this);
    write_ = new QPushButton(Tr::tr("写入所选"), this);
    cancel_ = new QPushButton(Tr::tr("取消"), this);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then start a
    // write.
    write_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(write_, &QPushButton::clicked, this, [this] { emit writeRequested(checkedPaths()); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(write_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    resize(900, 520);
}

// Paths come out in row order, whatever order the boxes were clicked in; the list is empty when
// none is checked.
QStringList DiffDialog::checkedPaths() const {
    QStringList out;
    for (const Line& l : lines_)
        if (l.box->isChecked())
            out << l.path;
    return out;
}

// Returns null for a path that has no row.
QCheckBox* DiffDialog::box(const QString& path) const {
    for (const Line& l : lines_)
        if (l.path == path)
            return l.box;
    return nullptr;
}

QLabel* DiffDialog::result(const QString& path) const {
    for (const Line& l : lines_)
        if (l.path == path)
            return l.result;
    return nullptr;
}

void DiffDialog::setWriting(bool writing) {
    write_->setEnabled(!writing);
    cancel_->setEnabled(!writing);
    for (const Line& l : lines_)
        l.box->setEnabled(!writing);
}

void DiffDialog::showChecks(const std::vector<FieldCheck>& checks) {
    int failed = 0;
    // Rows that checks does not name keep their device value and an empty result.
    for (const FieldCheck& c : checks)
        for (const Line& l : lines_)
            if (l.path == c.path) {
                const QString text = c.held ? Tr::tr("设备已保存") : Tr::tr("设备未保存");
                l.result->setText(text);
                l.result->setAccessibleDescription(text);
                l.device->setText(valueText(c.path, c.device));
                l.device->setAccessibleDescription(valueText(c.path, c.device));
                failed += !c.held;
            }
    summary_->setText(failed ? Tr::tr("写入后读回：%1 个字段与文件不同。").arg(failed)
                             : Tr::tr("写入后读回：所选字段均与文件一致。"));
    // Enables everything, the cancel button included, so the write button and the boxes have to be
    // disabled after it and not before.
    setWriting(false);
    write_->setEnabled(false);
    for (const Line& l : lines_)
        l.box->setEnabled(false);
    cancel_->setText(Tr::tr("关闭"));
}

} // namespace velqo
