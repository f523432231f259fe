#include "page_view.h"

#include <QKeyEvent>

namespace velqo {

PageView::PageView(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void PageView::fromSnapshot(const DeviceSnapshot&) {}

void PageView::intoSnapshot(DeviceSnapshot&) const {}

void PageView::follow(QWidget*) {}

void PageView::keyPressEvent(QKeyEvent* event) {
    // Left unhandled, Escape would reach the main dialog, whose keyPressEvent rejects it on the
    // same key sequence.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velqo
