/*
 * Shows a two-button question without blocking: the call returns the open box at once, and the
 * answer arrives later in the finished handler, which runs one of the two callbacks.
 */
#include "question_box.h"

#include "tr.h"

#include <QPushButton>

namespace velqo {

QMessageBox* ask(QWidget* parent, const Question& q, std::function<void()> yes,
                 std::function<void()> no) {
    auto* box = new QMessageBox(q.icon, q.title, q.text, QMessageBox::Ok | QMessageBox::Cancel,
                                parent);
    if (!q.informative.isEmpty())
        box->setInformativeText(q.informative);
    box->button(QMessageBox::Ok)->setText(Tr::tr("确定"));
    box->button(QMessageBox::Cancel)->setText(Tr::tr("取消"));
    if (q.cancelByDefault)
        box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, yes = std::move(yes), no = std::move(no)](int) {
                         // The clicked button decides, not the result code, so Escape or closing
                         // the window takes the else branch like 取消; an empty callback is skipped.
                         if (box->clickedButton() == box->button(QMessageBox::Ok)) {
                             if (yes)
                                 yes();
                         } else if (no) {
                             no();
                         }
                     });
    box->open();
    return box;
}

} // namespace velqo
