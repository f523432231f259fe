#include "io_block.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velqo {

void PrintTo(const IoRecord& r, std::ostream* os) {
    *os << "types";
    for (int t : r.type)
        *os << ' ' << t;
    *os << ", ranges";
    for (int g : r.range)
        *os << ' ' << g;
}

} // namespace velqo

using namespace velqo;

namespace {

constexpr int X = kNoSelection;

using velqo::test::hex;

} // namespace

TEST(IoBlock, ConstantsGiveTheDocumentedReadRequest) {
    // Area 01, command 02, offset 0x0107, length 16.
    EXPECT_EQ(readRequest(kIoArea, kIoOffset, kIoLength).left(14).toHex(' '),
              QByteArray("4f 3f 2f 1f 5f 6f ff fe 01 02 07 01 10 00"));
}

TEST(IoBlock, DecodesAndEncodes) {
    const struct {
        const char* name;
        const char* block;
        IoRecord record;
        const char* sent; // what encode gives for the record
    } cases[] = {
        {"zeros", "00000000 00000000 00000000 00000000", IoRecord{},
         "00000000 00000000 00000000 00000000"},
        {"every list's last item", "03030303 03030303 02020202 02020202",
         {{3, 3, 3, 3, 3, 3, 3, 3}, {2, 2, 2, 2, 2, 2, 2, 2}},
         "03030303 03030303 02020202 02020202"},
        // Offset i is INi's type, offset 8 + i its range.
        {"by input", "01020300 02010101 01020101 01000002",
         {{1, 2, 3, 0, 2, 1, 1, 1}, {1, 2, 1, 1, 1, 0, 0, 2}},
         "01020300 02010101 01020101 01000002"},
        // Codes past a list show no selection, which is sent as FF.
        {"codes outside the lists", "04FF0000 00000080 03000000 000000FF",
         {{X, X, 0, 0, 0, 0, 0, X}, {X, 0, 0, 0, 0, 0, 0, X}},
         "FFFF0000 000000FF FF000000 000000FF"},
        {"short payload", "0102", {{1, 2, 0, 0, 0, 0, 0, 0}, {}},
         "01020000 00000000 00000000 00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeIo(hex(c.block)), c.record);
        const QByteArray sent = encodeIo(c.record);
        EXPECT_EQ(sent.size(), kIoLength);
        EXPECT_EQ(sent.toHex(' '), hex(c.sent).toHex(' '));
    }
    // Any index the lists lack is sent as FF, not cut to a byte.
    EXPECT_EQ(encodeIo({{4, -2, 256, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0}}).toHex(' '),
              hex("FFFFFF00 00000000 FF000000 00000000").toHex(' '));
}
