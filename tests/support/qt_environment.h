/*
 * Creates a QCoreApplication before the tests unless one exists already, and afterwards deletes
 * only the one it made.
 */
#pragma once

// The test program's QCoreApplication, for tests without widgets.

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace velqo::test {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QCoreApplication keeps referring to argc and argv after this function
        // returns.
        static int argc = 1;
        static char name[] = "velqo-test";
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

} // namespace velqo::test
