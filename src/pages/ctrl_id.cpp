#include "ctrl_id.h"

#include <QVariant>

namespace velqo {

void setCtrlId(QWidget* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
}

void setCtrlScope(QWidget* widget) {
    widget->setProperty(kCtrlScopeProperty, true);
}

QWidget* findCtrl(QWidget* root, int id) {
    for (QObject* child : root->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        bool ok = false;
        const int wid = w->property(kCtrlIdProperty).toInt(&ok);
        if (ok && wid == id)
            return w;
        if (w->property(kCtrlScopeProperty).toBool())
            continue;
        if (QWidget* found = findCtrl(w, id))
            return found;
    }
    return nullptr;
}

} // namespace velqo
