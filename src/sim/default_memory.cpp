#include "device.h"
#include "text.h"

#include <cstring>
#include <initializer_list>

// A plausible device as it leaves the factory: port 1 at 115200 N-8-1, station 1, the
// cloud server enabled, both servers by address and name, a LAN set up on 192.168.x.x,
// two packet groups filled in and two left empty, four digital and four analogue inputs.

namespace velqo::sim {
namespace {

class Image {
public:
    explicit Image(int size) : bytes_(size, '\0') {}

    void put(int addr, std::initializer_list<int> values) {
        for (int v : values)
            bytes_[addr++] = char(v);
    }
    void putBe16(int addr, quint16 v) { put(addr, {v >> 8, v & 0xFF}); }
    void putLe16(int addr, quint16 v) { put(addr, {v & 0xFF, v >> 8}); }
    void putBe32(int addr, quint32 v) {
        put(addr, {int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
    }
    // First dotted number at the lowest address.
    void putIpForward(int addr, const char* dotted) {
        putBe32(addr, inetAddr(QString::fromLatin1(dotted)));
    }
    // The address value little-endian: last dotted number first.
    void putIpReversed(int addr, const char* dotted) {
        const quint32 v = inetAddr(QString::fromLatin1(dotted));
        put(addr, {int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)});
    }
    // A length byte and a fixed, zero-padded text area.
    void putText(int lengthAddr, int capacity, const QString& text) {
        const QByteArray b = toAnsi(text).left(capacity);
        bytes_[lengthAddr] = char(b.size());
        std::memcpy(bytes_.data() + lengthAddr + 1, b.constData(), size_t(b.size()));
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

QByteArray params() {
    Image m(kParamsSize);
    // Cloud block.
    m.put(kPort1BaudAddr, {11});  // 115200
    m.put(kPort1FormatAddr, {0}); // N-8-1
    m.putBe16(kStationNumberOffset, 1);
    m.put(0x000A, {1});       // cloud server enabled
    m.putBe16(0x000D, 12345); // terminal ID
    m.putBe32(0x000F, 1001);  // group number
    // Server block.
    m.put(0x0013, {3, 30, 3, 60}); // registration failures, interval s; heartbeat the same
    m.put(0x0018, {0});            // TCP
    m.putIpReversed(0x0019, "121.40.87.15");
    m.putLe16(0x001D, 9001);
    m.putText(0x001F, 59, QStringLiteral("iot.example.com"));
    m.put(0x005B, {1}); // backup server enabled
    m.putIpReversed(0x005C, "47.98.10.20");
    m.putLe16(0x0060, 9002);
    m.putText(0x0062, 59, QStringLiteral("backup.example.com"));
    // Net block.
    m.put(0x009E, {0x02, 0x56, 0x51, 0x20, 0x00, 0x01}); // MAC, locally administered
    m.put(0x00A4, {0x02});                               // fixed IP, channel 1 enabled
    m.putIpForward(0x00A5, "192.168.1.100");
    m.putIpForward(0x00A9, "255.255.255.0");
    m.putIpForward(0x00AD, "192.168.1.1");
    m.putIpForward(0x00B1, "114.114.114.114");
    m.put(0x00B5, {1, 3}); // channel 1 TCP-Client, channel 2 UDP-Client
    // Channel 1 target IP 0.0.0.0: its target name applies.
    m.putLe16(0x00BC, 502);
    m.putIpForward(0x00BE, "192.168.1.20");
    m.putLe16(0x00C2, 8000);
    m.putText(0x00CA, 59, QStringLiteral("modbus.example.com"));
    // IO block: IN0..IN3 digital, IN4..IN7 analogue, two on 0~10V and two on 0~20mA.
    m.put(0x0107, {1, 1, 1, 1, 2, 2, 2, 2});
    m.put(kIoRangeAddr, {0, 0, 0, 0, 1, 1, 2, 2});
    // LAN block: channel 1 TCP-Client, channel 2 closed; addresses last dotted number first.
    m.put(0x0126, {0, 4});
    m.putIpReversed(0x0128, "192.168.0.200");
    m.putLe16(0x012C, 502);
    m.putIpReversed(0x0134, "192.168.0.10");
    m.putIpReversed(0x0138, "255.255.255.0");
    m.putIpReversed(0x013C, "192.168.0.1");
    // Port block: port 2 at 9600 N-8-1, port 3 at 9600 E-8-1.
    m.put(0x0140, {6, 0, 6, 2});
    m.putText(0x0148, 59, QStringLiteral("CMNET"));
    m.put(0x0184, {0}); // uses the cloud service
    // Packets: login and heartbeat groups filled in, answer and data header empty.
    m.putText(0x0185, 31, QStringLiteral("RK20-0001"));
    m.putText(0x01A5, 7, QStringLiteral("OK"));
    m.putText(0x01AD, 15, QStringLiteral("PING"));
    m.putText(0x01BD, 7, QStringLiteral("PONG"));
    return m.bytes();
}

QByteArray rtu() {
    Image m(kRtuSize);
    m.put(1, {0});         // IO expansion off
    m.put(2, {1});         // active upload on
    m.putLe16(3, 1);       // master station address, low byte first
    m.put(5, {1});         // upload channel "4G云"
    m.put(15, {8, 16, 8}); // AI, DI, DO values uploaded
    m.putBe16(18, 600);    // upload period 60 s, high byte first
    return m.bytes();
}

QByteArray userProgram() {
    QByteArray b = toAnsi(kDefaultUserProgramVersion);
    b.append(QByteArray(kUserProgramSize - b.size(), '\0'));
    return b;
}

} // namespace

QByteArray defaultMemory(quint8 area) {
    // Built once: every new device and every memory reset starts from a copy.
    static const QByteArray images[] = {params(), rtu(), userProgram()};
    return area >= 0x01 && area <= 0x03 ? images[area - 1] : QByteArray();
}

} // namespace velqo::sim
