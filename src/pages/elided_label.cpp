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
    return {fullWidth(), fontMetrics().height()};
}

// Tabs as the label draws them (the version line has one).
int ElidedLabel::fullWidth() const {
    return fontMetrics().size(Qt::TextSingleLine | Qt::TextExpandTabs, full_).width();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const int room = contentsRect().width();
    const QString shown =
        fullWidth() <= room ? full_ : fontMetrics().elidedText(full_, mode_, room);
    if (shown != text())
        setText(shown);
}

} // namespace velqo
