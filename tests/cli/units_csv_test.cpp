/*
 * Checks how the units file, a CSV table with one device per row, is turned into ports and typed
 * field values, and how a bad file is refused. parseUnits() returns either the rows or a single
 * message, so the tests first ask which of the two the variant holds. The messages are compared
 * word for word, which is why an environment that installs the English texts is registered first.
 */
#include "qt_print.h"
#include "units_csv.h"
#include "english_texts.h"

#include <gtest/gtest.h>

namespace {
const auto* kEnglish = ::testing::AddGlobalTestEnvironment(new velqo::test::EnglishTexts);
} // namespace

using namespace velqo;
using namespace velqo::cli;

TEST(UnitsCsv, RowsTakeTheirFieldsTypes) {
    // Covers a UTF-8 byte order mark, both CRLF and LF line ends, a comma inside quotes and
    // doubled quotes.
    const QByteArray csv = "\xEF\xBB\xBFport,comm.station,server.main.domain,lan.own_ip\r\n"
                           "/dev/ttyUSB0,11,\"a,b.example\",10.0.0.11\r\n"
                           "/dev/ttyUSB1,,\"say \"\"hi\"\"\",\n";
    const auto parsed = parseUnits(csv);
    ASSERT_TRUE(std::holds_alternative<std::vector<UnitRow>>(parsed))
        << std::get<QString>(parsed).toStdString();
    const auto& rows = std::get<std::vector<UnitRow>>(parsed);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].port, "/dev/ttyUSB0");
    // The station becomes the number 11, while the address stays text.
    const FieldOverrides first{
        {"comm.station", 11}, {"server.main.domain", "a,b.example"}, {"lan.own_ip", "10.0.0.11"}};
    EXPECT_EQ(rows[0].values, first);
    // Empty cells leave the template's value.
    const FieldOverrides second{{"server.main.domain", "say \"hi\""}};
    EXPECT_EQ(rows[1].values, second);
    EXPECT_EQ(csvRows(csvLine({"a,b", "say \"hi\"", "x"}) + "\n"),
              (std::vector<QStringList>{{"a,b", "say \"hi\"", "x"}}));
}

TEST(UnitsCsv, BadFilesNameTheLineOrColumn) {
    struct Case {
        QByteArray csv;
        const char* message;
    } cases[] = {
        {"", "the units file is empty"},
        {"comm.station\n12\n", "the header has no column \"port\""},
        {"port,comm.colour\np,1\n", "column comm.colour: not a profile field"},
        {"port,server.login.hex\np,true\n", "column server.login.hex: not a profile field"},
        {"port,port\np,q\n", "column port appears twice"},
        {"port,comm.station\np,1,2\n", "line 2: 3 cells, the header has 2"},
        {"port,comm.station\n,1\n", "line 2: no port"},
        {"port\np\np\n", "line 3: port p is named twice"},
        {"port\n", "the units file names no unit"},
        {"port,server.apn.name\np,\"CMNET\n", "line 2: a quote is opened and never closed"},
        {"port,server.apn.name\np,x\nq,\"CM\"\"NET\n",
         "line 3: a quote is opened and never closed"},
        {QByteArray("port,server.apn.name\np,CM\0NET\n", 31),
         "line 2, column server.apn.name: the cell holds a NUL character"},
        {QByteArray("\xFF\xFEp\0o\0r\0t\0\n\0", 12), "the units file is UTF-16; UTF-8 is expected"},
        {QByteArray("p\0o\0r\0t\0\n\0", 10), "the units file is UTF-16; UTF-8 is expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv.toStdString());
        const auto parsed = parseUnits(c.csv);
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_EQ(std::get<QString>(parsed), QString::fromUtf8(c.message));
    }
}
