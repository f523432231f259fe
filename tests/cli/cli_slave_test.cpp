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

// Registered during static initialisation, so the environment is in place before the tests run.
// The pointer exists only so that the call has a declaration to run in; googletest owns the
// environment and deletes it.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

} // namespace

#ifdef VELQO_HAVE_LIBMODBUS

namespace {

using velqo::test::ModbusSlave;
using velqo::test::stateLines;

// The JSON expected at the end of the function-by-function test spells this out as "station":17,
// so the two must change together.
constexpr int kStation = 17;

// An analogue value as the device keeps it: the single's bytes least significant first, in two
// registers (each sent high byte first).
void putFloat(ModbusSlave::Map& m, int k, float value) {
    // 1.0f is 0x3F800000, so raw holds 00 00 80 3F and the registers become 0x0000 and 0x803F.
    // qToLittleEndian gives this order on a host of either byte order. Value k fills registers 2k
    // and 2k + 1, so k from 0 to 7 fills registers 0 to 15.
    uchar raw[4];
    qToLittleEndian(value, raw);
    m.inputRegisters[2 * k] = quint16(raw[0] << 8 | raw[1]);
    m.inputRegisters[2 * k + 1] = quint16(raw[2] << 8 | raw[3]);
}

// Two clock fields in one register, the first in the high byte.
quint16 pair(int high, int low) {
    // Neither argument is masked, so both must fit in a byte: a low above 255 would spill into the
    // high field. pair(24, 12) is 0x180C.
    return quint16(high << 8 | low);
}

} // namespace

// One slave serves all the cases in turn, so a command finds what the earlier ones left behind.
// The relay states expected below hold only in the table's order.
TEST(CliSlave, RelayInputsAnalogAndClockWorkALibmodbusSlaveAtTheGivenStation) {
    ModbusSlave::Map initial;
    // Coils 0 and 2 on make 0x05. Switching relay 3 on adds 0x08 and gives 0x0D; switching relay 0
    // off after that leaves 0x0C.
    initial.coils[0] = initial.coils[2] = 1;
    // Inputs 1 and 15 are 0x0002 and 0x8000, together the 0x8002 that the inputs case expects.
    initial.discreteInputs[1] = initial.discreteInputs[15] = 1;
    // The output has two decimals, so rounding shows: 4.126 becomes 4.13, 9.999 carries over to
    // 10.00, and 12.345, which as a float lies slightly above that value, becomes 12.35.
    const float values[8] = {1.0f, 2.5f, 4.126f, 20.0f, 0.0f, -3.25f, 12.345f, 9.999f};
    for (int k = 0; k < 8; ++k)
        putFloat(initial, k, values[k]);
    // 0x2710..0x2712: 2024-12-31 23:59:58 as year - 2000, month, day, hour, minute, second.
    initial.holdingRegisters[0] = pair(24, 12);
    initial.holdingRegisters[1] = pair(31, 23);
    initial.holdingRegisters[2] = pair(59, 58);
    ModbusSlave slave;
    std::string why;
    // Fatal, because the cases need the slave's port; why carries the reason for a failed start
    // into the report.
    ASSERT_TRUE(slave.start(kStation, initial, &why)) << why;
    const QString port = QString::fromStdString(slave.path());
    const QString station = QString::number(kStation);

    // The options stand before, after and on both sides of the command, and once as --station=17,
    // so the cases also cover where options may be placed. A nullptr check means only the exit
    // code and the output are compared.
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
             // Coil 2 was on from the start and must stay on: switching relay 0 may not disturb
             // its neighbours.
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
             // Index 3 is register 0x2713, since the slave's holding registers start at 0x2710.
             EXPECT_EQ(m.holdingRegisters[3], pair(31, 7));
             EXPECT_EQ(m.holdingRegisters[4], pair(15, 12));
             EXPECT_EQ(m.holdingRegisters[5], pair(34, 56));
             // The set writes four registers although the time fills only three; 0x0100 follows
             // the six fields.
             EXPECT_EQ(m.holdingRegisters[6], 0x0100);
             EXPECT_EQ(m.holdingRegisters[0], pair(24, 12));
         }},
    };
    const QString cli = velqo::test::binDir() + QStringLiteral("/velqo-cli");
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.args.join(u' ').toStdString());
        // runCli takes a list of argument lists and returns a list of results, so one run is read
        // back as element 0. The slave's map is inspected only once that result is in.
        const auto r = velqo::test::runCli(cli, {tc.args})[0];
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, tc.out);
        // Calling an empty std::function would throw std::bad_function_call.
        if (tc.check)
            tc.check(slave.map());
    }
    // Nothing else was touched: the inputs and analogue registers are as they started.
    const ModbusSlave::Map after = slave.map();
    // The coils and holding registers are left out of this comparison because the cases write to
    // them.
    EXPECT_EQ(after.discreteInputs, initial.discreteInputs);
    EXPECT_EQ(after.inputRegisters, initial.inputRegisters);
}

// The slave answers the read like any other. The fault lies in the values, so the command must
// fail with the held bytes as its evidence instead of printing a time.
TEST(CliSlave, AClockThatHoldsNoTimeIsAFaultWithItsRegisters) {
    // 2024-02-29T25:61:99: a leap day, then an hour, minute and second no clock has.
    ModbusSlave::Map initial;
    // In hex the three registers are 18 02, 1D 19 and 3D 63, the six bytes the message and the
    // JSON have to repeat.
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
    // With --json the fault appears twice, as text on stderr and as an object on stdout. Only the
    // start and the registers member are compared, which leaves the other members free to change.
    EXPECT_TRUE(r.out.startsWith(R"({"ok":false,"exit":5,)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(R"("registers":"18 02 1D 19 3D 63")")) << r.out.toStdString();
}

TEST(CliSlave, ModbusRequestsOfEveryFunctionReachALibmodbusSlave) {
    ModbusSlave::Map initial;
    initial.coils[1] = initial.coils[6] = 1;
    initial.discreteInputs[0] = initial.discreteInputs[9] = 1;
    // The tables start at different addresses: input register 0 is read as 30000 (0x7530) and
    // register 15 as 0x753F, while holding register 1 is 0x2711. 0x3F80 prints as 16256 and 0x1234
    // as 4660.
    initial.inputRegisters[0] = 0x3F80;
    initial.inputRegisters[15] = 0xFFFF;
    initial.holdingRegisters[1] = 0x1234;
    ModbusSlave slave;
    std::string why;
    ASSERT_TRUE(slave.start(kStation, initial, &why)) << why;
    // The part common to all the runs; a case adds the function number and its arguments after the
    // word modbus.
    const QStringList on = {"--port", QString::fromStdString(slave.path()), "--station",
                            QString::number(kStation), "modbus"};

    const struct {
        QStringList args;
        int code;
        QString out;
        std::function<void(const ModbusSlave::Map&)> check;
    } cases[] = {
        {{"1", "0", "8"},
         0,
         "0x0000 0 0x0\n0x0001 1 0x1\n0x0002 0 0x0\n0x0003 0 0x0\n0x0004 0 0x0\n"
         "0x0005 0 0x0\n0x0006 1 0x1\n0x0007 0 0x0",
         nullptr},
        {{"2", "8", "3"}, 0, "0x0008 0 0x0\n0x0009 1 0x1\n0x000A 0 0x0", nullptr},
        {{"3", "0x2710", "2"}, 0, "0x2710 0 0x0000\n0x2711 4660 0x1234", nullptr},
        {{"4", "30000", "1"}, 0, "0x7530 16256 0x3F80", nullptr},
        {{"4", "0x753F", "1"}, 0, "0x753F 65535 0xFFFF", nullptr},
        {{"5", "3", "on"},
         0,
         "0x0003 1 0x1",
         [](const ModbusSlave::Map& m) { EXPECT_EQ(m.coils[3], 1); }},
        {{"5", "1", "off"},
         0,
         "0x0001 0 0x0",
         [](const ModbusSlave::Map& m) { EXPECT_EQ(m.coils[1], 0); }},
        {{"6", "0x2712", "0xBEEF"},
         0,
         "0x2712 48879 0xBEEF",
         [](const ModbusSlave::Map& m) { EXPECT_EQ(m.holdingRegisters[2], 0xBEEF); }},
        {{"15", "4", "1", "0", "1", "1"},
         0,
         "0x0004 1 0x1\n0x0005 0 0x0\n0x0006 1 0x1\n0x0007 1 0x1",
         [](const ModbusSlave::Map& m) {
             // The sum of three cases: function 5 switched coil 3 on and coil 1 off, and this
             // write put 1 0 1 1 into coils 4 to 7. Moving a case changes this array.
             const std::array<uint8_t, 8> coils{0, 0, 0, 1, 1, 0, 1, 1};
             EXPECT_EQ(m.coils, coils);
         }},
        {{"16", "0x2715", "1", "0x0200", "65535"},
         0,
         "0x2715 1 0x0001\n0x2716 512 0x0200\n0x2717 65535 0xFFFF",
         [](const ModbusSlave::Map& m) {
             EXPECT_EQ(m.holdingRegisters[5], 1);
             EXPECT_EQ(m.holdingRegisters[6], 0x0200);
             // 0x2717 is the last register served, which is why the later write of two values
             // starting there is refused.
             EXPECT_EQ(m.holdingRegisters[7], 0xFFFF);
             EXPECT_EQ(m.holdingRegisters[1], 0x1234);
         }},
        // Outside what the slave serves: libmodbus answers exception 02.
        {{"3", "0", "1"}, 5, "", nullptr},
        {{"16", "0x2717", "1", "2"}, 5, "", nullptr},
    };
    const QString cli = velqo::test::binDir() + QStringLiteral("/velqo-cli");
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.args.join(u' ').toStdString());
        // The language is fixed because the exception text is compared in English below.
        const auto r = velqo::test::runCli(cli, {on + tc.args + QStringList{"--lang", "en"}})[0];
        EXPECT_EQ(r.code, tc.code) << r.err.toStdString();
        EXPECT_EQ(r.out, tc.out);
        if (tc.code == 5) {
            EXPECT_TRUE(r.err.contains("exception code 02 Illegal data address"))
                << r.err.toStdString();
        }
        if (tc.check)
            tc.check(slave.map());
    }
    // --json: the values as numbers, in address order.
    const auto r = velqo::test::runCli(cli, {on + QStringList{"3", "0x2710", "2", "--json"}})[0];
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Addresses and values are decimal here: 0x2710 is 10000 and 0x1234 is 4660. Register 0x2710
    // is still 0 because no case above wrote to it successfully.
    EXPECT_EQ(r.out, QStringLiteral("{\"ok\":true,\"command\":\"modbus\",\"station\":17,"
                                    "\"function\":3,\"address\":10000,\"values\":["
                                    "{\"address\":10000,\"value\":0},"
                                    "{\"address\":10001,\"value\":4660}]}"));
}

#else

// Carries the name of the real test, so a build without libmodbus reports it as skipped instead of
// silently leaving it out.
TEST(CliSlave, ModbusRequestsOfEveryFunctionReachALibmodbusSlave) {
    GTEST_SKIP() << "libmodbus was not found when the build was configured "
                    "(scripts/install-deps installs libmodbus-dev)";
}

// Skipped under its own name for the same reason.
TEST(CliSlave, RelayInputsAnalogAndClockWorkALibmodbusSlaveAtTheGivenStation) {
    GTEST_SKIP() << "libmodbus was not found when the build was configured "
                    "(scripts/install-deps installs libmodbus-dev)";
}

#endif
