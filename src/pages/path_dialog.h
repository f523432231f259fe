#pragma once

// The file of a profile or an export: the system's file dialog, opened at once at the file
// offered (the last one used, or a default name in the last folder). Where the platform has a
// dialog of its own (Windows, a desktop's portal) that is the one shown, else Qt's.

#include <QFileDialog>

#include <functional>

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

class PathDialog final : public QFileDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Open };
    // path: the file offered, selected in its folder (a folder alone: that folder).
    PathDialog(Mode mode, const QString& title, const QString& path, velqo::FileType type,
               QWidget* parent = nullptr);

    // The file chosen.
    QString path() const;
    // Run on the file chosen: false (check has said why) keeps the dialog open at that file,
    // true accepts it.
    void setCheck(std::function<bool(const QString&)> check) { check_ = std::move(check); }

    void accept() override;

private:
    std::function<bool(const QString&)> check_;
};

} // namespace velqo
