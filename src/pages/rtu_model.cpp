#include "rtu_model.h"

namespace velqo {

namespace {

struct Flag {
    RtuControl control;
    bool RtuControls::*box;
    int cell;
};
struct Word {
    RtuControl control;
    QString RtuControls::*edit;
    int low;
    int high;
};
struct Count {
    RtuControl control;
    QString RtuControls::*edit;
    int cell;
};

constexpr Flag kFlags[] = {
    {RtuControl::IoExpansion, &RtuControls::ioExpansion, kRtuIoExpansion},
    {RtuControl::Upload, &RtuControls::upload, kRtuUpload},
};
constexpr Word kWords[] = {
    {RtuControl::Master, &RtuControls::master, kRtuMasterLow, kRtuMasterHigh},
    {RtuControl::Period, &RtuControls::period, kRtuPeriodLow, kRtuPeriodHigh},
};
constexpr Count kCounts[] = {
    {RtuControl::AiCount, &RtuControls::aiCount, kRtuAiCount},
    {RtuControl::DiCount, &RtuControls::diCount, kRtuDiCount},
    {RtuControl::DoCount, &RtuControls::doCount, kRtuDoCount},
};

// Sets cell to the byte value when its number's low 8 bits differ from it.
void putByte(RtuControls& c, int cell, int value) {
    if ((rtuNumber(c.cells[cell]) & kByteMax) != value)
        c.cells[cell] = QString::number(value);
}

} // namespace

RtuControls mirrorCell(RtuControls c, int cell) {
    const QString& text = c.cells[cell];
    const int n = rtuNumber(text);
    for (const Flag& f : kFlags)
        if (f.cell == cell)
            c.*f.box = n == 1;
    if (cell == kRtuChannel && n != c.channel)
        c.channel = qMin(n, kRtuChannelNone);
    for (const Word& w : kWords) {
        if (w.low != cell && w.high != cell)
            continue;
        const int v = rtuNumber(c.cells[w.low]) + 256 * rtuNumber(c.cells[w.high]);
        if (rtuNumber(c.*w.edit) != v)
            c.*w.edit = QString::number(v);
    }
    for (const Count& k : kCounts)
        if (k.cell == cell && c.*k.edit != text)
            c.*k.edit = text;
    return c;
}

RtuControls mirrorControl(RtuControls c, RtuControl changed) {
    for (const Flag& f : kFlags)
        if (f.control == changed && rtuNumber(c.cells[f.cell]) != int(c.*f.box))
            c.cells[f.cell] = QString::number(int(c.*f.box));
    if (changed == RtuControl::Channel && rtuNumber(c.cells[kRtuChannel]) != c.channel)
        c.cells[kRtuChannel] = QString::number(c.channel);
    for (const Word& w : kWords) {
        if (w.control != changed)
            continue;
        const int v = rtuNumber(c.*w.edit);
        putByte(c, w.low, v & kByteMax);
        putByte(c, w.high, (v >> 8) & kByteMax);
    }
    for (const Count& k : kCounts)
        if (k.control == changed && c.cells[k.cell] != c.*k.edit)
            c.cells[k.cell] = c.*k.edit;
    return c;
}

RtuControls mirrorReply(RtuControls c, const RtuCells& cells) {
    for (int i = 0; i < kRtuLength; ++i) {
        c.cells[i] = cells[i];
        c = mirrorCell(std::move(c), i);
    }
    return c;
}

} // namespace velqo
