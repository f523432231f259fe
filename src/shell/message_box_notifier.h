#pragma once

#include "notifier.h"

#include <QPointer>
#include <QWidget>

namespace velqo {

// Shows each message in a window-modal message box without a nested event loop, so timers
// and the link keep running while the box is up.
class MessageBoxNotifier final : public Notifier {
public:
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    void notify(const Message& message) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace velqo
