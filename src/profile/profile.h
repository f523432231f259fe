#pragma once

// Profiles: a device's parameters as a JSON file a person can read and edit.
//
//   {"format": "velqo-profile", "version": 1,
//    "taken": {"at": "2026-12-31T12:00:00", "mcu": "M12V10", "user_program": "...",
//              "station": 12, "mac": "00-1A-..."},
//    "comm": {"port1": {"baud": 115200, "format": "N-8-1"}, "station": 12, ...},
//    "server": {...}, "io": {...}, "rtu": {"grid": [40 numbers], "period": 50, ...},
//    "lan": {...}}
//
// The fields are those of profileFields(). A field left out of a file leaves the device's value
// as it is; an unknown field, a newer version or a value outside its control's limits refuses
// the whole file.

#include "device_identity.h"
#include "device_snapshot.h"
#include "profile_field.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace velqo {

inline constexpr int kProfileVersion = 1;
inline constexpr char kProfileFormat[] = "velqo-profile";

// When and from what a profile was taken; every member may be empty in a file a person wrote.
struct ProfileSource {
    QString at;          // local time, ISO 8601
    QString mcu;         // MCU version
    QString userProgram; // user-program version
    std::optional<int> station;
    QString mac;

    bool operator==(const ProfileSource&) const = default;
};

struct ProfileValue {
    const ProfileField* field;
    QJsonValue value;   // as the file holds it
    QJsonObject parent; // the object that holds it
};

struct Profile {
    ProfileSource source;
    std::vector<ProfileValue> values; // in table order

    bool hasPage(const QString& page) const;
    // The snapshot of every field at its default with this value put in: the value in the form
    // the device is compared on.
    DeviceSnapshot alone(const ProfileValue& v) const;
    // base with every value of the file put in, in the file's (the table's) order.
    DeviceSnapshot onto(DeviceSnapshot base) const;
};

// A value as JSON writes it on one line: strings quoted, a missing value as null.
QString jsonText(const QJsonValue& v);

// The file's text for a device's values (the LAN page only where the device has one).
QByteArray profileJson(const DeviceSnapshot& values, const ProfileSource& source,
                       const PageSet& pages);

// A file checked whole: its format and version, every field known, every value within its
// limits and of its shape (an object where the pages have one, 40 numbers in the grid), no key
// twice in an object, and no two fields that write the same bytes with different values. The
// errors name each field, its reason and what the file holds ("comm.station：超出范围
// 0..65535", "comm.channel1.port：应为数字，文件中为数组"): at most 20, quoted values cut.
std::variant<Profile, QStringList> readProfile(const QByteArray& json);

// A unit's own values on top of a checked profile (a template), each checked as a file's
// value. A value sets its field and the fields that write the same bytes (comm.station sets
// server.station too); two of the unit's own values that disagree are refused, both named.
using FieldOverrides = std::vector<std::pair<QString, QJsonValue>>;
std::variant<Profile, QStringList> withValues(const Profile& base, const FieldOverrides& values);

// Why this profile cannot go to a device of this model (a LAN page for a device without the
// port, another model than the profile was taken from when checkModel); empty when it can.
QStringList profileMismatch(const Profile& profile, const DeviceIdentity& device, bool checkModel);

// The fields of the file that would not read back as the file has them once the pages' writes
// of base with the file put in are done: two fields that write the same bytes with different
// values (the station on two pages, the RTU grid and its named fields; the other field is
// named), a packet text of a group left disabled. Empty when the file can go to a device whose
// values are base.
QStringList conflicts(const DeviceSnapshot& base, const Profile& profile);

// The device's values with the file's put in.
DeviceSnapshot overlay(const DeviceSnapshot& device, const Profile& profile);

struct FieldDifference {
    QString path;
    QJsonValue device; // as the file would write it
    QJsonValue file;
};

// The fields of the file whose value the device does not hold.
std::vector<FieldDifference> differences(const DeviceSnapshot& device, const Profile& profile);

// The snapshot a device would read back after the pages' writes of values, from a memory
// that held zeros elsewhere.
DeviceSnapshot afterWrite(const DeviceSnapshot& values);

// A value from a CSV cell for a field: the text as a string when the field takes it, else read
// as a JSON number, true, false or null (null is refused by every field).
QJsonValue cellValue(const ProfileField& field, const QString& text);

} // namespace velqo
