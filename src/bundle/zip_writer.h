#pragma once

// A zip archive (PKWARE APPNOTE 6.3) built in memory: each entry stored or deflated (method 8,
// raw deflate by zlib), its CRC-32, sizes and a DOS time, then the central directory and its
// end record. No ZIP64: an archive and each entry stay below 4 GiB, and at most 65535 entries.
// Names are UTF-8 (general purpose flag bit 11), so 系统配置.ini keeps its name in any unzip.
//
// Qt 6.4 has no public zip writer (QZipWriter is private API of Qt Gui); zlib is the library Qt
// itself compresses with, so this needs nothing Qt does not already load.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velqo {

class ZipWriter {
public:
    // Adds an entry; deflated unless that would not make it smaller. mode: its Unix permission
    // bits as unzip restores them. False (and nothing added) past the format's limits.
    bool add(const QString& name, const QByteArray& data, const QDateTime& modified,
             int mode = 0644);
    // The whole archive: the entries, their central directory and its end record.
    QByteArray finish() const;
    int count() const { return int(entries_.size()); }

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint16 method = 0;
        quint16 time = 0;
        quint16 date = 0;
        quint32 size = 0;
        quint32 offset = 0;
        QByteArray stored; // the entry's data as written (deflated or not)
        int mode = 0644;
    };
    QList<Entry> entries_;
    qint64 end_ = 0; // bytes of local headers and data so far
};

// Raw deflate (RFC 1951) of data at zlib's default level; empty for empty data.
QByteArray rawDeflate(const QByteArray& data);
// The zip's CRC-32 (ISO 3309, polynomial 0xEDB88320 reflected), as zlib computes it.
quint32 zipCrc32(const QByteArray& data);

} // namespace velqo
