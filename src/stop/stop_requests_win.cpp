#include "stop_requests.h"

#include <QMetaObject>

#include <atomic>

#include <windows.h>

namespace velqo {

namespace {

// The console calls its handlers on a thread of its own: the request is posted to the object
// on the event loop's thread.
std::atomic<QObject*> receiver{nullptr};
std::atomic<bool> secondEndsProgram{false};
std::atomic<int> requests{0};

BOOL WINAPI onConsoleEvent(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    QObject* target = receiver.load();
    if (!target || (requests.fetch_add(1) > 0 && secondEndsProgram.load()))
        return FALSE; // the default handler ends the program
    QMetaObject::invokeMethod(target, "stopRequested", Qt::QueuedConnection);
    return TRUE;
}

class Watcher final : public QObject {
    Q_OBJECT
public:
    Watcher(std::function<void()> fn, bool secondEnds) : fn_(std::move(fn)) {
        requests.store(0);
        secondEndsProgram.store(secondEnds);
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

std::unique_ptr<QObject> watchStopRequests(std::function<void()> onRequest, StopRequests which,
                                           QString*) {
    return std::make_unique<Watcher>(std::move(onRequest), which.secondEndsProgram);
}

} // namespace velqo

#include "stop_requests_win.moc"
