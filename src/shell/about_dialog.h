#pragma once

#include <QDialog>

#include <functional>

namespace velqo {

// About box (dialog 100): "RK20/RK60，<version> 版".
class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    // exportBundle, when given, is what 导出诊断包… does (the box is its parent).
    explicit CAboutDlg(QWidget* parent = nullptr,
                       std::function<void(QWidget*)> exportBundle = {});
    // "RK20/RK60，%d.%d.%d.%d 版" of the program's own version.
    static QString versionText();
};

} // namespace velqo
