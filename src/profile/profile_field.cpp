/*
 * Turns single device values into JSON and back. Each factory here builds a ProfileField from a
 * FieldRef: one function reads the referenced member out of a DeviceSnapshot, the other checks a
 * QJsonValue and stores it only when it passes. The storing function returns the reason for a
 * refusal as translated text, or nullopt once the value is in, so a refused value leaves the
 * snapshot as it was. The page functions add their fields to one shared table, which is built on
 * first use and searched by path.
 */
#include "profile_field.h"

#include "text.h"
#include "tr.h"

#include <cmath>

namespace velqo {

namespace reasons {
QString notNumber() {
    return Tr::tr("应为整数");
}
QString outOfRange(qint64 min, qint64 max) {
    return Tr::tr("超出范围 %1..%2").arg(min).arg(max);
}
QString notFlag() {
    return Tr::tr("应为 true 或 false");
}
QString notString() {
    return Tr::tr("应为字符串");
}
QString notItem(const QStringList& items) {
    return Tr::tr("应为以下之一：%1").arg(items.join(Tr::tr("、")));
}
QString tooLong(int bytes, int capacity) {
    return Tr::tr("%1个字节，超过%2个字节").arg(bytes).arg(capacity);
}
QString notEncodable() {
    return Tr::tr("含有设备编码 (GBK) 无法表示的字符");
}
QString notDotted() {
    return Tr::tr("应为IPv4地址，如 192.168.1.10");
}
QString notHex() {
    return Tr::tr("应为十六进制字节，如 \"01 0A FF\"");
}
} // namespace reasons

// JSON numbers arrive as doubles, so 3.0 counts as the integer 3 while 3.5 gives nullopt. The
// limit 9.0e15 lies just under 2^53 (about 9.007e15), below which a double holds each integer
// exactly and the cast to qint64 loses nothing.
std::optional<qint64> integral(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

// A character the device encoding lacks does not survive the trip there and back, so the result
// differs from the text.
bool encodable(const QString& text) { return fromAnsi(toAnsi(text)) == text; }

namespace {

template <class T> const T& read(const FieldRef<T>& ref, const DeviceSnapshot& s) {
    // The accessors only name a member; reading through them changes nothing.
    return ref(const_cast<DeviceSnapshot&>(s));
}

} // namespace

// The snapshot keeps the number as text, so reading parses it and storing writes plain decimal
// digits. Both limits are themselves allowed.
ProfileField numberField(QString path, FieldRef<QString> ref, qint64 min, qint64 max) {
    return {std::move(path),
            [ref](const DeviceSnapshot& s) { return QJsonValue(qint64(atoi32(read(ref, s)))); },
            [ref, min, max](DeviceSnapshot& s, const QJsonValue& v,
                            const QJsonObject&) -> std::optional<QString> {
                const auto n = integral(v);
                if (!n)
                    return reasons::notNumber();
                if (*n < min || *n > max)
                    return reasons::outOfRange(min, max);
                ref(s) = QString::number(*n);
                return std::nullopt;
            }};
}

// The snapshot holds an index into items, the file the item itself. With items "9600" and "19200"
// and numeric set, the file's 19200 is stored as index 1, and index 1 is read back as the number
// 19200. An index outside the list is read as null.
ProfileField choiceField(QString path, FieldRef<int> ref, const QStringList& items,
                         bool numeric) {
    return {std::move(path),
            [ref, items, numeric](const DeviceSnapshot& s) -> QJsonValue {
                const int i = read(ref, s);
                if (i < 0 || i >= items.size())
                    return QJsonValue::Null;
                return numeric ? QJsonValue(items[i].toInt()) : QJsonValue(items[i]);
            },
            [ref, items, numeric](DeviceSnapshot& s, const QJsonValue& v,
                                  const QJsonObject&) -> std::optional<QString> {
                // The counterpart of the null given for an index outside the list: a file taken
                // from a device with no valid choice can be put back.
                if (v.isNull()) {
                    ref(s) = kNoSelection;
                    return std::nullopt;
                }
                QString text;
                if (numeric) {
                    // The number is matched by its decimal text, so 9600.0 finds "9600", but the
                    // string "9600" is refused in a numeric field.
                    if (const auto n = integral(v))
                        text = QString::number(*n);
                } else if (v.isString()) {
                    text = v.toString();
                }
                // Empty text also marks a value of the wrong type, so it is refused before the
                // search and can never match an item.
                const int i = text.isEmpty() ? -1 : int(items.indexOf(text));
                if (i < 0)
                    return reasons::notItem(items);
                ref(s) = i;
                return std::nullopt;
            }};
}

ProfileField flagField(QString path, FieldRef<bool> ref) {
    return {std::move(path), [ref](const DeviceSnapshot& s) { return QJsonValue(read(ref, s)); },
            [ref](DeviceSnapshot& s, const QJsonValue& v,
                  const QJsonObject&) -> std::optional<QString> {
                if (!v.isBool())
                    return reasons::notFlag();
                ref(s) = v.toBool();
                return std::nullopt;
            }};
}

// True stands for "TCP" and false for "UDP". The match is case-sensitive, so "tcp" is refused.
ProfileField tcpField(QString path, FieldRef<bool> ref) {
    static const QStringList kItems = {QStringLiteral("TCP"), QStringLiteral("UDP")};
    return {std::move(path),
            [ref](const DeviceSnapshot& s) { return QJsonValue(kItems[read(ref, s) ? 0 : 1]); },
            [ref](DeviceSnapshot& s, const QJsonValue& v,
                  const QJsonObject&) -> std::optional<QString> {
                const int i = v.isString() ? int(kItems.indexOf(v.toString())) : -1;
                if (i < 0)
                    return reasons::notItem(kItems);
                ref(s) = i == 0;
                return std::nullopt;
            }};
}

ProfileField ipv4Field(QString path, FieldRef<QString> ref) {
    return {std::move(path), [ref](const DeviceSnapshot& s) { return QJsonValue(read(ref, s)); },
            [ref](DeviceSnapshot& s, const QJsonValue& v,
                  const QJsonObject&) -> std::optional<QString> {
                const auto addr = v.isString() ? parseDottedQuad(v.toString()) : std::nullopt;
                if (!addr)
                    return reasons::notDotted();
                // Stored as rendered from the parsed address, not as the file spells it, so equal
                // addresses give equal text in the snapshot.
                ref(s) = dottedText(*addr);
                return std::nullopt;
            }};
}

ProfileField textField(QString path, FieldRef<QString> ref, int capacity) {
    return {std::move(path), [ref](const DeviceSnapshot& s) { return QJsonValue(read(ref, s)); },
            [ref, capacity](DeviceSnapshot& s, const QJsonValue& v,
                            const QJsonObject&) -> std::optional<QString> {
                if (!v.isString())
                    return reasons::notString();
                const QString text = v.toString();
                if (!encodable(text))
                    return reasons::notEncodable();
                // Capacity counts encoded bytes, not characters: a Chinese character takes two
                // bytes in GBK, so ten of them need a capacity of 20. The encoding check has to
                // come first, or the count would be that of altered text.
                const int bytes = int(toAnsi(text).size());
                if (bytes > capacity)
                    return reasons::tooLong(bytes, capacity);
                ref(s) = text;
                return std::nullopt;
            }};
}

// Adds a follow-up to a field's store. It runs only after the value was accepted and sees the
// snapshot with that value in it; after a refusal it is not run.
ProfileField mirrored(ProfileField f, std::function<void(DeviceSnapshot&)> after) {
    // The old function is moved into the lambda before f.put is assigned, so the wrapper calls the
    // original and not itself.
    f.put = [put = std::move(f.put), after = std::move(after)](
                DeviceSnapshot& s, const QJsonValue& v, const QJsonObject& parent) {
        auto refused = put(s, v, parent);
        if (!refused)
            after(s);
        return refused;
    };
    return f;
}

// The table never changes once built, so pointers to its entries stay valid. The order of the
// calls below is the table order in which a profile's values are applied, so a later field
// prevails over an earlier one that sets the same member.
const std::vector<ProfileField>& profileFields() {
    static const std::vector<ProfileField> fields = [] {
        std::vector<ProfileField> f;
        addCommFields(f);
        addServerFields(f);
        addIoFields(f);
        addRtuFields(f);
        addLanFields(f);
        return f;
    }();
    return fields;
}

const ProfileField* findProfileField(const QString& path) {
    for (const ProfileField& f : profileFields())
        if (f.path == path)
            return &f;
    return nullptr;
}

} // namespace velqo
