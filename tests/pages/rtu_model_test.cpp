#include "rtu_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace velqo {

void PrintTo(const RtuControls& c, std::ostream* os) {
    *os << "cells";
    for (int i = 0; i < kRtuLength; ++i)
        if (!c.cells[i].isEmpty()) *os << ' ' << i << '=' << qPrintable(c.cells[i]);
    *os << "; io " << c.ioExpansion << " upload " << c.upload << " channel " << c.channel
        << " master '" << qPrintable(c.master) << "' period '" << qPrintable(c.period)
        << "' AI '" << qPrintable(c.aiCount) << "' DI '" << qPrintable(c.diCount) << "' DO '"
        << qPrintable(c.doCount) << "'";
}

} // namespace velqo

using namespace velqo;

namespace {

using Edit = std::function<void(RtuControls&)>;

// The friendly controls each set by themselves, as the user changes one.
const struct FriendlyEdit {
    RtuControl control;
    Edit set;
} kByControl[] = {
    {RtuControl::IoExpansion, [](RtuControls& c) { c.ioExpansion = !c.ioExpansion; }},
    {RtuControl::Upload, [](RtuControls& c) { c.upload = !c.upload; }},
    {RtuControl::Channel, [](RtuControls& c) { c.channel = (c.channel + 3) % kRtuChannelCount; }},
    {RtuControl::Master, [](RtuControls& c) { c.master = "4660"; }},
    {RtuControl::Period, [](RtuControls& c) { c.period = "600"; }},
    {RtuControl::AiCount, [](RtuControls& c) { c.aiCount = "9"; }},
    {RtuControl::DiCount, [](RtuControls& c) { c.diCount = "10"; }},
    {RtuControl::DoCount, [](RtuControls& c) { c.doCount = "11"; }},
};

// A device's block as a query leaves the page: address 1, channel "4G云", period 60 s.
RtuControls queried() {
    RtuCells cells;
    cells.fill("0");
    cells[kRtuUpload] = "1";
    cells[kRtuMasterLow] = "1";
    cells[kRtuChannel] = "1";
    cells[kRtuAiCount] = "8";
    cells[kRtuDiCount] = "16";
    cells[kRtuDoCount] = "8";
    cells[kRtuPeriodHigh] = "2";
    cells[kRtuPeriodLow] = "88";
    return mirrorReply(RtuControls{}, cells);
}

} // namespace

TEST(RtuModel, AReplyDrivesEveryFriendlyControl) {
    const RtuControls c = queried();
    EXPECT_FALSE(c.ioExpansion);
    EXPECT_TRUE(c.upload);
    EXPECT_EQ(c.channel, 1);
    EXPECT_EQ(c.master, "1");
    EXPECT_EQ(c.period, "600");
    EXPECT_EQ(c.aiCount, "8");
    EXPECT_EQ(c.diCount, "16");
    EXPECT_EQ(c.doCount, "8");

    // A reply over the page with other values: each 16-bit edit ends at its two cells, past
    // the intermediate value after the first of them.
    RtuCells next = c.cells;
    next[kRtuMasterLow] = "0";
    next[kRtuMasterHigh] = "0";
    next[kRtuPeriodHigh] = "255";
    next[kRtuPeriodLow] = "255";
    next[kRtuChannel] = "12";
    next[kRtuIoExpansion] = "1";
    const RtuControls after = mirrorReply(c, next);
    EXPECT_EQ(after.cells, next);
    EXPECT_EQ(after.master, "0");
    EXPECT_EQ(after.period, "65535");
    EXPECT_EQ(after.channel, kRtuChannelNone);
    EXPECT_TRUE(after.ioExpansion);

    // A first reply of zeros leaves the empty 16-bit edits empty: their number is already 0.
    RtuCells zeros;
    zeros.fill("0");
    const RtuControls z = mirrorReply(RtuControls{}, zeros);
    EXPECT_EQ(z.master, "");
    EXPECT_EQ(z.period, "");
    EXPECT_EQ(z.aiCount, "0");
}

TEST(RtuModel, ACellDrivesItsFriendlyControl) {
    const struct {
        const char* name;
        int cell;
        const char* text;
        Edit expect; // what else changes, from queried()
    } cases[] = {
        {"flag 1 checks", kRtuIoExpansion, "1", [](RtuControls& c) { c.ioExpansion = true; }},
        {"flag 7 clears", kRtuUpload, "7", [](RtuControls& c) { c.upload = false; }},
        {"flag 0 clears", kRtuUpload, "0", [](RtuControls& c) { c.upload = false; }},
        {"flag empty clears", kRtuUpload, "", [](RtuControls& c) { c.upload = false; }},
        {"channel", kRtuChannel, "9", [](RtuControls& c) { c.channel = 9; }},
        {"channel 10", kRtuChannel, "10", [](RtuControls& c) { c.channel = 10; }},
        {"channel 12 is 无", kRtuChannel, "12", [](RtuControls& c) { c.channel = 10; }},
        {"channel 255 is 无", kRtuChannel, "255", [](RtuControls& c) { c.channel = 10; }},
        {"channel empty", kRtuChannel, "", [](RtuControls& c) { c.channel = 0; }},
        {"address low", kRtuMasterLow, "52", [](RtuControls& c) { c.master = "52"; }},
        {"address high", kRtuMasterHigh, "18", [](RtuControls& c) { c.master = "4609"; }},
        {"period low", kRtuPeriodLow, "0", [](RtuControls& c) { c.period = "512"; }},
        {"period high", kRtuPeriodHigh, "255", [](RtuControls& c) { c.period = "65368"; }},
        {"period high empty", kRtuPeriodHigh, "", [](RtuControls& c) { c.period = "88"; }},
        {"AI", kRtuAiCount, "255", [](RtuControls& c) { c.aiCount = "255"; }},
        {"DI, text as typed", kRtuDiCount, "016", [](RtuControls& c) { c.diCount = "016"; }},
        {"DO empty", kRtuDoCount, "", [](RtuControls& c) { c.doCount = ""; }},
        {"unnamed byte", 0, "99", [](RtuControls&) {}},
        {"unnamed byte 20", 20, "255", [](RtuControls&) {}},
        {"unnamed byte 39", 39, "", [](RtuControls&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtuControls now = queried();
        now.cells[c.cell] = QString::fromUtf8(c.text);
        RtuControls expected = now;
        c.expect(expected);
        EXPECT_EQ(mirrorCell(now, c.cell), expected);
    }
}

TEST(RtuModel, AFriendlyControlDrivesItsCells) {
    const struct {
        const char* name;
        RtuControl control;
        Edit set;
        std::vector<std::pair<int, const char*>> cells; // the cells that change
    } cases[] = {
        {"box checked", RtuControl::IoExpansion, [](RtuControls& c) { c.ioExpansion = true; },
         {{kRtuIoExpansion, "1"}}},
        {"box cleared", RtuControl::Upload, [](RtuControls& c) { c.upload = false; },
         {{kRtuUpload, "0"}}},
        {"channel", RtuControl::Channel, [](RtuControls& c) { c.channel = 3; },
         {{kRtuChannel, "3"}}},
        {"channel 无", RtuControl::Channel, [](RtuControls& c) { c.channel = 10; },
         {{kRtuChannel, "10"}}},
        // 4660 = 0x1234, low byte first.
        {"address 4660", RtuControl::Master, [](RtuControls& c) { c.master = "4660"; },
         {{kRtuMasterLow, "52"}, {kRtuMasterHigh, "18"}}},
        {"address 65535", RtuControl::Master, [](RtuControls& c) { c.master = "65535"; },
         {{kRtuMasterLow, "255"}, {kRtuMasterHigh, "255"}}},
        {"address 256: low byte 0", RtuControl::Master, [](RtuControls& c) { c.master = "256"; },
         {{kRtuMasterLow, "0"}, {kRtuMasterHigh, "1"}}},
        {"address empty", RtuControl::Master, [](RtuControls& c) { c.master = ""; },
         {{kRtuMasterLow, "0"}}},
        // 600 = 0x0258, high byte first.
        {"period 600 as it is", RtuControl::Period, [](RtuControls& c) { c.period = "600"; }, {}},
        {"period 0600", RtuControl::Period, [](RtuControls& c) { c.period = "0600"; }, {}},
        {"period 4660", RtuControl::Period, [](RtuControls& c) { c.period = "4660"; },
         {{kRtuPeriodHigh, "18"}, {kRtuPeriodLow, "52"}}},
        {"period 1", RtuControl::Period, [](RtuControls& c) { c.period = "1"; },
         {{kRtuPeriodHigh, "0"}, {kRtuPeriodLow, "1"}}},
        {"AI", RtuControl::AiCount, [](RtuControls& c) { c.aiCount = "12"; },
         {{kRtuAiCount, "12"}}},
        {"DI empty", RtuControl::DiCount, [](RtuControls& c) { c.diCount = ""; },
         {{kRtuDiCount, ""}}},
        {"DO, text as typed", RtuControl::DoCount, [](RtuControls& c) { c.doCount = "08"; },
         {{kRtuDoCount, "08"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtuControls now = queried();
        c.set(now);
        RtuControls expected = now;
        for (const auto& [cell, text] : c.cells)
            expected.cells[cell] = QString::fromLatin1(text);
        EXPECT_EQ(mirrorControl(now, c.control), expected);
    }
}

TEST(RtuModel, OnlyDifferingNumbersAreWritten) {
    // Cells whose number already matches keep their text; the edit keeps leading zeros.
    RtuControls c = queried();
    c.cells[kRtuMasterLow] = "052";
    c.cells[kRtuMasterHigh] = "18";
    c = mirrorCell(c, kRtuMasterHigh);
    EXPECT_EQ(c.master, "4660");
    c.master = "04660";
    EXPECT_EQ(mirrorControl(c, RtuControl::Master), c);
    c.cells[kRtuUpload] = "01";
    c.upload = true;
    EXPECT_EQ(mirrorControl(c, RtuControl::Upload), c);
    // The list cell keeps a number past the list while "无" stays picked.
    c.cells[kRtuChannel] = "12";
    c = mirrorCell(c, kRtuChannel);
    ASSERT_EQ(c.channel, kRtuChannelNone);
    EXPECT_EQ(mirrorCell(c, kRtuChannel), c);
    EXPECT_EQ(c.cells[kRtuChannel], "12");
}

// Whatever one change leads to, the rules of the controls it wrote hold already: a view that
// ran them again on its own writes would change nothing, so there is no echo.
TEST(RtuModel, OneStepReachesTheStateEveryRuleHoldsIn) {
    std::vector<RtuControls> starts = {RtuControls{}, queried()};
    RtuControls odd = queried();
    odd.cells[kRtuChannel] = "12";
    odd = mirrorCell(odd, kRtuChannel);
    odd.cells[kRtuIoExpansion] = "7";
    odd = mirrorCell(odd, kRtuIoExpansion);
    starts.push_back(odd);

    const auto holds = [](const RtuControls& c) {
        // Rules that programmatic writes would run again: the cells and the edits.
        for (int i = 0; i < kRtuLength; ++i)
            if (mirrorCell(c, i) != c) return false;
        for (RtuControl e : {RtuControl::Master, RtuControl::Period, RtuControl::AiCount,
                             RtuControl::DiCount, RtuControl::DoCount})
            if (mirrorControl(c, e) != c) return false;
        return true;
    };
    for (size_t s = 0; s < starts.size(); ++s) {
        SCOPED_TRACE(s);
        for (const auto& f : kByControl) {
            RtuControls now = starts[s];
            f.set(now);
            EXPECT_TRUE(holds(mirrorControl(now, f.control))) << int(f.control);
        }
        for (int i = 0; i < kRtuLength; ++i)
            for (const char* text : {"0", "1", "7", "255", ""}) {
                RtuControls now = starts[s];
                now.cells[i] = QString::fromLatin1(text);
                const RtuControls after = mirrorCell(now, i);
                // The flag and list cells keep a number the box or list cannot show; their
                // rules hold, the others' too.
                EXPECT_TRUE(holds(after)) << i << " = " << text;
            }
    }
}
