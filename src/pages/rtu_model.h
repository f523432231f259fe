#pragma once

// The RTU page's two views of one block, kept in step. The grid is the data; every friendly
// control shows one or two of its cells:
//
//   control                    cells            kind
//   "激活IO扩展", "开启主动上传"   1, 2             flag: 1 checks the box, 0 or above 1 clears it
//   "上传通道"                  5                list index: above 10 selects "无", the cell
//                                               keeps its text
//   "主站地址"                  3 low, 4 high    16-bit, low byte first
//   "上传周期"                  19 low, 18 high  16-bit, high byte first
//   "上传AI/DI/DO数量"          15, 16, 17       count: the texts are copied
//
// Pure: the controls' values in, with the changed control already holding its new value, and
// the values after the others followed out. One step reaches the state in which every rule
// holds, so a view that writes only the controls that differ sees no echo.
//
// Every value is within its control's bound (a byte for a cell or a count, 16 bits for the
// address and the period): the edits' bound rule sets a value past it back before mirroring
// sees it. Since both sides of a rule stay equal, the text it goes back to is the other side's.

#include "rtu_block.h"

#include <QString>

namespace velqo {

struct RtuControls {
    RtuCells cells{};
    bool ioExpansion = false; // "激活IO扩展"
    bool upload = false;      // "开启主动上传"
    int channel = 0;          // "上传通道" list index
    QString master{};         // "主站地址"
    QString period{};         // "上传周期"
    QString aiCount{};        // "上传AI数量"
    QString diCount{};        // "上传DI数量"
    QString doCount{};        // "上传DO数量"

    bool operator==(const RtuControls&) const = default;
};

enum class RtuControl { IoExpansion, Upload, Channel, Master, Period, AiCount, DiCount, DoCount };

// Cell cell changed (by the user or a reply).
RtuControls mirrorCell(RtuControls now, int cell);
// A friendly control changed: a box the user clicked, a channel the user picked, an edit's text.
RtuControls mirrorControl(RtuControls now, RtuControl changed);
// A query reply: the cells set in turn, 0 to 39, the friendly controls following each.
RtuControls mirrorReply(RtuControls now, const RtuCells& cells);

} // namespace velqo
