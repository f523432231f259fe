#pragma once

// The simulated device on a thread of its own, as a real device answers independently of the
// tool's event loop. Used by `velqo --demo` and the benchmarks.

#include <QString>
#include <QThread>

#include <functional>

namespace velqo::sim {
class Simulator;
}

namespace velqo {

class DemoDevice {
public:
    DemoDevice();
    ~DemoDevice(); // stops the device and its thread

    // Creates the device's pty; false with a reason when that fails. configure runs on the
    // device's thread before the pty opens.
    bool start(QString* error = nullptr, std::function<void(sim::Simulator&)> configure = {});
    QString portPath() const { return portPath_; }
    // Runs fn on the device's thread and waits for it.
    void run(const std::function<void(sim::Simulator&)>& fn);

private:
    QThread thread_;
    QObject* anchor_ = nullptr; // lives on thread_
    sim::Simulator* sim_ = nullptr;
    QString portPath_;
};

} // namespace velqo
