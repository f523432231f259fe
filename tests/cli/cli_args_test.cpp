#include "cli_args.h"

#include <gtest/gtest.h>

using namespace velqo::cli;

namespace {
Parsed parse(const char* line) {
    return parseArgs(QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts));
}
} // namespace

TEST(CliArgs, ReadAndWrite) {
    Parsed p = parse("--port /dev/pts/3 read 1 0x0126 26");
    ASSERT_TRUE(p.command) << p.error.toStdString();
    EXPECT_EQ(p.command->kind, Command::Kind::Read);
    EXPECT_EQ(p.command->port, QStringLiteral("/dev/pts/3"));
    EXPECT_EQ(p.command->line, QStringLiteral("115200,N,8,1"));
    EXPECT_EQ(p.command->offset, 0x0126);
    EXPECT_EQ(p.command->length, 26);

    p = parseArgs({"--port=/dev/x", "--line", "9600,E,8,1", "write", "2", "0", "01 0a FF"});
    ASSERT_TRUE(p.command) << p.error.toStdString();
    EXPECT_EQ(p.command->kind, Command::Kind::Write);
    EXPECT_EQ(p.command->area, 2);
    EXPECT_EQ(p.command->line, QStringLiteral("9600,E,8,1"));
    EXPECT_EQ(p.command->payload, QByteArray::fromHex("010AFF"));

    p = parse("--port COM3 --timeout 5 identify");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, Command::Kind::Identify);
    EXPECT_EQ(p.command->timeoutSeconds, 5);

    p = parse("--help");
    ASSERT_TRUE(p.command);
    EXPECT_EQ(p.command->kind, Command::Kind::Help);
}

TEST(CliArgs, MalformedArgumentsAreRefusedWithAReason) {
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
        EXPECT_FALSE(p.error.isEmpty()) << line;
    }
}

TEST(CliArgs, Numbers) {
    EXPECT_EQ(parseNumber("0x0126", 0xFFFF), 0x0126u);
    EXPECT_EQ(parseNumber("294", 0xFFFF), 294u);
    EXPECT_EQ(parseNumber("010", 0xFFFF), 10u); // decimal, not octal
    EXPECT_FALSE(parseNumber("-1", 0xFFFF));
    EXPECT_FALSE(parseNumber("65536", 0xFFFF));
    EXPECT_EQ(parseHexBytes("4F3F 2f1f"), QByteArray::fromHex("4F3F2F1F"));
    EXPECT_FALSE(parseHexBytes(""));
}
