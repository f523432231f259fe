/*
 * Turns device snapshots into profile files and back, and checks a profile before it is used. The
 * table of fields drives it all: writing asks each field for its value, and reading matches the
 * file against a tree built from the fields' paths, then lets each field accept or refuse what was
 * found. Fields can share bytes on the device, so a profile is also written to a simulated memory
 * and read back, and a field that does not survive is reported as a conflict. Errors are gathered
 * as lists of messages, and a profile is returned only when there are none.
 */
#include "profile.h"

#include "input_file.h"
#include "json_text.h"
#include "tr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <map>

namespace velqo {

namespace {

// Used by both the writer and the reader. At the top level of a file these names are taken, so the
// reader does not look them up as pages.
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kTakenKey = QStringLiteral("taken");

QString fieldError(const QString& path, const QString& reason) {
    return Tr::tr("%1：%2").arg(path, reason);
}

// No value means success, and a file without this object is accepted. On an error, s may already
// hold the members read before it.
std::optional<QString> readSource(const QJsonValue& node, ProfileSource& s) {
    if (node.isUndefined())
        return std::nullopt;
    if (!node.isObject())
        return fieldError(kTakenKey, Tr::tr("应为对象"));
    const QJsonObject o = node.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString k = it.key();
        const QJsonValue v = it.value();
        const QString path = kTakenKey + u'.' + k;
        if (k == u"station") {
            const auto n = integral(v);
            if (!n || *n < 0 || *n > kStationMax)
                return fieldError(path, reasons::outOfRange(0, kStationMax));
            s.station = int(*n);
            continue;
        }
        // Picking the target by key lets one type check serve all the text members; a null pointer
        // marks an unknown key.
        QString* text = k == u"at"             ? &s.at
                        : k == u"mcu"          ? &s.mcu
                        : k == u"user_program" ? &s.userProgram
                        : k == u"mac"          ? &s.mac
                                               : nullptr;
        if (!text)
            return fieldError(path, Tr::tr("未知字段"));
        if (!v.isString())
            return fieldError(path, reasons::notString(v));
        *text = v.toString();
    }
    return std::nullopt;
}

} // namespace

QString jsonText(const QJsonValue& v) {
    return QString::fromUtf8(jsonScalar(v));
}

bool Profile::hasPage(const QString& page) const {
    for (const ProfileValue& v : values)
        if (v.field->page() == page)
            return true;
    return false;
}

// The value put into an otherwise default snapshot, so that a comparison sees what this field
// means by itself, untouched by others that write the same bytes.
DeviceSnapshot Profile::alone(const ProfileValue& v) const {
    DeviceSnapshot s;
    v.field->put(s, v.value, v.parent);
    return s;
}

// base is taken by value, so the caller's snapshot is not changed. Fields the profile leaves out
// keep what base has.
DeviceSnapshot Profile::onto(DeviceSnapshot base) const {
    // Every value passed its check when the file was read: put refuses none of them.
    for (const ProfileValue& v : values)
        v.field->put(base, v.value, v.parent);
    return base;
}

QByteArray profileJson(const DeviceSnapshot& values, const ProfileSource& source,
                       const PageSet& pages) {
    // A part that is not known is left out of the object, which readSource accepts on the way
    // back.
    OrderedJson taken = OrderedJson::object();
    if (!source.at.isEmpty())
        taken.insert(QStringLiteral("at"), source.at);
    if (!source.mcu.isEmpty())
        taken.insert(QStringLiteral("mcu"), source.mcu);
    if (!source.userProgram.isEmpty())
        taken.insert(QStringLiteral("user_program"), source.userProgram);
    if (source.station)
        taken.insert(QStringLiteral("station"), *source.station);
    if (!source.mac.isEmpty())
        taken.insert(QStringLiteral("mac"), source.mac);
    OrderedJson root{{kFormatKey, QLatin1String(kProfileFormat)},
                     {kVersionKey, kProfileVersion},
                     {kTakenKey, taken}};
    // The fields in the table's order, which is the pages' order.
    for (const ProfileField& f : profileFields()) {
        if (!pages.has(f.page()))
            continue;
        // The path makes its own nesting: "server.station" creates the object server on first use
        // and puts station in it.
        root.at(f.path.split(u'.')) = f.get(values);
    }
    return root.indented();
}

namespace {

// The shape of the fields' paths: an object of named members, an array of numbered ones (the
// RTU grid), or a field.
struct Shape {
    // A named struct, not a std::pair: clang with libstdc++ cannot instantiate the pair's
    // default constructor while Shape, inside it, is still being defined.
    struct Member;
    // Set on the end of a path only; a null pointer marks an inner node.
    const ProfileField* field = nullptr;
    bool array = false;
    // For an array the position stands for the index, so the table must list numbered paths in
    // rising order from 0.
    std::vector<Member> members;

    const Shape* member(const QString& name) const;
};

struct Shape::Member {
    QString name;
    Shape shape;
};

const Shape* Shape::member(const QString& name) const {
    for (const auto& [k, v] : members)
        if (k == name)
            return &v;
    return nullptr;
}

const Shape& fieldShape() {
    // Built once, on the first call. The nodes keep pointers to the table's entries, and
    // readProfile later finds fields by those addresses, so profileFields has to return the same
    // table each time.
    static const Shape root = [] {
        Shape r;
        for (const ProfileField& f : profileFields()) {
            Shape* node = &r;
            for (const QString& segment : f.path.split(u'.')) {
                bool index = false;
                segment.toUInt(&index);
                // The kind of a node follows from the segments below it: a numeric segment makes
                // its parent an array, a name makes it an object.
                node->array = index;
                auto it = std::find_if(node->members.begin(), node->members.end(),
                                       [&](const auto& m) { return m.name == segment; });
                if (it == node->members.end()) {
                    node->members.push_back({segment, Shape()});
                    // push_back may have moved the members, so the iterator is taken again before
                    // node points at the new one.
                    it = node->members.end() - 1;
                }
                node = &it->shape;
            }
            node->field = &f;
        }
        return r;
    }();
    return root;
}

QString kindName(const Shape& s) {
    return s.array ? Tr::tr("%1个数字").arg(s.members.size()) : Tr::tr("对象");
}

// A value met in the file, with its field and the object around it, which put needs because some
// values are read according to their neighbours.
struct Found {
    const ProfileField* field;
    QJsonValue value;
    QJsonObject parent;
};

// Walks the file's value at path against its shape: every field found, every other member
// named as unknown, every wrong shape named with what the file holds.
void walk(const QString& path, const QJsonValue& v, const QJsonObject& parent, const Shape& shape,
          std::vector<Found>& found, QStringList& unknown, QStringList& errors) {
    // The end of a path: the value's type is not judged here but later by the field's put. Only a
    // NUL character is refused at once.
    if (shape.field) {
        if (v.isString() && v.toString().contains(QChar(0)))
            errors << fieldError(path, Tr::tr("字符串中含有NUL字符"));
        else
            found.push_back({shape.field, v, parent});
        return;
    }
    if (shape.array) {
        if (!v.isArray()) {
            errors << fieldError(path, Tr::tr("应为%1%2").arg(kindName(shape), reasons::found(v)));
            return;
        }
        const QJsonArray a = v.toArray();
        // The count must match exactly, which also keeps shape.members[i] below within its bounds.
        if (a.size() != qsizetype(shape.members.size())) {
            errors << fieldError(
                path, Tr::tr("应为%1个数字，文件中为%2个").arg(shape.members.size()).arg(a.size()));
            return;
        }
        // The items get the parent of the array, not the array itself, so even in nested arrays a
        // field still sees the nearest enclosing object.
        for (qsizetype i = 0; i < a.size(); ++i)
            walk(path + u'.' + QString::number(i), a.at(i), parent, shape.members[i].shape, found,
                 unknown, errors);
        return;
    }
    if (!v.isObject()) {
        errors << fieldError(path, Tr::tr("应为对象") + reasons::found(v));
        return;
    }
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString child = path + u'.' + it.key();
        // An unknown member does not stop the walk; the names are collected so that one message
        // can list them together.
        if (const Shape* s = shape.member(it.key()))
            walk(child, it.value(), o, *s, found, unknown, errors);
        else
            unknown << quoted(child);
    }
}

// Checked on a device whose optional groups are all on: whether a text is written then
// depends on the device's own state only when the file leaves its group's box out.
DeviceSnapshot permissive() {
    DeviceSnapshot s;
    s.packets.apnEnabled = true;
    for (PacketGroup* g :
         {&s.packets.login, &s.packets.heartbeat, &s.packets.header, &s.packets.answer})
        g->enabled = true;
    return s;
}

QString refusedValue(const QString& path, const QString& reason, const QJsonValue& v) {
    return fieldError(path, Tr::tr("%1（%2）").arg(reason, quoted(jsonText(v))));
}

} // namespace

// Works in stages and returns at the end of a stage that found errors: encoding and syntax,
// repeated keys, format and version, then the fields, and last the conflicts between them. Each
// stage relies on the ones before it, so their order matters.
std::variant<Profile, QStringList> readProfile(const QByteArray& json) {
    if (looksUtf16(json))
        return QStringList{Tr::tr("文件是UTF-16编码，应为UTF-8")};
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringList{Tr::tr("不是有效的JSON（第%1字节：%2）")
                               .arg(parseError.offset)
                               .arg(parseError.errorString())};
    if (!doc.isObject())
        return QStringList{Tr::tr("不是配置文件：应为JSON对象")};
    QStringList errors;
    // Runs only after the parse succeeded, because the scan expects valid JSON with its brackets
    // in balance.
    for (const QString& path : duplicateKeys(json))
        errors << fieldError(quoted(path), Tr::tr("键重复出现"));
    if (!errors.isEmpty())
        return listed(errors);
    const QJsonObject root = doc.object();
    if (root.value(kFormatKey).toString() != QLatin1String(kProfileFormat))
        return QStringList{fieldError(kFormatKey, Tr::tr("应为 \"%1\"").arg(kProfileFormat))};
    const auto version = integral(root.value(kVersionKey));
    if (!version || *version < 1)
        return QStringList{fieldError(kVersionKey, Tr::tr("应为正整数"))};
    // A version from 1 up to the program's own is read; a higher one is refused before its fields
    // are looked at.
    if (*version > kProfileVersion)
        return QStringList{
            fieldError(kVersionKey,
                       Tr::tr("版本%1比本程序能读的版本%2新").arg(*version).arg(kProfileVersion))};

    Profile p;
    // From here on errors are collected instead of returned at once, so the user sees the problems
    // of all fields together.
    if (const auto e = readSource(root.value(kTakenKey), p.source))
        errors << *e;

    std::vector<Found> found;
    QStringList unknown;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == kFormatKey || it.key() == kVersionKey || it.key() == kTakenKey)
            continue;
        if (const Shape* page = fieldShape().member(it.key()))
            walk(it.key(), it.value(), root, *page, found, unknown, errors);
        else
            unknown << quoted(it.key());
    }
    if (!unknown.isEmpty())
        errors << Tr::tr("未知字段：%1").arg(listed(unknown).join(Tr::tr("、")));

    // The walk found the fields in the order of QJsonObject, which sorts its keys. This map lets
    // the next loop visit them in the table's order instead. It points into found, which must not
    // grow after this.
    std::map<const ProfileField*, const Found*> byField;
    for (const Found& f : found)
        byField.emplace(f.field, &f);
    // Serves only to let put check each value; the snapshot itself is thrown away, and the
    // accepted values go into the profile with their parents.
    DeviceSnapshot merged;
    for (const ProfileField& f : profileFields()) {
        const auto it = byField.find(&f);
        if (it == byField.end())
            continue;
        if (const auto reason = f.put(merged, it->second->value, it->second->parent))
            errors << refusedValue(f.path, *reason, it->second->value);
        else
            p.values.push_back({&f, it->second->value, it->second->parent});
    }
    if (!errors.isEmpty())
        return listed(errors);
    // Comes after every value was accepted, since conflicts ignores what put returns.
    errors = conflicts(permissive(), p);
    if (!errors.isEmpty())
        return listed(errors);
    return p;
}

// Makes one unit's profile from a template: the given values replace the template's, template
// fields that share their bytes follow along, and the result passes the same conflict check as a
// file.
std::variant<Profile, QStringList> withValues(const Profile& base, const FieldOverrides& values) {
    QStringList errors;
    std::vector<ProfileValue> given;
    for (const auto& [path, value] : values) {
        const ProfileField* f = findProfileField(path);
        // A representation field cannot be overridden and is reported like a path that does not
        // exist.
        if (!f || f->representation) {
            errors << fieldError(quoted(path), Tr::tr("未知字段"));
            continue;
        }
        // A packet text is read as its group in the template has it (text or hex).
        QJsonObject parent;
        // The path without its last segment: "server.station" gives "server".
        const QString group = path.section(u'.', 0, -2);
        // If the template has no field of that group, the parent stays an empty object and put
        // judges the value without it.
        for (const ProfileValue& v : base.values)
            if (v.field->path.section(u'.', 0, -2) == group)
                parent = v.parent;
        // A fresh snapshot for each value, so the check does not depend on the other values given.
        DeviceSnapshot scratch;
        if (value.isString() && value.toString().contains(QChar(0)))
            errors << fieldError(path, Tr::tr("字符串中含有NUL字符"));
        else if (const auto reason = f->put(scratch, value, parent))
            errors << refusedValue(path, *reason, value);
        else
            given.push_back({f, value, parent});
    }
    if (!errors.isEmpty())
        return listed(errors);

    // The template's fields that write the same bytes as a given value take what it writes
    // there: a unit's station is also the template's server.station.
    const auto isGiven = [&](const ProfileField* f) {
        return std::any_of(given.begin(), given.end(),
                           [f](const ProfileValue& g) { return g.field == f; });
    };
    // The template's values go in first and the given ones after them, so a given value wins where
    // both write the same place.
    DeviceSnapshot unit;
    for (const ProfileValue& v : base.values)
        if (!isGiven(v.field))
            v.field->put(unit, v.value, v.parent);
    for (const ProfileValue& g : given)
        g.field->put(unit, g.value, g.parent);
    Profile p;
    p.source = base.source;
    // Going through the table keeps the result in its order, whatever the order of the given
    // values. A field in neither list is left out.
    for (const ProfileField& f : profileFields()) {
        const auto g = std::find_if(given.begin(), given.end(),
                                    [&](const ProfileValue& v) { return v.field == &f; });
        if (g != given.end()) {
            p.values.push_back(*g);
            continue;
        }
        const auto b = std::find_if(base.values.begin(), base.values.end(),
                                    [&](const ProfileValue& v) { return v.field == &f; });
        if (b == base.values.end())
            continue;
        ProfileValue v = *b;
        // Different keys mean that a given value changed what this field reads, so the field takes
        // the new reading: a template station of 1 becomes 7 when the unit's is 7. With equal keys
        // the template's own spelling is kept.
        if (!f.representation && f.keyOf(p.alone(v)) != f.keyOf(unit))
            v.value = f.get(unit);
        p.values.push_back(v);
    }
    // Still needed after the step above, because two given values can contradict each other.
    errors = conflicts(permissive(), p);
    if (!errors.isEmpty())
        return listed(errors);
    return p;
}

// An empty list means the profile suits the device. The LAN test is made on every call, the model
// test only when checkModel is set and the profile names the device it was taken from.
QStringList profileMismatch(const Profile& profile, const DeviceIdentity& device, bool checkModel) {
    QStringList out;
    if (profile.hasPage(QStringLiteral("lan")) && !PageSet::of(device).has(u"lan"))
        out << Tr::tr("lan：此设备（%1）没有LAN网口").arg(device.mcuVersion);
    if (checkModel && !profile.source.mcu.isEmpty() &&
        modelCode(profile.source.mcu) != modelCode(device.mcuVersion))
        out << Tr::tr("taken.mcu：配置取自%1，设备是%2").arg(profile.source.mcu, device.mcuVersion);
    return out;
}

// Writes the whole profile over base in simulated memory and compares what each field reads back
// with what it means alone. Two fields that share bytes but agree pass; where they disagree, a
// field whose value was lost is reported. Representation fields are not reported themselves, but
// they take part in the write.
QStringList conflicts(const DeviceSnapshot& base, const Profile& profile) {
    QStringList errors;
    const DeviceSnapshot written = afterWrite(overlay(base, profile));
    for (const ProfileValue& v : profile.values) {
        if (v.field->representation)
            continue;
        const QJsonValue wanted = v.field->keyOf(profile.alone(v));
        if (wanted == v.field->keyOf(written))
            continue;
        // The other field: the one that, written with this one alone, changes it.
        QString other;
        for (const ProfileValue& w : profile.values) {
            if (w.field == v.field)
                continue;
            // Only the two fields are put on base, in the profile's order as in the full write, so
            // the same one of them comes last.
            DeviceSnapshot pair = base;
            for (const ProfileValue& x : profile.values)
                if (x.field == v.field || x.field == w.field)
                    x.field->put(pair, x.value, x.parent);
            // If no single field brings the change about, other stays empty and the message names
            // none.
            if (v.field->keyOf(afterWrite(pair)) != wanted) {
                other = w.field->path;
                break;
            }
        }
        const QString readBack = quoted(jsonText(v.field->get(written)));
        errors << fieldError(
            v.field->path,
            other.isEmpty()
                ? Tr::tr("与文件中写同一处的其他字段不一致（写入后读回 %1）").arg(readBack)
                : Tr::tr("与文件中写同一处的 %1 不一致（写入后读回 %2）").arg(other, readBack));
    }
    return errors;
}

// Works on a copy of device; a field the profile does not mention keeps the device's value.
DeviceSnapshot overlay(const DeviceSnapshot& device, const Profile& profile) {
    DeviceSnapshot s = device;
    for (const ProfileValue& v : profile.values)
        v.field->put(s, v.value, v.parent);
    return s;
}

std::vector<FieldDifference> differences(const DeviceSnapshot& device, const Profile& profile) {
    std::vector<FieldDifference> out;
    for (const ProfileValue& v : profile.values) {
        if (v.field->representation)
            continue;
        // The keys are compared, not the values as written, so a different spelling with the same
        // key is no difference. The entry still shows the device's value and the file's own.
        if (v.field->keyOf(device) != v.field->keyOf(profile.alone(v)))
            out.push_back({v.field->path, v.field->get(device), v.value});
    }
    return out;
}

// Plays a write and the read after it without a device: the ranges go into one buffer per area,
// and the blocks are decoded from there. What does not survive the encoding is therefore missing
// from the result too.
DeviceSnapshot afterWrite(const DeviceSnapshot& values) {
    std::map<Area, QByteArray> memory;
    for (const WriteRange& w : writeRanges(values, PageSet::every())) {
        QByteArray& m = memory[w.area];
        // 0x10000 bytes, as many as a 16-bit address can reach, so a range's offset can be used
        // directly as an index.
        if (m.isEmpty())
            m = QByteArray(0x10000, '\0');
        m.replace(w.offset, w.bytes.size(), w.bytes);
    }
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(PageSet::every())) {
        // An area no range wrote has an empty buffer, which cannot be sliced; its decoder gets an
        // empty view instead.
        const QByteArray& m = memory[r.area];
        r.decode(s, m.isEmpty() ? QByteArrayView() : QByteArrayView(m).sliced(r.offset, r.length));
    }
    return s;
}

// Text from a table cell has no type, so the field decides: if it accepts the string, the text
// stays as typed. Otherwise the text is tried as a JSON scalar, so "5" becomes the number 5.
QJsonValue cellValue(const ProfileField& field, const QString& text) {
    DeviceSnapshot scratch;
    const QJsonObject noParent;
    if (!field.put(scratch, text, noParent))
        return text;
    QJsonParseError e;
    // The brackets make a bare scalar parseable. A cell such as "1,2" would parse as two items, so
    // the size is checked, and the text is returned unchanged.
    const QJsonDocument d = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &e);
    if (e.error == QJsonParseError::NoError && d.array().size() == 1 &&
        !d.array().at(0).isObject() && !d.array().at(0).isArray())
        return d.array().at(0);
    return text;
}

} // namespace velqo
