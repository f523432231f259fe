#include "comm_block.h"

#include "text.h"

#include <QtEndian>

#include <algorithm>

namespace velqo {

namespace {

constexpr int kBaudCodeBase = 3;

constexpr quint8 kAutoIpFlag = 0x80;
constexpr quint8 kChannel1Flag = 0x02;
constexpr quint8 kChannel2Flag = 0x04;

int baudCount() {
    return int(kBaudItems.size());
}
int formatCount() {
    return int(kFormatItems.size());
}
int protocolCount() {
    return int(kChannelProtocolItems.size());
}

int baudIndex(quint8 code) {
    return code < kBaudCodeBase ? kNoSelection : listIndex(quint8(code - kBaudCodeBase), baudCount());
}

// No selection is the code 2, one below the first baud code.
quint8 baudCode(int index) {
    return quint8(index + kBaudCodeBase);
}

// A write range of a block: its bytes as the block's, the range starting at field from.
template <int N> struct Range {
    explicit Range(int from) : from(from) {}
    int from;
    QByteArray out = QByteArray(N, '\0');
    uchar* at(int field) { return reinterpret_cast<uchar*>(out.data()) + (field - from); }
};

QString addrText(const uchar* p) {
    return dottedText(qFromBigEndian<quint32>(p));
}

void putAddr(uchar* p, quint32 addr) {
    qToBigEndian<quint32>(addr, p);
}

void putInetAddr(uchar* p, const QString& text) {
    putAddr(p, inetAddr(text));
}

quint16 low16(const QString& text) {
    return quint16(quint32(atoi32(text)) & 0xFFFFu);
}

} // namespace

CloudRecord decodeCloud(QByteArrayView payload) {
    using namespace cloud_at;
    const auto d = blockBytes<kCloudLength>(payload);
    const auto b = d.data();
    CloudRecord r;
    r.baud1 = baudIndex(d[kBaud1]);
    r.format1 = listIndex(d[kFormat1], formatCount());
    const quint16 station =
        stationFromBytes(QByteArrayView(reinterpret_cast<const char*>(b + kStation), kStationNumberSize));
    r.station = QString::number(station);
    r.modbusAddress = QString::number(modbusAddressOf(station));
    r.cloudServer = d[kCloudServer] != 0;
    r.terminalId = QString::number(qFromBigEndian<quint16>(b + kTerminalId));
    r.group = QString::number(qFromBigEndian<qint32>(b + kGroup));
    r.tcp = d[kProtocol] == 0;
    return r;
}

QByteArray macBytes(QByteArrayView netPayload) {
    using namespace net_at;
    if (netPayload.size() < kMac + kMacSize)
        return {};
    return netPayload.sliced(kMac, kMacSize).toByteArray();
}

NetRecord decodeNet(QByteArrayView payload) {
    using namespace net_at;
    const auto d = blockBytes<kNetLength>(payload);
    const auto b = d.data();
    NetRecord r;
    const QByteArray mac = macBytes(QByteArrayView(reinterpret_cast<const char*>(b), kNetLength));
    r.mac = QString::fromLatin1(mac.toHex('-').toUpper());
    r.autoIp = d[kFlags] & kAutoIpFlag;
    r.channel1 = d[kFlags] & kChannel1Flag;
    r.channel2 = d[kFlags] & kChannel2Flag;
    r.localIp = addrText(b + kLocalIp);
    r.mask = addrText(b + kMask);
    r.gateway = addrText(b + kGateway);
    r.dns = addrText(b + kDns);
    r.protocol1 = listIndex(d[kProtocol1], protocolCount());
    r.protocol2 = listIndex(d[kProtocol2], protocolCount());
    if (qFromBigEndian<quint32>(b + kTarget1) != 0) {
        r.target1 = addrText(b + kTarget1);
    } else {
        // A length byte past the field reads no further than the field.
        const int n = std::min<int>(d[kNameLength], kTargetNameCapacity);
        const auto name =
            QByteArrayView(reinterpret_cast<const char*>(b + kName), kTargetNameCapacity);
        r.target1 = fromAnsiZ(name).left(n);
    }
    r.port1 = QString::number(qFromLittleEndian<quint16>(b + kPort1));
    r.target2 = addrText(b + kTarget2);
    r.port2 = QString::number(qFromLittleEndian<quint16>(b + kPort2));
    return r;
}

PortRecord decodePort(QByteArrayView payload) {
    using namespace port_at;
    const auto d = blockBytes<kPortLength>(payload);
    PortRecord r;
    r.baud2 = baudIndex(d[kBaud2]);
    r.format2 = listIndex(d[kFormat2], formatCount());
    r.baud3 = baudIndex(d[kBaud3]);
    r.format3 = listIndex(d[kFormat3], formatCount());
    r.cloudOptOut = d[kOptOut] != 0;
    return r;
}

QByteArray encodeCloudHead(const CloudRecord& r) {
    using namespace cloud_at;
    Range<kCloudServer + 1 - kBaud1> w(kBaud1);
    *w.at(kBaud1) = baudCode(r.baud1);
    *w.at(kFormat1) = listCode(r.format1, formatCount());
    const QByteArray station = stationBytes(stationOfText(r.station));
    std::copy(station.begin(), station.end(), w.at(kStation));
    *w.at(kCloudServer) = r.cloudServer ? 1 : 0;
    return w.out;
}

QByteArray encodeGroup(const CloudRecord& r) {
    Range<4> w(cloud_at::kGroup);
    qToBigEndian<qint32>(atoi32(r.group), w.at(cloud_at::kGroup));
    return w.out;
}

QByteArray encodeProtocol(const CloudRecord& r) {
    return QByteArray(1, char(r.tcp ? 0 : 1));
}

QByteArray encodeNetSettings(const NetRecord& r) {
    using namespace net_at;
    Range<kProtocol2 + 1 - kFlags> w(kFlags);
    *w.at(kFlags) = (r.autoIp ? kAutoIpFlag : 0) | (r.channel1 ? kChannel1Flag : 0) |
                    (r.channel2 ? kChannel2Flag : 0);
    putAddr(w.at(kLocalIp), parseDottedQuad(r.localIp).value_or(0));
    putInetAddr(w.at(kMask), r.mask);
    putInetAddr(w.at(kGateway), r.gateway);
    putInetAddr(w.at(kDns), r.dns);
    *w.at(kProtocol1) = listCode(r.protocol1, protocolCount());
    *w.at(kProtocol2) = listCode(r.protocol2, protocolCount());
    return w.out;
}

quint32 target1Address(const NetRecord& r) {
    return parseDottedQuad(r.target1).value_or(0);
}

bool writesTargetName(const NetRecord& r) {
    return target1Address(r) == 0;
}

bool targetNameFits(const NetRecord& r) {
    return !writesTargetName(r) || toAnsi(r.target1).size() <= kTargetNameCapacity;
}

QByteArray encodeTargets(const NetRecord& r) {
    using namespace net_at;
    Range<kPort2 + 2 - kTarget1> w(kTarget1);
    putAddr(w.at(kTarget1), target1Address(r));
    qToLittleEndian<quint16>(low16(r.port1), w.at(kPort1));
    putInetAddr(w.at(kTarget2), r.target2);
    qToLittleEndian<quint16>(low16(r.port2), w.at(kPort2));
    return w.out;
}

QByteArray encodeTargetName(const NetRecord& r) {
    using namespace net_at;
    Range<kNetLength - kNameLength> w(kNameLength);
    // A dotted 0.0.0.0 writes an empty name; a name that does not fit is refused before any
    // set is sent, and is never cut here into a different name.
    const QByteArray name = IsDottedQuad(r.target1) ? QByteArray() : toAnsi(r.target1);
    if (name.size() > kTargetNameCapacity)
        return {};
    *w.at(kNameLength) = uchar(name.size());
    std::copy(name.begin(), name.end(), w.at(kName));
    return w.out;
}

QByteArray encodePorts(const PortRecord& r) {
    using namespace port_at;
    Range<kFormat3 + 1 - kBaud2> w(kBaud2);
    *w.at(kBaud2) = baudCode(r.baud2);
    *w.at(kFormat2) = listCode(r.format2, formatCount());
    *w.at(kBaud3) = baudCode(r.baud3);
    *w.at(kFormat3) = listCode(r.format3, formatCount());
    return w.out;
}

QByteArray encodeOptOut(const PortRecord& r) {
    return QByteArray(1, char(r.cloudOptOut ? 1 : 0));
}

bool broadcastAddress(QStringView station) {
    return !station.trimmed().isEmpty() && broadcastAddress(qint64(atoi32(station)));
}

} // namespace velqo
