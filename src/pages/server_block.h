#pragma once

// The server blocks of area 01: how the device reaches its server over the cellular link.
//
// Read Q1, 150 bytes at 0x0008 (payload offsets):
//   [0..1]    station number (station.h)     [11..14] login failures, login interval s,
//   [16]      protocol, 0 TCP, other UDP               heartbeat failures, heartbeat interval s
//   [17..20]  main server IPv4, last octet first   [21..22] main port, u16 LE
//   [23]      main domain length   [24..82]  main domain, 59 bytes
//   [83]      backup server enabled (1)
//   [84..87]  backup server IPv4, last octet first [88..89] backup port, u16 LE
//   [90]      backup domain length [91..149] backup domain, 59 bytes
// Read Q2, 165 bytes at 0x0148:
//   [0] APN length (0: no APN), [1..59] APN; [60] not ours;
//   then each packet field as a length byte and its content area: login packet [61] 31,
//   login response [93] 7, heartbeat packet [101] 15, heartbeat response [117] 7,
//   answer packet [125] 15, answer response [141] 7, data header [149] 15.
// Writes: W1 station (0x0008, 2), W2 counts and intervals (0x0013, 4), W3 protocol to backup
// domain (0x0018, 134), W4 APN (0x0148, 60), W5 every packet field (0x0185, 104). The bytes
// 0x000A-0x0012, 0x0017 and 0x0184 are never written.
//
// Texts are code page 936, not terminated: the length byte counts the bytes used and the rest
// of the area is zero. A packet group holds the bytes of its fields; its hex flag says only how
// they are typed and shown ("01 02 03" for the bytes 01 02 03).

#include "block_table.h"
#include "codec_rules.h"
#include "frames.h"
#include "station.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace velqo {

inline constexpr Area kServerArea = Area::Params;
inline constexpr quint16 kServerQ1Offset = 0x0008;
inline constexpr quint16 kServerQ1Length = 150;
inline constexpr quint16 kServerQ2Offset = 0x0148;
inline constexpr quint16 kServerQ2Length = 165;

inline constexpr quint16 kStationOffset = kStationNumberOffset; // W1, 2 bytes
inline constexpr quint16 kCountsOffset = 0x0013;  // W2, 4 bytes
inline constexpr quint16 kServersOffset = 0x0018; // W3, 134 bytes
inline constexpr quint16 kApnOffset = 0x0148;     // W4, 60 bytes
inline constexpr quint16 kPacketsOffset = 0x0185; // W5, 104 bytes

inline constexpr qint64 kCountMax = 0xFF; // a failure count or an interval, one byte

// The text fields and their capacities in bytes.
enum class TextField {
    MainDomain,
    BackupDomain,
    Apn,
    LoginPacket,
    LoginResponse,
    HeartbeatPacket,
    HeartbeatResponse,
    AnswerPacket,
    AnswerResponse,
    DataHeader,
};
int capacity(TextField field);

// Q1 as the controls hold it: edit texts and box states.
struct ServerRecord {
    QString station{};
    QString loginFailures{};
    QString loginInterval{};
    QString heartbeatFailures{};
    QString heartbeatInterval{};
    bool tcp = false; // "TCP" checked; anything else is sent as UDP
    QString mainIp{};
    QString mainPort{};
    QString mainDomain{};
    bool backup = false;
    QString backupIp{};
    QString backupPort{};
    QString backupDomain{};

    bool operator==(const ServerRecord&) const = default;
};

// A packet group: its enable box, its "16进制" box and the bytes of its content fields (the data
// header has no response). Typed as text (hex false) the bytes are code page 936 text and a set
// cuts them at a whole character; typed as hex they are written as they are.
struct PacketGroup {
    bool enabled = false;
    bool hex = false;
    QByteArray packet{};
    QByteArray response{};

    bool operator==(const PacketGroup&) const = default;
};

// Q2 as the controls hold it.
struct PacketRecord {
    bool apnEnabled = false;
    QString apn{};
    PacketGroup login{};
    PacketGroup heartbeat{};
    PacketGroup header{};
    PacketGroup answer{};

    bool operator==(const PacketRecord&) const = default;
};

// Reads the first kServerQ1Length bytes; bytes past the end of a shorter view read as zero.
// A length byte above its field's capacity shows the whole area, never more.
ServerRecord decodeServer(QByteArrayView q1);
// The same for Q2. A group is enabled when any of its lengths is non-zero and holds every used
// byte of its fields; every group is typed as text (see typedAs).
PacketRecord decodePackets(QByteArrayView q2);

// r with the hex flags of typing: how the groups' bytes are typed and shown.
inline PacketRecord typedAs(PacketRecord r, const PacketRecord& typing) {
    r.login.hex = typing.login.hex;
    r.heartbeat.hex = typing.heartbeat.hex;
    r.header.hex = typing.header.hex;
    r.answer.hex = typing.answer.hex;
    return r;
}

// Numbers as atoi reads them, their low 8 or 16 bits; addresses as inet_addr converts them,
// a rejected text as FF FF FF FF. A text longer than its field is cut at the last whole
// character that fits (firstOverlong lets a set refuse it first).
QByteArray encodeStation(const ServerRecord& r); // W1
QByteArray encodeCounts(const ServerRecord& r);  // W2
QByteArray encodeServers(const ServerRecord& r); // W3
// W4: all zero when the APN box is unchecked.
QByteArray encodeApn(const PacketRecord& r);
// W5: a disabled group's lengths and contents are zero; a field typed as hex takes at most its
// capacity of its bytes, one typed as text the whole characters that fit.
QByteArray encodePackets(const PacketRecord& r);

// The bytes a field's text stands for: code page 936, or in hex mode every byte its hex text
// holds (past the capacity too, for the byte count the page shows).
QByteArray textBytes(const QString& text, bool hex);

// The first text field, in page order, that a set would write and whose text, or bytes typed as
// text, do not fit its capacity. Bytes typed as hex always fit: the codec stops at the capacity.
std::optional<TextField> firstOverlong(const ServerRecord& server, const PacketRecord& packets);

// The page's record: its two blocks.
struct ServerPageRecord {
    ServerRecord server{};
    PacketRecord packets{};
    bool operator==(const ServerPageRecord&) const = default;
};

// The page's table: Q1 and Q2; the writes W1..W5. Q2 leaves the hex flags as they stand when it
// arrives: a reply changes the bytes, not how they are typed.
enum ServerRead : std::size_t { kServerQ1Read, kServerQ2Read }; // the reads' order
inline constexpr TableRead<ServerPageRecord> kServerReads[] = {
    {kServerArea, kServerQ1Offset, kServerQ1Length,
     [](ServerPageRecord& r, QByteArrayView p) { r.server = decodeServer(p); }},
    {kServerArea, kServerQ2Offset, kServerQ2Length,
     [](ServerPageRecord& r, QByteArrayView p) {
         r.packets = typedAs(decodePackets(p), r.packets);
     }},
};
inline constexpr TableWrite<ServerPageRecord> kServerWrites[] = {
    {kServerArea, kStationOffset, [](const ServerPageRecord& r) { return encodeStation(r.server); }},
    {kServerArea, kCountsOffset, [](const ServerPageRecord& r) { return encodeCounts(r.server); }},
    {kServerArea, kServersOffset, [](const ServerPageRecord& r) { return encodeServers(r.server); }},
    {kServerArea, kApnOffset, [](const ServerPageRecord& r) { return encodeApn(r.packets); }},
    {kServerArea, kPacketsOffset, [](const ServerPageRecord& r) { return encodePackets(r.packets); }},
};
inline constexpr BlockTable<ServerPageRecord> kServerTable{kServerReads, kServerWrites};
static_assert(kServerReads[kServerQ1Read].offset == kServerQ1Offset &&
              kServerReads[kServerQ2Read].offset == kServerQ2Offset && std::size(kServerReads) == 2);

} // namespace velqo
