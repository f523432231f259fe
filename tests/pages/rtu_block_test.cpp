#include "rtu_block.h"

#include <gtest/gtest.h>

using namespace velqo;

namespace {

RtuCells cellsOf(std::initializer_list<std::pair<int, const char*>> set, const char* rest = "0") {
    RtuCells c;
    c.fill(QString::fromLatin1(rest));
    for (const auto& [i, text] : set)
        c[i] = QString::fromLatin1(text);
    return c;
}

QByteArray bytesOf(std::initializer_list<std::pair<int, int>> set) {
    QByteArray b(kRtuLength, '\0');
    for (const auto& [i, v] : set)
        b[i] = char(v);
    return b;
}

} // namespace

TEST(RtuBlock, ConstantsGiveTheDocumentedRequests) {
    EXPECT_EQ(readRequest(kRtuArea, kRtuOffset, kRtuLength).left(14).toHex(' '),
              QByteArray("4f 3f 2f 1f 5f 6f ff fe 02 02 00 00 28 00"));
    const QByteArray write = writeRequest(kRtuArea, kRtuOffset, QByteArray(kRtuLength, '\0'));
    EXPECT_EQ(write.size(), 56);
    EXPECT_EQ(write.left(14).toHex(' '), QByteArray("4f 3f 2f 1f 5f 6f ff fe 02 01 00 00 28 00"));
}

TEST(RtuBlock, DecodesEveryByteAsItsDecimalText) {
    QByteArray all(kRtuLength, '\0');
    for (int i = 0; i < kRtuLength; ++i)
        all[i] = char(i * 6 + 3); // 3, 9, ..., 237
    const RtuCells cells = decodeRtu(all);
    for (int i = 0; i < kRtuLength; ++i)
        if (i != kRtuIoExpansion && i != kRtuUpload) {
            EXPECT_EQ(cells[i], QString::number(i * 6 + 3)) << i;
        }

    // The two flags above 1 read as 1; 0 and 1 stay.
    const struct {
        int b1, b2;
        const char *c1, *c2;
    } flags[] = {{7, 255, "1", "1"}, {0, 1, "0", "1"}, {2, 0, "1", "0"}};
    for (const auto& f : flags) {
        const RtuCells c = decodeRtu(bytesOf({{1, f.b1}, {2, f.b2}, {3, 200}}));
        EXPECT_EQ(c[1], QString::fromLatin1(f.c1)) << f.b1;
        EXPECT_EQ(c[2], QString::fromLatin1(f.c2)) << f.b2;
        EXPECT_EQ(c[3], QStringLiteral("200"));
    }
    // Past a short payload the cells read 0.
    EXPECT_EQ(decodeRtu(QByteArray::fromHex("0501")), cellsOf({{0, "5"}, {1, "1"}}));
}

TEST(RtuBlock, EncodesTheNumberOfEveryCell) {
    const struct {
        const char* name;
        RtuCells cells;
        QByteArray block;
    } cases[] = {
        {"empty cells are 0", cellsOf({}, ""), bytesOf({})},
        {"numbers", cellsOf({{0, "255"}, {3, "52"}, {4, "18"}, {18, "2"}, {19, "88"}, {39, "7"}}),
         bytesOf({{0, 255}, {3, 52}, {4, 18}, {18, 2}, {19, 88}, {39, 7}})},
        {"leading zeros", cellsOf({{6, "007"}, {7, "0255"}}), bytesOf({{6, 7}, {7, 255}})},
        // The flags: 1 when the low 8 bits are 1, 0 otherwise.
        {"flags", cellsOf({{1, "1"}, {2, "7"}}), bytesOf({{1, 1}})},
        {"flags, low bits", cellsOf({{1, "257"}, {2, "256"}}), bytesOf({{1, 1}})},
        // Other cells: the low 8 bits of what atoi reads.
        {"low bits", cellsOf({{10, "256"}, {11, "300"}, {12, "12x"}}),
         bytesOf({{10, 0}, {11, 44}, {12, 12}})},
    };
    for (const auto& c : cases) {
        const QByteArray block = encodeRtu(c.cells);
        EXPECT_EQ(block.size(), kRtuLength) << c.name;
        EXPECT_EQ(block.toHex(' '), c.block.toHex(' ')) << c.name;
    }
    // What a query shows, a set sends back unchanged (flags apart, which read as 0 or 1).
    QByteArray block(kRtuLength, '\0');
    for (int i = 0; i < kRtuLength; ++i)
        block[i] = char(i == 1 || i == 2 ? i - 1 : 255 - i);
    EXPECT_EQ(encodeRtu(decodeRtu(block)).toHex(' '), block.toHex(' '));
}
