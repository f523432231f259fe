#include "engine.h"
#include "outcome_texts.h"
#include "pty_peer.h"
#include "recording_notifier.h"
#include "scheduler.h"
#include "serial_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::PtyPeer;
using velqo::test::RecordingNotifier;

namespace {

int argc = 1;
char arg0[] = "serial_link_test";
char* argv[] = {arg0, nullptr};

// Plays the device on the master side: answers every whole parameter frame.
class FakeDevice {
public:
    explicit FakeDevice(PtyPeer& pty) : pty_(pty), notifier_(pty.fd(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { onReadable(); });
    }
    QByteArray memory = QByteArray(0x200, '\0');
    std::vector<QByteArray> requests;

private:
    void onReadable() {
        buffer_ += pty_.readAvailable();
        ParamHeader h;
        while (parseParamHeader(buffer_, &h) && buffer_.size() >= paramFrameSize(h)) {
            const QByteArray frame = buffer_.left(paramFrameSize(h));
            buffer_.remove(0, frame.size());
            requests.push_back(frame);
            if (h.command == quint8(Command::ReadRequest)) {
                pty_.write(readReply(Area(h.area), h.offset, memory.mid(h.offset, h.length)));
            } else if (h.command == quint8(Command::WriteRequest)) {
                memory.replace(h.offset, h.length, frame.mid(kHeaderSize, h.length));
                pty_.write(writeReply(Area(h.area), h.offset, h.length));
            }
        }
    }
    PtyPeer& pty_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
};

class SerialLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    // Runs the event loop until done() or the deadline; false on timeout.
    template <class F> static bool runUntil(F done, int timeoutMs = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
};

} // namespace

TEST_F(SerialLinkTest, ReadAndWriteRoundTripOverAPty) {
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    FakeDevice device(pty);
    device.memory.replace(0x0126, 4, QByteArray::fromHex("0A01A8C0"));

    SerialLink link(pty.slavePath());
    ASSERT_TRUE(link.openNow(QStringLiteral("115200,N,8,1"))) << link.errorString().toStdString();
    QtScheduler scheduler;
    RecordingNotifier notifier;
    Engine engine(link, scheduler);

    QByteArray payload;
    std::optional<Outcome> outcome;
    Exchange q = queryExchange(
        {Step{[] { return readBlock(Area::Params, 0x0126, 26); },
              [&](QByteArrayView rx) { payload = rx.sliced(14, 26).toByteArray(); }}}, notifier);
    alsoWhenFinished(q, [&](const Outcome& o) { outcome = o; });
    ASSERT_TRUE(engine.start(std::move(q)));
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->accepted);
    EXPECT_EQ(outcome->sends, 1);
    EXPECT_EQ(payload.left(4), QByteArray::fromHex("0A01A8C0"));
    ASSERT_EQ(device.requests.size(), 1u);
    EXPECT_EQ(device.requests[0], readRequest(Area::Params, 0x0126, 26));

    outcome.reset();
    const QByteArray written = QByteArray::fromHex("0101C0A8010A5000");
    Exchange s =
        setExchange({Step{[&] { return writeBlock(Area::Params, 0x0126, written); }, nullptr}}, notifier);
    alsoWhenFinished(s, [&](const Outcome& o) { outcome = o; });
    ASSERT_TRUE(engine.start(std::move(s)));
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->accepted);
    EXPECT_EQ(device.memory.mid(0x0126, written.size()), written);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], messages::setDone());
}

TEST_F(SerialLinkTest, LineSettingsReachTheLineAndBadTextFails) {
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link(pty.slavePath());
    // A pty refuses parity; the link still opens it and keeps the settings for its timing.
    ASSERT_TRUE(link.openNow(QStringLiteral("9600,E,8,1"))) << link.errorString().toStdString();
    EXPECT_EQ(pty.speed(), speed_t(B9600));
    EXPECT_EQ(link.settings().parity, LineSettings::Parity::Even);
    // 150 bytes of 11 bits at 9600 baud: 171.9 ms.
    EXPECT_EQ(link.reachMs(150), 172);
    // 4 characters of 11 bits are 4.6 ms: the 20 ms floor.
    EXPECT_EQ(link.quietGapMs(), 20);

    EXPECT_FALSE(link.openNow(QStringLiteral("9600,X,8,1")));
    EXPECT_FALSE(link.isOpen());
    SerialLink missing(QStringLiteral("/dev/velqo-no-such-port"));
    EXPECT_FALSE(missing.openNow(QStringLiteral("9600,N,8,1")));
    EXPECT_FALSE(missing.errorString().isEmpty());
}

// A pty keeps PARODD and CMSPAR of c_cflag (the kernel clears PARENB): odd and mark differ
// from each other and from none and even. Qt 6.4 alone leaves CMSPAR after mark, so the odd
// settings after it read as mark; a port left at space by another program carries CMSPAR too.
TEST_F(SerialLinkTest, EverySettingLeavesExactlyItsParityAfterMarkAndSpace) {
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    auto parityBits = [&pty] {
        termios t{};
        EXPECT_EQ(tcgetattr(pty.fd(), &t), 0);
        return t.c_cflag & (PARODD | CMSPAR | CSTOPB);
    };
    {
        // Another program leaves the line at space parity, 2 stop bits.
        const int other = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(other, 0);
        termios t{};
        ASSERT_EQ(tcgetattr(other, &t), 0);
        t.c_cflag = (t.c_cflag & ~PARODD) | PARENB | CMSPAR | CSTOPB;
        ASSERT_EQ(tcsetattr(other, TCSANOW, &t), 0);
        ::close(other);
        ASSERT_EQ(parityBits(), tcflag_t(CMSPAR | CSTOPB));
    }
    struct Case {
        const char* line;
        tcflag_t bits; // PARODD, CMSPAR and CSTOPB as the far end sees them
    };
    const Case cases[] = {
        {"9600,O,8,2", PARODD | CSTOPB}, {"9600,M,8,1", PARODD | CMSPAR},
        {"9600,O,8,1", PARODD},          {"9600,N,8,2", CSTOPB},
        {"9600,M,8,2", PARODD | CMSPAR | CSTOPB}, {"9600,E,8,1", 0},
        {"115200,M,8,1", PARODD | CMSPAR}, {"115200,O,8,2", PARODD | CSTOPB},
    };
    SerialLink link(pty.slavePath());
    // The first setting opens the port (where the space left behind is found), the others
    // change the line of the open port.
    ASSERT_TRUE(link.openNow(QString::fromLatin1(cases[0].line)))
        << link.errorString().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(link.setLine(*parseLineSettings(QString::fromLatin1(c.line))))
            << link.errorString().toStdString();
        EXPECT_EQ(parityBits(), c.bits);
    }
    // And every open sets it whole too: reopened after the last mark, at odd.
    link.close();
    ASSERT_TRUE(link.openNow(QStringLiteral("9600,M,8,1")));
    ASSERT_TRUE(link.openNow(QStringLiteral("9600,O,8,1")));
    EXPECT_EQ(parityBits(), tcflag_t(PARODD));
    EXPECT_EQ(pty.speed(), speed_t(B9600));
}

TEST_F(SerialLinkTest, HangUpClosesThePortAndReportsOnce) {
    auto pty = std::make_unique<PtyPeer>();
    ASSERT_TRUE(pty->ok());
    SerialLink link(pty->slavePath());
    ASSERT_TRUE(link.openNow(QStringLiteral("115200,N,8,1")));
    QSignalSpy failed(&link, &DeviceLink::failed);
    pty->write("x"); // something to read keeps the read notifier active
    pty.reset();     // the device end goes away
    runUntil([&] { return !link.isOpen(); }, 3000);
    EXPECT_FALSE(link.isOpen());
    // Keep the loop running a while: the error must not come back.
    runUntil([] { return false; }, 300);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(link.read(100).isEmpty());
}

TEST_F(SerialLinkTest, ASecondOpenerByAnyPathFindsThePortBusyAndTheFirstKeepsIt) {
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir dir;
    const QString byId = dir.filePath(QStringLiteral("usb-serial-if00"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), byId));

    SerialLink first(pty.slavePath());
    ASSERT_TRUE(first.openNow(QStringLiteral("115200,N,8,1"))) << first.errorString().toStdString();
    for (const QString& path : {pty.slavePath(), byId}) {
        SerialLink second(path);
        EXPECT_FALSE(second.openNow(QStringLiteral("115200,N,8,1"))) << path.toStdString();
        EXPECT_EQ(second.openError(), DeviceLink::OpenError::HeldElsewhere) << path.toStdString();
        EXPECT_FALSE(second.isOpen());
    }
    // The first opener is undisturbed, and the port is free again once it closes.
    first.write("ping");
    QByteArray seen;
    ASSERT_TRUE(runUntil([&] { return (seen += pty.readAvailable()) == "ping"; }));
    first.close();
    SerialLink third(byId);
    EXPECT_TRUE(third.openNow(QStringLiteral("115200,N,8,1"))) << third.errorString().toStdString();
}
