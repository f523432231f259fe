/*
 * Converts a device's memory areas and MCU version to a JSON object and back, and moves that
 * object to and from disk. Saving runs memoryToJson and writes the result through a QSaveFile;
 * loading parses the file and hands its top-level object to memoryFromJson. That function first
 * gathers the decoded lines in a list and touches the device only once the whole object has passed
 * its checks, so a refused file leaves the device as it was. Failures return false, with the
 * reason in the error string if the caller gave one.
 */
#include "memory_file.h"

#include "device.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace velqo::sim {
namespace {

constexpr int kBytesPerLine = 16;
constexpr quint8 kAreas[] = {0x01, 0x02, 0x03};

// The number is decimal, padded to two digits: area 2 gives "area02". Saving and loading both
// build their keys here, so a change would make older files lose their areas without an error.
QString areaKey(quint8 area) {
    return QStringLiteral("area%1").arg(area, 2, 10, QLatin1Char('0'));
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

QJsonObject memoryToJson(const Device& device) {
    QJsonObject json;
    json.insert(QStringLiteral("mcuVersion"), device.mcuVersion());
    for (quint8 area : kAreas) {
        const QByteArray m = device.memory(area);
        QJsonArray lines;
        for (qsizetype at = 0; at < m.size(); at += kBytesPerLine) {
            const QString offset = QString::number(at, 16).toUpper().rightJustified(4, u'0');
            lines.append(QStringLiteral("0x%1: %2")
                             .arg(offset, QString::fromLatin1(
                                              m.mid(at, kBytesPerLine).toHex(' ').toUpper())));
        }
        json.insert(areaKey(area), lines);
    }
    return json;
}

bool memoryFromJson(Device& device, const QJsonObject& json, QString* error) {
    // Check everything before changing anything.
    struct Piece {
        quint8 area;
        quint16 offset;
        QByteArray bytes;
    };
    QList<Piece> pieces;
    for (quint8 area : kAreas) {
        const QJsonValue v = json.value(areaKey(area));
        if (v.isUndefined())
            continue;
        // A JSON null is not undefined, so it is refused here and not skipped like a missing key.
        if (!v.isArray()) {
            setError(error, QStringLiteral("%1 is not a list of lines").arg(areaKey(area)));
            return false;
        }
        for (const QJsonValue& line : v.toArray()) {
            const QString text = line.toString();
            const qsizetype colon = text.indexOf(u':');
            bool ok = false;
            // Base 0 goes by the prefix: "0x0010" and "16" both mean offset 16. Without a colon,
            // or with nothing before it, ok stays false and the line is refused; so is an entry
            // that is not a string, as its text is empty.
            const uint offset = colon > 0 ? text.left(colon).trimmed().toUInt(&ok, 0) : 0;
            const QString digits = text.mid(colon + 1).remove(u' ');
            const QByteArray bytes = QByteArray::fromHex(digits.toLatin1());
            const bool hexOk = digits.size() % 2 == 0 && bytes.size() * 2 == digits.size();
            if (!ok || !hexOk || offset + uint(bytes.size()) > uint(Device::areaSize(area))) {
                setError(error, QStringLiteral("%1: bad line \"%2\"").arg(areaKey(area), text));
                return false;
            }
            pieces.append({area, quint16(offset), bytes});
        }
    }
    // Checked before the first setMemory(), so that a wrong type here leaves the memory untouched
    // too.
    const QJsonValue mcu = json.value(QStringLiteral("mcuVersion"));
    if (!mcu.isUndefined() && !mcu.isString()) {
        setError(error, QStringLiteral("mcuVersion is not a text"));
        return false;
    }
    for (const Piece& p : pieces)
        device.setMemory(p.area, p.offset, p.bytes);
    if (mcu.isString())
        device.setMcuVersion(mcu.toString());
    return true;
}

bool saveMemoryFile(const Device& device, const QString& path, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        setError(error, f.errorString());
        return false;
    }
    // The result needs no check: QSaveFile remembers a failed write, and commit() then returns
    // false and leaves the old file in place.
    f.write(QJsonDocument(memoryToJson(device)).toJson(QJsonDocument::Indented));
    if (!f.commit()) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

bool loadMemoryFile(Device& device, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(path, f.errorString()));
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (doc.isNull() || !doc.isObject()) {
        // Valid JSON with an array at the top has no parse error to report, so it gets its own
        // text.
        setError(error, QStringLiteral("%1: %2").arg(path, pe.error == QJsonParseError::NoError
                                                               ? QStringLiteral("not an object")
                                                               : pe.errorString()));
        return false;
    }
    QString why;
    if (!memoryFromJson(device, doc.object(), &why)) {
        setError(error, QStringLiteral("%1: %2").arg(path, why));
        return false;
    }
    return true;
}

} // namespace velqo::sim
