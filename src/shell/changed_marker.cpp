#include "changed_marker.h"

#include "tr.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace velqo {

namespace {

QVariant valueOf(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentIndex();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->isChecked();
    return {};
}

// The marker's colour: a dark blue, readable on white and on the read-only base alike.
const QColor kChangedText(0x1a, 0x5f, 0xb4);

void showMarker(QWidget* w, bool marked) {
    const QPalette inherited = w->parentWidget() ? w->parentWidget()->palette() : QPalette();
    QPalette pal = w->palette();
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        for (auto group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, role, marked ? kChangedText : inherited.color(group, role));
    w->setPalette(pal);
    // Without a description of its own a widget's tooltip is its description.
    w->setAccessibleDescription(marked ? (w->toolTip().isEmpty()
                                              ? ChangedMarker::description()
                                              : ChangedMarker::description() + u'；' + w->toolTip())
                                       : QString());
}

} // namespace

QString ChangedMarker::description() {
    return Tr::tr("已修改，尚未写入设备");
}

void ChangedMarker::track(QWidget* view) {
    for (QWidget* w : view->findChildren<QWidget*>()) {
        const QVariant value = valueOf(w);
        if (!value.isValid())
            continue;
        fields_.push_back({w, value, false});
        const size_t index = fields_.size() - 1;
        auto changed = [this, index] { update(fields_[index]); };
        if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::textChanged, this, changed);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            connect(c, &QComboBox::currentIndexChanged, this, changed);
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
            connect(b, &QAbstractButton::toggled, this, changed);
        else
            fields_.pop_back(); // a push button: no value
    }
}

void ChangedMarker::baseline(QWidget* view) {
    for (Field& f : fields_)
        if (f.widget && (f.widget == view || view->isAncestorOf(f.widget))) {
            f.base = valueOf(f.widget);
            update(f);
        }
}

int ChangedMarker::changedCount() const {
    // One change a user made counts once: a radio pair's change is the one now checked, and a
    // field the user cannot change, which follows another (the Modbus address, the RTU cells
    // behind a friendly control), is not counted.
    int n = 0;
    for (const Field& f : fields_) {
        if (!f.widget || !f.marked || !f.widget->isEnabled())
            continue;
        if (auto* e = qobject_cast<const QLineEdit*>(f.widget.data()); e && e->isReadOnly())
            continue;
        if (auto* b = qobject_cast<const QAbstractButton*>(f.widget.data());
            b && b->autoExclusive() && !b->isChecked())
            continue;
        ++n;
    }
    return n;
}

void ChangedMarker::update(Field& f) {
    if (!f.widget)
        return;
    const bool marked = valueOf(f.widget) != f.base;
    if (marked != f.marked) {
        f.marked = marked;
        showMarker(f.widget, marked);
    }
}

} // namespace velqo
