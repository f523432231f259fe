#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace velqo {

// A window-modal 确定/取消 question that deletes itself when answered: yes runs on 确定, no on
// 取消 or when the box is closed. 取消 is the default when cancelByDefault.
struct Question {
    QMessageBox::Icon icon = QMessageBox::Question;
    QString title;
    QString text;
    QString informative; // under the text; none when empty
    bool cancelByDefault = false;
};
QMessageBox* ask(QWidget* parent, const Question& q, std::function<void()> yes,
                 std::function<void()> no = {});

} // namespace velqo
