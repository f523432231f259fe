/*
 * Keeps a simulator on its own thread and reaches it through blocking calls posted to anchor_, an
 * object living there. Calling start, run or the destructor from that thread would deadlock.
 */
#include "demo_device.h"

#include "simulator.h"

namespace velqo {

DemoDevice::DemoDevice() {
    anchor_ = new QObject;
    anchor_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("demo-device"));
    thread_.start();
}

DemoDevice::~DemoDevice() {
    // Done before quit: the posted call needs the thread's event loop still running.
    QMetaObject::invokeMethod(
        anchor_,
        [this] {
            delete sim_;
            sim_ = nullptr;
            delete anchor_;
            anchor_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

bool DemoDevice::start(QString* error, std::function<void(sim::Simulator&)> configure) {
    bool ok = false;
    QMetaObject::invokeMethod(
        anchor_,
        [&] {
            sim_ = new sim::Simulator;
            if (configure)
                configure(*sim_);
            ok = sim_->start(error);
            portPath_ = sim_->portPath();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

// start must have come first, as fn is handed *sim_.
void DemoDevice::run(const std::function<void(sim::Simulator&)>& fn) {
    QMetaObject::invokeMethod(
        anchor_, [&] { fn(*sim_); }, Qt::BlockingQueuedConnection);
}

} // namespace velqo
