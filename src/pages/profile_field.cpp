#include "profile_field.h"

#include "text.h"
#include "tr.h"

#include <algorithm>
#include <cmath>

namespace velqo {

namespace reasons {
QString found(const QJsonValue& v) {
    const char* kind = v.isObject()   ? QT_TRANSLATE_NOOP("velqo", "对象")
                       : v.isArray()  ? QT_TRANSLATE_NOOP("velqo", "数组")
                       : v.isString() ? QT_TRANSLATE_NOOP("velqo", "字符串")
                       : v.isDouble() ? QT_TRANSLATE_NOOP("velqo", "数字")
                       : v.isBool()   ? QT_TRANSLATE_NOOP("velqo", "布尔值")
                                      : "null";
    return Tr::tr("，文件中为%1").arg(trShown(QString::fromUtf8(kind)));
}
QString notNumber(const QJsonValue& v) {
    return v.isDouble() ? Tr::tr("应为整数") : Tr::tr("应为数字") + found(v);
}
QString outOfRange(qint64 min, qint64 max) {
    return Tr::tr("超出范围 %1..%2").arg(min).arg(max);
}
QString notFlag(const QJsonValue& v) {
    return Tr::tr("应为 true 或 false") + found(v);
}
QString notString(const QJsonValue& v) {
    return Tr::tr("应为字符串") + found(v);
}
QString notItem(const QStringList& items, const QJsonValue& v) {
    return Tr::tr("应为以下之一：%1，或 {\"code\": 0..255}%2")
        .arg(items.join(Tr::tr("、")), v.isString() || v.isDouble() ? QString() : found(v));
}
QString tooLong(int bytes, int capacity) {
    return Tr::tr("%1个字节，超过%2个字节").arg(bytes).arg(capacity);
}
QString notEncodable() {
    return Tr::tr("含有设备编码 (GBK) 无法表示的字符");
}
QString notDotted(const QJsonValue& v) {
    return Tr::tr("应为IPv4地址，如 192.168.1.10") + (v.isString() ? QString() : found(v));
}
QString notHex() {
    return Tr::tr("应为十六进制字节，如 \"01 0A FF\"");
}
QString controlCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c == 0x7F)
            return Tr::tr("第%1个字符是控制字符 U+%2，文本中不允许")
                .arg(i + 1)
                .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}
} // namespace reasons

std::optional<qint64> integral(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

bool encodable(const QString& text) {
    return fromAnsi(toAnsi(text)) == text;
}

namespace {

template <class T> const T& read(const FieldRef<T>& ref, const DeviceSnapshot& s) {
    // The accessors only name a member; reading through them changes nothing.
    return ref(const_cast<DeviceSnapshot&>(s));
}

} // namespace

ProfileField numberField(QString path, FieldRef<QString> ref, qint64 min, qint64 max) {
    return {std::move(path),
            [ref](const DeviceSnapshot& s) { return QJsonValue(qint64(atoi32(read(ref, s)))); },
            [ref, min, max](DeviceSnapshot& s, const QJsonValue& v,
                            const QJsonObject&) -> std::optional<QString> {
                const auto n = integral(v);
                if (!n)
                    return reasons::notNumber(v);
                if (*n < min || *n > max)
                    return reasons::outOfRange(min, max);
                ref(s) = QString::number(*n);
                return std::nullopt;
            }};
}

namespace {

const ListSlot* slotOf(const FieldRef<int>& ref) {
    // The slot whose member is this one: the same member of a probe snapshot.
    DeviceSnapshot probe;
    const int* member = &ref(probe);
    for (const ListSlot& l : listSlots())
        if (&l.member(probe) == member)
            return &l;
    return nullptr;
}

} // namespace

ProfileField choiceField(QString path, FieldRef<int> ref, const QStringList& items, bool numeric) {
    ProfileField f{
        std::move(path),
        [ref, items, numeric](const DeviceSnapshot& s) -> QJsonValue {
            const int i = read(ref, s);
            if (i >= 0 && i < items.size())
                return numeric ? QJsonValue(items[i].toInt()) : QJsonValue(items[i]);
            const ListSlot* l = slotOf(ref);
            if (!l)
                return QJsonValue::Null;
            const auto held = s.outsideCodes.find(l->at);
            return QJsonObject{{QStringLiteral("code"),
                                held == s.outsideCodes.end() ? l->noSelection : held->second}};
        },
        [ref, items, numeric](DeviceSnapshot& s, const QJsonValue& v,
                              const QJsonObject&) -> std::optional<QString> {
            const ListSlot* l = slotOf(ref);
            if (v.isObject() && l) {
                const QJsonObject o = v.toObject();
                const auto n = integral(o.value(QStringLiteral("code")));
                if (o.size() != 1 || !n)
                    return reasons::notItem(items, v);
                // A code is the byte the device holds.
                if (*n < 0 || *n > 0xFF)
                    return Tr::tr("代码 %1：").arg(*n) + reasons::outOfRange(0, 0xFF);
                const auto known = std::find(l->codes.begin(), l->codes.end(), quint8(*n));
                if (known != l->codes.end()) {
                    ref(s) = int(known - l->codes.begin());
                    s.outsideCodes.erase(l->at);
                } else {
                    ref(s) = kNoSelection;
                    s.outsideCodes[l->at] = quint8(*n);
                }
                return std::nullopt;
            }
            QString text;
            if (numeric) {
                if (const auto n = integral(v))
                    text = QString::number(*n);
            } else if (v.isString()) {
                text = v.toString();
            }
            const int i = text.isEmpty() ? -1 : int(items.indexOf(text));
            if (i < 0)
                return reasons::notItem(items, v);
            ref(s) = i;
            if (l)
                s.outsideCodes.erase(l->at);
            return std::nullopt;
        }};
    f.list = ref;
    f.listItems = int(items.size());
    return f;
}

ProfileField flagField(QString path, FieldRef<bool> ref) {
    return {std::move(path), [ref](const DeviceSnapshot& s) { return QJsonValue(read(ref, s)); },
            [ref](DeviceSnapshot& s, const QJsonValue& v,
                  const QJsonObject&) -> std::optional<QString> {
                if (!v.isBool())
                    return reasons::notFlag(v);
                ref(s) = v.toBool();
                return std::nullopt;
            }};
}

ProfileField tcpField(QString path, FieldRef<bool> ref) {
    static const QStringList kItems = {QStringLiteral("TCP"), QStringLiteral("UDP")};
    return {std::move(path),
            [ref](const DeviceSnapshot& s) { return QJsonValue(kItems[read(ref, s) ? 0 : 1]); },
            [ref](DeviceSnapshot& s, const QJsonValue& v,
                  const QJsonObject&) -> std::optional<QString> {
                const int i = v.isString() ? int(kItems.indexOf(v.toString())) : -1;
                if (i < 0)
                    return Tr::tr("应为以下之一：TCP、UDP") +
                           (v.isString() ? QString() : reasons::found(v));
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
                    return reasons::notDotted(v);
                ref(s) = dottedText(*addr);
                return std::nullopt;
            }};
}

std::optional<QByteArray> strictHex(const QString& text) {
    QString digits;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        if (part.size() % 2 != 0)
            return std::nullopt;
        for (QChar c : part)
            if (!isxdigit(c.toLatin1()))
                return std::nullopt;
        digits += part;
    }
    return QByteArray::fromHex(digits.toLatin1());
}

ProfileField textField(QString path, FieldRef<QString> ref, int capacity) {
    return {std::move(path),
            [ref](const DeviceSnapshot& s) {
                const QString& text = read(ref, s);
                if (!holdsRawBytes(text))
                    return QJsonValue(text);
                return QJsonValue(QJsonObject{
                    {QStringLiteral("hex"), QString::fromLatin1(toAnsi(text).toHex(' ').toUpper())}});
            },
            [ref, capacity](DeviceSnapshot& s, const QJsonValue& v,
                            const QJsonObject&) -> std::optional<QString> {
                QByteArray bytes;
                if (v.isObject()) {
                    // The bytes as they were on the device: {"hex": "81 20 41 FF"}.
                    const QJsonObject o = v.toObject();
                    const QJsonValue hex = o.value(QStringLiteral("hex"));
                    const auto raw = hex.isString() ? strictHex(hex.toString()) : std::nullopt;
                    if (o.size() != 1 || !raw)
                        return reasons::notString(v) + QStringLiteral("; ") + reasons::notHex();
                    if (raw->contains('\0'))
                        return reasons::controlCharacter(
                            QString(raw->indexOf('\0'), u' ') + QChar(u'\0'));
                    bytes = *raw;
                } else if (v.isString()) {
                    const QString text = v.toString();
                    if (const QString why = reasons::controlCharacter(text); !why.isEmpty())
                        return why;
                    if (!encodable(text))
                        return reasons::notEncodable();
                    bytes = toAnsi(text);
                } else {
                    return reasons::notString(v);
                }
                if (bytes.size() > capacity)
                    return reasons::tooLong(int(bytes.size()), capacity);
                ref(s) = fromAnsi(bytes);
                return std::nullopt;
            }};
}

ProfileField mirrored(ProfileField f, std::function<void(DeviceSnapshot&)> after) {
    f.put = [put = std::move(f.put), after = std::move(after)](
                DeviceSnapshot& s, const QJsonValue& v, const QJsonObject& parent) {
        auto refused = put(s, v, parent);
        if (!refused)
            after(s);
        return refused;
    };
    return f;
}

const std::vector<ProfileField>& profileFields() {
    static const std::vector<ProfileField> fields = [] {
        std::vector<ProfileField> f;
        addPageFields(f);
        return f;
    }();
    return fields;
}

const std::vector<ListSlot>& listSlots() {
    static const std::vector<ListSlot> all = [] {
        std::vector<ListSlot> out;
        for (const ProfileField& f : profileFields()) {
            if (!f.list)
                continue;
            // Each item encoded alone: the one byte that differs between items is the code.
            std::vector<std::vector<WriteRange>> encoded;
            for (int i = -1; i < f.listItems; ++i) {
                DeviceSnapshot s;
                f.list(s) = i;
                encoded.push_back(encodedRanges(s, PageSet::every()));
            }
            ListSlot l{f.list, {}, {}, 0};
            bool found = false;
            for (size_t r = 0; r < encoded[1].size() && !found; ++r)
                for (int b = 0; b < encoded[1][r].bytes.size() && !found; ++b)
                    if (encoded[1][r].bytes[b] != encoded[2][r].bytes[b]) {
                        l.at = {encoded[1][r].area, quint16(encoded[1][r].offset + b)};
                        found = true;
                        for (size_t i = 0; i < encoded.size(); ++i) {
                            const quint8 code = quint8(encoded[i][r].bytes[b]);
                            if (i == 0)
                                l.noSelection = code;
                            else
                                l.codes.push_back(code);
                        }
                    }
            if (found)
                out.push_back(std::move(l));
        }
        return out;
    }();
    return all;
}

const ProfileField* findProfileField(const QString& path) {
    for (const ProfileField& f : profileFields())
        if (f.path == path)
            return &f;
    return nullptr;
}

} // namespace velqo
