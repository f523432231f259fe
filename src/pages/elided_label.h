#pragma once

// A one-line label that never widens its window: its text is cut with "…" to the width the
// layout gives it, and the whole text is its tooltip and its accessible name (a screen reader
// and the e2e cases read it whole). Its least width is a few characters, so a long message or
// port path leaves the window's size to the user.

#include <QLabel>

namespace velqo {

class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

    void setFullText(const QString& text);
    QString fullText() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    int fullWidth() const;

    QString full_;
    Qt::TextElideMode mode_;
};

} // namespace velqo
