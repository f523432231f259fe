#include "read_only_reason.h"

#include <QLineEdit>

namespace velqo {

void setReadOnlyFor(QLineEdit* edit, bool readOnly, const QString& unlock) {
    edit->setReadOnly(readOnly);
    edit->setToolTip(readOnly ? unlock : QString());
}

QString tickToEdit(const QString& box) {
    return QStringLiteral("勾选\"%1\"后可编辑").arg(box);
}

QString pressToEdit(const QString& button) {
    return QStringLiteral("点击\"%1\"后可修改").arg(button);
}

} // namespace velqo
