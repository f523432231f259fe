#include "field_labels.h"

#include "page_view.h"
#include "profile_field.h"
#include "view_snapshot.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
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

// Changes control to another value; false for a control that holds no value it could change.
// A number moves by 256, so that a 16-bit value and the byte cell that holds its low part
// (the RTU period and its grid cell) show different values after it.
bool perturb(QWidget* control) {
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        bool number = e->text().isEmpty(); // read as 0
        const qint64 n = number ? 0 : e->text().toLongLong(&number);
        e->setText(number ? QString::number(n < 256 ? n + 256 : n - 256) : e->text() + u'1');
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (c->count() < 2)
            return false;
        const int index = c->currentIndex();
        c->setCurrentIndex(index + 1 < c->count() ? index + 1 : 0);
        return true;
    }
    if (auto* r = qobject_cast<QRadioButton*>(control)) {
        // Checking the unchecked one of a choice changes it (a choice with none checked is left
        // alone: it could not go back).
        if (r->isChecked())
            return false;
        const auto siblings =
            r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        if (std::none_of(siblings.begin(), siblings.end(),
                         [](const QRadioButton* s) { return s->isChecked(); }))
            return false;
        r->setChecked(true);
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(control); b && b->isCheckable()) {
        b->setChecked(!b->isChecked());
        return true;
    }
    return false;
}

// The values of a view's controls, to be put back after a control and its followers changed.
class HeldValues {
public:
    explicit HeldValues(QWidget* view) {
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            putBack_.push_back([e, text = e->text()] {
                if (e->text() != text)
                    e->setText(text);
            });
        for (QComboBox* c : view->findChildren<QComboBox*>())
            putBack_.push_back([c, index = c->currentIndex()] {
                if (c->currentIndex() != index)
                    c->setCurrentIndex(index);
            });
        // A checked radio unchecks its siblings: the boxes to be checked go back last.
        std::vector<std::function<void()>> checks;
        for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
            if (b->isCheckable())
                (b->isChecked() ? checks : putBack_).push_back([b, on = b->isChecked()] {
                    if (b->isChecked() != on)
                        b->setChecked(on);
                });
        putBack_.insert(putBack_.end(), checks.begin(), checks.end());
    }
    void putBack() const {
        for (const auto& f : putBack_)
            f();
    }

private:
    std::vector<std::function<void()>> putBack_;
};

// control shows value itself: an edit's number or text, a list's item or index, a box's state.
// A cell of the RTU grid shows its own byte and not the 16-bit period two cells make.
bool showsValue(const QWidget* control, const QJsonValue& value) {
    if (auto* e = qobject_cast<const QLineEdit*>(control)) {
        bool number = false;
        const double n = e->text().toDouble(&number);
        return value.isDouble() ? number && n == value.toDouble() : e->text() == value.toString();
    }
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return value.isDouble() ? c->currentIndex() == value.toInt() ||
                                      c->currentText() == QString::number(value.toDouble())
                                : c->currentText() == value.toString();
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return value.isBool() && b->isCheckable() && b->isChecked() == value.toBool();
    return false;
}

// A control a label names from beside it (a form row's label whose buddy it is) or that names
// itself (a check box's or radio's text), as against one named only for screen readers (a cell
// of the RTU grid, "自定义参数 12", whose row and column headers give its index).
bool labelledOnScreen(const QWidget* control, const QList<QLabel*>& labels) {
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return !b->text().isEmpty();
    return std::any_of(labels.begin(), labels.end(),
                       [control](const QLabel* l) { return l->buddy() == control; });
}

} // namespace

QHash<QString, QString> fieldLabels(const std::vector<QWidget*>& views,
                                    const std::vector<const ProfileField*>& fields) {
    const DeviceSnapshot before = snapshotFromViews(views);
    std::vector<QJsonValue> values;
    for (const ProfileField* f : fields)
        values.push_back(f->get(before));
    // Of the controls that move a field, the one that shows the field's value itself comes
    // first, then one a label on screen names, then the first in the page's order: the RTU
    // upload period is moved by its two grid cells and by "上传周期", the edit that shows it.
    struct Found {
        QString label;
        int rank = -1;
    };
    std::vector<Found> found(fields.size());
    for (QWidget* view : views) {
        const QString page = pageTitle(view);
        const QList<QLabel*> labels = view->findChildren<QLabel*>();
        const QList<QWidget*> controls = view->findChildren<QWidget*>();
        auto* pageView = qobject_cast<PageView*>(view);
        // No widget of the view signals while a control changes, its followers take it up and
        // all go back: no rule or marker sees it.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QWidget* w : controls)
            blockers.push_back(std::make_unique<QSignalBlocker>(w));
        const HeldValues held(view);
        // Changes changed together; each field they move is named by the best of them for it.
        // only: the fields that may be named, or all.
        const auto tryChange = [&](const std::vector<QWidget*>& changed,
                                   const std::vector<bool>* only) {
            for (QWidget* c : changed) {
                if (!perturb(c)) {
                    held.putBack();
                    return;
                }
                if (pageView)
                    pageView->follow(c);
            }
            const DeviceSnapshot after = snapshotFromViews(views);
            for (size_t i = 0; i < fields.size(); ++i) {
                const QJsonValue now = fields[i]->get(after);
                if ((only && !(*only)[i]) || now == values[i])
                    continue;
                for (auto c = changed.rbegin(); c != changed.rend(); ++c) {
                    const int rank =
                        (showsValue(*c, now) ? 2 : 0) + (labelledOnScreen(*c, labels) ? 1 : 0);
                    if (rank > found[i].rank)
                        found[i] = {page.isEmpty() ? controlLabel(*c)
                                                   : page + kSeparator + controlLabel(*c),
                                    rank};
                }
            }
            held.putBack();
        };
        for (QWidget* control : controls)
            tryChange({control}, nullptr);
        // A field no one control moves: a packet group's while its box is off and its packet
        // empty (the device holds no flag: a group is on while its packet is not empty). Its
        // box changed with each control beside it moves them.
        std::vector<bool> missing(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            missing[i] = found[i].rank < 0;
        if (std::find(missing.begin(), missing.end(), true) == missing.end())
            continue;
        for (QAbstractButton* box : view->findChildren<QAbstractButton*>())
            if (box->isCheckable() && !qobject_cast<QRadioButton*>(box))
                for (QWidget* beside :
                     box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (beside != box)
                        tryChange({box, beside}, &missing);
    }
    QHash<QString, QString> out;
    for (size_t i = 0; i < fields.size(); ++i)
        if (found[i].rank >= 0)
            out.insert(fields[i]->path, found[i].label);
    return out;
}

} // namespace velqo
