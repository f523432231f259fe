/*
 * Builds a zip archive in two stages. ZipWriter::add compresses an entry, checks the limits and
 * fixes its offset from the running end_; finish then lays out the local records, the central
 * directory and the end record from the stored entries. The offsets hold because finish writes the
 * entries in the order they were added, each taking just the bytes add counted for it. finish
 * changes nothing in the writer.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <limits>

namespace velqo {
namespace {

// Written low byte first by put32, so this one lands in the file as 50 4B 03 04, the letters PK
// and then 3 and 4.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentral = 0x06054b50;
constexpr quint16 kVersionNeeded = 20;          // 2.0: deflate
constexpr quint16 kMadeByUnix = 3 << 8 | 20;    // so the external attributes hold a Unix mode
constexpr quint16 kUtf8Names = 1 << 11;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr qint64 kZipLimit = std::numeric_limits<quint32>::max();

void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char(v >> (8 * i) & 0xFF));
}

// DOS time: seconds / 2 in bits 0-4, minutes 5-10, hours 11-15; date: day 0-4, month 5-8,
// years since 1980 9-15. Times before 1980 are written as 1980-01-01 00:00.
void dosTime(const QDateTime& t, quint16* time, quint16* date) {
    const QDate d = t.date();
    const QTime c = t.time();
    // A zero date field would mean month 0 and day 0, so 1 << 5 | 1 stands for January 1 of year
    // 0, which is 1980. Below, the year is capped at 127 (2107), the most its 7 bits hold, and odd
    // seconds round down: 10:15:31 stores 15 for the seconds.
    if (!t.isValid() || d.year() < 1980) {
        *time = 0;
        *date = 1 << 5 | 1;
        return;
    }
    *time = quint16(c.hour() << 11 | c.minute() << 5 | c.second() / 2);
    *date = quint16(std::min(d.year() - 1980, 127) << 9 | d.month() << 5 | d.day());
}

} // namespace

QByteArray rawDeflate(const QByteArray& data) {
    if (data.isEmpty())
        return {};
    z_stream z{};
    // windowBits -15: a raw deflate stream, without the zlib header and Adler-32 trailer.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // without a loop that grows the buffer.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype written = qsizetype(z.total_out);
    deflateEnd(&z);
    // Failure gives the same empty result as empty data; add takes either to mean that the entry
    // is stored as it is.
    if (rc != Z_STREAM_END)
        return {};
    out.resize(written);
    return out;
}

quint32 zipCrc32(const QByteArray& data) {
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()),
                         uInt(data.size())));
}

bool ZipWriter::add(const QString& name, const QByteArray& data, const QDateTime& modified,
                    int mode) {
    Entry e;
    e.name = name.toUtf8();
    // The name's length and the entry count go into 16-bit fields, the data size into a 32-bit
    // one.
    if (e.name.isEmpty() || e.name.size() > 0xFFFF || entries_.size() >= 0xFFFF ||
        data.size() >= kZipLimit)
        return false;
    e.crc = zipCrc32(data);
    e.size = quint32(data.size());
    const QByteArray deflated = rawDeflate(data);
    if (!deflated.isEmpty() && deflated.size() < data.size()) {
        e.method = kDeflated;
        e.stored = deflated;
    } else {
        e.method = kStored;
        e.stored = data;
    }
    // 30 is the fixed part of a local header. The sum is made in 64 bits and checked before end_
    // or entries_ change, so a refused entry leaves the writer as it was.
    const qint64 entryEnd = end_ + 30 + e.name.size() + e.stored.size();
    if (entryEnd >= kZipLimit)
        return false;
    dosTime(modified, &e.time, &e.date);
    // Taken before end_ moves on: the offset is that of the entry's own local header.
    e.offset = quint32(end_);
    e.mode = mode;
    end_ = entryEnd;
    entries_.append(std::move(e));
    return true;
}

QByteArray ZipWriter::finish() const {
    QByteArray out;
    // The fields the local and the central header share, from the method to the name's length.
    const auto putEntryFields = [](QByteArray& out, const Entry& e) {
        put16(out, e.method);
        put16(out, e.time);
        put16(out, e.date);
        put32(out, e.crc);
        put32(out, quint32(e.stored.size()));
        put32(out, e.size);
        put16(out, quint16(e.name.size()));
    };
    // 46 and 22 are the fixed sizes of a central header and of the end record; 32 is a guess at a
    // name's length, and a longer name costs no more than a reallocation.
    out.reserve(qsizetype(end_) + entries_.size() * (46 + 32) + 22);
    for (const Entry& e : entries_) {
        put32(out, kLocalHeader);
        put16(out, kVersionNeeded);
        put16(out, kUtf8Names);
        putEntryFields(out, e);
        put16(out, 0); // no extra field
        out += e.name;
        out += e.stored;
    }
    const qsizetype central = out.size();
    for (const Entry& e : entries_) {
        put32(out, kCentralHeader);
        put16(out, kMadeByUnix);
        put16(out, kVersionNeeded);
        put16(out, kUtf8Names);
        putEntryFields(out, e);
        put16(out, 0); // extra
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        // The Unix mode sits in the upper 16 bits: 0600 becomes 0100600, which is 0x8180, and is
        // written as 0x81800000.
        put32(out, quint32(0100000 | (e.mode & 0777)) << 16); // a regular file and its mode
        put32(out, e.offset);
        out += e.name;
    }
    const auto directorySize = quint32(out.size() - central);
    put32(out, kEndOfCentral);
    put16(out, 0); // this disk
    put16(out, 0); // the disk the directory starts on
    // The entries on this disk and then the entries in all, the same number as there is one disk.
    put16(out, quint16(entries_.size()));
    put16(out, quint16(entries_.size()));
    put32(out, directorySize);
    put32(out, quint32(central));
    put16(out, 0); // no comment
    return out;
}

} // namespace velqo
