#include "window_behaviour.h"

#include "numeric_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace velqo {

void applyReadOnlyLook(QWidget* widget) {
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return;
    // The inherited base where the edit is editable; the disabled base (the window colour of
    // the application's palette: the pages paint their own window white) where it is not.
    const QPalette inherited =
        edit->parentWidget() ? edit->parentWidget()->palette() : QApplication::palette();
    const QColor readOnlyBase =
        QApplication::palette().color(QPalette::Disabled, QPalette::Base) ==
                QApplication::palette().color(QPalette::Active, QPalette::Base)
            ? QApplication::palette().color(QPalette::Window)
            : QApplication::palette().color(QPalette::Disabled, QPalette::Base);
    QPalette pal = edit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor base = edit->isReadOnly() && group != QPalette::Disabled
                                ? readOnlyBase
                                : inherited.color(group, QPalette::Base);
        if (pal.color(group, QPalette::Base) != base)
            pal.setColor(group, QPalette::Base, base);
    }
    if (pal != edit->palette())
        edit->setPalette(pal);
}

void alignToBuddy(QLabel* label) {
    // A label that names the field to its right stands against it; one after its field (a
    // unit: "秒", "年") stays where it is. Laid out by now: a window activates its layout before
    // its children show.
    QWidget* buddy = label->buddy();
    if (!buddy || label->property("velqoAligned").toBool() || label->window() != buddy->window())
        return;
    label->setProperty("velqoAligned", true);
    const QPoint labelAt = label->mapTo(label->window(), QPoint(0, 0));
    const QPoint buddyAt = buddy->mapTo(buddy->window(), QPoint(0, 0));
    if (labelAt.x() >= buddyAt.x())
        return;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A form places its labels itself, each at its own width.
    if (QWidget* parent = label->parentWidget())
        for (QFormLayout* form : parent->findChildren<QFormLayout*>())
            if (form->indexOf(label) >= 0 && !(form->labelAlignment() & Qt::AlignRight))
                form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

WindowBehaviour::WindowBehaviour(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &WindowBehaviour::onFocusChanged);
}

bool WindowBehaviour::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // One alignment for the program: numbers right, addresses and texts left.
            edit->setAlignment((holdsNumber(edit) ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
            applyReadOnlyLook(edit);
        }
        break;
    case QEvent::ReadOnlyChange:
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            applyReadOnlyLook(edit);
        break;
    case QEvent::Show:
        if (auto* label = qobject_cast<QLabel*>(watched))
            alignToBuddy(label);
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            // After the show has run its course (the dialog picks its default button in its
            // own showEvent), the box takes the keyboard on that button.
            QTimer::singleShot(0, box, [box] {
                QAbstractButton* target = box->defaultButton();
                for (QAbstractButton* b : box->buttons())
                    if (auto* p = qobject_cast<QPushButton*>(b); !target && p && p->isDefault())
                        target = p;
                if (!target && !box->buttons().isEmpty())
                    target = box->buttons().first();
                box->activateWindow();
                box->raise();
                if (target)
                    target->setFocus(Qt::ActiveWindowFocusReason);
            });
        }
        break;
    case QEvent::Hide:
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            // The keyboard goes back to the window the box stood over (a window manager does
            // this too; without one the focus would stay nowhere).
            QPointer<QWidget> over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            QTimer::singleShot(0, this, [over] {
                QWidget* target =
                    over && over->isVisible() ? over.data() : QApplication::activeModalWidget();
                if (!target)
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->isVisible() && !qobject_cast<QMessageBox*>(w) &&
                            w->windowType() != Qt::Popup)
                            target = w;
                if (target && !QApplication::activeWindow())
                    target->activateWindow();
            });
        }
        break;
    case QEvent::EnabledChange:
        if (watched == displaced_ && displaced_->isEnabled())
            restoreFocus();
        break;
    default:
        break;
    }
    return false;
}

void WindowBehaviour::onFocusChanged(QWidget* old, QWidget* now) {
    if (old && !old->isEnabled() && (!now || now->window() == old->window())) {
        // Disabling the focus widget moves the focus on along the chain; several controls
        // disabled at once move it several times: the first one is the one to come back to.
        if (!displaced_ || old != movedTo_)
            displaced_ = old;
        movedTo_ = now;
        return;
    }
    // The user moved the focus within the window: it stays where they put it. A box or
    // dialog taking the focus, and the window taking it back where it was, change nothing.
    if (displaced_ && now && now->window() == displaced_->window() && now != displaced_ &&
        now != movedTo_)
        displaced_.clear();
}

void WindowBehaviour::restoreFocus() {
    QWidget* target = displaced_;
    displaced_.clear();
    QWidget* current = target->window()->focusWidget();
    if (current && current != movedTo_)
        return;
    if (target->isVisible() && target->focusPolicy() != Qt::NoFocus)
        target->setFocus(Qt::OtherFocusReason); // given when the window is active again
}

} // namespace velqo
