/*
 * Checks how a device's settings become a JSON profile and how a profile goes back into a device,
 * on plain memory images with no link or engine involved. A memory image is decoded into a
 * snapshot, the snapshot is dumped as JSON or overlaid with the values of a parsed profile, and
 * the ranges that then differ are written back into the image. Decoding the written image again
 * closes the loop, so a test can compare bytes, dumps or the list of differing fields. The other
 * half feeds malformed or contradictory files to the reader and looks for the reason given for
 * each refusal. Every image starts as the simulated device's default memory, and each test builds
 * its own, so no state passes between tests.
 */
#include "device.h"
#include "profile.h"
#include "qt_print.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <map>

using namespace velqo;

namespace {

using Memory = std::map<Area, QByteArray>;

// Holds the two areas these tests decode. The lookup in decode() throws for an area that is
// absent, so a block read from a third area would need its image added here.
Memory factoryMemory() {
    Memory m;
    for (Area a : {Area::Params, Area::Rtu})
        m[a] = sim::defaultMemory(quint8(a));
    return m;
}

// Runs the same block list a real read of the device uses, but cuts each block out of the image
// instead of sending a request. Each offset and length must lie inside the image, since sliced()
// does not clamp. The blocks fill one snapshot in turn.
DeviceSnapshot decode(const Memory& m) {
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(PageSet::every()))
        r.decode(s, QByteArrayView(m.at(r.area)).sliced(r.offset, r.length));
    return s;
}

// Replaces as many bytes as it inserts, so the image keeps its size and later offsets stay valid.
void write(Memory& m, const std::vector<WriteRange>& ranges) {
    for (const WriteRange& w : ranges)
        m[w.area].replace(w.offset, w.bytes.size(), w.bytes);
}

// Patches raw bytes, going round the encoder, so a test can hold values that the pages themselves
// would not write. The area must already be in the map: operator[] would otherwise add an empty
// image.
void put(Memory& m, Area a, int offset, QByteArray bytes) {
    m[a].replace(offset, bytes.size(), bytes);
}

// For files that must be accepted. A refusal is recorded as a non-fatal failure with its reasons
// and an empty profile is returned, because the fatal ASSERT macros cannot be used in a function
// that returns a value. The caller therefore runs on after a failure.
Profile read(const QByteArray& json) {
    auto r = readProfile(json);
    if (auto* errors = std::get_if<QStringList>(&r))
        ADD_FAILURE() << errors->join(u'\n').toStdString() << "\n" << json.toStdString();
    return std::holds_alternative<Profile>(r) ? std::get<Profile>(r) : Profile{};
}

// For files that must be refused. An accepted file gives an empty list, so a search for an
// expected reason in it fails as it should.
QStringList refusal(const QByteArray& json) {
    auto r = readProfile(json);
    return std::holds_alternative<QStringList>(r) ? std::get<QStringList>(r) : QStringList{};
}

// Takes bare JSON members without outer braces and puts the required format and version in front,
// so a case shows only the part it is about.
QByteArray file(const QByteArray& pages) {
    return R"({"format": "velqo-profile", "version": 1, )" + pages + "}";
}

// A device whose values test the edges of the encoding: a host-name target, binary and text
// packet groups, a code outside a list, a GBK domain, RTU cells with meaning.
Memory edgyMemory() {
    Memory m = factoryMemory();
    // With the four address bytes zero the target is taken from the name field instead; a leftover
    // address would hide the name.
    put(m, Area::Params, kNetOffset + 26, QByteArray(4, '\0')); // channel 1 by name
    // The first byte is only a place for the length, filled in on the next line: 12 bytes in all,
    // less the length byte itself, gives 11 for plc.example.
    QByteArray name = QByteArray("\x0c") + "plc.example";
    name[0] = char(name.size() - 1);
    put(m, Area::Params, kNetOffset + 44, name);
    // Length 3, then the three bytes. Only these four bytes of the field are replaced; whatever
    // the default memory holds after them lies past the length and must not show up in the dump.
    put(m, Area::Params, kServerQ2Offset + 61, QByteArray::fromHex("0300ff10")); // login: 00 FF 10
    // The size is given because the array is built from raw bytes. The escape ends at 02, as h is
    // no hex digit, so the field reads as length 2 and the text hb.
    put(m, Area::Params, kServerQ2Offset + 101, QByteArray("\x02hb", 3));        // heartbeat text
    put(m, Area::Params, kIoOffset + 3, QByteArray("\x09", 1));                  // not in the list
    const QByteArray domain = QStringLiteral("服务器.cn").toLocal8Bit();
    // Two bytes for each of the three Chinese characters and three for .cn make 9, which becomes
    // the length byte in front.
    QByteArray gbk = QByteArray::fromHex("b7fecef1c6f72e636e"); // 服务器.cn in GBK
    put(m, Area::Params, kServerQ1Offset + 23, QByteArray(1, char(gbk.size())) + gbk);
    // High byte first: 0x01 * 256 + 0x2C = 300. The two bytes are also grid cells 18 and 19, so
    // the dump shows them twice.
    put(m, Area::Rtu, 18, QByteArray::fromHex("012c")); // period 300
    return m;
}

// A domain another tool wrote in bytes that are no GBK: 81 20 (no trail byte), 41, FF.
Memory foreignMemory() {
    Memory m = factoryMemory();
    // The leading 04 is the length of the four bytes that follow; fromHex skips the space.
    put(m, Area::Params, kServerQ1Offset + 23, QByteArray::fromHex("048120 41FF"));
    return m;
}

} // namespace

// dump -> apply -> dump: the profile of a device, applied to another device, leaves every
// range the pages write byte-identical, and a second dump reads the same.
TEST(Profile, RoundTripThroughAnotherDevice) {
    // The three sources cover ordinary values, values at the edges of the encoding, and text that
    // cannot be shown as characters and has to travel as hex.
    for (const Memory& source : {factoryMemory(), edgyMemory(), foreignMemory()}) {
        const DeviceSnapshot original = decode(source);
        // The description of the device is left empty here and in the second dump, so the two
        // texts can differ only through the settings.
        const QByteArray json = profileJson(original, {}, PageSet::every());
        const Profile p = read(json);

        Memory other = factoryMemory();
        // A byte that the profile fails to carry over stays 0x5A and shows in the comparison.
        // Starting from the default memory would hide it wherever the source holds the default
        // too. Read as a text length, 0x5A is 90, more than the 59 bytes a domain may have, so
        // decoding this image also meets lengths beyond the field.
        for (auto& [area, bytes] : other)
            std::fill(bytes.begin(), bytes.end(), char(0x5A)); // a device set up otherwise
        const DeviceSnapshot before = decode(other);
        // The overlay starts from the target's own snapshot, and only ranges that differ from it
        // are written, just as for a real device.
        write(other, changedRanges(before, overlay(before, p), PageSet::every()));

        // Compares what the pages would write, not the raw images: bytes outside those ranges keep
        // their 0x5A and are no part of a profile.
        EXPECT_EQ(writeRanges(decode(other), PageSet::every()),
                  writeRanges(original, PageSet::every()));
        EXPECT_EQ(profileJson(decode(other), {}, PageSet::every()), json);
        EXPECT_TRUE(differences(decode(other), p).empty());
    }
}

TEST(Profile, TextBytesThatAreNoGbkAreHeldAsHexAndControlCharactersRefused) {
    const QJsonObject o =
        QJsonDocument::fromJson(profileJson(decode(foreignMemory()), {}, PageSet::every()))
            .object();
    // The length byte is left out of the hex, and the bytes are kept even where some of them, like
    // 41, would be readable alone.
    EXPECT_EQ(o["server"]["main"]["domain"].toObject(),
              (QJsonObject{{"hex", "81 20 41 FF"}}))
        << o["server"]["main"]["domain"].toString().toStdString();
    // The hex form is also taken for bytes that are valid GBK, such as C0 BD. An object with bad
    // digits or a second member is refused as not being a string. Control characters are looked
    // for in the decoded text whichever way it was given, and positions count from 1: in 41 00 42
    // the second character is at fault. The backslashes inside the raw strings are JSON escapes,
    // resolved by the JSON reader.
    const struct {
        const char* json;
        const char* refused; // empty: taken
    } cases[] = {
        {R"("server": {"main": {"domain": {"hex": "C0BD 41"}}})", ""},
        {R"("server": {"main": {"domain": {"hex": "8120ZZ"}}})", "server.main.domain：应为字符串"},
        {R"("server": {"main": {"domain": {"hex": "41", "x": 1}}})", "server.main.domain：应为字符串"},
        {R"("server": {"main": {"domain": {"hex": "41 00 42"}}})",
         "server.main.domain：第2个字符是控制字符 U+0000"},
        {R"("server": {"apn": {"name": "CM\tNET"}})",
         "server.apn.name：第3个字符是控制字符 U+0009，文本中不允许"},
        {R"("server": {"main": {"domain": "a\u007Fb"}})", "server.main.domain：第2个字符是控制字符 U+007F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const QStringList why = refusal(file(c.json));
        // An empty expectation means the file must be accepted; the checks below would fail for
        // it, hence the continue.
        if (!*c.refused) {
            EXPECT_TRUE(why.isEmpty()) << why.join(u'\n').toStdString();
            continue;
        }
        ASSERT_FALSE(why.isEmpty());
        EXPECT_TRUE(why.join(u'\n').contains(QString::fromUtf8(c.refused)))
            << why.join(u'\n').toStdString();
    }
}

TEST(Profile, FieldsAsAPersonReadsThem) {
    // The raw image is edgyMemory(), so the expected values below are those patched there, and the
    // rest come from the default memory. The second argument is what appears under "taken".
    const QJsonObject o =
        QJsonDocument::fromJson(profileJson(decode(edgyMemory()),
                                            {"2026-12-31T12:00:00", "M12V21", "W42", 1, {}},
                                            PageSet::every()))
            .object();
    EXPECT_EQ(o["format"].toString(), "velqo-profile");
    EXPECT_EQ(o["taken"]["mcu"].toString(), "M12V21");
    EXPECT_EQ(o["comm"]["port1"]["baud"].toInt(), 115200);
    EXPECT_EQ(o["comm"]["port1"]["format"].toString(), "N-8-1");
    EXPECT_EQ(o["comm"]["channel1"]["target"].toString(), "plc.example");
    EXPECT_EQ(o["server"]["main"]["domain"].toString(), QStringLiteral("服务器.cn"));
    // Only the length and content bytes were patched, so the notation follows from the bytes: 00
    // FF 10 is no text and is shown as hex, while hb stays text.
    EXPECT_TRUE(o["server"]["login"]["hex"].toBool());
    EXPECT_EQ(o["server"]["login"]["packet"].toString(), "00 FF 10");
    EXPECT_FALSE(o["server"]["heartbeat"]["hex"].toBool());
    EXPECT_EQ(o["server"]["heartbeat"]["packet"].toString(), "hb");
    EXPECT_EQ(o["io"]["in3"]["type"], (QJsonObject{{"code", 9}})); // a code the list lacks
    // One number for each byte of the RTU block, including the bytes that also have a field of
    // their own, such as the period.
    EXPECT_EQ(o["rtu"]["grid"].toArray().size(), kRtuLength);
    EXPECT_EQ(o["rtu"]["period"].toInt(), 300);
    EXPECT_EQ(o["lan"]["own_ip"].toString().count(u'.'), 3);
}

// A field of a file lands in its block as the page would write it; fields left out keep the
// device's values.
TEST(Profile, ValuesReachTheirBytes) {
    // The byte order differs from field to field, which is what these cases pin down. Station 300
    // is 0x012C and goes high byte first, as does period 1000, 0x03E8. LAN port 502 is 0x01F6 and
    // goes low byte first as F6 01, and master 513, 0x0201, goes as 01 02. The channel target
    // keeps the order of its dotted form, while the LAN address is reversed. The station appears
    // under two pages and lands in the same two bytes.
    struct Case {
        const char* json;
        Area area;
        int offset;
        QByteArray bytes;
    } cases[] = {
        {R"("comm": {"port1": {"baud": 9600}})", Area::Params, kCloudOffset, QByteArray("\x06", 1)},
        {R"("comm": {"station": 300})", Area::Params, kCloudOffset + 2,
         QByteArray::fromHex("012c")},
        {R"("server": {"station": 300})", Area::Params, kCloudOffset + 2,
         QByteArray::fromHex("012c")},
        {R"("comm": {"channel1": {"target": "10.0.0.1"}})", Area::Params, kNetOffset + 26,
         QByteArray::fromHex("0a000001")},
        {R"("lan": {"own_ip": "192.168.1.10"})", Area::Params, kLanOffset + 14,
         QByteArray::fromHex("0a01a8c0")},
        {R"("lan": {"channel2": {"protocol": "关闭通道", "port": 502}})", Area::Params,
         kLanOffset + 12, QByteArray::fromHex("f601")},
        {R"("server": {"login": {"enabled": true, "hex": true, "packet": "01 0a ff", "response": "4F 4B"}})",
         Area::Params, kServerQ2Offset + 61, QByteArray::fromHex("03010aff")},
        {R"("io": {"in7": {"type": "计数器"}})", Area::Params, kIoOffset + 7,
         QByteArray("\x03", 1)},
        {R"("rtu": {"period": 1000, "master": 513})", Area::Rtu, 3, QByteArray::fromHex("0102")},
        {R"("rtu": {"period": 1000})", Area::Rtu, 18, QByteArray::fromHex("03e8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Memory m = factoryMemory();
        const DeviceSnapshot device = decode(m);
        const Profile p = read(file(c.json));
        const auto ranges = changedRanges(device, overlay(device, p), PageSet::every());
        // Without a changed range the memory would already hold the value, and the byte check
        // below would prove nothing.
        EXPECT_FALSE(ranges.empty());
        write(m, ranges);
        // Only as many bytes as the case names are compared; the range written around them is
        // usually longer.
        EXPECT_EQ(m[c.area].mid(c.offset, c.bytes.size()).toHex(), c.bytes.toHex());
        // Reads the image back through the decoder, so an encoding that is wrong the same way in
        // the table and the writer would still have to decode to the file's value.
        EXPECT_TRUE(differences(decode(m), p).empty());
    }
}

// A page's packet groups as a snapshot holds them: the bytes its set would write, typed as hex,
// so that the same bytes compare equal whichever notation the page shows them in.
TEST(Profile, SnapshotsHoldThePacketBytesASetWrites) {
    // The GBK bytes of one character, two per character, so that a limit with an odd number of
    // bytes falls in the middle of one.
    const QByteArray zhong = QByteArray::fromHex("D6 D0"); // 中
    const QByteArray binary = QByteArray::fromHex("00 80 FF");
    const PacketRecord shown{.login = {true, false, zhong.repeated(16), "OK"},
                             .heartbeat = {false, false, "PING", "PONG"},
                             .header = {true, true, binary + QByteArray(16, 'x'), ""},
                             .answer = {true, false, "", ""}};
    // Starts from a record whose groups are all marked as hex, so the groups not set below are
    // expected in that notation too.
    PacketRecord want = hexTyped();
    // Sixteen characters are 32 bytes, but the field has room for 31 after its length byte.
    // Cutting there would split the last character, so 15 characters, 30 bytes, remain.
    want.login = {true, true, zhong.repeated(15), "OK"}; // 30 of 32 bytes, whole characters
    // Typed as hex, this one is cut at the byte: 3 binary bytes and 12 of the 16 letters fill the
    // 15 bytes of room.
    want.header = {true, true, binary + QByteArray(12, 'x'), ""}; // 15 bytes
    // The disabled heartbeat writes nothing and the empty answer reads back as off.
    EXPECT_EQ(packetsAsWritten(shown), want);
}

// Only the ranges that hold a change are written: one field, one range.
TEST(Profile, OnlyChangedRangesAreWritten) {
    const DeviceSnapshot device = decode(factoryMemory());
    struct Case {
        const char* json;
        quint16 offset;
    } cases[] = {
        {R"("comm": {"group": 77})", kGroupOffset},
        {R"("server": {"apn": {"enabled": true, "name": "cmnet2"}})", kApnOffset},
        {R"("io": {"in0": {"type": "计数器"}})", kIoOffset},
        {R"("lan": {"gateway": "192.168.9.1"})", kLanOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto ranges =
            changedRanges(device, overlay(device, read(file(c.json))), PageSet::every());
        // Stops the test when the count is wrong, before the first range is looked at.
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].offset, c.offset);
    }
    // The device's own values write nothing.
    EXPECT_TRUE(changedRanges(device,
                              overlay(device, read(profileJson(device, {}, PageSet::every()))),
                              PageSet::every())
                    .empty());
}

TEST(Profile, DifferencesNameTheFieldsWithBothValues) {
    Memory m = factoryMemory();
    const Profile p = read(profileJson(decode(m), {}, PageSet::every()));
    // The profile was taken before these two changes, so it holds the old values and the image the
    // new ones.
    put(m, Area::Params, kCloudOffset + 2, QByteArray::fromHex("0009")); // station 9
    put(m, Area::Rtu, 20, QByteArray("\x07", 1));
    const auto d = differences(decode(m), p);
    QStringList paths;
    for (const FieldDifference& f : d)
        paths << f.path;
    // Station 9 is one change in memory but two fields, as both pages read the same bytes. Cell 20
    // lies just past the period in cells 18 and 19, so no second RTU field is named. The paths
    // come in the order of the pages.
    EXPECT_EQ(paths, (QStringList{"comm.station", "server.station", "rtu.grid.20"}));
    EXPECT_EQ(d[0].device.toInt(), 9);
}

// A file is refused whole, each bad field named with its reason.
TEST(Profile, RefusedFiles) {
    // Lengths count encoded bytes, not characters: the four-character response needs 8 bytes where
    // 7 fit. Conflicts are found by what the bytes read back as once everything is written. Period
    // 100 is 00 64, so cell 18, given as 0, agrees and only cell 19, given as 50, is named. For
    // the two stations 13 is read back, so the earlier field is the one reported. A packet in a
    // switched-off group reads back as empty and is a conflict as well.
    struct Case {
        QByteArray json;
        QString expected;
    } cases[] = {
        {"not json", "不是有效的JSON"},
        {R"({"format": "other", "version": 1})", "format"},
        {R"({"format": "velqo-profile", "version": 2})", "version：版本2比本程序能读的版本1新"},
        {file(R"("comm": {"station": 70000})"), "comm.station：超出范围 0..65535"},
        {file(R"("comm": {"station": "12"})"), "comm.station：应为数字，文件中为字符串"},
        {file(R"("comm": {"station": 1.5})"), "comm.station：应为整数"},
        {file(R"("comm": {"port1": {"baud": 1234}})"), "comm.port1.baud：应为以下之一"},
        {file(R"("comm": {"channel1": {"port": -1}})"), "comm.channel1.port：超出范围"},
        {file(R"("lan": {"own_ip": "192.168.1"})"), "lan.own_ip：应为IPv4地址"},
        {file(
             R"("server": {"main": {"domain": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}})"),
         "server.main.domain：60个字节，超过59个字节"},
        {file(R"("server": {"heartbeat": {"response": "五个字五"}})"),
         "server.heartbeat.response：8个字节，超过7个字节"},
        {file(R"("server": {"login": {"hex": true, "packet": "0g"}})"),
         "server.login.packet：应为十六进制字节"},
        {file(R"("server": {"main": {"domain": "\u0e01"}})"), "无法表示"},
        {file(R"("comm": {"sttion": 1}, "extra": {"a": [1]})"), "未知字段：comm.sttion、extra"},
        {file(
             R"("rtu": {"grid": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,0,50,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40], "period": 100})"),
         "rtu.grid.19：与文件中写同一处的 rtu.period 不一致（写入后读回 100）"},
        {file(R"("comm": {"station": 12}, "server": {"station": 13})"),
         "comm.station：与文件中写同一处的 server.station 不一致（写入后读回 13）"},
        {file(R"("server": {"answer": {"enabled": false, "packet": "x"}})"),
         "server.answer.packet：与文件中写同一处的 server.answer.enabled 不一致（写入后读回 "
         "\"\"）"},
        {file(R"("taken": {"station": 1, "serial": "x"})"), "taken.serial：未知字段"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        // A file can draw several reasons, so they are joined and the expected one may stand
        // anywhere among them.
        const QString errors = refusal(c.json).join(u'\n');
        EXPECT_TRUE(errors.contains(c.expected)) << errors.toStdString();
    }
}

TEST(Profile, ModelAndLanChecks) {
    const Profile withLan =
        read(file(R"("taken": {"mcu": "M12V21"}, "lan": {"mask": "255.255.255.0"})"));
    // M12V30 is accepted for a profile taken from M12V21: the model must agree, the version after
    // it need not.
    EXPECT_TRUE(profileMismatch(withLan, {"M12V30", "", 1}, true).isEmpty());
    // Two separate reasons, in this order: the file has LAN fields for a device without the port,
    // and it was taken from another model. With the last argument false one reason remains.
    const QStringList m11 = profileMismatch(withLan, {"M11V10", "", 1}, true);
    ASSERT_EQ(m11.size(), 2);
    EXPECT_TRUE(m11[0].startsWith("lan："));
    EXPECT_TRUE(m11[1].startsWith("taken.mcu："));
    EXPECT_EQ(profileMismatch(withLan, {"M11V10", "", 1}, false).size(), 1);
}

TEST(Profile, ADeviceWithoutTheLanPortHasNoLanReadsWritesOrFields) {
    // The pages are chosen from the identity alone, without reading the device.
    const PageSet m11 = PageSet::of({"M11V10", "", 1});
    const PageSet m12 = PageSet::of({"M12V21", "", 1});
    EXPECT_EQ(m12, PageSet::every());
    EXPECT_FALSE(m11.has(u"lan"));
    EXPECT_TRUE(m11.has(u"rtu"));
    EXPECT_FALSE(PageSet::every().has(u"debug")); // no such page
    // The LAN block is the last read and the last write: 26 bytes in area 01 at 0x0126.
    const auto reads11 = snapshotReads(m11), reads12 = snapshotReads(m12);
    // One more read, and it is the last, so leaving the LAN page out does not move the other
    // blocks.
    ASSERT_EQ(reads12.size(), reads11.size() + 1);
    EXPECT_EQ(reads12.back().offset, 0x0126);
    EXPECT_EQ(reads12.back().length, 26);
    // Page names are C strings, so their text is compared here; comparing the pointers would say
    // nothing.
    for (const BlockRead& r : reads11)
        EXPECT_STRNE(r.page, "lan");
    // A default snapshot is enough, as only the list of ranges matters here and not the bytes in
    // them.
    const auto writes11 = writeRanges(DeviceSnapshot{}, m11);
    ASSERT_EQ(writeRanges(DeviceSnapshot{}, m12).size(), writes11.size() + 1);
    for (const WriteRange& w : writes11)
        EXPECT_STRNE(w.page, "lan");
    const QByteArray json = profileJson(DeviceSnapshot{}, {}, m11);
    EXPECT_FALSE(json.contains("\"lan\"")) << json.toStdString();
    EXPECT_TRUE(profileJson(DeviceSnapshot{}, {}, m12).contains("\"lan\""));
}

TEST(Profile, CsvCellsTakeTheFieldsType) {
    // A cell is always text, and the field decides what it becomes: 12 turns into a number for the
    // station, while 123 stays a string for a domain.
    struct Case {
        const char* path;
        const char* text;
        QJsonValue expected;
    } cases[] = {
        {"comm.station", "12", 12},
        {"lan.own_ip", "10.0.0.2", "10.0.0.2"},
        {"server.main.domain", "123", "123"},
        {"comm.cloud_server", "true", true},
        {"io.in0.type", "计数器", "计数器"},
        {"rtu.grid.3", "7", 7},
        {"comm.port1.format", "E-8-1", "E-8-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProfileField* f = findProfileField(c.path);
        // Stops here for an unknown path, since the field is dereferenced next.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(cellValue(*f, c.text), c.expected);
    }
}

// Shapes and values a file may not hold, each refused with what is wrong and what the file
// holds instead: null in a list, an object or array where a value belongs, an array where an
// object belongs, a grid of the wrong length, a NUL in a text, a key given twice, UTF-16.
TEST(Profile, RefusedShapes) {
    struct Case {
        QByteArray json;
        const char* expected;
    } cases[] = {
        {file(R"("comm": {"port1": {"baud": null}})"), "comm.port1.baud：应为以下之一：1200、"},
        {file(R"("comm": {"port1": {"format": null}})"), "comm.port1.format：应为以下之一"},
        {file(R"("comm": {"channel1": {"protocol": null}})"),
         "comm.channel1.protocol：应为以下之一"},
        {file(R"("io": {"in4": {"type": null, "range": null}})"), "io.in4.range：应为以下之一"},
        {file(R"("io": {"in4": {"type": null}})"), "文件中为null"},
        {file(R"("comm": {"channel1": {"port": []}})"),
         "comm.channel1.port：应为数字，文件中为数组"},
        {file(R"("comm": {"channel1": {"port": {}}})"),
         "comm.channel1.port：应为数字，文件中为对象"},
        {file(R"("comm": {"group": {}})"), "comm.group：应为数字，文件中为对象"},
        {file(R"("server": {"main": {"domain": []}})"),
         "server.main.domain：应为字符串，文件中为数组"},
        {file(R"("comm": {"cloud_server": []})"),
         "comm.cloud_server：应为 true 或 false，文件中为数组"},
        {file(R"("lan": {"own_ip": {}})"),
         "lan.own_ip：应为IPv4地址，如 192.168.1.10，文件中为对象"},
        {file(R"("comm": {"port1": {"baud": {}}})"), "comm.port1.baud：应为以下之一"},
        {file(R"("comm": {"port1": {"baud": {"code": 256}}})"),
         "comm.port1.baud：代码 256：超出范围 0..255"},
        {file(R"("comm": {"port1": {"baud": {"code": -1}}})"),
         "comm.port1.baud：代码 -1：超出范围 0..255"},
        {file(R"("comm": {"port1": {"baud": {"code": 1.5}}})"), "comm.port1.baud：应为以下之一"},
        {file(R"("comm": [])"), "comm：应为对象，文件中为数组"},
        {file(R"("comm": {"port1": 5})"), "comm.port1：应为对象，文件中为数字"},
        {file(
             R"("rtu": {"grid": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39]})"),
         "rtu.grid：应为40个数字，文件中为39个"},
        {file(R"("rtu": {"grid": {}})"), "rtu.grid：应为40个数字，文件中为对象"},
        {file(R"("server": {"apn": {"name": "CM\u0000NET"}})"),
         "server.apn.name：字符串中含有NUL字符"},
        {file(R"("comm": {"group": 1, "group": 2})"), "comm.group：键重复出现"},
        {R"({"format": "velqo-profile", "version": 1, "version": 1})", "version：键重复出现"},
        {file(R"("io": {"in0": {"type": "开关量", "\u0074ype": "模拟量"}})"),
         "io.in0.type：键重复出现"},
        {QByteArray("\xFF\xFE{\0\"\0", 6), "文件是UTF-16编码，应为UTF-8"},
        {QByteArray("{\0\"\0f\0o\0r\0m\0a\0t\0\"\0", 18), "文件是UTF-16编码，应为UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const QString errors = refusal(c.json).join(u'\n');
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.expected))) << errors.toStdString();
    }
}

// A file with many faults lists 20 of them and how many more; a long value is quoted cut.
TEST(Profile, RefusalsAreBounded) {
    // Makes one fault for each of the 40 cells.
    QByteArray grid = "[";
    for (int i = 0; i < kRtuLength; ++i)
        grid += QByteArray(i ? "," : "") + "\"x\"";
    const QStringList many = refusal(file(R"("rtu": {"grid": )" + grid + "]}"));
    // 20 faults listed and one line for the other 20.
    ASSERT_EQ(many.size(), 21);
    EXPECT_TRUE(many[0].startsWith("rtu.grid.0：应为数字，文件中为字符串"))
        << many[0].toStdString();
    EXPECT_EQ(many[20], "… and 20 more");

    const QByteArray longText(5000, 'a');
    const QStringList cut = refusal(file(R"("server": {"main": {"domain": ")" + longText + "\"}}"));
    ASSERT_EQ(cut.size(), 1);
    // The quotation keeps 39 characters and an ellipsis, so the message stays short however long
    // the value is.
    EXPECT_TRUE(cut[0].contains("\"" + QString(39, 'a') + "…")) << cut[0].toStdString();
    EXPECT_LT(cut[0].size(), 120);

    QByteArray keys;
    for (int i = 0; i < 30; ++i)
        keys += QByteArray(i ? "," : "") + "\"k" + QByteArray::number(i) + "\": 1";
    // Unknown keys share one message, so the limit applies inside it: 30 keys give 20 names and
    // "10 more".
    const QStringList unknown = refusal(file(R"("comm": {)" + keys + "}"));
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_TRUE(unknown[0].endsWith("、… and 10 more")) << unknown[0].toStdString();
}

// A code the device holds that its list lacks is written back as that byte, and a code the
// list has is taken as its item.
TEST(Profile, CodesOutsideTheListsGoBackAsTheyWere) {
    // Code 2 is the case that is in the list: its byte is written like the others, but the dump
    // shows the item's name instead of a code object. The rest come back as the same code object,
    // so a dump can be applied again without loss.
    struct Case {
        const char* json;
        int offset;
        const char* hex;
        const char* dumped; // the field's value in a dump of the device written
    } cases[] = {
        {R"("comm": {"port1": {"baud": {"code": 32}}})", kCloudOffset, "20", R"({"code":32})"},
        {R"("comm": {"port1": {"baud": {"code": 255}}})", kCloudOffset, "ff", R"({"code":255})"},
        {R"("io": {"in3": {"type": {"code": 9}}})", kIoOffset + 3, "09", R"({"code":9})"},
        {R"("io": {"in3": {"type": {"code": 2}}})", kIoOffset + 3, "02", R"("模拟量")"},
        {R"("lan": {"channel1": {"protocol": {"code": 200}}})", kLanOffset, "c8",
         R"({"code":200})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Memory m = factoryMemory();
        const DeviceSnapshot device = decode(m);
        const Profile p = read(file(c.json));
        write(m, changedRanges(device, overlay(device, p), PageSet::every()));
        EXPECT_EQ(m[Area::Params].mid(c.offset, 1).toHex(), QByteArray(c.hex));
        EXPECT_TRUE(differences(decode(m), p).empty());
        // Each case sets a single field, so the first value of the profile is the one under test.
        EXPECT_EQ(jsonText(p.values[0].field->get(decode(m))), QString::fromUtf8(c.dumped));
    }
}

// A profile's text has the pages' order and each page's fields in the table's order.
TEST(Profile, FileKeepsThePagesOrder) {
    const QByteArray json = profileJson(
        decode(factoryMemory()), {"2026-12-31T12:00:00", "M12V21", "", 1, {}}, PageSet::every());
    QStringList order;
    // indexOf finds the first occurrence, so a key that appears on several pages is checked where
    // it comes first. The port's format is searched together with its value, because the bare key
    // would match the one at the top of the file.
    for (const char* key : {"\"format\"",      "\"taken\"",        "\"comm\"",
                            "\"port1\"",       "\"baud\"",         "\"format\": \"N-8-1\"",
                            "\"station\": 1,", "\"cloud_server\"", "\"lan_port\"",
                            "\"channel1\"",    "\"server\"",       "\"io\"",
                            "\"in0\"",         "\"in1\"",          "\"in2\"",
                            "\"in7\"",         "\"rtu\"",          "\"grid\"",
                            "\"period\"",      "\"lan\""})
        order << QString::number(json.indexOf(key));
    QStringList sorted = order;
    // The positions are kept as strings and have to be compared as numbers: as text, 1000 would
    // sort before 200.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    // A key that is absent gives -1, which would still count as sorted if it stood first.
    EXPECT_FALSE(order.contains("-1")) << json.toStdString();
    EXPECT_EQ(order, sorted) << json.toStdString();
    EXPECT_TRUE(json.startsWith("{\n    \"format\": \"velqo-profile\",\n    \"version\": 1,\n"));
    // What the window and the command line read back is the same profile.
    EXPECT_EQ(QJsonDocument::fromJson(json)
                  .object()["comm"]
                  .toObject()["port1"]
                  .toObject()["baud"]
                  .toInt(),
              115200);
}

// A unit's own value sets its field and the template's fields that write the same bytes; two
// own values that disagree are refused, both named.
TEST(Profile, UnitValuesOnATemplate) {
    // The template sets every field, so changing the station on one page alone would leave the
    // other page's field contradicting it; the linked field has to follow.
    const Profile base = read(profileJson(decode(factoryMemory()), {}, PageSet::every()));
    struct Case {
        // Links work in both directions. Period 1000 is 0x03E8 and puts 0x03 in cell 18, and cells
        // 2 and 1 make the period 0x0201, which is 513. Overrides also pass the checks a file
        // does, so null and a NUL in a text are refused; the size 6 keeps the text from ending at
        // its NUL.
        FieldOverrides values;
        const char* error; // empty: taken
        const char* path;  // then this field of the result
        QJsonValue value;
    } cases[] = {
        {{{"comm.station", 11}}, "", "server.station", 11},
        {{{"server.station", 12}}, "", "comm.station", 12},
        {{{"comm.protocol", "UDP"}}, "", "server.protocol", "UDP"},
        {{{"rtu.period", 1000}}, "", "rtu.grid.18", 0x03},
        {{{"rtu.grid.18", 2}, {"rtu.grid.19", 1}}, "", "rtu.period", 0x0201},
        {{{"comm.station", 11}, {"server.station", 12}},
         "comm.station：与文件中写同一处的 server.station 不一致",
         "",
         {}},
        {{{"comm.port1.baud", QJsonValue::Null}}, "comm.port1.baud：应为以下之一", "", {}},
        {{{"server.apn.name", QString::fromLatin1("CM\0NET", 6)}},
         "server.apn.name：字符串中含有NUL字符",
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto r = withValues(base, c.values);
        if (*c.error) {
            ASSERT_TRUE(std::holds_alternative<QStringList>(r));
            EXPECT_TRUE(std::get<QStringList>(r).join(u'\n').contains(QString::fromUtf8(c.error)))
                << std::get<QStringList>(r).join(u'\n').toStdString();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Profile>(r))
            << std::get<QStringList>(r).join(u'\n').toStdString();
        const Profile& p = std::get<Profile>(r);
        // Looks up the linked field and not the one that was overridden, which shows that the
        // value was carried across.
        const auto v = std::find_if(p.values.begin(), p.values.end(), [&](const ProfileValue& x) {
            return x.field->path == QLatin1String(c.path);
        });
        ASSERT_NE(v, p.values.end());
        EXPECT_EQ(v->value, c.value);
    }
}
