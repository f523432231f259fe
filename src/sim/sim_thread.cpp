/*
 * Gives a Simulator a thread of its own and lets other threads use it as if by plain calls. Each
 * call is posted through run() to the anchor object there and blocks until it has run, which is
 * why the lambdas may capture locals by reference.
 */
#include "sim_thread.h"

#include "simulator.h"

namespace velqo::sim {

SimThread::SimThread() {
    anchor_ = new QObject;
    anchor_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("sim-device"));
    thread_.start();
    run([this] { sim_ = new Simulator; });
}

SimThread::~SimThread() {
    // Both are deleted on the thread they live on, while its event loop still runs; only then is
    // it ended.
    run([this] {
        delete sim_;
        sim_ = nullptr;
        delete anchor_;
        anchor_ = nullptr;
    });
    thread_.quit();
    thread_.wait();
}

void SimThread::run(const std::function<void()>& fn) {
    // Called from thread_ itself this would wait for itself, so fn must not come back through
    // with().
    QMetaObject::invokeMethod(anchor_, fn, Qt::BlockingQueuedConnection);
}

bool SimThread::start(QString* error, const std::function<void(Simulator&)>& configure) {
    bool ok = false;
    with([&](Simulator& s) {
#ifndef VELQO_SIM_PTY
        // No pty on this system: the device behind a serial device server on the loopback, on
        // a port the system picks.
        s.setListen(QStringLiteral("tcp://127.0.0.1:0"));
#endif
        if (configure)
            configure(s);
        ok = s.start(error);
    });
    return ok;
}

QString SimThread::portPath() {
    QString p;
    with([&](Simulator& s) { p = s.portPath(); });
    return p;
}

void SimThread::with(const std::function<void(Simulator&)>& fn) {
    run([&] { fn(*sim_); });
}

ControlResult SimThread::control(const QString& line) {
    ControlResult r;
    with([&](Simulator& s) { r = s.control(line); });
    return r;
}

} // namespace velqo::sim
