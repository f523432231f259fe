#pragma once

// A field of a profile: its dotted path ("comm.port1.baud"; a number stands for an array
// index, "rtu.grid.18"), how it reads from a snapshot and how a value from a file goes into one.

#include "device_snapshot.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velqo {

struct ProfileField {
    QString path{};
    std::function<QJsonValue(const DeviceSnapshot&)> get{};
    // Puts a checked value; the reason when it is refused (the snapshot is then unchanged).
    // parent is the file's object that holds the value (a packet field reads its group's "hex").
    std::function<std::optional<QString>(DeviceSnapshot&, const QJsonValue&,
                                         const QJsonObject& parent)>
        put{};
    // How the file writes its siblings, not a value the device holds: never compared.
    bool representation = false;
    // What equality is judged on when the value's form may vary (a packet field in text or hex);
    // empty: get.
    std::function<QJsonValue(const DeviceSnapshot&)> key{};
    // A list selection's member (choiceField), with its items: its code is found in the
    // pages' writes.
    std::function<int&(DeviceSnapshot&)> list{};
    int listItems = 0;

    QJsonValue keyOf(const DeviceSnapshot& s) const { return key ? key(s) : get(s); }

    QString page() const { return path.section(u'.', 0, 0); }
};

// Every field, page by page in the pages' order (comm, server, io, rtu, lan); within a page a
// field that others depend on comes first (a group's "hex" before its texts, the RTU grid
// before its named fields).
const std::vector<ProfileField>& profileFields();
const ProfileField* findProfileField(const QString& path);

// Each page's fields (profile_fields_*.cpp), named by its row of the page registry.
void addCommFields(std::vector<ProfileField>& out);
void addServerFields(std::vector<ProfileField>& out);
void addIoFields(std::vector<ProfileField>& out);
void addRtuFields(std::vector<ProfileField>& out);
void addLanFields(std::vector<ProfileField>& out);

// Building blocks for the tables. ref returns the member a field maps to.
template <class T> using FieldRef = std::function<T&(DeviceSnapshot&)>;

// A decimal edit text as a JSON number within min..max (the edit's bound).
ProfileField numberField(QString path, FieldRef<QString> ref, qint64 min, qint64 max);
// A list selection as its item's text (a number when numeric); a code the list lacks (and no
// selection) as {"code": N}, the byte the device holds. null is refused.
ProfileField choiceField(QString path, FieldRef<int> ref, const QStringList& items,
                         bool numeric = false);
ProfileField flagField(QString path, FieldRef<bool> ref);
// "TCP" or "UDP" for a TCP box.
ProfileField tcpField(QString path, FieldRef<bool> ref);
// A dotted IPv4 address, written back in its plain form ("1.2.3.010" -> "1.2.3.10").
ProfileField ipv4Field(QString path, FieldRef<QString> ref);
// Text of at most capacity bytes in the device's code page, without control characters. Bytes
// that are no GBK (written by another tool) are held as {"hex": "81 20 41 FF"} and go back
// to the device as they were.
ProfileField textField(QString path, FieldRef<QString> ref, int capacity);

// Strict hex text: pairs of hex digits, spaces between bytes allowed; nullopt otherwise.
std::optional<QByteArray> strictHex(const QString& text);

// f whose put then calls after, for a value two records show.
ProfileField mirrored(ProfileField f, std::function<void(DeviceSnapshot&)> after);

// The reasons, shared by the tables.
namespace reasons {
// "，文件中为数组": what the file holds instead, by its JSON type.
QString found(const QJsonValue& v);
QString notNumber(const QJsonValue& v);
QString outOfRange(qint64 min, qint64 max);
QString notFlag(const QJsonValue& v);
QString notString(const QJsonValue& v);
QString notItem(const QStringList& items, const QJsonValue& v);
QString tooLong(int bytes, int capacity);
QString notEncodable();
QString notDotted(const QJsonValue& v);
QString notHex();
// The first control character (below U+0020, or U+007F) and where it stands.
QString controlCharacter(const QString& text);
} // namespace reasons

// The field's value as the file would hold it after put (the form get gives back).
std::optional<qint64> integral(const QJsonValue& v);
// The device's code page holds text exactly.
bool encodable(const QString& text);

} // namespace velqo
