#include "window_geometry.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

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

void rememberGeometry(QWidget* window) {
    const QByteArray saved = userSettings().value(kKey).toByteArray();
    // restoreGeometry keeps the window on a screen that exists now (a second monitor gone).
    if (!saved.isEmpty())
        window->restoreGeometry(saved);
    window->installEventFilter(new GeometryKeeper(window));
}

} // namespace velqo
