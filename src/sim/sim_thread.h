#pragma once

// The simulated device on an event loop of its own thread, as a real device answers
// independently of the tool's event loop. Used by `velqo --demo`, the benchmarks and tests that
// block on a pty client. Everything touching the simulator runs on that thread.

#include "control.h"

#include <QString>
#include <QThread>

#include <functional>

namespace velqo::sim {

class Simulator;

class SimThread {
public:
    SimThread();
    ~SimThread(); // stops the device and its thread
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    // Creates the device's pty; false with a reason when that fails. configure runs on the
    // device's thread before the pty opens.
    bool start(QString* error = nullptr, const std::function<void(Simulator&)>& configure = {});
    QString portPath();
    // Runs fn with the simulator on its thread and waits for it.
    void with(const std::function<void(Simulator&)>& fn);
    ControlResult control(const QString& line);

private:
    void run(const std::function<void()>& fn);

    QThread thread_;
    QObject* anchor_ = nullptr; // lives on thread_
    Simulator* sim_ = nullptr;
};

} // namespace velqo::sim
