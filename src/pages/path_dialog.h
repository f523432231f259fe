#pragma once

// The file of a profile or an export: an editable path with its default filled in, and "浏览…"
// for a file dialog (Qt's own, so that it can be driven like the rest of the window).

#include <QDialog>

#include <functional>

class QLineEdit;

namespace velqo {

// What the file dialog lists and the suffix it adds to a name typed without one.
struct FileType {
    QString filter;
    QString suffix;
};
FileType profileFileType(); // "配置文件 (*.json)"
FileType csvFileType();     // "CSV 文件 (*.csv)"
FileType jsonLinesFileType(); // "通信记录 (*.jsonl)"
FileType zipFileType();       // "诊断包 (*.zip)"

// Where files are offered first: the user's documents folder, else the home folder.
QString defaultFileFolder();

class PathDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Open };
    PathDialog(Mode mode, const QString& title, const QString& path, FileType type,
               QWidget* parent = nullptr);

    QString path() const;
    // Run on 确定: false keeps the dialog open (check has said why), true accepts it.
    void setCheck(std::function<bool(const QString&)> check) { check_ = std::move(check); }

private:
    void browse();

    Mode mode_;
    FileType type_;
    QLineEdit* edit_;
    std::function<bool(const QString&)> check_;
};

} // namespace velqo
