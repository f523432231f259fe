#include "path_dialog.h"

#include "tr.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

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

PathDialog::PathDialog(Mode mode, const QString& title, const QString& path, velqo::FileType type,
                       QWidget* parent)
    : QFileDialog(parent, title, QString(), type.filter) {
    setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    setDefaultSuffix(type.suffix);
    const QFileInfo offered(path);
    if (path.isEmpty()) {
        setDirectory(defaultFileFolder());
    } else if (offered.isDir()) {
        setDirectory(path);
    } else {
        setDirectory(offered.absolutePath());
        selectFile(offered.fileName());
    }
    // A screen reader names the file box by what it holds.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setAccessibleName(Tr::tr("文件名"));
}

QString PathDialog::path() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void PathDialog::accept() {
    // Qt's dialog calls this before it closes; a refused file keeps it open where it is. The
    // check sees the file as the dialog would give it, with its suffix added.
    if (!check_) {
        QFileDialog::accept();
        return;
    }
    const QStringList before = selectedFiles();
    const QString chosen = before.isEmpty() ? QString() : before.first();
    if (chosen.isEmpty() || QFileInfo(chosen).isDir()) {
        QFileDialog::accept(); // into the folder, as the dialog does
        return;
    }
    if (check_(chosen))
        QFileDialog::accept();
}

} // namespace velqo
