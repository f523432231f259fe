#pragma once

// The RTU block: 40 bytes at area 02 offset 0, shown as a grid of 40 decimal cells (cell i is
// byte i). The bytes with a known meaning:
//
//   [1]       IO expansion active, 0/1          [2]       active upload on, 0/1
//   [3..4]    master station address, u16 LE    [5]       upload channel (list index 0..10)
//   [15..17]  numbers of AI, DI and DO values uploaded
//   [18..19]  upload period in 0.1 s, u16 BE
//
// The other bytes are plain numbers 0..255.

#include "block_table.h"
#include "codec_rules.h"
#include "frames.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace velqo {

inline constexpr Area kRtuArea = Area::Rtu;
inline constexpr quint16 kRtuOffset = 0x0000;
inline constexpr quint16 kRtuLength = 40;

inline constexpr int kRtuIoExpansion = 1;
inline constexpr int kRtuUpload = 2;
inline constexpr int kRtuMasterLow = 3;
inline constexpr int kRtuMasterHigh = 4;
inline constexpr int kRtuChannel = 5;
inline constexpr int kRtuAiCount = 15;
inline constexpr int kRtuDiCount = 16;
inline constexpr int kRtuDoCount = 17;
inline constexpr int kRtuPeriodHigh = 18;
inline constexpr int kRtuPeriodLow = 19;

inline constexpr int kRtuChannelCount = 11;
inline constexpr int kRtuChannelNone = 10; // "无"

// "备用" stands twice: the list index, not the text, names a channel.
inline const QStringList kRtuChannelItems = {
    QT_TRANSLATE_NOOP("velqo", "串口1"),   QT_TRANSLATE_NOOP("velqo", "4G云"),
    QT_TRANSLATE_NOOP("velqo", "备用"),    QT_TRANSLATE_NOOP("velqo", "网络通道1"),
    QT_TRANSLATE_NOOP("velqo", "网口云"),  QT_TRANSLATE_NOOP("velqo", "备用"),
    QT_TRANSLATE_NOOP("velqo", "串口2"),   QT_TRANSLATE_NOOP("velqo", "串口3"),
    QT_TRANSLATE_NOOP("velqo", "标准UDP"), QT_TRANSLATE_NOOP("velqo", "网络通道2"),
    QT_TRANSLATE_NOOP("velqo", "无")};

inline constexpr int kByteMax = 0xFF;
inline constexpr int kWordMax = 0xFFFF;

// The grid's texts: the page's working copy of the block.
using RtuCells = std::array<QString, kRtuLength>;

// The decimal number of a cell or edit text as atoi reads it; an empty text is 0.
int rtuNumber(const QString& text);

// Each byte's decimal text (zeros past the end of a shorter view); bytes 1 and 2 above 1 read
// as 1.
RtuCells decodeRtu(QByteArrayView payload);

// kRtuLength bytes: each cell's number, its low 8 bits; bytes 1 and 2 are 1 when those bits
// are 1 and 0 otherwise.
QByteArray encodeRtu(const RtuCells& cells);

// The page's table: its one block, read and written whole.
inline constexpr TableRead<RtuCells> kRtuReads[] = {
    {kRtuArea, kRtuOffset, kRtuLength, [](RtuCells& r, QByteArrayView p) { r = decodeRtu(p); }},
};
inline constexpr TableWrite<RtuCells> kRtuWrites[] = {
    {kRtuArea, kRtuOffset, [](const RtuCells& r) { return encodeRtu(r); }},
};
inline constexpr BlockTable<RtuCells> kRtuTable{kRtuReads, kRtuWrites};

} // namespace velqo
