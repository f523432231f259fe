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

Memory factoryMemory() {
    Memory m;
    for (Area a : {Area::Params, Area::Rtu})
        m[a] = sim::defaultMemory(quint8(a));
    return m;
}

DeviceSnapshot decode(const Memory& m) {
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(true))
        r.decode(s, QByteArrayView(m.at(r.area)).sliced(r.offset, r.length));
    return s;
}

void write(Memory& m, const std::vector<WriteRange>& ranges) {
    for (const WriteRange& w : ranges)
        m[w.area].replace(w.offset, w.bytes.size(), w.bytes);
}

void put(Memory& m, Area a, int offset, QByteArray bytes) {
    m[a].replace(offset, bytes.size(), bytes);
}

Profile read(const QByteArray& json) {
    auto r = readProfile(json);
    if (auto* errors = std::get_if<QStringList>(&r))
        ADD_FAILURE() << errors->join(u'\n').toStdString() << "\n" << json.toStdString();
    return std::holds_alternative<Profile>(r) ? std::get<Profile>(r) : Profile{};
}

QStringList refusal(const QByteArray& json) {
    auto r = readProfile(json);
    return std::holds_alternative<QStringList>(r) ? std::get<QStringList>(r) : QStringList{};
}

QByteArray file(const QByteArray& pages) {
    return R"({"format": "velqo-profile", "version": 1, )" + pages + "}";
}

// A device whose values test the edges of the encoding: a host-name target, binary and text
// packet groups, a code outside a list, a GBK domain, RTU cells with meaning.
Memory edgyMemory() {
    Memory m = factoryMemory();
    put(m, Area::Params, kNetOffset + 26, QByteArray(4, '\0')); // channel 1 by name
    QByteArray name = QByteArray("\x0c") + "plc.example";
    name[0] = char(name.size() - 1);
    put(m, Area::Params, kNetOffset + 44, name);
    put(m, Area::Params, kServerQ2Offset + 61, QByteArray::fromHex("0300ff10")); // login: 00 FF 10
    put(m, Area::Params, kServerQ2Offset + 101, QByteArray("\x02hb", 3));        // heartbeat text
    put(m, Area::Params, kIoOffset + 3, QByteArray("\x09", 1));                  // not in the list
    const QByteArray domain = QStringLiteral("服务器.cn").toLocal8Bit();
    QByteArray gbk = QByteArray::fromHex("b7fecef1c6f72e636e"); // 服务器.cn in GBK
    put(m, Area::Params, kServerQ1Offset + 23, QByteArray(1, char(gbk.size())) + gbk);
    put(m, Area::Rtu, 18, QByteArray::fromHex("012c")); // period 300
    return m;
}

} // namespace

// dump -> apply -> dump: the profile of a device, applied to another device, leaves every
// range the pages write byte-identical, and a second dump reads the same.
TEST(Profile, RoundTripThroughAnotherDevice) {
    for (const Memory& source : {factoryMemory(), edgyMemory()}) {
        const DeviceSnapshot original = decode(source);
        const QByteArray json = profileJson(original, {}, true);
        const Profile p = read(json);

        Memory other = factoryMemory();
        for (auto& [area, bytes] : other)
            std::fill(bytes.begin(), bytes.end(), char(0x5A)); // a device set up otherwise
        const DeviceSnapshot before = decode(other);
        write(other, changedRanges(before, overlay(before, p), true));

        EXPECT_EQ(writeRanges(decode(other), true), writeRanges(original, true));
        EXPECT_EQ(profileJson(decode(other), {}, true), json);
        EXPECT_TRUE(differences(decode(other), p).empty());
    }
}

TEST(Profile, FieldsAsAPersonReadsThem) {
    const QJsonObject o =
        QJsonDocument::fromJson(profileJson(decode(edgyMemory()),
                                            {"2026-12-31T12:00:00", "M12V21", "W42", 1, {}}, true))
            .object();
    EXPECT_EQ(o["format"].toString(), "velqo-profile");
    EXPECT_EQ(o["taken"]["mcu"].toString(), "M12V21");
    EXPECT_EQ(o["comm"]["port1"]["baud"].toInt(), 115200);
    EXPECT_EQ(o["comm"]["port1"]["format"].toString(), "N-8-1");
    EXPECT_EQ(o["comm"]["channel1"]["target"].toString(), "plc.example");
    EXPECT_EQ(o["server"]["main"]["domain"].toString(), QStringLiteral("服务器.cn"));
    EXPECT_TRUE(o["server"]["login"]["hex"].toBool());
    EXPECT_EQ(o["server"]["login"]["packet"].toString(), "00 FF 10");
    EXPECT_FALSE(o["server"]["heartbeat"]["hex"].toBool());
    EXPECT_EQ(o["server"]["heartbeat"]["packet"].toString(), "hb");
    EXPECT_EQ(o["io"]["in3"]["type"], (QJsonObject{{"code", 9}})); // a code the list lacks
    EXPECT_EQ(o["rtu"]["grid"].toArray().size(), kRtuLength);
    EXPECT_EQ(o["rtu"]["period"].toInt(), 300);
    EXPECT_EQ(o["lan"]["own_ip"].toString().count(u'.'), 3);
}

// A field of a file lands in its block as the page would write it; fields left out keep the
// device's values.
TEST(Profile, ValuesReachTheirBytes) {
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
        const auto ranges = changedRanges(device, overlay(device, p), true);
        EXPECT_FALSE(ranges.empty());
        write(m, ranges);
        EXPECT_EQ(m[c.area].mid(c.offset, c.bytes.size()).toHex(), c.bytes.toHex());
        EXPECT_TRUE(differences(decode(m), p).empty());
    }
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
        const auto ranges = changedRanges(device, overlay(device, read(file(c.json))), true);
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].offset, c.offset);
    }
    // The device's own values write nothing.
    EXPECT_TRUE(
        changedRanges(device, overlay(device, read(profileJson(device, {}, true))), true).empty());
}

TEST(Profile, DifferencesNameTheFieldsWithBothValues) {
    Memory m = factoryMemory();
    const Profile p = read(profileJson(decode(m), {}, true));
    put(m, Area::Params, kCloudOffset + 2, QByteArray::fromHex("0009")); // station 9
    put(m, Area::Rtu, 20, QByteArray("\x07", 1));
    const auto d = differences(decode(m), p);
    QStringList paths;
    for (const FieldDifference& f : d)
        paths << f.path;
    EXPECT_EQ(paths, (QStringList{"comm.station", "server.station", "rtu.grid.20"}));
    EXPECT_EQ(d[0].device.toInt(), 9);
}

// A file is refused whole, each bad field named with its reason.
TEST(Profile, RefusedFiles) {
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
        const QString errors = refusal(c.json).join(u'\n');
        EXPECT_TRUE(errors.contains(c.expected)) << errors.toStdString();
    }
}

TEST(Profile, ModelAndLanChecks) {
    const Profile withLan =
        read(file(R"("taken": {"mcu": "M12V21"}, "lan": {"mask": "255.255.255.0"})"));
    EXPECT_TRUE(profileMismatch(withLan, {"M12V30", "", 1}, true).isEmpty());
    const QStringList m11 = profileMismatch(withLan, {"M11V10", "", 1}, true);
    ASSERT_EQ(m11.size(), 2);
    EXPECT_TRUE(m11[0].startsWith("lan："));
    EXPECT_TRUE(m11[1].startsWith("taken.mcu："));
    EXPECT_EQ(profileMismatch(withLan, {"M11V10", "", 1}, false).size(), 1);
}

TEST(Profile, CsvCellsTakeTheFieldsType) {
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
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(cellValue(*f, c.text), c.expected);
    }
}
