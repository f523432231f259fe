#pragma once

// The simulated device on a pty in this process, a scratch current directory for the settings
// file, and recorded messages.

#include "gui_wait.h"
#include "recording_notifier.h"
#include "settings_file.h"
#include "simulator.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velqo::test {

class SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    }
    void TearDown() override {
        sim.stop();
        QDir::setCurrent(oldCwd);
    }
    QString settingsPath() const { return dir.filePath(kSettingsFileName); }
    bool hasMessage(const QString& text) const {
        for (const auto& m : notifier.messages)
            if (m.text == text) return true;
        return false;
    }

    QTemporaryDir dir;
    QString oldCwd;
    sim::Simulator sim;
    RecordingNotifier notifier;
};

} // namespace velqo::test
