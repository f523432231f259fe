// velqo-cli detect against the simulator answering only at its own port 1 settings. A pty
// carries the speed, the stop bits and of the parity PARODD and CMSPAR the tool sets: odd and
// mark are found as they are, and a device at none or even is found at the first of the two
// the scan tries.

#include "cli_runner.h"
#include "pty_line.h"
#include "sim_process.h"
#include "sim_test_env.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::SimThread;

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

std::vector<velqo::test::CliRun> runAll(const std::vector<QStringList>& argLists) {
    return velqo::test::runCli(velqo::test::binDir() + QStringLiteral("/velqo-cli"), argLists);
}

std::unique_ptr<SimThread> simAt(const char* port1, bool silent = false) {
    auto sim = std::make_unique<SimThread>();
    const bool started = sim->start(nullptr, [&](sim::Simulator& s) {
        EXPECT_TRUE(s.device().setPcPortSettings(*parseLineSettings(QString::fromLatin1(port1))));
        s.device().setRequireLineMatch(true);
        if (silent)
            s.device().setSilent(true);
    });
    EXPECT_TRUE(started);
    return sim;
}

// The speed and stop bits of the pty as any program opening it finds them.
sim::PtyLine ptyLine(const QString& path) {
    sim::PtyLine line;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        sim::readPtyLine(fd, &line);
        ::close(fd);
    }
    return line;
}

} // namespace

TEST(CliDetect, FindsTheSpeedAndStopBitsOfEachDevice) {
    struct Case {
        const char* device;
        const char* found; // even looks like none on a pty: found at N
        int tried;
    };
    // 9600 O-8-2 comes after 115200 M-8-1, M-8-2 and 9600 M-8-1 were tried.
    const Case cases[] = {
        {"115200,N,8,1", "115200,N,8,1", 1}, {"9600,O,8,2", "9600,O,8,2", 14},
        {"9600,E,8,1", "9600,N,8,1", 4},     {"1200,M,8,2", "1200,M,8,2", 72},
        {"14400,E,8,2", "14400,N,8,2", 45},  {"57600,O,8,1", "57600,O,8,1", 18},
    };
    std::vector<std::unique_ptr<SimThread>> sims;
    std::vector<QStringList> args;
    for (const Case& c : cases) {
        sims.push_back(simAt(c.device));
        args.push_back({"--port", sims.back()->portPath(), "detect", "--json"});
    }
    const auto runs = runAll(args);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.device);
        EXPECT_EQ(runs[i].code, 0) << runs[i].err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(runs[i].out.toUtf8()).object();
        const LineSettings found = *parseLineSettings(QString::fromLatin1(c.found));
        EXPECT_EQ(o["line"].toString(), QLatin1String(c.found));
        EXPECT_EQ(o["baud"].toInt(), found.baud);
        EXPECT_EQ(o["parity"].toString(), found.text().section(u',', 1, 1));
        EXPECT_EQ(o["data_bits"].toInt(), 8);
        EXPECT_EQ(o["stop_bits"].toInt(), found.stopBits);
        EXPECT_EQ(o["mcu"].toString(), "M12V21");
        EXPECT_EQ(o["tried"].toInt(), c.tried);
    }
}

TEST(CliDetect, FindsOddOnAPortAnotherProgramLeftAtSpace) {
    auto sim = simAt("9600,O,8,2");
    {
        const int fd = ::open(sim->portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        t.c_cflag = (t.c_cflag & ~PARODD) | PARENB | CMSPAR;
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
        ::close(fd);
    }
    const auto runs = runAll({{"--port", sim->portPath(), "detect", "--json"}});
    ASSERT_EQ(runs[0].code, 0) << runs[0].err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(runs[0].out.toUtf8()).object();
    EXPECT_EQ(o["line"].toString(), "9600,O,8,2");
    EXPECT_EQ(o["tried"].toInt(), 14);
}

TEST(CliDetect, TextNamesTheLineAsLineTakesItAndTheLineWorks) {
    auto sim = simAt("19200,N,8,2");
    auto runs = runAll({{"--port", sim->portPath(), "detect"}});
    ASSERT_EQ(runs[0].code, 0) << runs[0].err.toStdString();
    EXPECT_EQ(runs[0].out, "line: 19200,N,8,2\nmcu: M12V21\nstation: 1");
    runs = runAll({{"--port", sim->portPath(), "--line", "19200,N,8,2", "read", "1", "9", "1"}});
    EXPECT_EQ(runs[0].code, 0) << runs[0].err.toStdString();
    EXPECT_EQ(runs[0].out, "01");
}

TEST(CliDetect, SilentDeviceEndsWithExitFiveNamingWhatWasTried) {
    auto sim = simAt("9600,N,8,1", true);
    const sim::PtyLine before = ptyLine(sim->portPath());
    QElapsedTimer t;
    t.start();
    const auto runs = runAll({{"--port", sim->portPath(), "detect", "--json"}});
    const qint64 ms = t.elapsed();
    EXPECT_EQ(runs[0].code, 5);
    const QJsonObject o = QJsonDocument::fromJson(runs[0].out.toUtf8()).object();
    EXPECT_FALSE(o["ok"].toBool());
    EXPECT_EQ(o["exit"].toInt(), 5);
    const QString error = o["error"].toString();
    EXPECT_TRUE(error.contains("72 of 72 line settings tried")) << error.toStdString();
    EXPECT_TRUE(error.contains("1200 2400 4800 9600 14400 19200 38400 57600 115200"))
        << error.toStdString();
    EXPECT_TRUE(error.contains("N-8-1 O-8-1 E-8-1 M-8-1 N-8-2 O-8-2 E-8-2 M-8-2"))
        << error.toStdString();
    EXPECT_LT(ms, 30000);
    // The scan ended at 1200 with 2 stop bits; the next program finds the port as it was.
    const sim::PtyLine after = ptyLine(sim->portPath());
    EXPECT_EQ(before.baud, 9600);
    EXPECT_EQ(after.baud, before.baud);
    EXPECT_EQ(after.stopBits, before.stopBits);
}

TEST(CliDetect, PortThatCannotOpenIsExitThree) {
    const auto runs = runAll({{"--port", "/nonexistent/tty", "detect"}});
    EXPECT_EQ(runs[0].code, 3);
    EXPECT_TRUE(runs[0].err.contains("cannot open /nonexistent/tty")) << runs[0].err.toStdString();
}
