#include "diff_dialog.h"
#include "translation.h"
#include "outcome_texts.h"
#include "profile_actions.h"
#include "session_backup.h"
#include "view_snapshot.h"

#include "block_steps.h"
#include "comm_page.h"
#include "device.h"
#include "device_on_link.h"
#include "gui_wait.h"
#include "io_page.h"
#include "lan_page.h"
#include "manual_scheduler.h"
#include "qt_print.h"
#include "recording_notifier.h"
#include "rtu_page.h"
#include "scripted_link.h"
#include "server_page.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace velqo;

namespace {

const DeviceIdentity kDevice{"M12V21", "W42", 1};

QByteArray payload(const sim::Device& device, const BlockRead& r) {
    return device.memory(quint8(r.area)).mid(r.offset, r.length);
}

// The device's blocks decoded as a full read decodes them.
DeviceSnapshot decoded(const sim::Device& device) {
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(PageSet::every()))
        r.decode(s, payload(device, r));
    return s;
}

// Every parameter page's view.
struct Views {
    test::RecordingNotifier notifier;
    CDLG1 comm{notifier};
    CDLG2 server{notifier};
    CDLG3 io;
    CDLG4 rtu{notifier};
    CDLG6 lan{notifier};
    QWidget other; // a page that holds no parameters

    std::vector<QWidget*> all() { return {&other, &lan, &rtu, &io, &server, &comm}; }
};

// The engine against the simulated device in virtual time; every request is recorded.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        link.responder = [this](const QByteArray& bytes) {
            if (silent)
                return;
            test::feedDevice(device, link, clock.now(), bytes);
        };
        renew(dir.filePath("backups"));
    }
    // A new session.
    void renew(const QString& folder) {
        backup = std::make_unique<SessionBackup>(engine, notifier);
        backup->setDevice(kDevice);
        backup->setFolder(folder);
    }
    QString messages() const {
        QStringList out;
        for (const Message& m : notifier.messages)
            out << m.title + u':' + m.text;
        return out.join(u'|');
    }

    QStringList backupFiles() const { return QDir(backup->folder()).entryList(QDir::Files); }
    QByteArray backupText(int i = 0) const {
        QFile f(QDir(backup->folder()).filePath(backupFiles().value(i)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool warned() const {
        for (const Message& m : notifier.messages)
            if (m.title == QStringLiteral("警告"))
                return true;
        return false;
    }
    void fillCache() {
        readDevice(engine, notifier, PageSet::every(), [](std::optional<DeviceSnapshot>) {});
        clock.advance(60000);
        link.sent.clear();
    }
    // The device's memory written through a page's set: writes bytes at offset of area.
    void pageWrite(Area area, quint16 offset, QByteArray bytes) {
        engine.start(setExchange({writeStep(area, offset, [bytes] { return bytes; })}, notifier));
    }

    QTemporaryDir dir;
    test::ManualScheduler clock;
    test::ScriptedLink link{clock};
    test::RecordingNotifier notifier;
    Engine engine{link, clock};
    sim::Device device;
    bool silent = false;
    std::unique_ptr<SessionBackup> backup;
};

} // namespace

// The views filled from the device's blocks give back those blocks, the packet groups' bytes
// whichever notation each group is shown in.
TEST(ViewSnapshotTest, ViewsGiveBackTheBlocksTheyShow) {
    sim::Device device;
    device.setMemory(quint8(kServerArea), kServerQ2Offset + 2, QByteArray("LOGIN\xB5\xC7", 7));
    const DeviceSnapshot expected = decoded(device);
    const auto typing = [](bool login, bool heartbeat, bool header, bool answer) {
        PacketRecord r;
        r.login.hex = login;
        r.heartbeat.hex = heartbeat;
        r.header.hex = header;
        r.answer.hex = answer;
        return r;
    };
    for (const PacketRecord& typed :
         {typing(false, false, false, false), hexTyped(), typing(true, false, true, false)}) {
        Views v;
        DeviceSnapshot shown;
        for (const BlockRead& r : snapshotReads(PageSet::every()))
            r.decode(shown, payload(device, r));
        v.comm.showCloud(shown.cloud);
        v.comm.showNet(shown.net);
        v.comm.showPort(shown.port);
        v.server.showServer(shown.server);
        for (const BlockRead& r : snapshotReads(PageSet::every()))
            if (r.area == kServerArea && r.offset == kServerQ2Offset)
                v.server.showPackets(typedAs(decodePackets(payload(device, r)), typed));
        v.io.show(shown.io);
        v.rtu.show(shown.rtu);
        v.lan.show(shown.lan);
        EXPECT_EQ(snapshotFromViews(v.all()), expected)
            << "hex " << typed.login.hex << typed.heartbeat.hex << typed.header.hex
            << typed.answer.hex;
    }
}

TEST(ViewSnapshotTest, PagesNotAmongTheViewsStayAtTheirDefaults) {
    Views v;
    LanRecord lan;
    lan.ownIp = QStringLiteral("10.0.0.2");
    v.lan.show(lan);
    DeviceSnapshot expected;
    expected.lan = v.lan.record();
    EXPECT_EQ(snapshotFromViews({&v.other, &v.lan}), expected);
}

// Before the first write the device as it was is saved: from the replies already read when
// every block has been, else after a read; later writes save nothing more.
TEST_F(DeviceTest, FirstWriteOfTheSessionSavesTheDeviceAsItWas) {
    for (const bool readBefore : {true, false}) {
        SCOPED_TRACE(readBefore ? "every block read before" : "no block read before");
        device = sim::Device();
        renew(dir.filePath(readBefore ? "read" : "unread"));
        const DeviceSnapshot asItWas = decoded(device);
        if (readBefore)
            fillCache();
        int writes = 0;
        backup->beforeWrite([&] {
            ++writes;
            pageWrite(kLanArea, kLanOffset + 14, QByteArray::fromHex("6401A8C0"));
        });
        if (readBefore) {
            // The backup is written off the UI thread; virtual time stands still meanwhile.
            test::waitFor([&] { return writes == 1; }, 5000);
            EXPECT_EQ(writes, 1) << "the write waited for traffic it did not need";
            EXPECT_EQ(backupFiles().size(), 1);
        }
        clock.advance(60000);
        test::waitFor([&] { return writes == 1; }, 5000);
        clock.advance(60000);
        ASSERT_EQ(writes, 1);
        const size_t reads = snapshotReads(PageSet::every()).size();
        EXPECT_EQ(link.sent.size(), readBefore ? 1 : reads + 1);
        ASSERT_EQ(backupFiles().size(), 1);
        auto saved = readProfile(backupText());
        ASSERT_TRUE(std::holds_alternative<Profile>(saved));
        EXPECT_TRUE(differences(asItWas, std::get<Profile>(saved)).empty());
        EXPECT_EQ(std::get<Profile>(saved).source.mcu, kDevice.mcuVersion);

        // The device has changed; the next write keeps the first backup and adds none.
        link.sent.clear();
        backup->beforeWrite([&] { ++writes; });
        EXPECT_EQ(writes, 2);
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(backupFiles().size(), 1);
        EXPECT_TRUE(differences(asItWas, std::get<Profile>(readProfile(backupText()))).empty());
    }
}

// No backup, no write: a folder that cannot be made, a device that does not answer the read.
TEST_F(DeviceTest, WithoutABackupNothingIsWritten) {
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* what;
        bool readBefore;
        bool silent;
        QString folder;
        bool warning;
    } cases[] = {
        {"folder under a file, blocks read", true, false, dir.filePath("file/backups"), true},
        {"folder under a file, read first", false, false, dir.filePath("file/backups"), true},
        {"silent device", false, true, dir.filePath("backups"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renew(c.folder);
        silent = false;
        if (c.readBefore)
            fillCache();
        silent = c.silent;
        notifier.messages.clear();
        bool written = false;
        backup->beforeWrite([&] { written = true; });
        clock.advance(60000);
        test::waitFor([&] { return warned(); }, c.warning ? 5000 : 200);
        EXPECT_FALSE(written);
        EXPECT_FALSE(backup->saved());
        EXPECT_EQ(warned(), c.warning) << messages().toStdString();
        EXPECT_FALSE(QDir(dir.filePath("backups")).exists());
        for (const auto& s : link.sent)
            EXPECT_LE(s.bytes.size(), kHeaderSize + kCrcSize) << "a write was sent";
        link.sent.clear();
    }
}

namespace {

// The window's profile actions against the simulated device.
class ActionsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        actions_ = new ProfileActions(engine, notifier, *backup, &window,
                                      {[this] { return views.all(); }, [this] { ++requeries; }, {}});
    }
    QWidget window; // owns the actions and their dialogs
    ProfileActions* actions_ = nullptr;
    Views views;
    int requeries = 0;

    QString file(const QByteArray& json) {
        const QString path = dir.filePath(QStringLiteral("p%1.json").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        return path;
    }
    int files = 0;
};

} // namespace

// A file that cannot go to the device: one warning listing every reason, nothing sent.
TEST_F(ActionsTest, RefusedFilesSendNothing) {
    const struct {
        const char* what;
        QByteArray json;
        QStringList named;
    } cases[] = {
        {"bad value and unknown field",
         R"({"format": "velqo-profile", "version": 1, "comm": {"station": 70000, "colour": 1}})",
         {"comm.station", "comm.colour"}},
        {"newer version", R"({"format": "velqo-profile", "version": 99})", {"99"}},
        {"not JSON", "{", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        actions_->loadFrom(file(c.json));
        clock.advance(10000);
        ASSERT_EQ(notifier.messages.size(), 1u) << messages().toStdString();
        EXPECT_EQ(notifier.messages[0].title, QStringLiteral("警告"));
        for (const QString& n : c.named)
            EXPECT_TRUE(notifier.messages[0].text.contains(n))
                << notifier.messages[0].text.toStdString();
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(actions_->diffDialog(), nullptr);
    }
    // A FIFO is refused without waiting for a writer (Windows has none in its file system);
    // a null in a list is refused.
    QStringList refused = {
        file(R"({"format": "velqo-profile", "version": 1, "comm": {"port1": {"baud": null}}})")};
    const QString fifo = dir.filePath("fifo.json");
#ifndef Q_OS_WIN
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    refused.prepend(fifo);
#endif
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        notifier.messages.clear();
        actions_->loadFrom(path);
        clock.advance(10000);
        ASSERT_EQ(notifier.messages.size(), 1u) << messages().toStdString();
        EXPECT_TRUE(notifier.messages[0].text.contains(
            path == fifo ? QStringLiteral("不是普通文件") : QStringLiteral("comm.port1.baud")))
            << notifier.messages[0].text.toStdString();
        EXPECT_TRUE(link.sent.empty());
    }
    // A LAN page for a device without the port.
    backup->setDevice({"M10V21", "W42", 1});
    notifier.messages.clear();
    actions_->loadFrom(
        file(R"({"format": "velqo-profile", "version": 1, "lan": {"mask": "255.0.0.0"}})"));
    EXPECT_EQ(notifier.messages.size(), 1u) << messages().toStdString();
    EXPECT_TRUE(link.sent.empty());
}

// Only the checked changes are written, after the backup; the dialog then says per field
// whether the device holds it, and the pages read the device again.
TEST_F(ActionsTest, WritesOnlyTheCheckedChanges) {
    const sim::Device before = device;
    actions_->loadFrom(file(R"({"format": "velqo-profile", "version": 1,
        "comm": {"group": 4242}, "lan": {"gateway": "192.168.9.254", "mask": ")" +
                            decoded(device).lan.mask.toUtf8() + R"("}})"));
    clock.advance(60000);
    DiffDialog* d = actions_->diffDialog();
    ASSERT_NE(d, nullptr);
    for (const auto& [path, differs] :
         {std::pair{"comm.group", true}, {"lan.gateway", true}, {"lan.mask", false}}) {
        ASSERT_NE(d->box(path), nullptr) << path;
        EXPECT_EQ(d->box(path)->isChecked(), differs) << path;
    }
    EXPECT_EQ(d->box("lan.own_ip"), nullptr) << "a field the file leaves out is listed";
    d->box("comm.group")->setChecked(false);
    link.sent.clear();
    d->writeButton()->click();
    test::waitFor([&] { return backup->saved(); }, 5000); // written off the UI thread
    clock.advance(60000);

    EXPECT_EQ(d->result("lan.gateway")->text(), QStringLiteral("设备已保存"));
    EXPECT_EQ(d->result("comm.group")->text(), QString());
    // Nothing but the LAN block changed, and in it the gateway.
    QByteArray expected = before.memory(quint8(kLanArea));
    expected.replace(kLanOffset, kLanLength,
                     device.memory(quint8(kLanArea)).mid(kLanOffset, kLanLength));
    EXPECT_EQ(device.memory(quint8(kLanArea)), expected);
    for (quint8 area : {1, 2, 3}) {
        if (area != quint8(kLanArea)) {
            EXPECT_EQ(device.memory(area), before.memory(area)) << int(area);
        }
    }
    DeviceSnapshot wanted = decoded(before);
    wanted.lan.gateway = QStringLiteral("192.168.9.254");
    EXPECT_EQ(decoded(device), wanted);
    EXPECT_TRUE(backup->saved());
    EXPECT_EQ(backupFiles().size(), 1);
    EXPECT_EQ(requeries, 1);
    EXPECT_FALSE(d->writeButton()->isEnabled());
}

// Cancel writes nothing and makes no backup->
TEST_F(ActionsTest, CancelWritesNothing) {
    const sim::Device before = device;
    actions_->loadFrom(
        file(R"({"format": "velqo-profile", "version": 1, "io": {}, "comm": {"group": 4242}})"));
    clock.advance(60000);
    ASSERT_NE(actions_->diffDialog(), nullptr);
    EXPECT_TRUE(actions_->diffDialog()->box("comm.group")->isChecked());
    actions_->diffDialog()->reject();
    clock.advance(60000);
    for (quint8 area : {1, 2, 3})
        EXPECT_EQ(device.memory(area), before.memory(area));
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(requeries, 0);
}

// What the pages show is saved as a profile that reads back to it; a path that cannot be
// written is a warning.
TEST_F(ActionsTest, SavesWhatThePagesShow) {
    DeviceSnapshot shown = decoded(device);
    shown.lan.ownIp = QStringLiteral("10.9.8.7");
    views.comm.showCloud(shown.cloud);
    views.comm.showNet(shown.net);
    views.comm.showPort(shown.port);
    views.server.showServer(shown.server);
    views.server.showPackets(shown.packets);
    views.io.show(shown.io);
    views.rtu.show(shown.rtu);
    views.lan.show(shown.lan);
    const QString path = dir.filePath("saved.json");
    // A profile the user saves is the user's file: the umask decides who reads it (a backup,
    // by contrast, is always 0600).
#ifndef Q_OS_WIN
    const mode_t mask = ::umask(027);
#endif
    actions_->saveTo(path);
    ASSERT_TRUE(test::waitFor([&] { return !notifier.messages.empty(); }, 5000));
    EXPECT_EQ(notifier.messages[0].title, QStringLiteral("完成"));
#ifndef Q_OS_WIN
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto read = readProfile(f.readAll());
    ASSERT_TRUE(std::holds_alternative<Profile>(read))
        << std::get<QStringList>(read).join(u'|').toStdString();
    EXPECT_TRUE(differences(snapshotFromViews(views.all()), std::get<Profile>(read)).empty());
    EXPECT_TRUE(std::get<Profile>(read).hasPage("lan"));
    EXPECT_FALSE(differences(decoded(device), std::get<Profile>(read)).empty());

    notifier.messages.clear();
    actions_->saveTo(dir.filePath("missing/dir/saved.json"));
    test::waitFor([&] { return !notifier.messages.empty(); }, 5000);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].title, QStringLiteral("警告"));
    EXPECT_TRUE(link.sent.empty());
}

// The diff dialog shows a list's item in the window's language and every other text as the
// profile holds it, whatever it says.
TEST(DiffDialogValues, AListsItemIsShownInTheWindowsLanguage) {
    ASSERT_TRUE(installTranslators(Language::English));
    const struct {
        const char* path;
        QJsonValue value;
        QString shown;
    } cases[] = {
        {"lan.channel1.protocol", QStringLiteral("关闭通道"), QStringLiteral("Channel off")},
        {"lan.channel1.protocol", QStringLiteral("TCP-Client"), QStringLiteral("TCP-Client")},
        {"server.apn.name", QStringLiteral("关闭通道"), QStringLiteral("关闭通道")},
        {"lan.channel1.port", 502, QStringLiteral("502")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueText(QString::fromLatin1(c.path), c.value), c.shown) << c.path;
}
