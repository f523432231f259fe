#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace velqo::test {

// Runs the event loop until done() holds or the deadline passes; returns done().
template <class F> bool waitFor(F done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Keeps the event loop running for ms.
inline void pump(int ms) {
    waitFor([] { return false; }, ms);
}

// The modal box or dialog that is up now, polled until the deadline (it may come late).
template <class T = QWidget> T* waitForModal(int timeoutMs = 5000) {
    T* found = nullptr;
    waitFor(
        [&] {
            found = qobject_cast<T*>(QApplication::activeModalWidget());
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

} // namespace velqo::test
