#include "interrupt_signals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

#include <windows.h>

namespace velqo::cli {

namespace {

// The console calls its handlers on a thread of its own: the request is posted to the object
// on the event loop's thread.
std::atomic<QObject*> receiver{nullptr};
std::atomic<int> requests{0};

BOOL WINAPI onConsoleEvent(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    QObject* target = receiver.load();
    if (!target || requests.fetch_add(1) > 0)
        return FALSE; // the second request: the default handler ends the program
    QMetaObject::invokeMethod(target, "interruptRequested", Qt::QueuedConnection);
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
    Q_INVOKABLE void interruptRequested() { fn_(); }

private:
    std::function<void()> fn_;
};

} // namespace

std::unique_ptr<QObject> watchInterrupts(std::function<void()> onInterrupt) {
    return std::make_unique<Watcher>(std::move(onInterrupt));
}

} // namespace velqo::cli

#include "interrupt_signals_win.moc"
