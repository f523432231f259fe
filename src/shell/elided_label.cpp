/*
 * Shows as much of a text as fits its width and keeps the whole of it in full_, from which the
 * text is cut anew at each resize.
 */
#include "elided_label.h"

#include <QResizeEvent>

namespace velqo {

namespace {
// The least width: room for about four characters and the ellipsis.
constexpr int kLeastChars = 5;
} // namespace

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * kLeastChars, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const {
    // Measures full_ and not the shown text; otherwise a label once cut short would never ask for
    // its width back.
    return {fontMetrics().horizontalAdvance(full_), fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, mode_, contentsRect().width());
    // setText can trigger a new layout and another resize, so an unchanged text is not set again.
    if (shown != text())
        setText(shown);
}

} // namespace velqo
