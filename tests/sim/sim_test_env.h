#pragma once

// The in-process simulator on its own thread (so that a test can block on its pty client), and
// the test program's QCoreApplication.

#include "qt_environment.h"
#include "sim_thread.h"
#include "simulator.h"

#include <QElapsedTimer>
#include <QThread>

namespace velqo::test {

using sim::SimThread;

// The requests the device has heard so far.
inline qint64 requestsHeard(SimThread& sim) {
    qint64 n = -1;
    sim.with([&n](sim::Simulator& s) { n = s.device().requestsHeard(); });
    return n;
}

// Waits until the device has heard at least n requests, at most ms: a program started beside
// it has the port open and its run under way, however long its start took. Whether it has.
inline bool waitForRequests(SimThread& sim, qint64 n, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (requestsHeard(sim) < n) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace velqo::test
