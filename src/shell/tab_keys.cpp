/*
 * Wires window-wide shortcuts to a tab widget and keys to buttons.
 */
#include "tab_keys.h"

#include "tr.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QTabWidget>

namespace velqo {

void addTabSwitchKeys(QWidget* window, QTabWidget* tabs) {
    auto step = [tabs](int by) {
        const int n = tabs->count();
        // Adding n keeps the index from going negative: back from tab 0 of 4 gives (0 - 1 + 4) % 4
        // = 3. Without tabs, % n would divide by zero.
        if (n > 0)
            tabs->setCurrentIndex((tabs->currentIndex() + by + n) % n);
    };
    auto* next = new QShortcut(window);
    next->setKeys({QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    // X11 reports Shift+Tab as Backtab with Shift held; other platforms as Tab with Shift.
    auto* previous = new QShortcut(window);
    previous->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    for (QShortcut* s : {next, previous})
        s->setContext(Qt::WindowShortcut);
    // With tabs as the context, both connections end when it is destroyed, so step is not called
    // on a dead pointer.
    QObject::connect(next, &QShortcut::activated, tabs, [step] { step(1); });
    QObject::connect(previous, &QShortcut::activated, tabs, [step] { step(-1); });
}

void setButtonKey(QAbstractButton* button, const QKeySequence& key) {
    button->setShortcut(key);
    button->setToolTip(Tr::tr("快捷键：%1").arg(key.toString(QKeySequence::NativeText)));
}

} // namespace velqo
