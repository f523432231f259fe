#include "window_geometry.h"

#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace velqo {

namespace {

const char* const kKey = "main_window/geometry";

QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velqo"),
                     QStringLiteral("window"));
}

class GeometryKeeper final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->isMinimized())
                userSettings().setValue(kKey, w->saveGeometry());
        }
        return false;
    }
};

} // namespace

void fitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The frame's share (title bar, borders) as the window system reports it once shown.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize size = window->size().boundedTo(room.size() - frame);
    if (size != window->size())
        window->resize(size);
    const QSize outer = size + frame;
    const QPoint at(std::clamp(window->x(), room.left(), room.left() + room.width() - outer.width()),
                    std::clamp(window->y(), room.top(), room.top() + room.height() - outer.height()));
    if (at != window->pos())
        window->move(at);
}

void rememberGeometry(QWidget* window) {
    const QByteArray saved = userSettings().value(kKey).toByteArray();
    // restoreGeometry keeps the window on a screen that exists now (a second monitor gone);
    // a size saved on a larger screen is fitted to this one.
    if (!saved.isEmpty()) {
        window->restoreGeometry(saved);
        fitToScreen(window);
    }
    window->installEventFilter(new GeometryKeeper(window));
}

} // namespace velqo
