// velqo-cli's Modbus commands with --station against a slave built on libmodbus: the same map
// served by a widely used implementation, not by our own device model.

#include "cli_runner.h"
#include "qt_environment.h"
#include "qt_print.h"
#include "sim_process.h"

#ifdef VELQO_HAVE_LIBMODBUS
#include "modbus_slave.h"
#endif

#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

} // namespace

#ifdef VELQO_HAVE_LIBMODBUS

namespace {

using velqo::test::ModbusSlave;
using velqo::test::stateLines;

constexpr int kStation = 17;

// An analogue value as the device keeps it: the single's bytes least significant first, in two
// registers (each sent high byte first).
void putFloat(ModbusSlave::Map& m, int k, float value) {
    uchar raw[4];
    qToLittleEndian(value, raw);
    m.inputRegisters[2 * k] = quint16(raw[0] << 8 | raw[1]);
    m.inputRegisters[2 * k + 1] = quint16(raw[2] << 8 | raw[3]);
}

// Two clock fields in one register, the first in the high byte.
quint16 pair(int high, int low) {
    return quint16(high << 8 | low);
}

} // namespace

TEST(CliSlave, RelayInputsAnalogAndClockWorkALibmodbusSlaveAtTheGivenStation) {
    ModbusSlave::Map initial;
    initial.coils[0] = initial.coils[2] = 1;
    initial.discreteInputs[1] = initial.discreteInputs[15] = 1;
    const float values[8] = {1.0f, 2.5f, 4.126f, 20.0f, 0.0f, -3.25f, 12.345f, 9.999f};
    for (int k = 0; k < 8; ++k)
        putFloat(initial, k, values[k]);
    // 0x2710..0x2712: 2024-12-31 23:59:58 as year - 2000, month, day, hour, minute, second.
    initial.holdingRegisters[0] = pair(24, 12);
    initial.holdingRegisters[1] = pair(31, 23);
    initial.holdingRegisters[2] = pair(59, 58);
    ModbusSlave slave;
    std::string why;
    ASSERT_TRUE(slave.start(kStation, initial, &why)) << why;
    const QString port = QString::fromStdString(slave.path());
    const QString station = QString::number(kStation);

    const struct {
        QStringList args;
        QString out;
        std::function<void(const ModbusSlave::Map&)> check;
    } cases[] = {
        {{"--station", station, "--port", port, "relay", "3", "on"},
         stateLines("DO", 0x0D, 8),
         [](const ModbusSlave::Map& m) { EXPECT_EQ(m.coils[3], 1); }},
        {{"relay", "0", "off", "--port", port, "--station=" + station},
         stateLines("DO", 0x0C, 8),
         [](const ModbusSlave::Map& m) {
             EXPECT_EQ(m.coils[0], 0);
             EXPECT_EQ(m.coils[2], 1);
         }},
        {{"inputs", "--station", station, "--port", port}, stateLines("DI", 0x8002, 16), nullptr},
        {{"--port", port, "analog", "--station", station},
         QStringLiteral("AI0 1.00\nAI1 2.50\nAI2 4.13\nAI3 20.00\nAI4 0.00\nAI5 -3.25\n"
                        "AI6 12.35\nAI7 10.00"),
         nullptr},
        {{"--port", port, "--station", station, "clock"},
         QStringLiteral("2024-12-31T23:59:58"),
         nullptr},
        // The set lands in 0x2713..0x2716; the read after it shows what 0x2710 holds, which a
        // plain register map does not move.
        {{"clock", "--set", "2031-07-15T12:34:56", "--port", port, "--station", station},
         QStringLiteral("2024-12-31T23:59:58"),
         [](const ModbusSlave::Map& m) {
             EXPECT_EQ(m.holdingRegisters[3], pair(31, 7));
             EXPECT_EQ(m.holdingRegisters[4], pair(15, 12));
             EXPECT_EQ(m.holdingRegisters[5], pair(34, 56));
             EXPECT_EQ(m.holdingRegisters[6], 0x0100);
             EXPECT_EQ(m.holdingRegisters[0], pair(24, 12));
         }},
    };
    const QString cli = velqo::test::binDir() + QStringLiteral("/velqo-cli");
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.args.join(u' ').toStdString());
        const auto r = velqo::test::runCli(cli, {tc.args})[0];
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, tc.out);
        if (tc.check)
            tc.check(slave.map());
    }
    // Nothing else was touched: the inputs and analogue registers are as they started.
    const ModbusSlave::Map after = slave.map();
    EXPECT_EQ(after.discreteInputs, initial.discreteInputs);
    EXPECT_EQ(after.inputRegisters, initial.inputRegisters);
}

TEST(CliSlave, AClockThatHoldsNoTimeIsAFaultWithItsRegisters) {
    // 2024-02-29T25:61:99: a leap day, then an hour, minute and second no clock has.
    ModbusSlave::Map initial;
    initial.holdingRegisters[0] = pair(24, 2);
    initial.holdingRegisters[1] = pair(29, 25);
    initial.holdingRegisters[2] = pair(61, 99);
    ModbusSlave slave;
    std::string why;
    ASSERT_TRUE(slave.start(kStation, initial, &why)) << why;
    const QString cli = velqo::test::binDir() + QStringLiteral("/velqo-cli");
    const auto r =
        velqo::test::runCli(cli, {{"--port", QString::fromStdString(slave.path()), "--station",
                                   QString::number(kStation), "clock", "--json"}})[0];
    EXPECT_EQ(r.code, 5) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("velqo-cli: the device clock holds no valid time "
                               "(2024-02-29T25:61:99): registers 0x2710..0x2712 hold "
                               "18 02 1D 19 3D 63"))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(R"({"ok":false,"exit":5,)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(R"("registers":"18 02 1D 19 3D 63")")) << r.out.toStdString();
}

#else

TEST(CliSlave, RelayInputsAnalogAndClockWorkALibmodbusSlaveAtTheGivenStation) {
    GTEST_SKIP() << "libmodbus was not found when the build was configured "
                    "(scripts/install-deps installs libmodbus-dev)";
}

#endif
