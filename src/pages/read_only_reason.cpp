#include "read_only_reason.h"

#include "tr.h"

#include <QLineEdit>

namespace velqo {

void setReadOnlyFor(QLineEdit* edit, bool readOnly, const QString& unlock) {
    edit->setReadOnly(readOnly);
    edit->setToolTip(readOnly ? unlock : QString());
}

QString tickToEdit(const QString& box) {
    return Tr::tr("勾选\"%1\"后可编辑").arg(box);
}

QString pressToEdit(const QString& button) {
    return Tr::tr("点击\"%1\"后可修改").arg(button);
}

} // namespace velqo
