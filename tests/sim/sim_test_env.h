#pragma once

// The in-process simulator on its own thread (so that a test can block on its pty client), and
// the test program's QCoreApplication.

#include "sim_thread.h"
#include "simulator.h"

#include <QCoreApplication>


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

using sim::SimThread;

} // namespace velqo::test
