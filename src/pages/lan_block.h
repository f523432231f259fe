#pragma once

// The LAN block: the device's own address, mask and gateway and its two network channels,
// 26 bytes at area 01 offset 0x0126.
//
//   [0]      channel 1 protocol (list index 0..4)
//   [1]      channel 2 protocol
//   [2..5]   channel 1 target IPv4      [6..7]   channel 1 port, u16 LE
//   [8..11]  channel 2 target IPv4      [12..13] channel 2 port, u16 LE
//   [14..17] own IPv4   [18..21] subnet mask   [22..25] default gateway
//
// An IPv4 field is the 32-bit address value (first dotted number most significant) stored
// little-endian: 192.168.1.10 is 0A 01 A8 C0.

#include "block_table.h"
#include "frames.h"
#include "codec_rules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velqo {

inline constexpr Area kLanArea = Area::Params;
inline constexpr quint16 kLanOffset = 0x0126;
inline constexpr quint16 kLanLength = 26;

// Protocol list indexes, which are the wire codes.
inline constexpr int kLanTcpClient = 0;
inline constexpr int kLanTcpServer = 1;
inline constexpr int kLanUdpClient = 2;
inline constexpr int kLanUdpServer = 3;
inline constexpr int kLanChannelOff = 4;
inline constexpr int kLanProtocolCount = 5;

inline const QStringList kLanProtocolItems = {"TCP-Client", "TCP-Server", "UDP-Client",
                                              "UDP-Server", QT_TRANSLATE_NOOP("velqo", "关闭通道")};

// The block as the page's controls hold it: list indexes and edit texts. Every member has an
// initializer, so a designated initializer may name only some of them.
struct LanRecord {
    int protocol1 = kLanTcpServer; // kNoSelection when the device's code is not a list index
    int protocol2 = kLanTcpServer;
    QString targetIp1{};
    QString port1{};
    QString targetIp2{};
    QString port2{};
    QString ownIp{};
    QString mask{};
    QString gateway{};

    bool operator==(const LanRecord&) const = default;
};

// Reads the first kLanLength bytes; bytes past the end of a shorter view read as zero, as in
// the zero-filled receive buffer. A protocol byte outside 0..4 gives kNoSelection; addresses
// become "%d.%d.%d.%d", ports "%d".
LanRecord decodeLan(QByteArrayView payload);

// kLanLength bytes. No selection (or any index outside 0..4) is sent as FF; address text as
// inet_addr converts it, a rejected or empty text as FF FF FF FF; port text as atoi reads it,
// its low 16 bits little-endian.
QByteArray encodeLan(const LanRecord& record);

// The page's table: its one block, read and written whole.
inline constexpr TableRead<LanRecord> kLanReads[] = {
    {kLanArea, kLanOffset, kLanLength, [](LanRecord& r, QByteArrayView p) { r = decodeLan(p); }},
};
inline constexpr TableWrite<LanRecord> kLanWrites[] = {
    {kLanArea, kLanOffset, [](const LanRecord& r) { return encodeLan(r); }},
};
inline constexpr BlockTable<LanRecord> kLanTable{kLanReads, kLanWrites};

} // namespace velqo
