#pragma once

// What every page's view shares: a white background, and Escape does nothing on it.

#include <QWidget>

namespace velqo {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velqo
