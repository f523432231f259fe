#pragma once

// A zip read back by Python's zipfile, a reader written apart from ours: every entry's name,
// method, flags, Unix mode, time and bytes, and the first damaged entry (testzip).

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace velqo::test {

struct ZipRead {
    bool ok = false;
    QString error;
    QJsonArray entries; // {name, method, flags, mode, time: [y, mo, d, h, mi, s], hex}
    QJsonValue damaged; // testzip(): null when every CRC holds
};

inline ZipRead readZip(const QString& path) {
    static const char* kScript = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    out = {"damaged": z.testzip(), "entries": [
        {"name": i.filename, "method": i.compress_type, "flags": i.flag_bits,
         "mode": (i.external_attr >> 16) & 0o777, "time": list(i.date_time),
         "hex": z.read(i).hex()} for i in z.infolist()]}
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    ZipRead r;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        r.error = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.ok = true;
    r.entries = o.value(QLatin1String("entries")).toArray();
    r.damaged = o.value(QLatin1String("damaged"));
    return r;
}

inline QByteArray entryBytes(const QJsonObject& entry) {
    return QByteArray::fromHex(entry.value(QLatin1String("hex")).toString().toLatin1());
}

} // namespace velqo::test
