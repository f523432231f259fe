#include "server_block.h"

#include "packet_text.h"
#include "text.h"

#include <QtEndian>

#include <algorithm>
#include <climits>

namespace velqo {

namespace {

// Q1 payload offsets.
constexpr int kStation = 0;
constexpr int kLoginFailures = 11;
constexpr int kProtocol = 16;
constexpr int kMainIp = 17;
constexpr int kMainPort = 21;
constexpr int kMainDomain = 23; // length byte, then the text
constexpr int kBackupFlag = 83;
constexpr int kBackupIp = 84;
constexpr int kBackupPort = 88;
constexpr int kBackupDomain = 90;

// Q2 payload offsets of the length bytes.
constexpr int kApn = 0;
constexpr int kLoginPacket = 61;
constexpr int kLoginResponse = 93;
constexpr int kHeartbeatPacket = 101;
constexpr int kHeartbeatResponse = 117;
constexpr int kAnswerPacket = 125;
constexpr int kAnswerResponse = 141;
constexpr int kDataHeader = 149;

// The write ranges as offsets into Q1 and Q2.
constexpr int kServersInQ1 = kServersOffset - kServerQ1Offset; // 16
constexpr int kServersLength = kServerQ1Length - kServersInQ1; // 134
constexpr int kApnLength = 60;
constexpr int kPacketsInQ2 = kPacketsOffset - kServerQ2Offset; // 61
constexpr int kPacketsLength = kServerQ2Length - kPacketsInQ2; // 104

constexpr int kDomainCapacity = 59;
constexpr int kApnCapacity = 59;
constexpr int kLoginCapacity = 31;
constexpr int kPacketCapacity = 15;
constexpr int kResponseCapacity = 7;

// A payload copied into a zero-filled array of its block's size.
template <int N> struct Payload {
    explicit Payload(QByteArrayView bytes) {
        std::copy_n(reinterpret_cast<const uchar*>(bytes.data()),
                    std::min<qsizetype>(bytes.size(), N), b);
    }
    uchar b[N] = {};
};

// The used bytes of a length-prefixed field at p: at most its capacity.
QByteArrayView fieldBytes(const uchar* p, int capacity) {
    return QByteArrayView(reinterpret_cast<const char*>(p + 1), std::min<int>(p[0], capacity));
}

// A zero byte ends the text, as it ends the text an edit shows.
QString fieldText(const uchar* p, int capacity) {
    return fromAnsiZ(fieldBytes(p, capacity));
}

// Address stored last octet first: the value, first dotted number most significant, LE.
QString addrText(const uchar* p) {
    return dottedText(qFromLittleEndian<quint32>(p));
}

void putAddr(uchar* p, const QString& text) {
    qToLittleEndian<quint32>(inetAddr(text), p);
}

void putPort(uchar* p, const QString& text) {
    qToLittleEndian<quint16>(quint16(quint32(atoi32(text)) & 0xFFFFu), p);
}

quint8 low8(const QString& text) {
    return quint8(quint32(atoi32(text)) & 0xFFu);
}

// The longest prefix of text, in whole characters, whose code page bytes fit capacity.
QByteArray fittingAnsi(const QString& text, int capacity) {
    QByteArray all = toAnsi(text);
    if (all.size() <= capacity)
        return all;
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray one = toAnsi(QStringView(text).sliced(i, n));
        if (out.size() + one.size() > capacity)
            break;
        out += one;
        i += n;
    }
    return out;
}

// A length byte at p and the bytes after it; the rest of the area stays zero.
void putBytes(uchar* p, const QByteArray& bytes) {
    p[0] = uchar(bytes.size());
    std::copy(bytes.begin(), bytes.end(), p + 1);
}

void putText(uchar* p, const QString& text, int capacity) {
    putBytes(p, fittingAnsi(text, capacity));
}

// Bytes typed as text came from the code page, so they read back as the same characters.
void putField(uchar* p, const QByteArray& bytes, bool hex, int capacity) {
    putBytes(p, hex ? bytes.left(capacity) : fittingAnsi(fromAnsi(bytes), capacity));
}

} // namespace

int capacity(TextField field) {
    switch (field) {
    case TextField::MainDomain:
    case TextField::BackupDomain:
        return kDomainCapacity;
    case TextField::Apn:
        return kApnCapacity;
    case TextField::LoginPacket:
        return kLoginCapacity;
    case TextField::HeartbeatPacket:
    case TextField::AnswerPacket:
    case TextField::DataHeader:
        return kPacketCapacity;
    case TextField::LoginResponse:
    case TextField::HeartbeatResponse:
    case TextField::AnswerResponse:
        return kResponseCapacity;
    }
    return 0;
}

ServerRecord decodeServer(QByteArrayView q1) {
    const Payload<kServerQ1Length> d(q1);
    const uchar* b = d.b;
    ServerRecord r;
    r.station = QString::number(stationFromBytes(
        QByteArrayView(reinterpret_cast<const char*>(b + kStation), kStationNumberSize)));
    r.loginFailures = QString::number(b[kLoginFailures]);
    r.loginInterval = QString::number(b[kLoginFailures + 1]);
    r.heartbeatFailures = QString::number(b[kLoginFailures + 2]);
    r.heartbeatInterval = QString::number(b[kLoginFailures + 3]);
    r.tcp = b[kProtocol] == 0;
    r.mainIp = addrText(b + kMainIp);
    r.mainPort = QString::number(qFromLittleEndian<quint16>(b + kMainPort));
    r.mainDomain = fieldText(b + kMainDomain, kDomainCapacity);
    r.backup = b[kBackupFlag] == 1;
    r.backupIp = addrText(b + kBackupIp);
    r.backupPort = QString::number(qFromLittleEndian<quint16>(b + kBackupPort));
    r.backupDomain = fieldText(b + kBackupDomain, kDomainCapacity);
    return r;
}

PacketRecord decodePackets(QByteArrayView q2) {
    const Payload<kServerQ2Length> d(q2);
    const uchar* b = d.b;
    const auto group = [b](int packet, int packetCapacity, int response) {
        PacketGroup g;
        g.enabled = b[packet] != 0 || (response >= 0 && b[response] != 0);
        g.packet = fieldBytes(b + packet, packetCapacity).toByteArray();
        if (response >= 0)
            g.response = fieldBytes(b + response, kResponseCapacity).toByteArray();
        return g;
    };
    PacketRecord r;
    r.apnEnabled = b[kApn] != 0;
    r.apn = fieldText(b + kApn, kApnCapacity);
    r.login = group(kLoginPacket, kLoginCapacity, kLoginResponse);
    r.heartbeat = group(kHeartbeatPacket, kPacketCapacity, kHeartbeatResponse);
    r.answer = group(kAnswerPacket, kPacketCapacity, kAnswerResponse);
    r.header = group(kDataHeader, kPacketCapacity, -1);
    return r;
}

QByteArray encodeStation(const ServerRecord& r) {
    return stationBytes(stationOfText(r.station));
}

QByteArray encodeCounts(const ServerRecord& r) {
    QByteArray out(4, '\0');
    out[0] = char(low8(r.loginFailures));
    out[1] = char(low8(r.loginInterval));
    out[2] = char(low8(r.heartbeatFailures));
    out[3] = char(low8(r.heartbeatInterval));
    return out;
}

QByteArray encodeServers(const ServerRecord& r) {
    // Built at Q1 offsets, then the range from the protocol byte on.
    uchar b[kServerQ1Length] = {};
    b[kProtocol] = r.tcp ? 0 : 1;
    putAddr(b + kMainIp, r.mainIp);
    putPort(b + kMainPort, r.mainPort);
    putText(b + kMainDomain, r.mainDomain, kDomainCapacity);
    b[kBackupFlag] = r.backup ? 1 : 0;
    putAddr(b + kBackupIp, r.backupIp);
    putPort(b + kBackupPort, r.backupPort);
    putText(b + kBackupDomain, r.backupDomain, kDomainCapacity);
    return QByteArray(reinterpret_cast<const char*>(b + kServersInQ1), kServersLength);
}

QByteArray encodeApn(const PacketRecord& r) {
    uchar b[kApnLength] = {};
    if (r.apnEnabled)
        putText(b + kApn, r.apn, kApnCapacity);
    return QByteArray(reinterpret_cast<const char*>(b), kApnLength);
}

QByteArray encodePackets(const PacketRecord& r) {
    uchar b[kServerQ2Length] = {};
    const auto group = [&b](const PacketGroup& g, int packet, int packetCapacity, int response) {
        if (!g.enabled)
            return;
        putField(b + packet, g.packet, g.hex, packetCapacity);
        if (response >= 0)
            putField(b + response, g.response, g.hex, kResponseCapacity);
    };
    group(r.login, kLoginPacket, kLoginCapacity, kLoginResponse);
    group(r.heartbeat, kHeartbeatPacket, kPacketCapacity, kHeartbeatResponse);
    group(r.answer, kAnswerPacket, kPacketCapacity, kAnswerResponse);
    group(r.header, kDataHeader, kPacketCapacity, -1);
    return QByteArray(reinterpret_cast<const char*>(b + kPacketsInQ2), kPacketsLength);
}

QByteArray textBytes(const QString& text, bool hex) {
    return hex ? HexTextToBytes(text, INT_MAX) : toAnsi(text);
}

std::optional<TextField> firstOverlong(const ServerRecord& s, const PacketRecord& p) {
    // The bytes of a field a set writes and cuts at a whole character; null for one it writes
    // cut at its capacity, or not at all.
    const auto typedText = [](const PacketGroup& g, const QByteArray& bytes) {
        return g.enabled && !g.hex ? &bytes : nullptr;
    };
    const QByteArray mainDomain = toAnsi(s.mainDomain);
    const QByteArray apn = toAnsi(p.apn);
    const QByteArray backupDomain = toAnsi(s.backupDomain);
    const struct {
        TextField field;
        const QByteArray* bytes;
    } fields[] = {
        {TextField::MainDomain, &mainDomain},
        {TextField::Apn, p.apnEnabled ? &apn : nullptr},
        {TextField::BackupDomain, &backupDomain},
        {TextField::DataHeader, typedText(p.header, p.header.packet)},
        {TextField::LoginPacket, typedText(p.login, p.login.packet)},
        {TextField::LoginResponse, typedText(p.login, p.login.response)},
        {TextField::HeartbeatPacket, typedText(p.heartbeat, p.heartbeat.packet)},
        {TextField::HeartbeatResponse, typedText(p.heartbeat, p.heartbeat.response)},
        {TextField::AnswerPacket, typedText(p.answer, p.answer.packet)},
        {TextField::AnswerResponse, typedText(p.answer, p.answer.response)},
    };
    for (const auto& f : fields)
        if (f.bytes && f.bytes->size() > capacity(f.field))
            return f.field;
    return std::nullopt;
}

} // namespace velqo
