#pragma once

// The in-process simulator on an event loop of its own thread, so that a test can block on
// its pty client. Everything touching the simulator runs on that thread through run().

#include "simulator.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace velqo::test {

// One QCoreApplication for the test program.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "sim-test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QCoreApplication* app_ = nullptr;
};

class SimThread {
public:
    SimThread() {
        thread_.start();
        context_ = new QObject;
        context_->moveToThread(&thread_);
        run([this] { sim_ = new sim::Simulator; });
    }
    ~SimThread() {
        run([this] {
            delete sim_;
            context_->deleteLater(); // deleted as the thread finishes
        });
        thread_.quit();
        thread_.wait();
    }
    SimThread(const SimThread&) = delete;
    SimThread& operator=(const SimThread&) = delete;

    void run(const std::function<void()>& fn) {
        QMetaObject::invokeMethod(context_, fn, Qt::BlockingQueuedConnection);
    }
    // Runs fn with the simulator on its thread.
    void with(const std::function<void(sim::Simulator&)>& fn) {
        run([&] { fn(*sim_); });
    }
    sim::ControlResult control(const QString& line) {
        sim::ControlResult r;
        with([&](sim::Simulator& s) { r = s.control(line); });
        return r;
    }
    bool start(QString* error = nullptr) {
        bool ok = false;
        with([&](sim::Simulator& s) { ok = s.start(error); });
        return ok;
    }
    QString portPath() {
        QString p;
        with([&](sim::Simulator& s) { p = s.portPath(); });
        return p;
    }

private:
    QThread thread_;
    QObject* context_ = nullptr;
    sim::Simulator* sim_ = nullptr;
};

} // namespace velqo::test
