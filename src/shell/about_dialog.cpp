/*
 * Lays out a small dialog with the application's icon beside the product name and version, above a
 * row of buttons. The export button exists only when the caller hands in a callback, and the
 * dialog merely calls that, knowing nothing of what an export involves. The icon is taken from the
 * application, so it has to be set there before the dialog is built.
 */
#include "about_dialog.h"

#include "ctrl_id.h"
#include "tr.h"
#include "velqo_version.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velqo {

QString CAboutDlg::versionText() {
    // Each arg() call fills the lowest-numbered marker still left, so the order of the calls is
    // the order of the parts: 1, 2, 3 and 4 give 1.2.3.4.
    return Tr::tr("RK20/RK60，%1.%2.%3.%4 版")
        .arg(VELQO_VERSION_MAJOR)
        .arg(VELQO_VERSION_MINOR)
        .arg(VELQO_VERSION_PATCH)
        .arg(VELQO_VERSION_TWEAK);
}

CAboutDlg::CAboutDlg(QWidget* parent, std::function<void(QWidget*)> exportBundle)
    : QDialog(parent) {
    setWindowTitle(Tr::tr("关于 RK20/RK60"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    setCtrlId(version, 1020);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr::tr("确定"));
    setCtrlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    if (exportBundle) {
        // Everything a developer needs to see a fault, in one file the user places.
        auto* bundle = buttons->addButton(Tr::tr("导出诊断包…"), QDialogButtonBox::ActionRole);
        bundle->setObjectName(QStringLiteral("bundleButton"));
        bundle->setAccessibleName(bundle->text());
        // Keeps the button from becoming the dialog's default when it has the focus, so Enter does
        // not start an export.
        bundle->setAutoDefault(false);
        bundle->setToolTip(Tr::tr("版本、系统、系统配置.ini、最近的备份、通信监视的记录和当前设置，"
                                  "存为一个zip文件；不会发送到任何地方"));
        // The move gives the callback to the connection; the parameter must not be used after it.
        connect(bundle, &QPushButton::clicked, this,
                [this, exportBundle = std::move(exportBundle)] { exportBundle(this); });
    }

    // The menus name the program Velqo, the title names the devices: the box says both.
    auto* product = new QLabel(Tr::tr("Velqo · RK20/RK60参数设置软件"), this);
    product->setObjectName(QStringLiteral("productLabel"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(version);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

} // namespace velqo
