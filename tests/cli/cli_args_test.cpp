/*
 * Checks the command line grammar: which argument lists parseArgs turns into a Command, and which
 * it refuses with what words. Cases written as one line are split into arguments at the spaces,
 * while operands that contain a space are handed over as a list. Tables pair the input with a
 * complete expected Command, or with a fragment of the error text. The number and hex parsers and
 * the usage text are called directly.
 */
#include "cli_args.h"
#include "english_texts.h"

#include <functional>

#include <gtest/gtest.h>

namespace {
// Registered during static initialization, so googletest sets it up before the first test runs.
// The refusal tests below compare English wording. googletest owns the object and deletes it; the
// pointer must not be deleted here.
const auto* kEnglish = ::testing::AddGlobalTestEnvironment(new velqo::test::EnglishTexts);
} // namespace

using namespace velqo::cli;

namespace {
// There is no quoting: an operand such as "01 0a FF" would become three arguments, so such cases
// call parseArgs with a list. Repeated spaces leave no empty argument.
Parsed parse(const char* line) {
    return parseArgs(QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts));
}
} // namespace

TEST(CliArgs, ReadAndWrite) {
    Parsed p = parse("--port /dev/pts/3 read 1 0x0126 26");
    ASSERT_TRUE(p.command) << p.error.toStdString();
    EXPECT_EQ(p.command->kind, Command::Kind::Read);
    EXPECT_EQ(p.command->port, QStringLiteral("/dev/pts/3"));
    // No --line was given, so this is the default.
    EXPECT_EQ(p.command->line, QStringLiteral("115200,N,8,1"));
    EXPECT_EQ(p.command->offset, 0x0126);
    EXPECT_EQ(p.command->length, 26);

    // Takes both spellings of an option, --port=VALUE and --line VALUE, and a payload that is one
    // argument with spaces inside it.
    p = parseArgs({"--port=/dev/x", "--line", "9600,E,8,1", "write", "2", "0", "01 0a FF"});
    ASSERT_TRUE(p.command) << p.error.toStdString();
    EXPECT_EQ(p.command->kind, Command::Kind::Write);
    EXPECT_EQ(p.command->area, 2);
    EXPECT_EQ(p.command->line, QStringLiteral("9600,E,8,1"));
    // The spaces drop out and the case of the digits does not matter: "01 0a FF" is the three
    // bytes 01, 0A and FF.
    EXPECT_EQ(p.command->payload, QByteArray::fromHex("010AFF"));

    p = parse("--port COM3 --timeout 5 identify");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, Command::Kind::Identify);
    EXPECT_EQ(p.command->timeoutSeconds, 5);

    p = parse("detect --json --port /dev/ttyUSB0");
    ASSERT_TRUE(p.command) << p.error.toStdString();
    EXPECT_EQ(p.command->kind, Command::Kind::Detect);
    EXPECT_EQ(p.command->port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(p.command->json);

    // Help is accepted without a port, which the other commands in this test do give.
    p = parse("--help");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, Command::Kind::Help);
}

TEST(CliArgs, MalformedArgumentsAreRefusedWithAReason) {
    // Offsets end at 65535, and the range read has to end there too: 0xFFFF with length 2 would
    // need bytes 65535 and 65536. In the hex cases "0g" holds a character that is no hex digit and
    // "012" leaves half a byte over.
    const char* bad[] = {
        "read 1 0 4",               // no port
        "--port p",                 // no command
        "--port p read 4 0 4",      // area
        "--port p read 0 0 4",      // area
        "--port p read 1 65536 4",  // offset
        "--port p read 1 0x 4",     // offset
        "--port p read 1 12ab 4",   // offset
        "--port p read 1 0 0",      // length
        "--port p read 1 0 985",    // length over the receive buffer
        "--port p read 1 0xFFFF 2", // passes the area end
        "--port p read 1 0",        // missing length
        "--port p write 1 0 0g",    // hex
        "--port p write 1 0 012",   // odd digits
        "--port p --line 9600,X,8,1 read 1 0 4",
        "--port p --line 9600,N,9,1 read 1 0 4",
        "--port p --line fast read 1 0 4",
        "--port p --bogus read 1 0 4",
        "--port p erase 1 0 4",
        "--port p --timeout 0 identify",
    };
    for (const char* line : bad) {
        const Parsed p = parse(line);
        EXPECT_FALSE(p.command) << line;
        // Only the presence of a reason is checked here; the wording is compared in the tests with
        // a reason column further down.
        EXPECT_FALSE(p.error.isEmpty()) << line;
    }
}

// The second argument of parseNumber is the largest value it accepts. Both parsers return a result
// that tests false when the text is refused.
TEST(CliArgs, Numbers) {
    EXPECT_EQ(parseNumber("0x0126", 0xFFFF), 0x0126u);
    // The same value as the line above in decimal: 0x0126 is 256 + 38.
    EXPECT_EQ(parseNumber("294", 0xFFFF), 294u);
    EXPECT_EQ(parseNumber("010", 0xFFFF), 10u); // decimal, not octal
    EXPECT_FALSE(parseNumber("-1", 0xFFFF));
    // One above the maximum is refused, not wrapped to 0.
    EXPECT_FALSE(parseNumber("65536", 0xFFFF));
    EXPECT_EQ(parseHexBytes("4F3F 2f1f"), QByteArray::fromHex("4F3F2F1F"));
    // Empty text is an error, not a payload of zero bytes.
    EXPECT_FALSE(parseHexBytes(""));
}

namespace {

// A command as parsed from a line of arguments: the defaults with the fields a case sets.
Command with(Command::Kind kind, const std::function<void(Command&)>& set = {}) {
    Command c;
    c.kind = kind;
    // Preset because the cases below pass port p; set runs afterwards, so the provision cases can
    // clear it again. A case without set leaves an empty function, which tests false and is
    // skipped.
    c.port = QStringLiteral("p");
    if (set)
        set(c);
    return c;
}

} // namespace

TEST(CliArgs, EveryCommandParsesWithItsOptionsBeforeOrAfterIt) {
    using K = Command::Kind;
    // Options stand before the command, after it and between its operands. A case states only the
    // fields that differ from the defaults, so a new field in Command needs no change here as long
    // as its default is what the parser leaves.
    const struct {
        QStringList args;
        Command expected;
    } cases[] = {
        {{"read", "1", "0x0126", "26", "--port=p"},
         with(K::Read,
              [](Command& c) {
                  c.offset = 0x0126;
                  c.length = 26;
              })},
        {{"write", "3", "0", "01 0a", "--json", "--port", "p"},
         with(K::Write,
              [](Command& c) {
                  c.area = 3;
                  c.payload = QByteArray::fromHex("010a");
                  c.json = true;
              })},
        {{"--port", "p", "relay", "3", "on"},
         with(K::Relay,
              [](Command& c) {
                  c.relay = 3;
                  c.relayOn = true;
              })},
        {{"relay", "--station=0x11", "7", "--port", "p", "off", "--json"},
         with(K::Relay,
              [](Command& c) {
                  // The operands 7 and off still pair up although --port p stands between them.
                  // The station is accepted in hex: 0x11 is 16 + 1 = 17.
                  c.relay = 7;
                  c.station = 17;
                  c.json = true;
              })},
        {{"--station", "247", "--port", "p", "inputs"},
         with(K::Inputs, [](Command& c) { c.station = 247; })},
        {{"analog", "--line=9600,E,8,1", "--port", "p"},
         with(K::Analog, [](Command& c) { c.line = QStringLiteral("9600,E,8,1"); })},
        {{"--port", "p", "clock"}, with(K::Clock)},
        {{"clock", "--set", "now", "--port", "p"},
         with(K::Clock, [](Command& c) { c.clockSet = Command::ClockSet::Now; })},
        {{"--set=2024-02-29T23:59:59", "--port", "p", "clock"},
         with(K::Clock,
              [](Command& c) {
                  // A leap day, valid because 2024 is a leap year; the refusal table has the same
                  // day in 2023. The fields run from year down to second.
                  c.clockSet = Command::ClockSet::At;
                  c.clockTime = {2024, 2, 29, 23, 59, 59};
              })},
        {{"clock", "--port", "p", "--set", "2255-12-31T00:00:00"},
         with(K::Clock,
              [](Command& c) {
                  // The latest year accepted. With 1999 and 2256 refused further down, the range
                  // is 2000 to 2255, the 256 values one byte can hold.
                  c.clockSet = Command::ClockSet::At;
                  c.clockTime = {2255, 12, 31, 0, 0, 0};
              })},
        {{"--timeout", "7", "identify", "--port", "p"},
         with(K::Identify, [](Command& c) { c.timeoutSeconds = 7; })},
        {{"dump", "--port", "p"}, with(K::Dump)},
        {{"diff", "a.json", "--port", "p", "--timeout=9"},
         with(K::Diff,
              [](Command& c) {
                  c.file = QStringLiteral("a.json");
                  c.timeoutSeconds = 9;
              })},
        {{"--no-verify", "apply", "--port", "p", "a.json", "--dry-run"},
         with(K::Apply,
              [](Command& c) {
                  // The flags and the file may come in any order around the command: here
                  // --no-verify is before it and --dry-run after the file.
                  c.file = QStringLiteral("a.json");
                  c.dryRun = true;
                  c.noVerify = true;
              })},
        // No port: the CSV names them. Its own default limit.
        {{"provision", "t.json", "--units", "u.csv", "--report=r.csv"},
         with(K::Provision,
              [](Command& c) {
                  c.port.clear();
                  c.file = QStringLiteral("t.json");
                  c.units = QStringLiteral("u.csv");
                  c.report = QStringLiteral("r.csv");
                  c.timeoutSeconds = 5;
              })},
        {{"--timeout", "12", "--units=u.csv", "provision", "t.json", "--line", "1200,N,8,1"},
         with(K::Provision,
              [](Command& c) {
                  c.port.clear();
                  c.file = QStringLiteral("t.json");
                  c.units = QStringLiteral("u.csv");
                  // A given --timeout replaces the 5 seconds that provision has in the case above.
                  c.timeoutSeconds = 12;
                  c.line = QStringLiteral("1200,N,8,1");
              })},
        // Help wins wherever it stands, before any other check.
        {{"relay", "9", "--bogus", "--help"}, Command{}},
    };
    for (const auto& tc : cases) {
        // Adds the arguments to each failure reported in this pass of the loop, since the line
        // number alone would not tell which case failed.
        SCOPED_TRACE(tc.args.join(u' ').toStdString());
        const Parsed p = parseArgs(tc.args);
        // Must be an ASSERT: the next lines dereference p.command. It leaves the whole test, so
        // the cases after a refused one do not run.
        ASSERT_TRUE(p.command) << p.error.toStdString();
        // A failure here says only that the commands differ; the two comparisons after it report
        // the kind and the timeout on their own.
        EXPECT_TRUE(*p.command == tc.expected);
        EXPECT_EQ(p.command->kind, tc.expected.kind);
        EXPECT_EQ(p.command->timeoutSeconds, tc.expected.timeoutSeconds);
    }
}

TEST(CliArgs, OptionsAndOperandsOutsideTheGrammarAreRefusedWithTheirReason) {
    // The reason is a fragment looked up inside the error, so the text around it may change
    // freely. Station 0 has a reason of its own, the broadcast address, while 248 and "st" get the
    // range 1..247. In "--port --json inputs" the next option is not swallowed as the value of
    // --port. An option that exists but belongs to another command is named together with the
    // command given, which differs from an unknown option.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"--port p relay 8 on", "K must be a relay number 0..7"},
        {"--port p relay DO3 on", "K must be a relay number 0..7"},
        {"--port p relay 3 toggle", "needs on or off"},
        {"--port p relay 3", "relay needs K on|off"},
        {"--port p inputs --station 0", "broadcast"},
        {"--port p inputs --station=0x00", "broadcast"},
        {"--port p analog --station 248", "1..247"},
        {"--port p clock --station st", "1..247"},
        {"--port p read 1 0 4 --station 5", "--station does not apply to read"},
        {"--port p inputs --timeout 5", "--timeout does not apply to inputs"},
        {"--port p inputs --set now", "--set does not apply to inputs"},
        {"--port p diff a.json --dry-run", "--dry-run does not apply to diff"},
        {"--port p --no-verify dump", "--no-verify does not apply to dump"},
        {"--port p identify --units u.csv", "--units does not apply to identify"},
        {"--port p detect --line 9600,N,8,1", "--line does not apply to detect"},
        {"--port p detect --timeout 5", "--timeout does not apply to detect"},
        {"--port p detect 9600", "detect takes no operands"},
        {"detect", "--port is required"},
        {"--port p provision t.json --units u.csv", "--port does not apply to provision"},
        {"provision t.json --report r.csv", "provision needs --units"},
        {"provision --units u.csv", "provision needs TEMPLATE.json"},
        {"--port p apply", "apply needs FILE"},
        {"--port p dump extra", "dump takes no operands"},
        {"--port p clock 2024-01-01T00:00:00", "clock takes no operands"},
        {"--port p --port q inputs", "--port is given twice"},
        {"--port p --json=yes inputs", "--json takes no value"},
        {"--port p inputs --station", "--station needs a value"},
        {"--port --json inputs", "--port needs a value"},
        {"inputs", "--port is required"},
        {"--port p", "no command given"},
        {"--port p erase", "unknown command 'erase'"},
        {"--port p inputs --x", "unknown option '--x'"},
        // Times that do not exist, or that the device's one year byte cannot hold.
        {"--port p clock --set 2023-02-29T00:00:00", "--set needs now or a time"},
        {"--port p clock --set 2024-04-31T12:00:00", "--set needs now or a time"},
        {"--port p clock --set 2024-13-01T00:00:00", "--set needs now or a time"},
        {"--port p clock --set 2024-01-01T24:00:00", "--set needs now or a time"},
        {"--port p clock --set 2024-01-01T23:60:00", "--set needs now or a time"},
        {"--port p clock --set 1999-12-31T23:59:59", "--set needs now or a time"},
        {"--port p clock --set 2256-01-01T00:00:00", "--set needs now or a time"},
        {"--port p clock --set 2024-1-1T00:00:00", "--set needs now or a time"},
        {"--port p clock --set 2024-01-01", "--set needs now or a time"},
        {"--port p clock --set NOW", "--set needs now or a time"},
    };
    for (const auto& tc : cases) {
        // The checks that follow are EXPECTs, so one wrong message does not hide the remaining
        // rows.
        const Parsed p = parse(tc.line);
        EXPECT_FALSE(p.command) << tc.line;
        EXPECT_TRUE(p.error.contains(QLatin1String(tc.reason)))
            << tc.line << ": " << p.error.toStdString();
    }
}

TEST(CliArgs, ModbusTakesEveryFunctionWithItsOperands) {
    using velqo::ModbusCall;
    // The call lists function, address, count and values. For the reads, 1 to 4, the count is the
    // COUNT operand and there are no values. For the writes it stays 1 however many values follow:
    // "modbus 15 0 1 0 1 1" is address 0 with four bits, and the length of the value list carries
    // their number. For function 5, on becomes 1 and off becomes 0.
    const struct {
        const char* line;
        ModbusCall call;
    } cases[] = {
        {"modbus 1 0 8", {0x01, 0x0000, 8, {}}},
        {"modbus 0x02 0x10 2000", {0x02, 0x0010, 2000, {}}},
        {"modbus 3 0x2710 125", {0x03, 0x2710, 125, {}}},
        {"modbus 4 30000 16", {0x04, 0x7530, 16, {}}},
        {"modbus 5 3 on", {0x05, 0x0003, 1, {1}}},
        {"modbus 5 0xFFFF off", {0x05, 0xFFFF, 1, {0}}},
        {"modbus 6 0x2711 0xBEEF", {0x06, 0x2711, 1, {0xBEEF}}},
        {"modbus 15 0 1 0 1 1", {0x0F, 0x0000, 1, {1, 0, 1, 1}}},
        {"modbus 16 0x2713 1 0x0200 65535", {0x10, 0x2713, 1, {1, 0x0200, 0xFFFF}}},
        // The last address itself is within the space.
        {"modbus 3 65535 1", {0x03, 0xFFFF, 1, {}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.line);
        // The joined QByteArray is a temporary that lives to the end of this statement; parse()
        // copies the text into a QString before that, so the pointer does not outlive it.
        const Parsed p = parse((QByteArray("--port p --station 9 ") + tc.line).constData());
        ASSERT_TRUE(p.command) << p.error.toStdString();
        EXPECT_EQ(p.command->kind, Command::Kind::Modbus);
        EXPECT_EQ(p.command->station, 9);
        EXPECT_EQ(p.command->modbus, tc.call);
    }
}

TEST(CliArgs, ModbusRefusesWhatTheProtocolCannotCarryNamingTheLimit) {
    // Repeats a value to reach a wanted count: many("modbus 16 0", 3, "7") gives "modbus 16 0 7 7
    // 7".
    const auto many = [](const char* head, int n, const char* value) {
        QString line = QString::fromUtf8(head);
        for (int i = 0; i < n; ++i)
            line += u' ' + QString::fromUtf8(value);
        return line;
    };
    // The first six rows are each one over a limit. 2000 bits and 125 registers both make 250
    // bytes of data; 1968 bits and 123 registers both make 246. The address rows count the last
    // item touched: 65530 with 7 registers ends at 65536, one too far, where 6 would end at 65535.
    const struct {
        QString line;
        const char* says;
    } cases[] = {
        {"modbus 1 0 2001", "2000 bits"},
        {"modbus 2 0 2001", "2000 bits"},
        {"modbus 3 0 126", "125 registers"},
        {"modbus 4 0 126", "125 registers"},
        {many("modbus 15 0", 1969, "1"), "1968 bits"},
        {many("modbus 16 0", 124, "7"), "123 registers"},
        {"modbus 3 0 0", "COUNT must be 1..125"},
        {"modbus 7 0 1", "FC must be 1, 2, 3, 4, 5, 6, 15 or 16"},
        {"modbus 3 0x10000 1", "ADDRESS must be 0..65535"},
        {"modbus 3 65530 7", "ADDRESS 65530 and 7 registers pass the last address 65535"},
        {"modbus 15 65535 1 1", "ADDRESS 65535 and 2 bits pass the last address 65535"},
        {"modbus 5 0 1", "needs ADDRESS on|off"},
        {"modbus 6 0 1 2", "modbus 6 needs ADDRESS VALUE"},
        {"modbus 6 0 65536", "each VALUE must be 0..65535"},
        {"modbus 15 0 1 2 x", "each BIT must be 0 or 1, not '2', 'x'"},
        {"modbus 3 0", "modbus needs FC ADDRESS"},
        {"modbus 3 0 1 2", "modbus 3 needs ADDRESS COUNT"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.line.toStdString());
        // This split keeps empty parts, unlike parse(), so the lines in the table must have single
        // spaces between words.
        const Parsed p = parseArgs((QStringLiteral("--port p ") + tc.line).split(u' '));
        ASSERT_FALSE(p.command);
        EXPECT_TRUE(p.error.contains(QString::fromUtf8(tc.says))) << p.error.toStdString();
    }
    // The largest of each still parses.
    for (const QString& line : {QStringLiteral("modbus 1 0 2000"), QStringLiteral("modbus 4 0 125"),
                                many("modbus 15 0", 1968, "0"), many("modbus 16 0", 123, "1")}) {
        // One less than the counts refused above: 2000 against 2001, 125 against 126, 1968 against
        // 1969 and 123 against 124. Together they fix each limit from both sides.
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(parseArgs((QStringLiteral("--port p ") + line).split(u' ')).command);
    }
}

// A marker such as %1 left unfilled would bring its own percent sign into the text, which is what
// the count at the end catches.
TEST(CliArgs, UsageNamesTheModbusLimitsAndLeavesNoPlaceholder) {
    const QString text = usage();
    // The same limits the parser enforces in the tests above, so a limit changed in one place has
    // to be changed in these fragments as well.
    for (const char* line :
         {"2 discrete inputs (COUNT 1..2000)", "4 input registers (COUNT 1..125)",
          "(0 or 1 each, at most 1968)", "write registers (at most 123)", "AI0..AI7 (\"%0.02f\")"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // "%0.02f" is the one percent sign the text shows.
    EXPECT_EQ(text.count(u'%'), 1);
}
