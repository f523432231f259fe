/*
 * Translates the LAN block between its wire bytes and the texts and list indexes that the page's
 * controls hold. decodeLan and encodeLan mirror each other over one set of offsets, so a layout
 * change must reach both. A protocol code outside 0..4 does not survive the round trip: it decodes
 * to no selection and is sent as FF.
 */
#include "lan_block.h"

#include "text.h"

#include <QtEndian>

namespace velqo {

namespace {

// Payload offsets.
constexpr int kProtocol1 = 0;
constexpr int kProtocol2 = 1;
constexpr int kTargetIp1 = 2;
constexpr int kPort1 = 6;
constexpr int kTargetIp2 = 8;
constexpr int kPort2 = 12;
constexpr int kOwnIp = 14;
constexpr int kMask = 18;
constexpr int kGateway = 22;

// The endian helper reads byte by byte, so an offset such as 2 needs no 4-byte alignment.
QString addrText(const uchar* p) {
    return dottedText(qFromLittleEndian<quint32>(p));
}

QString portText(const uchar* p) {
    return QString::number(qFromLittleEndian<quint16>(p));
}

void putAddr(uchar* p, const QString& text) {
    qToLittleEndian<quint32>(inetAddr(text), p);
}

void putPort(uchar* p, const QString& text) {
    // Only the low 16 bits go out: 70000 is 0x11170, leaves 0x1170 (4464) and is stored as 70 11.
    qToLittleEndian<quint16>(quint16(quint32(atoi32(text)) & 0xFFFFu), p);
}

} // namespace

LanRecord decodeLan(QByteArrayView payload) {
    // The fixed-size copy lets every offset below be read without a length check, up to kGateway +
    // 3 = 25.
    const auto bytes = blockBytes<kLanLength>(payload);
    const uchar* b = bytes.data();

    LanRecord r;
    r.protocol1 = listIndex(b[kProtocol1], kLanProtocolCount);
    r.protocol2 = listIndex(b[kProtocol2], kLanProtocolCount);
    r.targetIp1 = addrText(b + kTargetIp1);
    r.port1 = portText(b + kPort1);
    r.targetIp2 = addrText(b + kTargetIp2);
    r.port2 = portText(b + kPort2);
    r.ownIp = addrText(b + kOwnIp);
    r.mask = addrText(b + kMask);
    r.gateway = addrText(b + kGateway);
    return r;
}

QByteArray encodeLan(const LanRecord& r) {
    QByteArray out(kLanLength, '\0');
    auto* b = reinterpret_cast<uchar*>(out.data());
    b[kProtocol1] = listCode(r.protocol1, kLanProtocolCount);
    b[kProtocol2] = listCode(r.protocol2, kLanProtocolCount);
    putAddr(b + kTargetIp1, r.targetIp1);
    putPort(b + kPort1, r.port1);
    putAddr(b + kTargetIp2, r.targetIp2);
    putPort(b + kPort2, r.port2);
    putAddr(b + kOwnIp, r.ownIp);
    putAddr(b + kMask, r.mask);
    putAddr(b + kGateway, r.gateway);
    return out;
}

} // namespace velqo
