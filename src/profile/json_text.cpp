/*
 * Builds and prints JSON whose objects keep the order their members were added in, and finds keys
 * given twice in a text. A value is a tree: a node is a scalar, an object or an array by its kind,
 * and insert, append and at change that kind as they need. One recursive writer prints both the
 * compact and the indented form. The duplicate scan is separate from the tree and works on the raw
 * bytes, because a parsed document no longer shows the repeat.
 */
#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace velqo {

// An undefined value, such as that of a missing member, is stored as null, since JSON has no text
// for undefined.
OrderedJson::OrderedJson(const QJsonValue& v) : scalar_(v.isUndefined() ? QJsonValue::Null : v) {}

OrderedJson::OrderedJson(std::initializer_list<std::pair<QString, OrderedJson>> members)
    : kind_(Kind::Object) {
    // Goes through insert, so a key listed twice keeps its first place and takes the last value.
    for (const auto& [k, v] : members)
        insert(k, v);
}

OrderedJson OrderedJson::object() {
    OrderedJson o;
    o.kind_ = Kind::Object;
    return o;
}

OrderedJson OrderedJson::array() {
    OrderedJson a;
    a.kind_ = Kind::Array;
    return a;
}

void OrderedJson::insert(const QString& key, OrderedJson value) {
    kind_ = Kind::Object;
    for (auto& m : members_)
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    members_.emplace_back(key, std::move(value));
}

void OrderedJson::append(OrderedJson value) {
    kind_ = Kind::Array;
    items_.push_back(std::move(value));
}

void OrderedJson::merge(const OrderedJson& other) {
    for (const auto& [k, v] : other.members_)
        insert(k, v);
}

// Walks down one segment at a time. On a null value the segments "a", "2" make an object whose a
// is an array of three nulls, and return the third. The reference points into vectors, so a later
// insert, append or at on the same tree can invalidate it.
OrderedJson& OrderedJson::at(const QStringList& segments) {
    OrderedJson* node = this;
    for (const QString& segment : segments) {
        bool index = false;
        const int i = segment.toInt(&index);
        if (index && i >= 0) {
            node->kind_ = Kind::Array;
            while (int(node->items_.size()) <= i)
                node->items_.emplace_back();
            node = &node->items_[i];
            continue;
        }
        node->kind_ = Kind::Object;
        auto it = std::find_if(node->members_.begin(), node->members_.end(),
                               [&](const auto& m) { return m.first == segment; });
        if (it == node->members_.end()) {
            node->members_.emplace_back(segment, OrderedJson());
            // emplace_back may have moved the members, so the iterator is taken afresh.
            it = node->members_.end() - 1;
        }
        node = &it->second;
    }
    return *node;
}

QByteArray jsonScalar(const QJsonValue& v) {
    // The value is wrapped in an array because a QJsonDocument holds an array or an object at its
    // top; the brackets are then cut off, so [5] gives 5.
    const QByteArray t = QJsonDocument(QJsonArray{v.isUndefined() ? QJsonValue::Null : v})
                             .toJson(QJsonDocument::Compact);
    return t.mid(1, t.size() - 2);
}

void OrderedJson::write(QByteArray& out, int depth, bool indent) const {
    const auto newline = [&](int d) {
        if (indent)
            out += '\n' + QByteArray(4 * d, ' ');
    };
    if (kind_ == Kind::Scalar) {
        out += jsonScalar(scalar_);
        return;
    }
    const bool object = kind_ == Kind::Object;
    const size_t count = object ? members_.size() : items_.size();
    out += object ? '{' : '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        newline(depth + 1);
        if (object) {
            out += jsonScalar(members_[i].first);
            out += indent ? ": " : ":";
            members_[i].second.write(out, depth + 1, indent);
        } else {
            items_[i].write(out, depth + 1, indent);
        }
    }
    // An empty object or array stays on one line as {} or [].
    if (count > 0)
        newline(depth);
    out += object ? '}' : ']';
}

QByteArray OrderedJson::compact() const {
    QByteArray out;
    write(out, 0, false);
    return out;
}

QByteArray OrderedJson::indented() const {
    QByteArray out;
    write(out, 0, true);
    return out + '\n';
}

namespace {

// A JSON string at text[i] (its opening quote) decoded; i ends past its closing quote.
QString scanString(const QByteArray& text, qsizetype& i) {
    QByteArray raw;
    // The byte after a backslash is copied along with it, so an escaped quote does not end the
    // string.
    for (++i; i < text.size() && text[i] != '"'; ++i) {
        raw += text[i];
        if (text[i] == '\\' && i + 1 < text.size())
            raw += text[++i];
    }
    ++i;
    // The escapes decoded as the parser decodes them; keys are short.
    const QJsonDocument d = QJsonDocument::fromJson("[\"" + raw + "\"]");
    return d.array().at(0).toString();
}

struct Frame {
    bool object;
    QString path;
    QSet<QString> keys;
    QString key; // the member whose value comes next
    int index = 0;
};

} // namespace

// For {"a":{"b":1,"b":2}} the result is a.b. A key given three times is listed twice.
QStringList duplicateKeys(const QByteArray& text) {
    QStringList out;
    std::vector<Frame> stack;
    bool expectKey = false;
    const auto childPath = [&]() -> QString {
        if (stack.empty())
            return {};
        const Frame& f = stack.back();
        const QString name = f.object ? f.key : QString::number(f.index);
        return f.path.isEmpty() ? name : f.path + u'.' + name;
    };
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i];
        switch (c) {
        case '{':
        case '[':
            // childPath reads the parent's frame, so it has to run before the new frame is pushed.
            stack.push_back({c == '{', childPath(), {}, {}, 0});
            expectKey = c == '{';
            ++i;
            break;
        case '}':
        case ']':
            stack.pop_back();
            expectKey = false;
            ++i;
            break;
        case ',':
            if (!stack.empty()) {
                expectKey = stack.back().object;
                ++stack.back().index;
            }
            ++i;
            break;
        case '"': {
            // String values are scanned too, so a brace or comma inside one is not taken for
            // structure.
            const QString s = scanString(text, i);
            if (expectKey && !stack.empty()) {
                Frame& f = stack.back();
                // Set before the check, since childPath builds the reported path from it.
                f.key = s;
                if (f.keys.contains(s))
                    out << childPath();
                f.keys.insert(s);
                expectKey = false;
            }
            break;
        }
        default:
            ++i;
        }
    }
    return out;
}

} // namespace velqo
