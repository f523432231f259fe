#include "field_labels.h"

#include "profile_field.h"
#include "view_snapshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace velqo {

namespace {

const QString kSeparator = QStringLiteral(" · ");

QString pageTitle(const QWidget* view) {
    for (const QWidget* w = view; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget()->parentWidget());
            tabs && qobject_cast<const QStackedWidget*>(w->parentWidget()))
            if (const int i = tabs->indexOf(const_cast<QWidget*>(w)); i >= 0)
                return tabs->tabText(i);
    return {};
}

QString controlLabel(const QWidget* control) {
    QString name = control->accessibleName();
    if (qobject_cast<const QRadioButton*>(control)) {
        // A radio shows one value of a choice: the choice is all of its exclusive siblings.
        QStringList names;
        for (const QRadioButton* r :
             control->parentWidget()->findChildren<const QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (r->autoExclusive())
                names << (r->accessibleName().isEmpty() ? r->text() : r->accessibleName());
        name = names.join(u'/');
    } else if (auto* button = qobject_cast<const QAbstractButton*>(control);
               button && name.isEmpty()) {
        name = button->text();
    }
    QStringList parts;
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty()) {
            // An accessible name led by its group's title: the two parts apart.
            if (name.startsWith(group->title() + u' '))
                name = name.mid(group->title().size() + 1);
            parts << group->title();
            break;
        }
    parts << name;
    return parts.join(kSeparator);
}

// Changes control to another value; returns what puts it back, or nothing for a control that
// holds no value it could change.
std::function<void()> perturb(QWidget* control) {
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        const QString text = e->text();
        e->setText(text + u'1');
        return [e, text] { e->setText(text); };
    }
    if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (c->count() < 2)
            return {};
        const int index = c->currentIndex();
        c->setCurrentIndex(index + 1 < c->count() ? index + 1 : 0);
        return [c, index] { c->setCurrentIndex(index); };
    }
    if (auto* r = qobject_cast<QRadioButton*>(control)) {
        // Checking the unchecked one of a choice changes it; checking the one checked before
        // changes it back (a choice with none checked is left alone: it could not go back).
        if (r->isChecked())
            return {};
        QRadioButton* was = nullptr;
        for (QRadioButton* s :
             r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (s->isChecked())
                was = s;
        if (!was)
            return {};
        r->setChecked(true);
        return [was] { was->setChecked(true); };
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control); b && b->isCheckable()) {
        b->setChecked(!b->isChecked());
        return [b] { b->setChecked(!b->isChecked()); };
    }
    return {};
}

} // namespace

QHash<QString, QString> fieldLabels(const std::vector<QWidget*>& views,
                                    const std::vector<const ProfileField*>& fields) {
    QHash<QString, QString> out;
    const DeviceSnapshot before = snapshotFromViews(views);
    std::vector<QJsonValue> values;
    for (const ProfileField* f : fields)
        values.push_back(f->get(before));
    for (QWidget* view : views) {
        const QString page = pageTitle(view);
        for (QWidget* control : view->findChildren<QWidget*>()) {
            // Every widget whose signals could reach a rule is blocked while it is changed: the
            // control, and the radios a checked sibling unchecks.
            std::vector<std::unique_ptr<QSignalBlocker>> blockers;
            blockers.push_back(std::make_unique<QSignalBlocker>(control));
            if (qobject_cast<QRadioButton*>(control))
                for (QRadioButton* s : control->parentWidget()->findChildren<QRadioButton*>(
                         Qt::FindDirectChildrenOnly))
                    blockers.push_back(std::make_unique<QSignalBlocker>(s));
            const std::function<void()> restore = perturb(control);
            if (!restore)
                continue;
            const DeviceSnapshot after = snapshotFromViews(views);
            restore();
            for (size_t i = 0; i < fields.size(); ++i)
                if (!out.contains(fields[i]->path) && fields[i]->get(after) != values[i])
                    out.insert(fields[i]->path, page.isEmpty()
                                                    ? controlLabel(control)
                                                    : page + kSeparator + controlLabel(control));
        }
    }
    return out;
}

} // namespace velqo
