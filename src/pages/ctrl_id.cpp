#include "ctrl_id.h"

#include <QVariant>

namespace velqo {

void setCtrlId(QWidget* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
}

QWidget* findCtrl(QWidget* root, int id) {
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        bool ok = false;
        const int wid = w->property(kCtrlIdProperty).toInt(&ok);
        if (ok && wid == id) return w;
    }
    return nullptr;
}

} // namespace velqo
