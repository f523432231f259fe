#pragma once

// The file of a profile: an editable path with its default filled in, and "浏览…" for a file
// dialog (Qt's own, so that it can be driven like the rest of the window).

#include <QDialog>

class QLineEdit;

namespace velqo {

class PathDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Open };
    // filter and suffix are the file dialog's (a profile's by default).
    PathDialog(Mode mode, const QString& title, const QString& path, QWidget* parent = nullptr,
               const QString& filter = QStringLiteral("配置文件 (*.json);;所有文件 (*)"),
               const QString& suffix = QStringLiteral("json"));

    QString path() const;

private:
    void browse();

    Mode mode_;
    QString filter_;
    QString suffix_;
    QLineEdit* edit_;
};

} // namespace velqo
