// The simulator on a real pseudo-terminal, driven by a plain termios client.

#include "crc.h"
#include "frames.h"
#include "pty_client.h"
#include "sim_frames.h"
#include "sim_test_env.h"
#include "text.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqo;
using namespace velqo::test;
using velqo::test::PtyClient;
using velqo::test::SimThread;

namespace {

// Drives the simulator inside the test process over a real pseudo-terminal and compares its
// replies byte by byte and, where delays matter, by arrival time. The fixture starts a SimThread,
// opens its port with PtyClient and then offers two ways in: frames through the client, and
// control() or with() straight to the simulator, to set a fault or read device memory. Replies are
// judged against frames built by shared helpers or written out in hex. The last two tests do
// without the fixture, since they need the simulator set up or moved in their own way.
const auto* kQtEnv = ::testing::AddGlobalTestEnvironment(new velqo::test::QtEnvironment);

class PtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        ASSERT_TRUE(sim.start(&why)) << why.toStdString();
        path = sim.portPath();
        ASSERT_TRUE(client.open(path)) << path.toStdString();
    }
    // No reply within ms.
    bool silentFor(const QByteArray& request, int ms = 150) {
        // Bytes left from an earlier reply would count as an answer, so they are thrown away
        // first. ms bounds the wait for a first byte; 20 is only the quiet time after it.
        client.drain();
        client.sendNow(request);
        return client.receive(20, ms).isEmpty();
    }

    SimThread sim;
    PtyClient client;
    QString path;
};

struct Block {
    quint8 area;
    quint16 offset;
    quint16 length;
};

// Every block the tool reads or writes.
const Block kFrameTable[] = {
    {0x01, 0x0006, 19},  {0x01, 0x009E, 104}, {0x01, 0x0140, 69}, {0x01, 0x0006, 5},
    {0x01, 0x000F, 4},   {0x01, 0x0018, 1},   {0x01, 0x00A4, 19}, {0x01, 0x00B8, 12},
    {0x01, 0x00CA, 60},  {0x01, 0x0140, 4},   {0x01, 0x0184, 1},  {0x01, 0x0008, 150},
    {0x01, 0x0148, 165}, {0x01, 0x0008, 2},   {0x01, 0x0013, 4},  {0x01, 0x0018, 134},
    {0x01, 0x0148, 60},  {0x01, 0x0185, 104}, {0x01, 0x0107, 16}, {0x02, 0x0000, 40},
    {0x01, 0x0126, 26},  {0x01, 0x0009, 1},   {0x03, 0x0000, 18},
};

} // namespace

TEST_F(PtyTest, EveryBlockOfTheFrameTableReadsBackWhatWasWritten) {
    int n = 0;
    // Blocks overlap, so each is read back right after its write, before a later one covers it.
    // Some also overwrite the station number at 0x0008; that does not matter here, as these frames
    // carry no station.
    for (const Block& b : kFrameTable) {
        // A pattern of its own per block, so a wrong offset shows.
        QByteArray payload(b.length, '\0');
        // Byte i of block n is 7i + 31n + 1 modulo 256: block 0 starts 01 08 0F, block 1 starts 20
        // 27 2E. As 7 is odd, no value repeats within 256 bytes, more than the longest block has.
        for (int i = 0; i < b.length; ++i)
            payload[i] = char((i * 7 + n * 31 + 1) & 0xFF);
        ++n;
        const Area area = Area(b.area);
        // A write reply is 16 bytes whatever the block's length; a read reply is 16 plus the data.
        EXPECT_EQ(client.exchange(writeRequest(area, b.offset, payload), 16),
                  writeReply(area, b.offset, b.length))
            << int(b.area) << " " << b.offset;
        EXPECT_EQ(client.exchange(readRequest(area, b.offset, b.length), 16 + b.length),
                  readReply(area, b.offset, payload))
            << int(b.area) << " " << b.offset;
    }
    // What the last writes left is the device's memory.
    QByteArray rtu;
    sim.with([&](sim::Simulator& s) { rtu = s.device().memory(0x02); });
    EXPECT_EQ(client.exchange(readRequest(Area::Rtu, 0, 40), 56), readReply(Area::Rtu, 0, rtu));
}

TEST_F(PtyTest, RequestsBeyondAnAreaGetNoReply) {
    // The read runs from 0x01F0 to 0x0200, the write has 41 bytes for a 40-byte area, and the last
    // request names an area the device does not answer for.
    EXPECT_TRUE(silentFor(readRequest(Area::Params, 0x01F0, 0x11)));
    EXPECT_TRUE(silentFor(writeRequest(Area::Rtu, 0, QByteArray(41, '\1'))));
    EXPECT_TRUE(silentFor(readRequest(Area(0x04), 0, 1)));
    // The device still answers afterwards.
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
}

TEST_F(PtyTest, HandshakeAndIdentityReplies) {
    // Written out in full and not taken from kStationReply: offset 0009 and length 0001 stand low
    // byte first, then come the data byte 01 and two CRC bytes.
    EXPECT_EQ(client.exchange(kStationRead, 17).toHex(' '),
              hex("4F3F2F1F5F6FFFFE01030900010001 5B65").toHex(' '));
    EXPECT_EQ(client.exchange(modbus("01102CDD0001020000"), 8), modbus("01102CDD0001"));
    EXPECT_EQ(client.exchange(identityQuery(), 17),
              hex("4F3F2F1F5F6F0007FA") + "M12V21" + QByteArray(1, '\0'));
    const QByteArray upv = client.exchange(readRequest(Area::UserProgram, 0, 18), 34);
    EXPECT_EQ(upv.left(14), expectedReplyHeader(Area::UserProgram, Command::ReadReply, 0, 18));
    EXPECT_TRUE(crcOk(upv));
    EXPECT_EQ(fromAnsiZ(upv.mid(14, 18)), QStringLiteral("W42-2B7706-V1.03"));

    // Both versions can be set; GBK text goes out as GBK.
    sim.with([](sim::Simulator& s) {
        s.device().setMcuVersion(QStringLiteral("M14测试"));
        s.device().setUserProgramVersion(QStringLiteral("W45-3B7706"));
    });
    // Three letters and two characters of two bytes each make 7 bytes, so the reply is 9 + 7 + 1 =
    // 17 long.
    const QByteArray mcu = toAnsi(u"M14测试");
    EXPECT_EQ(client.exchange(identityQuery(), 9 + mcu.size() + 1),
              identityQuery() + mcu + QByteArray(1, '\0'));
    EXPECT_EQ(fromAnsiZ(client.exchange(readRequest(Area::UserProgram, 0, 18), 34).mid(14, 18)),
              QStringLiteral("W45-3B7706"));
}

TEST_F(PtyTest, EveryDebugPageRequestGetsTheExactReply) {
    // Sets inputs 0 and 15; the reply sends the low byte first, so 8001 is read back as 01 80.
    ASSERT_TRUE(sim.control(QStringLiteral("inputs 8001")).ok);
    const float values[8] = {1.0f, -2.5f, 0.0f, 10.0f, 4.0f, 20.0f, 0.5f, 12.75f};
    for (int k = 0; k < 8; ++k)
        ASSERT_TRUE(sim.control(QStringLiteral("analog %1 %2").arg(k).arg(values[k])).ok);
    // 0x20 is the byte count: 8 floats of 4 bytes. They go out low byte first, so 1.0, which is
    // 3F800000, becomes 0000803F.
    QByteArray analogue = hex("010420");
    for (const char* v : {"0000803F", "000020C0", "00000000", "00002041", "00008040", "0000A041",
                          "0000003F", "00004C41"})
        analogue += hex(v);

    struct Case {
        const char* name;
        QByteArray request;
        QByteArray reply;
    };
    // The order matters, as the reads depend on the writes above them. Relays 0, 3 and 7 on give
    // 01 + 08 + 80 = 89, and 81 once relay 3 is off. The clock is read straight after it was set
    // to 23:59:50, while its seconds byte is still 32.
    const Case cases[] = {
        {"relay 3 on", modbus("010F0003000101 01"), modbus("010F00030001")},
        {"relay 0 on", modbus("010F0000000101 01"), modbus("010F00000001")},
        {"relay 7 on", modbus("010F0007000101 01"), modbus("010F00070001")},
        {"read relays", modbus("010100000008"), modbus("01010189")},
        {"relay 3 off", modbus("010F0003000101 00"), modbus("010F00030001")},
        {"read relays again", modbus("010100000008"), modbus("01010181")},
        {"read digital inputs", modbus("010200000010"), modbus("0102020180")},
        {"read analogue inputs", modbus("010475300010"), withCrc(analogue)},
        {"set clock", modbus("0110271300040818 0C1F173B3201 00"), modbus("011027130004")},
        {"read clock", modbus("010327100003"), modbus("010306180C1F173B32")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.exchange(c.request, c.reply.size()).toHex(' '), c.reply.toHex(' '))
            << c.name;
}

TEST_F(PtyTest, ClockRunsFromTheSimulatorsStart) {
    const QDateTime before = QDateTime::currentDateTime();
    const QByteArray r = client.exchange(modbus("010327100003"), 11);
    ASSERT_TRUE(crcOk(r));
    ASSERT_EQ(r.left(3), hex("010306"));
    const QDateTime device(QDate(2000 + quint8(r[3]), quint8(r[4]), quint8(r[5])),
                           QTime(quint8(r[6]), quint8(r[7]), quint8(r[8])));
    EXPECT_LE(qAbs(device.secsTo(before)), 2) << device.toString(Qt::ISODate).toStdString();
}

TEST_F(PtyTest, BadCrcOrAnotherStationGetsNoReply) {
    QByteArray bad = modbus("010100000008");
    // Byte 7 is the last CRC byte, and byte 14 below is the first CRC byte of the 16-byte
    // parameter frame, so in both only the checksum is wrong.
    bad[7] = char(bad[7] ^ 0x40);
    EXPECT_TRUE(silentFor(bad));
    EXPECT_TRUE(silentFor(modbus("020100000008")));
    QByteArray badParam = kStationRead;
    badParam[14] = char(badParam[14] ^ 1);
    EXPECT_TRUE(silentFor(badParam));
    // A changed station number is the new address at once.
    EXPECT_EQ(client.exchange(writeRequest(Area::Params, 0x0008, hex("012C")), 16),
              writeReply(Area::Params, 0x0008, 2));
    EXPECT_TRUE(silentFor(modbus("010100000008")));
    // 300 is 012C; Modbus has one byte for the station, so the device now answers to 2C.
    EXPECT_EQ(client.exchange(modbus("2C0100000008"), 6), modbus("2C010100"));
}

TEST_F(PtyTest, ResynchronisesOnGarbageAndWaitsForSplitRequests) {
    // 4F 3F looks like the start of a parameter frame until 12 breaks it; the device has to drop
    // all five bytes and still find the request behind them.
    EXPECT_EQ(client.exchange(hex("00FF4F3F12") + kStationRead, 17), kStationReply);
    // A request in two writes 50 ms apart is one request.
    client.drain();
    // Nine of the 16 bytes: the device has to keep them and stay silent until the rest comes.
    client.sendNow(kStationRead.left(9));
    EXPECT_TRUE(client.receive(20, 50).isEmpty());
    client.send(kStationRead.mid(9));
    EXPECT_EQ(client.receiveExactly(17), kStationReply);
    // A stump followed by silence is dropped; the next request is answered alone.
    client.sendNow(kStationRead.left(9));
    EXPECT_TRUE(client.receive(20, 400).isEmpty());
    EXPECT_EQ(client.exchange(identityQuery(), 17).left(9), identityQuery());
}

// ---- faults ---------------------------------------------------------------------------------

TEST_F(PtyTest, SilentAndDrop) {
    ASSERT_TRUE(sim.control(QStringLiteral("silent on")).ok);
    EXPECT_TRUE(silentFor(kStationRead));
    EXPECT_TRUE(silentFor(identityQuery()));
    ASSERT_TRUE(sim.control(QStringLiteral("silent off")).ok);
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);

    ASSERT_TRUE(sim.control(QStringLiteral("drop 2")).ok);
    // Dropping affects the reply only: the write of 2A is still carried out, as the read two
    // requests later shows.
    EXPECT_TRUE(silentFor(writeRequest(Area::Rtu, 0, hex("2A"))));
    EXPECT_TRUE(silentFor(kStationRead));
    EXPECT_EQ(client.exchange(readRequest(Area::Rtu, 0, 1), 17), readReply(Area::Rtu, 0, hex("2A")))
        << "the dropped write was carried out";
}

TEST_F(PtyTest, BadCrcDamagesTheNextReplies) {
    ASSERT_TRUE(sim.control(QStringLiteral("badcrc 2")).ok);
    // One request of each frame kind, as both carry a CRC. The length must stay as it was while
    // the check fails.
    for (const QByteArray& request : {kStationRead, modbus("010100000008")}) {
        const QByteArray r = client.exchange(request, request == kStationRead ? 17 : 6);
        EXPECT_FALSE(crcOk(r));
        EXPECT_EQ(r.size(), request == kStationRead ? 17 : 6);
    }
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
}

TEST_F(PtyTest, SplitSendsTheNextReplyInTwoPiecesWithTheGap) {
    ASSERT_TRUE(sim.control(QStringLiteral("split 120")).ok);
    const QByteArray request = readRequest(Area::Params, 0x0126, 26);
    client.drain();
    client.sendNow(request);
    // The quiet time has to exceed the 120 ms gap, or gathering would stop after the first piece.
    const auto chunks = client.receiveChunks(300, 1000);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].bytes.size(), 21);
    EXPECT_GE(chunks[1].atMs - chunks[0].atMs, 110);
    EXPECT_LT(chunks[1].atMs - chunks[0].atMs, 300);
    QByteArray lan;
    sim.with([&](sim::Simulator& s) { lan = s.device().memory(0x01).mid(0x0126, 26); });
    EXPECT_EQ(chunks[0].bytes + chunks[1].bytes, readReply(Area::Params, 0x0126, lan));
    // Once only.
    client.sendNow(request);
    EXPECT_EQ(client.receiveChunks(150, 1000).size(), 1u);
}

TEST_F(PtyTest, DelayHoldsEveryReply) {
    ASSERT_TRUE(sim.control(QStringLiteral("delay 300")).ok);
    for (int i = 0; i < 2; ++i) {
        client.drain();
        client.sendNow(kStationRead);
        const auto chunks = client.receiveChunks(30, 1000);
        ASSERT_FALSE(chunks.empty());
        EXPECT_GE(chunks[0].atMs, 290);
        EXPECT_LT(chunks[0].atMs, 600);
    }
    ASSERT_TRUE(sim.control(QStringLiteral("delay 0")).ok);
    client.sendNow(kStationRead);
    const auto prompt = client.receiveChunks(30, 1000);
    ASSERT_FALSE(prompt.empty());
    EXPECT_LT(prompt[0].atMs, 200);
}

TEST_F(PtyTest, ReplyStationAndException) {
    // Changes the station in the reply only, so requests still go to station 1. The CRC has to
    // cover the changed byte.
    ASSERT_TRUE(sim.control(QStringLiteral("station 7")).ok);
    EXPECT_EQ(client.exchange(modbus("010200000010"), 7).left(3), hex("070202"));
    EXPECT_TRUE(crcOk(client.exchange(modbus("010200000010"), 7)));
    ASSERT_TRUE(sim.control(QStringLiteral("station off")).ok);
    ASSERT_TRUE(sim.control(QStringLiteral("exception 4")).ok);
    // An exception reply is five bytes: station, function with 0x80 added (03 to 83, 10 to 90),
    // code and a two-byte CRC.
    EXPECT_EQ(client.exchange(modbus("010327100003"), 5), modbus("018304"));
    EXPECT_EQ(client.exchange(modbus("01102CDD0001020000"), 5), modbus("019004"));
    // Parameter frames are no Modbus: unchanged.
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
}

TEST_F(PtyTest, HangupClosesThePtyAndReopenMakesANewOne) {
    ASSERT_TRUE(sim.control(QStringLiteral("hangup")).ok);
    EXPECT_TRUE(client.hungUp(1000));
    EXPECT_TRUE(sim.portPath().isEmpty());
    client.close();
    const auto r = sim.control(QStringLiteral("reopen"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(client.open(sim.portPath()));
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
}

TEST_F(PtyTest, ReplyPendingWhenTheToolClosesIsNotLeftForTheNextOpen) {
    ASSERT_TRUE(sim.control(QStringLiteral("delay 200")).ok);
    // sendNow() returns once the request is written, so the client closes well before the 200 ms
    // are up.
    client.sendNow(kStationRead);
    client.close();
    PtyClient later;
    // Open again after the reply was due.
    QThread::msleep(400);
    ASSERT_TRUE(later.open(path));
    // A reply written with nobody there could wait in the terminal's buffer and reach this new
    // client as if it had asked for it.
    EXPECT_TRUE(later.receive(20, 100).isEmpty());
    ASSERT_TRUE(sim.control(QStringLiteral("delay 0")).ok);
    // The device notices the new opener within its hang-up poll.
    QThread::msleep(50);
    EXPECT_EQ(later.exchange(kStationRead, 17), kStationReply);
}

TEST_F(PtyTest, RepliesToAToolThatNeverReadsWaitBoundedlyThenTheRestIsDropped) {
    // 1000 reads of a 150-byte block, nothing read back: 166 000 bytes of replies, more than
    // the pty and the device's 64 000 bytes of waiting output hold.
    const QByteArray frame = readRequest(Area::Params, 0x0008, 150);
    for (int i = 0; i < 1000; ++i)
        client.send(frame);
    // Until the device has heard them all.
    QElapsedTimer waited;
    waited.start();
    qint64 heard = 0;
    while (heard < 1000 && waited.elapsed() < 10000) {
        sim.with([&heard](sim::Simulator& s) { heard = s.device().requestsHeard(); });
        QThread::msleep(10);
    }
    // A request counts as heard even if its reply is then dropped, so the count reaches 1000
    // although fewer replies come back.
    ASSERT_EQ(heard, 1000);
    const QByteArray got = client.receive(200, 1000);
    EXPECT_GT(got.size(), 166 * 100);
    EXPECT_LT(got.size(), 166 * 1000);
    EXPECT_EQ(got.size() % 166, 0); // whole replies only
    // The device goes on as before.
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
}

// ---- the line --------------------------------------------------------------------------------

TEST_F(PtyTest, WithLineMatchTheDeviceHearsOnlyItsOwnSpeedAndStopBits) {
    ASSERT_TRUE(sim.control(QStringLiteral("linematch on")).ok);
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
    ASSERT_TRUE(client.setLine(B9600));
    EXPECT_TRUE(silentFor(kStationRead));
    // The speed is right again here; only the second stop bit keeps the device from hearing.
    ASSERT_TRUE(client.setLine(B115200, 2));
    EXPECT_TRUE(silentFor(kStationRead));
    ASSERT_TRUE(client.setLine(B115200, 1));
    // Port 1 becomes 9600 E-8-1: the device follows its own settings at once.
    EXPECT_EQ(client.exchange(writeRequest(Area::Params, 0x0006, hex("0602")), 16),
              writeReply(Area::Params, 0x0006, 2));
    // The reply to the write still reached the client at 115200; from here on the device hears
    // only 9600.
    EXPECT_TRUE(silentFor(kStationRead));
    ASSERT_TRUE(client.setLine(B9600));
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
    // Without line match any line is heard.
    ASSERT_TRUE(sim.control(QStringLiteral("linematch off")).ok);
    ASSERT_TRUE(client.setLine(B1200));
    EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
}

TEST_F(PtyTest, PacingAt1200BaudTakesTheWireTime) {
    ASSERT_TRUE(sim.control(QStringLiteral("pace on")).ok);
    ASSERT_TRUE(client.setLine(B1200));
    client.drain();
    client.sendNow(readRequest(Area::Params, 0x0148, 165));
    const auto chunks = client.receiveChunks(200, 1000, 181);
    QByteArray all;
    for (const auto& c : chunks)
        all += c.bytes;
    ASSERT_EQ(all.size(), 181);
    QByteArray block;
    sim.with([&](sim::Simulator& s) { block = s.device().memory(0x01).mid(0x0148, 165); });
    EXPECT_EQ(all, readReply(Area::Params, 0x0148, block));
    // 181 bytes x 10 bits at 1200 baud = 1508 ms; the bytes come along the way, not at once.
    const qint64 took = chunks.back().atMs;
    EXPECT_GE(took, 1450);
    EXPECT_LT(took, 1900);
    EXPECT_GT(chunks.size(), 20u);
    // One byte takes 10 bits / 1200 baud = 8.3 ms, so even the first cannot come at once.
    EXPECT_GE(chunks.front().atMs, 5);
}

TEST(PtyLink, LinkPathFollowsThePtyAndGoesWithIt) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("rk20"));
    {
        SimThread sim;
        // The link path has to be set before start(), which makes the link; the fixture would
        // already have started the simulator by the time a test runs.
        sim.with([&](sim::Simulator& s) { s.setLinkPath(link); });
        ASSERT_TRUE(sim.start());
        EXPECT_EQ(sim.portPath(), link);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        PtyClient client;
        ASSERT_TRUE(client.open(link));
        EXPECT_EQ(client.exchange(kStationRead, 17), kStationReply);
    }
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "removed when the simulator stopped";

    // A file that is no link is not replaced.
    QFile plain(link);
    // Takes the link's old name with an ordinary file: start() has to fail with a reason and leave
    // it alone.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SimThread sim;
    sim.with([&](sim::Simulator& s) { s.setLinkPath(link); });
    QString why;
    EXPECT_FALSE(sim.start(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(link).isFile());
}

TEST(PtyThread, StartedThenMovedToAnotherThreadKeepsWorking) {
    // The way velqo --demo runs it: started where it was made, then given a thread.
    auto* s = new sim::Simulator;
    ASSERT_TRUE(s->start());
    s->device().setReplyDelay(100);
    const QString port = s->portPath();
    QThread thread;
    // A QObject must have no parent for this and must be moved from the thread it lives in. Its
    // timers, the reply delay included, then run in the new thread's event loop.
    s->moveToThread(&thread);
    thread.start();

    PtyClient client;
    ASSERT_TRUE(client.open(port));
    client.sendNow(kStationRead);
    const auto chunks = client.receiveChunks(30, 1000);
    ASSERT_FALSE(chunks.empty()) << "the delay timer runs on the new thread";
    EXPECT_GE(chunks[0].atMs, 90);
    EXPECT_EQ(chunks[0].bytes, kStationReply);

    // The simulator has to be stopped and deleted on the thread it lives in. The blocking call
    // returns only when that is done, so quit() can't end the event loop first; called from that
    // same thread, it would deadlock.
    QMetaObject::invokeMethod(
        s,
        [s] {
            s->stop();
            delete s;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    EXPECT_TRUE(client.hungUp(500));
}
