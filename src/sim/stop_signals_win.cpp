#include "stop_signals.h"

#include <QMetaObject>

#include <atomic>

#include <windows.h>

namespace velqo::sim {

namespace {

// The console calls its handler on a thread of its own: the stop is posted to the event loop.
std::atomic<QObject*> receiver{nullptr};

BOOL WINAPI onConsoleEvent(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    QObject* target = receiver.load();
    if (!target)
        return FALSE;
    QMetaObject::invokeMethod(target, "stopRequested", Qt::QueuedConnection);
    return TRUE;
}

class Watcher final : public QObject {
    Q_OBJECT
public:
    explicit Watcher(std::function<void()> fn) : fn_(std::move(fn)) {
        receiver.store(this);
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    }
    ~Watcher() override {
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        receiver.store(nullptr);
    }
    Q_INVOKABLE void stopRequested() { fn_(); }

private:
    std::function<void()> fn_;
};

} // namespace

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onStop, QString*) {
    return std::make_unique<Watcher>(std::move(onStop));
}

} // namespace velqo::sim

#include "stop_signals_win.moc"
