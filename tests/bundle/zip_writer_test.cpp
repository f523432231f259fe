// The zip writer, read back by readers written apart from it: Python's zipfile and Info-ZIP's
// unzip.

#include "hex.h"
#include "zip_reader.h"
#include "zip_writer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqo;
using velqo::test::entryBytes;
using velqo::test::hex;
using velqo::test::readZip;

namespace {

QString written(const QTemporaryDir& dir, const QByteArray& zip) {
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(zip);
    return path;
}

} // namespace

TEST(ZipWriter, AnEmptyArchiveIsItsEndRecordAlone) {
    // Signature 50 4B 05 06, then disk numbers, counts, directory size and offset, comment
    // length: all zero.
    EXPECT_EQ(ZipWriter().finish(), hex("50 4B 05 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                        "00 00 00 00"));
}

TEST(ZipWriter, EntriesReadBackWhole) {
    const QDateTime when(QDate(2027, 1, 4), QTime(10, 25, 3));
    QByteArray big;
    for (int i = 0; i < 2000; ++i)
        big += "{\"dir\":\"tx\",\"hex\":\"4F 3F 2F 1F\"}\n";
    QByteArray noise(4096, '\0');
    quint32 x = 12345;
    for (char& c : noise) // bytes deflate cannot shrink: stored
        c = char((x = x * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        QByteArray data;
        int method; // 0 stored, 8 deflated
        int mode;
    };
    const Case cases[] = {
        {"README.txt", "hi\n", 0, 0644},
        {"traffic.jsonl", big, 8, 0600},
        {"系统配置.ini", QByteArray("\xFF\xFE[\0", 4), 0, 0600},
        {"backup/M12-st1.json", noise, 0, 0600},
        {"empty.txt", {}, 0, 0644},
    };
    ZipWriter zip;
    for (const Case& c : cases)
        ASSERT_TRUE(zip.add(QString::fromUtf8(c.name), c.data, when, c.mode)) << c.name;
    QTemporaryDir dir;
    const QByteArray bytes = zip.finish();
    const QString path = written(dir, bytes);
    const auto read = readZip(path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_TRUE(read.damaged.isNull());
    ASSERT_EQ(read.entries.size(), std::size(cases));
    for (qsizetype i = 0; i < read.entries.size(); ++i) {
        const QJsonObject e = read.entries[i].toObject();
        const Case& c = cases[i];
        EXPECT_EQ(e["name"].toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(entryBytes(e), c.data) << c.name;
        EXPECT_EQ(e["method"].toInt(), c.method) << c.name;
        EXPECT_EQ(e["flags"].toInt() & 0x800, 0x800) << c.name << ": UTF-8 names";
        EXPECT_EQ(e["mode"].toInt(), c.mode) << c.name;
        // DOS time keeps even seconds: 10:25:03 reads back as 10:25:02.
        EXPECT_EQ(e["time"].toArray(), (QJsonArray{2027, 1, 4, 10, 25, 2})) << c.name;
    }
    // 80 kB of repeated lines deflate to a small part of it.
    EXPECT_LT(bytes.size(), big.size() / 10 + noise.size() + 1024);

    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "no unzip here";
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

TEST(ZipWriter, RawDeflateAndTheCrcAreZlibs) {
    // CRC-32 of "123456789" is CBF43926, the check value of the ISO 3309 CRC.
    EXPECT_EQ(zipCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(zipCrc32({}), 0u);
    // A raw stream has no zlib header (78 9C) and ends its final block: "a" deflates to a
    // fixed-Huffman block of 3 bytes.
    EXPECT_EQ(rawDeflate("a"), hex("4B 04 00"));
    EXPECT_EQ(rawDeflate({}), QByteArray());
}
