// The network links against a server in the test: what they send, what they make of the
// server's bytes (0xFF pairs and subnegotiations split anywhere), answers that never come, a
// line-state notification, a server that closes or refuses.

#include "engine.h"
#include "english_texts.h"
#include "hex.h"
#include "net_link.h"
#include "port_link.h"
#include "qt_environment.h"
#include "scheduler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace velqo;
using velqo::test::hex;

namespace {

const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::EnglishTexts);

// Runs the event loop until done() or the deadline; false on timeout.
template <class F> bool runUntil(F done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// One client at a time; what it sent is kept, what to send back the test says.
class Server {
public:
    Server() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            client.reset(server.nextPendingConnection());
            QObject::connect(client.get(), &QTcpSocket::readyRead,
                             [this] { got += client->readAll(); });
        });
    }
    QString address(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server.serverPort());
    }
    // Sends the bytes as a segment of their own: flushed, then the loop turns until the
    // socket has nothing left to write.
    void send(const QByteArray& bytes) {
        client->write(bytes);
        client->flush();
        runUntil([&] { return client->bytesToWrite() == 0; });
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Waits until the client has sent at least n bytes.
    bool waitFor(qsizetype n) {
        return runUntil([&] { return got.size() >= n; });
    }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> client;
    QByteArray got;
};

// WILL BINARY, DO BINARY, WILL COM-PORT-OPTION.
const char kNegotiation[] = "fffb00fffd00fffb2c";
// 9600,O,8,2: baud 00 00 25 80, data size 8, parity 2 (odd), stop size 2.
const char kLine9600O82[] = "fffa2c0100002580fff0fffa2c0208fff0fffa2c0302fff0fffa2c0402fff0";
// SET-LINESTATE-MASK 0x1E: overrun, parity, framing, break.
const char kMask[] = "fffa2c0a1efff0";
// The server's answers to the four: the commands + 100.
const char kAnswers9600O82[] =
    "fffa2c6500002580fff0fffa2c6608fff0fffa2c6702fff0fffa2c6802fff0";

TEST(NetLink, Rfc2217OpensOnTheServersAnswersAndEscapesBothWays) {
    Server server;
    PortLink link;
    QSignalSpy opened(&link, &DeviceLink::opened);
    link.open(server.address("rfc2217"), QStringLiteral("9600,O,8,2"));
    const QByteArray hello = hex(kNegotiation) + hex(kLine9600O82) + hex(kMask);
    ASSERT_TRUE(server.waitFor(hello.size()));
    EXPECT_EQ(server.got.toHex(), hello.toHex());
    EXPECT_EQ(opened.count(), 0); // the line is not set until the server says so
    EXPECT_EQ(link.lineControl(), DeviceLink::LineControl::Sets);
    QElapsedTimer t;
    t.start();
    // The answers split inside a subnegotiation and inside an IAC pair.
    const QByteArray answers = hex("fffd00fffb00fffd2c") + hex(kAnswers9600O82);
    server.send(answers.left(13));
    server.send(answers.mid(13, 8));
    server.send(answers.mid(21));
    ASSERT_TRUE(runUntil([&] { return opened.count() == 1; }));
    EXPECT_LT(t.elapsed(), kLineAnswerWaitMs); // ended by the answers, not the bounded wait
    EXPECT_EQ(link.description(), server.address("rfc2217"));

    server.got.clear();
    link.write(hex("01ff02ffff"));
    ASSERT_TRUE(server.waitFor(8));
    EXPECT_EQ(server.got.toHex(), QByteArray("01ffff02ffffffff"));

    // A doubled 0xFF split between two segments is one data byte.
    server.send(hex("41ff"));
    server.send(hex("ff42"));
    QByteArray data;
    ASSERT_TRUE(runUntil([&] { return (data += link.read(100)).size() >= 3; }));
    EXPECT_EQ(data.toHex(), QByteArray("41ff42"));

    // A line change holds what is written until its answers: reachMs counts the hold.
    server.got.clear();
    ASSERT_TRUE(link.setLine(*parseLineSettings(QStringLiteral("9600,O,8,2"))));
    EXPECT_GT(link.reachMs(0), kDefaultNetLatencyMs);
    link.write(hex("aa"));
    ASSERT_TRUE(server.waitFor(hex(kLine9600O82).size()));
    runUntil([] { return false; }, 50);
    EXPECT_EQ(server.got.toHex(), QByteArray(kLine9600O82)); // the data byte held back
    server.send(hex(kAnswers9600O82));
    ASSERT_TRUE(server.waitFor(hex(kLine9600O82).size() + 1));
    EXPECT_EQ(server.got.right(1).toHex(), QByteArray("aa"));
    EXPECT_EQ(link.reachMs(0), kDefaultNetLatencyMs);
}

TEST(NetLink, Rfc2217ServerThatNeverAnswersStillOpensAfterTheBoundedWait) {
    Server server;
    PortLink link({250}); // a 250 ms network allowance
    QSignalSpy opened(&link, &DeviceLink::opened);
    QElapsedTimer t;
    t.start();
    link.open(server.address("rfc2217"), QStringLiteral("115200,N,8,1"));
    ASSERT_TRUE(runUntil([&] { return opened.count() == 1; }, 3000));
    EXPECT_GE(t.elapsed(), kLineAnswerWaitMs);
    EXPECT_LT(t.elapsed(), kLineAnswerWaitMs + 1000);
    // Not waited for again: a line change sends at once, and the timing is the line's and
    // the allowance: 150 bytes of 10 bits at 115200 baud, 13.1 ms, rounded up, + 250 ms.
    ASSERT_TRUE(link.setLine(*parseLineSettings(QStringLiteral("115200,N,8,1"))));
    EXPECT_EQ(link.reachMs(0), 250);
    EXPECT_EQ(link.reachMs(150), 264);
    server.got.clear();
    link.write(hex("55"));
    ASSERT_TRUE(server.waitFor(hex(kLine9600O82).size() + 1));
    EXPECT_EQ(server.got.right(1).toHex(), QByteArray("55"));
}

TEST(NetLink, LineStateNotificationBecomesATrafficRecord) {
    Server server;
    PortLink link;
    QtScheduler scheduler;
    Engine engine(link, scheduler);
    std::vector<TrafficRecord> records;
    QObject::connect(&engine, &Engine::traffic,
                     [&](const TrafficRecord& r) { records.push_back(r); });
    QSignalSpy opened(&link, &DeviceLink::opened);
    link.open(server.address("rfc2217"), QStringLiteral("9600,O,8,2"));
    ASSERT_TRUE(server.waitFor(1));
    server.send(hex(kAnswers9600O82));
    ASSERT_TRUE(runUntil([&] { return opened.count() == 1; }));
    // NOTIFY-LINESTATE: parity error with the transmit register empty (0x44); only the error
    // bits are reported.
    server.send(hex("fffa2c6a44fff0"));
    ASSERT_TRUE(runUntil([&] { return !records.empty(); }));
    EXPECT_EQ(records[0].direction, Direction::Event);
    EXPECT_EQ(records[0].event, TrafficEvent::LineState);
    EXPECT_EQ(records[0].bytes.toHex(), QByteArray("04"));
    // A notification with no error bit (0x60: the transmitter empty) is no record.
    server.send(hex("fffa2c6a60fff0"));
    runUntil([] { return false; }, 50);
    EXPECT_EQ(records.size(), 1u);
}

TEST(NetLink, ServerClosingIsOneFailureWithinASecond) {
    for (const char* scheme : {"tcp", "rfc2217"}) {
        SCOPED_TRACE(scheme);
        Server server;
        PortLink link;
        QSignalSpy opened(&link, &DeviceLink::opened);
        QSignalSpy failed(&link, &DeviceLink::failed);
        link.open(server.address(scheme), QStringLiteral("115200,N,8,1"));
        ASSERT_TRUE(runUntil([&] { return server.client != nullptr; }));
        if (QByteArray(scheme) == "rfc2217")
            server.send(hex("fffa2c650001c200fff0fffa2c6608fff0fffa2c6701fff0fffa2c6801fff0"));
        ASSERT_TRUE(runUntil([&] { return opened.count() == 1; }));
        QElapsedTimer t;
        t.start();
        server.client->close();
        ASSERT_TRUE(runUntil([&] { return failed.count() == 1; }, 1000));
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_FALSE(link.isOpen());
        runUntil([] { return false; }, 100);
        EXPECT_EQ(failed.count(), 1);
    }
}

TEST(NetLink, RawTcpCarriesBytesAsTheyAreAndTheLineOnlyTimes) {
    Server server;
    PortLink link;
    QSignalSpy opened(&link, &DeviceLink::opened);
    link.open(server.address("tcp"), QStringLiteral("9600,E,8,1"));
    ASSERT_TRUE(runUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(link.lineControl(), DeviceLink::LineControl::TimingOnly);
    link.write(hex("01ff02"));
    ASSERT_TRUE(server.waitFor(3));
    EXPECT_EQ(server.got.toHex(), QByteArray("01ff02"));
    server.send(hex("ffff"));
    QByteArray data;
    ASSERT_TRUE(runUntil([&] { return (data += link.read(100)).size() >= 2; }));
    EXPECT_EQ(data.toHex(), QByteArray("ffff"));
    // 150 bytes of 11 bits at 9600 baud are 171.9 ms: 172 + the 100 ms allowance. The quiet
    // gap: 4 characters (4.6 ms) floored at 20 ms, + half the allowance.
    EXPECT_EQ(link.reachMs(150), 272);
    EXPECT_EQ(link.quietGapMs(), 70);
    ASSERT_TRUE(link.setLine(*parseLineSettings(QStringLiteral("1200,N,8,1"))));
    // 150 bytes of 10 bits at 1200 baud: 1250 ms + 100.
    EXPECT_EQ(link.reachMs(150), 1350);
    runUntil([] { return false; }, 50);
    EXPECT_EQ(server.got.size(), 3); // nothing went to the server for it
}

TEST(NetLink, RefusalsAreNamed) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    PortLink link;
    QSignalSpy failed(&link, &DeviceLink::openFailed);
    link.open(QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort), QStringLiteral("9600,N,8,1"));
    ASSERT_TRUE(runUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(link.openError(), DeviceLink::OpenError::Refused);
    EXPECT_EQ(link.errorString(),
              QStringLiteral("127.0.0.1:%1 refused the connection").arg(closedPort));

    // A telnet server without COM-PORT-OPTION.
    Server server;
    link.open(server.address("rfc2217"), QStringLiteral("9600,N,8,1"));
    ASSERT_TRUE(server.waitFor(1));
    server.send(hex("fffe2c"));
    ASSERT_TRUE(runUntil([&] { return failed.count() == 2; }));
    EXPECT_EQ(link.errorString(), server.address("rfc2217") +
                                      QStringLiteral(" does not take telnet COM-PORT-OPTION (RFC 2217)"));
    EXPECT_FALSE(link.isOpen());

    // An address that is no address is refused before anything is tried.
    link.open(QStringLiteral("tcp://127.0.0.1:99999"), QStringLiteral("9600,N,8,1"));
    ASSERT_TRUE(runUntil([&] { return failed.count() == 3; }));
    EXPECT_EQ(link.errorString(),
              QStringLiteral("tcp://127.0.0.1:99999: expected a port 1..65535, found \"99999\""));
}

} // namespace
