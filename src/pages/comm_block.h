#pragma once

// The communication page's three blocks of area 01 and its eight write ranges.
//
// CloudBlock, 0x0006, 19 bytes:
//   [0] port 1 baud code (list index + 3)   [1] port 1 format code (list index)
//   [2..3] station number, u16 BE            [4] cloud server enabled (non-zero)
//   [7..8] terminal ID, u16 BE               [9..12] group number, i32 BE
//   [18] network protocol: 0 TCP, else UDP
// NetBlock, 0x009E, 104 bytes:
//   [0..5] MAC   [6] flags: 0x80 automatic IP, 0x02 channel 1, 0x04 channel 2
//   [7..10] local IP  [11..14] mask  [15..18] gateway  [19..22] DNS (first octet first)
//   [23] channel 1 protocol  [24] channel 2 protocol
//   [26..29] channel 1 target IP (all zero: the target name applies)  [30..31] port, u16 LE
//   [32..35] channel 2 target IP  [36..37] port, u16 LE
//   [44] channel 1 target name length (0..59)  [45..103] the name, GBK, zero-filled
// PortBlock, 0x0140, 69 bytes:
//   [0] port 2 baud code  [1] port 2 format  [2] port 3 baud code  [3] port 3 format
//   [68] do not use the cloud service (non-zero)

#include "block_table.h"
#include "codec_rules.h"
#include "frames.h"
#include "line_settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velqo {

inline constexpr Area kCommArea = Area::Params;
inline constexpr quint16 kCloudOffset = 0x0006;
static_assert(kCloudOffset + 2 == kStationNumberOffset, "the cloud block's bytes 2..3");
inline constexpr quint16 kCloudLength = 0x13;
inline constexpr quint16 kNetOffset = 0x009E;
inline constexpr quint16 kNetLength = 0x68;
inline constexpr quint16 kPortOffset = 0x0140;
inline constexpr quint16 kPortLength = 0x45;

// The write ranges of a set, in the order they are sent.
inline constexpr quint16 kCloudHeadOffset = 0x0006; // 5 bytes
inline constexpr quint16 kGroupOffset = 0x000F;     // 4 bytes
inline constexpr quint16 kProtocolOffset = 0x0018;  // 1 byte
inline constexpr quint16 kNetSetOffset = 0x00A4;    // 19 bytes
inline constexpr quint16 kTargetsOffset = 0x00B8;   // 12 bytes
inline constexpr quint16 kTargetNameOffset = 0x00CA; // 60 bytes
inline constexpr quint16 kPortsOffset = 0x0140;     // 4 bytes
inline constexpr quint16 kOptOutOffset = 0x0184;    // 1 byte

inline constexpr int kTargetNameCapacity = 59; // bytes
inline constexpr qint64 kGroupMax = 0x7FFFFFFF; // the block's signed 32 bits

// The ports' lists are kBaudItems and kFormatItems of line_settings.h; an item's index is its
// wire code (a baud code is the index + 3).
inline const QStringList kChannelProtocolItems = {"TCP-Server", "TCP-Client", "UDP-Server",
                                                  "UDP-Client"};
inline constexpr int kNoListSelection = -1;

// List indexes as the controls hold them (kNoListSelection: none) and edit texts.
struct CloudRecord {
    int baud1 = 8; // "115200"
    int format1 = 0;
    QString station{};
    QString modbusAddress{}; // the station's low byte, shown only
    bool cloudServer = false;
    QString terminalId{};
    QString group{};
    bool tcp = false; // "TCP" checked; otherwise UDP is written
    bool operator==(const CloudRecord&) const = default;
};

struct NetRecord {
    QString mac{};
    bool autoIp = false;
    bool channel1 = false;
    bool channel2 = false;
    QString localIp{}, mask{}, gateway{}, dns{};
    int protocol1 = 1; // "TCP-Client"
    int protocol2 = 1;
    QString target1{}; // dotted address or host name
    QString port1{};
    QString target2{};
    QString port2{};
    bool operator==(const NetRecord&) const = default;
};

struct PortRecord {
    int baud2 = 8, format2 = 0, baud3 = 8, format3 = 0;
    bool cloudOptOut = false;
    bool operator==(const PortRecord&) const = default;
};

// Bytes past the end of a shorter payload read as zero. Codes outside a list give
// kNoListSelection.
CloudRecord decodeCloud(QByteArrayView payload);
NetRecord decodeNet(QByteArrayView payload);
PortRecord decodePort(QByteArrayView payload);

// The write ranges. Numbers as atoi reads them; list selections as codes (no selection: 2 as
// a baud code, FF as a format or protocol code).
QByteArray encodeCloudHead(const CloudRecord& r); // baud, format, station (16 bits BE), cloud
QByteArray encodeGroup(const CloudRecord& r);     // all 32 bits BE
QByteArray encodeProtocol(const CloudRecord& r);
QByteArray encodeNetSettings(const NetRecord& r); // flags, local IP, mask, gateway, DNS, protocols
QByteArray encodeTargets(const NetRecord& r);     // targets and ports of both channels
QByteArray encodeTargetName(const NetRecord& r);  // length byte, name bytes, zeros
QByteArray encodePorts(const PortRecord& r);
QByteArray encodeOptOut(const PortRecord& r);

// The channel 1 target as written: a dotted address (read as the strict dotted-quad test reads
// it), or 0.0.0.0 for a host name, which the device then dials by name.
quint32 target1Address(const NetRecord& r);
// The name range is written when the channel 1 target written is 0.0.0.0: for a host name, and
// for the address 0.0.0.0 (an empty name then, so the device keeps no old name).
bool writesTargetName(const NetRecord& r);
// The name's GBK bytes fit the 59-byte field.
bool targetNameFits(const NetRecord& r);

// The Modbus address of a station number is its low byte; 0 is the broadcast address, which
// the debug page and velqo-cli's Modbus commands never send to (every device would act, none
// would answer). The device takes such a number all the same.
inline bool broadcastAddress(qint64 station) {
    return (station & 0xFF) == 0;
}
// A typed station number (as atoi reads it) whose Modbus address is 0: "256", "0"; an empty
// text is none.
bool broadcastAddress(QStringView station);

// The page's record: its three blocks.
struct CommRecord {
    CloudRecord cloud{};
    NetRecord net{};
    PortRecord port{};
    bool operator==(const CommRecord&) const = default;
};

// The page's table: three reads; eight writes, the channel 1 name only for a name.
enum CommRead : std::size_t { kCloudRead, kNetRead, kPortRead }; // the reads' order
inline constexpr TableRead<CommRecord> kCommReads[] = {
    {kCommArea, kCloudOffset, kCloudLength,
     [](CommRecord& r, QByteArrayView p) { r.cloud = decodeCloud(p); }},
    {kCommArea, kNetOffset, kNetLength,
     [](CommRecord& r, QByteArrayView p) { r.net = decodeNet(p); }},
    {kCommArea, kPortOffset, kPortLength,
     [](CommRecord& r, QByteArrayView p) { r.port = decodePort(p); }},
};
inline constexpr TableWrite<CommRecord> kCommWrites[] = {
    {kCommArea, kCloudHeadOffset, [](const CommRecord& r) { return encodeCloudHead(r.cloud); }},
    {kCommArea, kGroupOffset, [](const CommRecord& r) { return encodeGroup(r.cloud); }},
    {kCommArea, kProtocolOffset, [](const CommRecord& r) { return encodeProtocol(r.cloud); }},
    {kCommArea, kNetSetOffset, [](const CommRecord& r) { return encodeNetSettings(r.net); }},
    {kCommArea, kTargetsOffset, [](const CommRecord& r) { return encodeTargets(r.net); }},
    {kCommArea, kTargetNameOffset, [](const CommRecord& r) { return encodeTargetName(r.net); },
     [](const CommRecord& r) { return writesTargetName(r.net); }},
    {kCommArea, kPortsOffset, [](const CommRecord& r) { return encodePorts(r.port); }},
    {kCommArea, kOptOutOffset, [](const CommRecord& r) { return encodeOptOut(r.port); }},
};
inline constexpr BlockTable<CommRecord> kCommTable{kCommReads, kCommWrites};
static_assert(kCommReads[kCloudRead].offset == kCloudOffset &&
              kCommReads[kNetRead].offset == kNetOffset &&
              kCommReads[kPortRead].offset == kPortOffset && std::size(kCommReads) == 3);

} // namespace velqo
