#include "ctrl_id.h"

#include "page_view.h"

#include <QVariant>

namespace velqo {

void setCtrlId(QWidget* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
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
        // A page is a dialog of its own, whose ids may repeat the window's or another page's.
        if (qobject_cast<PageView*>(w))
            continue;
        if (QWidget* found = findCtrl(w, id))
            return found;
    }
    return nullptr;
}

} // namespace velqo
