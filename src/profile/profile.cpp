#include "profile.h"

#include "tr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <map>

namespace velqo {

namespace {

const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kTakenKey = QStringLiteral("taken");

bool isIndex(const QString& segment) {
    bool ok = false;
    segment.toUInt(&ok);
    return ok;
}

// Puts v at the path's segments under node, making objects and arrays on the way.
void insertAt(QJsonValue& node, QStringList segments, const QJsonValue& v) {
    const QString head = segments.takeFirst();
    const bool index = isIndex(head);
    QJsonArray a = node.toArray();
    QJsonObject o = node.toObject();
    if (index)
        while (a.size() <= head.toInt())
            a.append(QJsonValue::Null);
    QJsonValue child = index ? a.at(head.toInt()) : o.value(head);
    if (segments.isEmpty())
        child = v;
    else
        insertAt(child, segments, v);
    if (index) {
        a.replace(head.toInt(), child);
        node = a;
    } else {
        o.insert(head, child);
        node = o;
    }
}

struct Leaf {
    QString path;
    QJsonValue value;
    QJsonObject parent;
};

// Every value under node that is neither an object nor an array, with its dotted path.
void collectLeaves(const QString& path, const QJsonValue& node, const QJsonObject& parent,
                   std::vector<Leaf>& out) {
    if (node.isObject()) {
        const QJsonObject o = node.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            collectLeaves(path + u'.' + it.key(), it.value(), o, out);
    } else if (node.isArray()) {
        const QJsonArray a = node.toArray();
        for (int i = 0; i < a.size(); ++i)
            collectLeaves(path + u'.' + QString::number(i), a.at(i), parent, out);
    } else {
        out.push_back({path, node, parent});
    }
}

QString fieldError(const QString& path, const QString& reason) {
    return Tr::tr("%1：%2").arg(path, reason);
}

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
        QString* text = k == u"at"             ? &s.at
                        : k == u"mcu"          ? &s.mcu
                        : k == u"user_program" ? &s.userProgram
                        : k == u"mac"          ? &s.mac
                                               : nullptr;
        if (!text)
            return fieldError(path, Tr::tr("未知字段"));
        if (!v.isString())
            return fieldError(path, reasons::notString());
        *text = v.toString();
    }
    return std::nullopt;
}

} // namespace

QString jsonText(const QJsonValue& v) {
    const QJsonValue value = v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    const QByteArray t = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(t.mid(1, t.size() - 2));
}

bool Profile::hasPage(const QString& page) const {
    for (const ProfileValue& v : values)
        if (v.field->page() == page)
            return true;
    return false;
}

DeviceSnapshot Profile::alone(const ProfileValue& v) const {
    DeviceSnapshot s;
    v.field->put(s, v.value, v.parent);
    return s;
}

QByteArray profileJson(const DeviceSnapshot& values, const ProfileSource& source, bool lan) {
    QJsonObject taken;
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
    QJsonValue root = QJsonObject{{kFormatKey, QLatin1String(kProfileFormat)},
                                  {kVersionKey, kProfileVersion},
                                  {kTakenKey, taken}};
    for (const ProfileField& f : profileFields()) {
        if (!lan && f.page() == u"lan")
            continue;
        insertAt(root, f.path.split(u'.'), f.get(values));
    }
    return QJsonDocument(root.toObject()).toJson(QJsonDocument::Indented);
}

std::variant<Profile, QStringList> readProfile(const QByteArray& json,
                                               const FieldOverrides& overrides) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringList{Tr::tr("不是有效的JSON（第%1字节：%2）")
                               .arg(parseError.offset)
                               .arg(parseError.errorString())};
    if (!doc.isObject())
        return QStringList{Tr::tr("不是配置文件：应为JSON对象")};
    QJsonValue rootValue = doc.object();
    for (const auto& [path, value] : overrides)
        insertAt(rootValue, path.split(u'.'), value);
    const QJsonObject root = rootValue.toObject();
    if (root.value(kFormatKey).toString() != QLatin1String(kProfileFormat))
        return QStringList{fieldError(kFormatKey, Tr::tr("应为 \"%1\"").arg(kProfileFormat))};
    const auto version = integral(root.value(kVersionKey));
    if (!version || *version < 1)
        return QStringList{fieldError(kVersionKey, Tr::tr("应为正整数"))};
    if (*version > kProfileVersion)
        return QStringList{
            fieldError(kVersionKey,
                       Tr::tr("版本%1比本程序能读的版本%2新").arg(*version).arg(kProfileVersion))};

    Profile p;
    QStringList errors;
    if (const auto e = readSource(root.value(kTakenKey), p.source))
        errors << *e;

    std::vector<Leaf> leaves;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == kFormatKey || it.key() == kVersionKey || it.key() == kTakenKey)
            continue;
        collectLeaves(it.key(), it.value(), root, leaves);
    }
    std::map<const ProfileField*, Leaf> byField;
    QStringList unknown;
    for (const Leaf& l : leaves) {
        if (const ProfileField* f = findProfileField(l.path))
            byField.emplace(f, l);
        else
            unknown << l.path;
    }
    if (!unknown.isEmpty())
        errors << Tr::tr("未知字段：%1").arg(unknown.join(Tr::tr("、")));

    DeviceSnapshot merged;
    for (const ProfileField& f : profileFields()) {
        const auto it = byField.find(&f);
        if (it == byField.end())
            continue;
        if (const auto reason = f.put(merged, it->second.value, it->second.parent))
            errors << fieldError(f.path,
                                 Tr::tr("%1（%2）").arg(*reason, jsonText(it->second.value)));
        else
            p.values.push_back({&f, it->second.value, it->second.parent});
    }
    if (!errors.isEmpty())
        return errors;

    // Checked on a device whose optional groups are all on: whether a text is written then
    // depends on the device's own state only when the file leaves its group's box out.
    DeviceSnapshot permissive;
    permissive.packets.apnEnabled = true;
    for (PacketGroup* g : {&permissive.packets.login, &permissive.packets.heartbeat,
                           &permissive.packets.header, &permissive.packets.answer})
        g->enabled = true;
    errors = conflicts(permissive, p);
    if (!errors.isEmpty())
        return errors;
    return p;
}

QStringList profileMismatch(const Profile& profile, const DeviceIdentity& device,
                            bool checkModel) {
    QStringList out;
    if (profile.hasPage(QStringLiteral("lan")) && !hasLanPort(device))
        out << Tr::tr("lan：此设备（%1）没有LAN网口").arg(device.mcuVersion);
    if (checkModel && !profile.source.mcu.isEmpty() &&
        modelCode(profile.source.mcu) != modelCode(device.mcuVersion))
        out << Tr::tr("taken.mcu：配置取自%1，设备是%2").arg(profile.source.mcu, device.mcuVersion);
    return out;
}

QStringList conflicts(const DeviceSnapshot& base, const Profile& profile) {
    QStringList errors;
    const DeviceSnapshot written = afterWrite(overlay(base, profile));
    for (const ProfileValue& v : profile.values) {
        if (v.field->representation)
            continue;
        if (v.field->keyOf(profile.alone(v)) != v.field->keyOf(written))
            errors << fieldError(v.field->path,
                                 Tr::tr("与文件中写同一处的其他字段不一致（写入后读回 %1）")
                                     .arg(jsonText(v.field->get(written))));
    }
    return errors;
}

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
        if (v.field->keyOf(device) != v.field->keyOf(profile.alone(v)))
            out.push_back({v.field->path, v.field->get(device), v.value});
    }
    return out;
}

DeviceSnapshot afterWrite(const DeviceSnapshot& values) {
    std::map<Area, QByteArray> memory;
    for (const WriteRange& w : writeRanges(values, true)) {
        QByteArray& m = memory[w.area];
        if (m.isEmpty())
            m = QByteArray(0x10000, '\0');
        m.replace(w.offset, w.bytes.size(), w.bytes);
    }
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(true)) {
        const QByteArray& m = memory[r.area];
        r.decode(s, m.isEmpty() ? QByteArrayView() : QByteArrayView(m).sliced(r.offset, r.length));
    }
    return s;
}

QJsonValue cellValue(const ProfileField& field, const QString& text) {
    DeviceSnapshot scratch;
    const QJsonObject noParent;
    if (!field.put(scratch, text, noParent))
        return text;
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &e);
    if (e.error == QJsonParseError::NoError && d.array().size() == 1 && !d.array().at(0).isObject() &&
        !d.array().at(0).isArray())
        return d.array().at(0);
    return text;
}

} // namespace velqo
