// The RFC 2217 framing as bytes: what a client sends, and the decoder on any split of a stream.

#include "hex.h"
#include "port_spec.h"
#include "telnet.h"

#include <gtest/gtest.h>

using namespace velqo;
using namespace velqo::telnet;

namespace {

QByteArray fromHex(const char* text) {
    return velqo::test::hex(text);
}

TEST(Telnet, DataHasEvery0xFFDoubled) {
    struct Case {
        const char* data;
        const char* wire;
    };
    const Case cases[] = {
        {"", ""},
        {"0102", "0102"},
        {"ff", "ffff"},
        {"01ff02ffff", "01ffff02ffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(escape(fromHex(c.data)), fromHex(c.wire));
    }
}

TEST(Telnet, SetLineCommandsAsTheServerReadsThem) {
    // IAC SB 44 1 <baud, 4 bytes MSB first> IAC SE, then data size, parity, stop size.
    struct Case {
        const char* line;
        const char* wire;
    };
    const Case cases[] = {
        {"9600,O,8,2", "fffa2c0100002580fff0" "fffa2c0208fff0" "fffa2c0302fff0" "fffa2c0402fff0"},
        {"115200,N,8,1", "fffa2c010001c200fff0" "fffa2c0208fff0" "fffa2c0301fff0" "fffa2c0401fff0"},
        {"1200,E,7,1", "fffa2c01000004b0fff0" "fffa2c0207fff0" "fffa2c0303fff0" "fffa2c0401fff0"},
        {"19200,M,8,1", "fffa2c0100004b00fff0" "fffa2c0208fff0" "fffa2c0304fff0" "fffa2c0401fff0"},
        // A rate with a 0xFF byte: doubled inside the subnegotiation too (65535 = 00 00 FF FF).
        {"65535,N,8,1", "fffa2c010000" "ffffffff" "fff0" "fffa2c0208fff0" "fffa2c0301fff0" "fffa2c0401fff0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(setLineCommands(*parseLineSettings(QString::fromLatin1(c.line))).toHex(),
                  fromHex(c.wire).toHex());
    }
}

// A stream with data, a doubled 0xFF, negotiations, a subnegotiation whose payload holds a
// doubled 0xFF, a NOP and an answer; decoded whole and at every split into two reads, and into
// single bytes, it gives the same data and events.
TEST(Telnet, DecoderGivesTheSameAtEverySplit) {
    const QByteArray stream = fromHex("41ff" "ff42"     // A, 0xFF, B
                                      "fffb00fffd2c"     // WILL BINARY, DO COM-PORT-OPTION
                                      "43fff1"           // C, NOP
                                      "fffa2c6a04fff0"   // NOTIFY-LINESTATE answer: parity
                                      "fffa2c650000ffffffff" "fff0" // baud answer 65535
                                      "44");
    const QByteArray data = fromHex("41ff424344");
    const std::vector<Event> events = {
        {Event::Kind::Negotiation, kWill, kBinary, {}},
        {Event::Kind::Negotiation, kDo, kComPortOption, {}},
        {Event::Kind::Subnegotiation, 0, kComPortOption, fromHex("6a04")},
        {Event::Kind::Subnegotiation, 0, kComPortOption, fromHex("650000ffff")},
    };
    for (qsizetype at = 0; at <= stream.size(); ++at) {
        SCOPED_TRACE(at);
        Decoder d;
        QByteArray gotData;
        std::vector<Event> gotEvents;
        d.feed(QByteArrayView(stream).first(at), &gotData, &gotEvents);
        d.feed(QByteArrayView(stream).sliced(at), &gotData, &gotEvents);
        EXPECT_EQ(gotData.toHex(), data.toHex());
        EXPECT_EQ(gotEvents, events);
    }
    Decoder d;
    QByteArray gotData;
    std::vector<Event> gotEvents;
    for (const char c : stream)
        d.feed(QByteArrayView(&c, 1), &gotData, &gotEvents);
    EXPECT_EQ(gotData.toHex(), data.toHex());
    EXPECT_EQ(gotEvents, events);
}

TEST(Telnet, OverlongOrBrokenSubnegotiationIsDropped) {
    Decoder d;
    QByteArray data;
    std::vector<Event> events;
    // 70 payload bytes: past the 64 kept.
    d.feed(fromHex("fffa2c") + QByteArray(70, 'x') + fromHex("fff0") + "A", &data, &events);
    // IAC followed by neither SE nor IAC inside a subnegotiation ends it unfinished.
    d.feed(fromHex("fffa2c01fffb") + "B", &data, &events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(data, QByteArray("AB"));
}

TEST(PortSpec, NamesAndAddresses) {
    struct Case {
        const char* text;
        PortSpec::Kind kind;
        const char* host; // nullptr: refused
        int port;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", PortSpec::Kind::Serial, "", 0},
        {"ttyUSB0", PortSpec::Kind::Serial, "", 0},
        {"COM3", PortSpec::Kind::Serial, "", 0},
        {"s1/tty", PortSpec::Kind::Serial, "", 0},
        {"tcp://127.0.0.1:4001", PortSpec::Kind::Tcp, "127.0.0.1", 4001},
        {"TCP://server-1.local:23", PortSpec::Kind::Tcp, "server-1.local", 23},
        {"rfc2217://10.0.0.5:4001", PortSpec::Kind::Rfc2217, "10.0.0.5", 4001},
        {"rfc2217://[::1]:65535", PortSpec::Kind::Rfc2217, "::1", 65535},
        {"tcp://127.0.0.1", PortSpec::Kind::Tcp, nullptr, 0},
        {"tcp://:4001", PortSpec::Kind::Tcp, nullptr, 0},
        {"tcp://127.0.0.1:0", PortSpec::Kind::Tcp, nullptr, 0},
        {"tcp://127.0.0.1:65536", PortSpec::Kind::Tcp, nullptr, 0},
        {"tcp://127.0.0.1:+80", PortSpec::Kind::Tcp, nullptr, 0},
        {"tcp://127.0.0.1:http", PortSpec::Kind::Tcp, nullptr, 0},
        {"rfc2217://::1:4001", PortSpec::Kind::Rfc2217, nullptr, 0},
        {"rfc2217://a b:4001", PortSpec::Kind::Rfc2217, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const auto spec = parsePortSpec(QString::fromLatin1(c.text), &why);
        EXPECT_EQ(isNetworkPort(QString::fromLatin1(c.text)), c.kind != PortSpec::Kind::Serial);
        if (!c.host) {
            EXPECT_FALSE(spec);
            EXPECT_TRUE(why.startsWith(QString::fromLatin1(c.text) + u':')) << why.toStdString();
            continue;
        }
        ASSERT_TRUE(spec) << why.toStdString();
        EXPECT_EQ(spec->kind, c.kind);
        EXPECT_EQ(spec->host, QString::fromLatin1(c.host));
        EXPECT_EQ(spec->port, c.port);
        if (c.kind == PortSpec::Kind::Serial) {
            EXPECT_EQ(spec->device, QString::fromLatin1(c.text));
        }
    }
}

} // namespace
