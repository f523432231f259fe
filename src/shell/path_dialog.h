#pragma once

// The file of a profile: an editable path with its default filled in, and "浏览…" for a file
// dialog (Qt's own, so that it can be driven like the rest of the window).

#include <QDialog>

#include <functional>

class QLineEdit;

namespace velqo {

class PathDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Open };
    PathDialog(Mode mode, const QString& title, const QString& path, QWidget* parent = nullptr);

    QString path() const;
    // Run on 确定: false keeps the dialog open (check has said why), true accepts it.
    void setCheck(std::function<bool(const QString&)> check) { check_ = std::move(check); }

private:
    void browse();

    Mode mode_;
    QLineEdit* edit_;
    std::function<bool(const QString&)> check_;
};

} // namespace velqo
