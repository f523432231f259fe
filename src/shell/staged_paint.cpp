#include "staged_paint.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace velqo {

namespace {

void revealNext(QWidget* window, std::vector<QPointer<QWidget>> parts, size_t next) {
    if (next >= parts.size())
        return;
    // A timer, not a posted call: posted calls would all run in one batch with their paints.
    QTimer::singleShot(1, Qt::PreciseTimer, window,
                       [window, parts = std::move(parts), next]() mutable {
                           if (parts[next])
                               parts[next]->setUpdatesEnabled(true); // and paints it
                           revealNext(window, std::move(parts), next + 1);
                       });
}

} // namespace

void showInSteps(QWidget* window, QWidget* page) {
    std::vector<QPointer<QWidget>> parts;
    if (page)
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(page)) {
                child->setUpdatesEnabled(false);
                parts.emplace_back(child);
            }
    window->show();
    revealNext(window, std::move(parts), 0);
}

} // namespace velqo
