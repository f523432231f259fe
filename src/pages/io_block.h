#pragma once

// The IO block: channel type and measuring range of the inputs IN0..IN7, 16 bytes at area 01
// offset 0x0107.
//
//   [0..7]   channel type code of IN0..IN7 (list index 0..3)
//   [8..15]  range code of IN0..IN7 (list index 0..2)

#include "block_table.h"
#include "codec_rules.h"
#include "frames.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace velqo {

inline constexpr Area kIoArea = Area::Params;
inline constexpr quint16 kIoOffset = 0x0107;
inline constexpr quint16 kIoLength = 16;
inline constexpr int kIoInputs = 8;

// Channel type list indexes, which are the wire codes.
inline constexpr int kIoTypeNone = 0; // "请选择"
inline constexpr int kIoDigital = 1;
inline constexpr int kIoAnalogue = 2;
inline constexpr int kIoCounter = 3;
inline constexpr int kIoTypeCount = 4;

// Range list indexes.
inline constexpr int kIoRangeNone = 0; // "请选择"
inline constexpr int kIoRange10V = 1;
inline constexpr int kIoRange20mA = 2;
inline constexpr int kIoRangeCount = 3;

inline const QStringList kIoTypeItems = {
    QT_TRANSLATE_NOOP("velqo", "请选择"), QT_TRANSLATE_NOOP("velqo", "开关量"),
    QT_TRANSLATE_NOOP("velqo", "模拟量"), QT_TRANSLATE_NOOP("velqo", "计数器")};
inline const QStringList kIoRangeItems = {QT_TRANSLATE_NOOP("velqo", "请选择"), "0~10V", "0~20mA"};

// The sixteen lists' selection indexes; kNoSelection where the device's code is not in a list.
struct IoRecord {
    std::array<int, kIoInputs> type{};
    std::array<int, kIoInputs> range{};

    bool operator==(const IoRecord&) const = default;
};

// Reads the first kIoLength bytes (zeros past the end of a shorter view); a code outside its
// list gives kNoSelection.
IoRecord decodeIo(QByteArrayView payload);

// kIoLength bytes; no selection (or an index the list lacks) is sent as FF.
QByteArray encodeIo(const IoRecord& record);

// The page's table: its one block, read and written whole.
inline constexpr TableRead<IoRecord> kIoReads[] = {
    {kIoArea, kIoOffset, kIoLength, [](IoRecord& r, QByteArrayView p) { r = decodeIo(p); }},
};
inline constexpr TableWrite<IoRecord> kIoWrites[] = {
    {kIoArea, kIoOffset, [](const IoRecord& r) { return encodeIo(r); }},
};
inline constexpr BlockTable<IoRecord> kIoTable{kIoReads, kIoWrites};

} // namespace velqo
