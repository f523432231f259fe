#pragma once

#include <QDialog>

namespace velqo {

// About box (dialog 100): "RK20/RK60，<version> 版".
class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // "RK20/RK60，%d.%d.%d.%d 版" of the program's own version.
    static QString versionText();
};

} // namespace velqo
