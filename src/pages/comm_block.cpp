#include "comm_block.h"

#include "text.h"

#include <QtEndian>

#include <algorithm>

namespace velqo {

namespace {

constexpr int kBaudCodeBase = 3;
constexpr int kBaudCount = 9;
constexpr int kFormatCount = 8;
constexpr int kProtocolCount = 4;

constexpr quint8 kAutoIpFlag = 0x80;
constexpr quint8 kChannel1Flag = 0x02;
constexpr quint8 kChannel2Flag = 0x04;

// A block's payload, zero-filled to its length.
template <int N> struct Bytes {
    uchar b[N] = {};
    explicit Bytes(QByteArrayView p) { std::copy_n(p.data(), std::min<qsizetype>(p.size(), N), b); }
};

int listIndex(int code, int count) {
    return code >= 0 && code < count ? code : kNoListSelection;
}

int baudIndex(quint8 code) {
    return listIndex(int(code) - kBaudCodeBase, kBaudCount);
}

// A selection as its byte: -1 (none) becomes 0xFF.
quint8 listCode(int index) {
    return quint8(index);
}

quint8 baudCode(int index) {
    return quint8(index + kBaudCodeBase);
}

QString addrText(const uchar* p) {
    return dottedText(qFromBigEndian<quint32>(p));
}

void putAddr(uchar* p, quint32 addr) {
    qToBigEndian<quint32>(addr, p);
}

void putInetAddr(uchar* p, const QString& text) {
    putAddr(p, inetAddr(text));
}

QByteArray bytes(std::initializer_list<quint8> values) {
    QByteArray out;
    for (quint8 v : values)
        out.append(char(v));
    return out;
}

quint16 low16(const QString& text) {
    return quint16(quint32(atoi32(text)) & 0xFFFFu);
}

} // namespace

CloudRecord decodeCloud(QByteArrayView payload) {
    const Bytes<kCloudLength> d(payload);
    CloudRecord r;
    r.baud1 = baudIndex(d.b[0]);
    r.format1 = listIndex(d.b[1], kFormatCount);
    r.station = QString::number(qFromBigEndian<quint16>(d.b + 2));
    r.modbusAddress = QString::number(d.b[3]);
    r.cloudServer = d.b[4] != 0;
    r.terminalId = QString::number(qFromBigEndian<quint16>(d.b + 7));
    r.group = QString::number(qFromBigEndian<qint32>(d.b + 9));
    r.tcp = d.b[18] == 0;
    return r;
}

NetRecord decodeNet(QByteArrayView payload) {
    const Bytes<kNetLength> d(payload);
    NetRecord r;
    r.mac = QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", d.b[0], d.b[1], d.b[2], d.b[3],
                              d.b[4], d.b[5]);
    r.autoIp = d.b[6] & kAutoIpFlag;
    r.channel1 = d.b[6] & kChannel1Flag;
    r.channel2 = d.b[6] & kChannel2Flag;
    r.localIp = addrText(d.b + 7);
    r.mask = addrText(d.b + 11);
    r.gateway = addrText(d.b + 15);
    r.dns = addrText(d.b + 19);
    r.protocol1 = listIndex(d.b[23], kProtocolCount);
    r.protocol2 = listIndex(d.b[24], kProtocolCount);
    if (qFromBigEndian<quint32>(d.b + 26) != 0) {
        r.target1 = addrText(d.b + 26);
    } else {
        // A length byte past the field reads no further than the field.
        const int n = std::min<int>(d.b[44], kTargetNameCapacity);
        const auto name = QByteArrayView(reinterpret_cast<const char*>(d.b + 45), kTargetNameCapacity);
        r.target1 = fromAnsiZ(name).left(n);
    }
    r.port1 = QString::number(qFromLittleEndian<quint16>(d.b + 30));
    r.target2 = addrText(d.b + 32);
    r.port2 = QString::number(qFromLittleEndian<quint16>(d.b + 36));
    return r;
}

PortRecord decodePort(QByteArrayView payload) {
    const Bytes<kPortLength> d(payload);
    PortRecord r;
    r.baud2 = baudIndex(d.b[0]);
    r.format2 = listIndex(d.b[1], kFormatCount);
    r.baud3 = baudIndex(d.b[2]);
    r.format3 = listIndex(d.b[3], kFormatCount);
    r.cloudOptOut = d.b[68] != 0;
    return r;
}

QByteArray encodeCloudHead(const CloudRecord& r) {
    const quint16 station = low16(r.station);
    return bytes({baudCode(r.baud1), listCode(r.format1), quint8(station >> 8),
                  quint8(station & 0xFF), quint8(r.cloudServer ? 1 : 0)});
}

QByteArray encodeGroup(const CloudRecord& r) {
    QByteArray out(4, '\0');
    qToBigEndian<qint32>(atoi32(r.group), out.data());
    return out;
}

QByteArray encodeProtocol(const CloudRecord& r) {
    return QByteArray(1, char(r.tcp ? 0 : 1));
}

QByteArray encodeNetSettings(const NetRecord& r) {
    QByteArray out(19, '\0');
    auto* b = reinterpret_cast<uchar*>(out.data());
    b[0] = (r.autoIp ? kAutoIpFlag : 0) | (r.channel1 ? kChannel1Flag : 0) |
           (r.channel2 ? kChannel2Flag : 0);
    putAddr(b + 1, parseDottedQuad(r.localIp).value_or(0));
    putInetAddr(b + 5, r.mask);
    putInetAddr(b + 9, r.gateway);
    putInetAddr(b + 13, r.dns);
    b[17] = listCode(r.protocol1);
    b[18] = listCode(r.protocol2);
    return out;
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
    QByteArray out(12, '\0');
    auto* b = reinterpret_cast<uchar*>(out.data());
    putAddr(b, target1Address(r));
    qToLittleEndian<quint16>(low16(r.port1), b + 4);
    putInetAddr(b + 6, r.target2);
    qToLittleEndian<quint16>(low16(r.port2), b + 10);
    return out;
}

QByteArray encodeTargetName(const NetRecord& r) {
    QByteArray out(1 + kTargetNameCapacity, '\0');
    // A dotted 0.0.0.0 writes an empty name; a name that does not fit is refused before any
    // set is sent, and is never cut here into a different name.
    const QByteArray name = IsDottedQuad(r.target1) ? QByteArray() : toAnsi(r.target1);
    if (name.size() > kTargetNameCapacity)
        return {};
    out[0] = char(name.size());
    std::copy(name.begin(), name.end(), out.begin() + 1);
    return out;
}

QByteArray encodePorts(const PortRecord& r) {
    return bytes({baudCode(r.baud2), listCode(r.format2), baudCode(r.baud3), listCode(r.format3)});
}

QByteArray encodeOptOut(const PortRecord& r) {
    return QByteArray(1, char(r.cloudOptOut ? 1 : 0));
}

bool broadcastAddress(QStringView station) {
    return !station.trimmed().isEmpty() && broadcastAddress(qint64(atoi32(station)));
}

} // namespace velqo
