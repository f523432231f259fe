#include "path_dialog.h"

#include "tr.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velqo {

FileType profileFileType() {
    return {Tr::tr("配置文件 (*.json);;所有文件 (*)"), QStringLiteral("json")};
}

FileType csvFileType() {
    return {Tr::tr("CSV 文件 (*.csv);;所有文件 (*)"), QStringLiteral("csv")};
}

FileType jsonLinesFileType() {
    return {Tr::tr("通信记录 (*.jsonl);;所有文件 (*)"), QStringLiteral("jsonl")};
}

FileType zipFileType() {
    return {Tr::tr("诊断包 (*.zip);;所有文件 (*)"), QStringLiteral("zip")};
}

QString defaultFileFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

PathDialog::PathDialog(Mode mode, const QString& title, const QString& path, FileType type,
                       QWidget* parent)
    : QDialog(parent), mode_(mode), type_(std::move(type)), edit_(new QLineEdit(path, this)) {
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* label = new QLabel(Tr::tr("文件："), this);
    label->setBuddy(edit_);
    edit_->setAccessibleName(Tr::tr("文件"));
    edit_->setMinimumWidth(420);
    auto* browse = new QPushButton(Tr::tr("浏览…"), this);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &PathDialog::browse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr::tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr::tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!this->path().isEmpty() && (!check_ || check_(this->path())))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit_, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

QString PathDialog::path() const {
    return edit_->text().trimmed();
}

void PathDialog::browse() {
    QFileDialog dialog(this, windowTitle(), path(), type_.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode_ == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(mode_ == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(type_.suffix);
    if (!path().isEmpty())
        dialog.selectFile(path());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit_->setText(dialog.selectedFiles().first());
}

} // namespace velqo
