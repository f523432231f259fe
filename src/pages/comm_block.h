#pragma once

// The communication page's three blocks of area 01 and its eight write ranges. Each field's
// place is named once below, as an offset into its block's payload; the write ranges are
// spans of those blocks, their offsets named from the fields they begin with.
// Multi-byte numbers are big-endian unless said; addresses first octet first.

#include "block_table.h"
#include "codec_rules.h"
#include "frames.h"
#include "line_settings.h"
#include "station.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velqo {

inline constexpr Area kCommArea = Area::Params;
inline constexpr quint16 kCloudOffset = 0x0006;
inline constexpr quint16 kCloudLength = 0x13;
inline constexpr quint16 kNetOffset = 0x009E;
inline constexpr quint16 kNetLength = 0x68;
inline constexpr quint16 kPortOffset = 0x0140;
inline constexpr quint16 kPortLength = 0x45;

// The cloud block's fields.
namespace cloud_at {
inline constexpr int kBaud1 = 0;       // port 1 baud code (list index + 3)
inline constexpr int kFormat1 = 1;     // port 1 format code (list index)
inline constexpr int kStation = 2;     // the station number (station.h), 2 bytes
inline constexpr int kCloudServer = 4; // cloud server enabled (non-zero)
inline constexpr int kTerminalId = 7;  // u16
inline constexpr int kGroup = 9;       // i32
inline constexpr int kProtocol = 18;   // network protocol: 0 TCP, else UDP
} // namespace cloud_at
static_assert(kCloudOffset + cloud_at::kStation == kStationNumberOffset);

// The network block's fields.
namespace net_at {
inline constexpr int kMac = 0;        // 6 bytes
inline constexpr int kMacSize = 6;
inline constexpr int kFlags = 6;      // 0x80 automatic IP, 0x02 channel 1, 0x04 channel 2
inline constexpr int kLocalIp = 7;    // then mask, gateway, DNS, 4 bytes each
inline constexpr int kMask = 11;
inline constexpr int kGateway = 15;
inline constexpr int kDns = 19;
inline constexpr int kProtocol1 = 23; // channel protocols (list index)
inline constexpr int kProtocol2 = 24;
inline constexpr int kTarget1 = 26;   // channel 1 target IP (all zero: the target name applies)
inline constexpr int kPort1 = 30;     // u16 LE
inline constexpr int kTarget2 = 32;
inline constexpr int kPort2 = 36;     // u16 LE
inline constexpr int kNameLength = 44; // channel 1 target name length (0..59)
inline constexpr int kName = 45;       // the name, GBK, zero-filled to the block's end
} // namespace net_at

// The ports block's fields.
namespace port_at {
inline constexpr int kBaud2 = 0; // port 2 baud code
inline constexpr int kFormat2 = 1;
inline constexpr int kBaud3 = 2;
inline constexpr int kFormat3 = 3;
inline constexpr int kOptOut = 68; // do not use the cloud service (non-zero)
} // namespace port_at

// The write ranges of a set, in the order they are sent.
inline constexpr quint16 kCloudHeadOffset = kCloudOffset + cloud_at::kBaud1; // 5 bytes
inline constexpr quint16 kGroupOffset = kCloudOffset + cloud_at::kGroup;     // 4 bytes
inline constexpr quint16 kProtocolOffset = kCloudOffset + cloud_at::kProtocol; // 1 byte
inline constexpr quint16 kNetSetOffset = kNetOffset + net_at::kFlags;        // 19 bytes
inline constexpr quint16 kTargetsOffset = kNetOffset + net_at::kTarget1;     // 12 bytes
inline constexpr quint16 kTargetNameOffset = kNetOffset + net_at::kNameLength; // 60 bytes
inline constexpr quint16 kPortsOffset = kPortOffset + port_at::kBaud2;       // 4 bytes
inline constexpr quint16 kOptOutOffset = kPortOffset + port_at::kOptOut;     // 1 byte
static_assert(kGroupOffset == 0x000F && kProtocolOffset == 0x0018 && kNetSetOffset == 0x00A4 &&
              kTargetsOffset == 0x00B8 && kTargetNameOffset == 0x00CA && kOptOutOffset == 0x0184);

inline constexpr int kTargetNameCapacity = kNetLength - net_at::kName; // 59 bytes
inline constexpr qint64 kGroupMax = 0x7FFFFFFF; // the block's signed 32 bits

// The ports' lists are kBaudItems and kFormatItems of line_settings.h; an item's index is its
// wire code (a baud code is the index + 3).
inline const QStringList kChannelProtocolItems = {"TCP-Server", "TCP-Client", "UDP-Server",
                                                  "UDP-Client"};
// List indexes as the controls hold them (kNoSelection: none) and edit texts.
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
// kNoSelection.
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

// The MAC's 6 bytes in a network block payload; empty when the payload is shorter.
QByteArray macBytes(QByteArrayView netPayload);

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
    return modbusAddressOf(station) == 0;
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
