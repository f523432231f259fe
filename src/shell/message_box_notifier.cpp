#include "message_box_notifier.h"

#include "tr.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velqo {

namespace {
QMessageBox::Icon toQt(Message::Icon icon) {
    switch (icon) {
    case Message::Icon::Information:
        return QMessageBox::Information;
    case Message::Icon::Warning:
        return QMessageBox::Warning;
    case Message::Icon::Critical:
        return QMessageBox::Critical;
    case Message::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MessageBoxNotifier::notify(const Message& message) {
    // Over the main window once it is up; before that over whatever window is active. Never
    // over a hidden window: one that has gone (a lost port's main window) takes its boxes along.
    QWidget* parent = parent_ && parent_->isVisible() ? parent_.data() : QApplication::activeWindow();
    if (parent && !parent->isVisible())
        parent = nullptr;
    auto* box = new QMessageBox(toQt(message.icon), trShown(message.title), trShown(message.text),
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setText(Tr::tr("确定"));
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

} // namespace velqo
