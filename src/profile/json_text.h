#pragma once

// JSON as people read it: objects written with their members in the order given (QJsonObject
// sorts its keys), and the check QJsonDocument cannot make (a key given twice in one object,
// of which it keeps the last).

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

namespace velqo {

// A JSON value whose objects keep their members' order.
class OrderedJson {
public:
    OrderedJson() = default; // null
    OrderedJson(const QJsonValue& v);
    OrderedJson(bool v) : OrderedJson(QJsonValue(v)) {}
    OrderedJson(int v) : OrderedJson(QJsonValue(v)) {}
    OrderedJson(qint64 v) : OrderedJson(QJsonValue(v)) {}
    OrderedJson(double v) : OrderedJson(QJsonValue(v)) {}
    OrderedJson(const QString& v) : OrderedJson(QJsonValue(v)) {}
    OrderedJson(const char* v) : OrderedJson(QJsonValue(QString::fromUtf8(v))) {}
    OrderedJson(QLatin1String v) : OrderedJson(QJsonValue(v)) {}
    // An object with these members, in this order.
    OrderedJson(std::initializer_list<std::pair<QString, OrderedJson>> members);

    static OrderedJson object();
    static OrderedJson array();

    bool isObject() const { return kind_ == Kind::Object; }
    // Adds the member at the end, or replaces the value of a member of that key where it is.
    void insert(const QString& key, OrderedJson value);
    void append(OrderedJson value);
    // Every member of other inserted, in its order.
    void merge(const OrderedJson& other);
    // The value at the dotted path under this object, made (as objects, or as arrays where a
    // segment is a number) when missing.
    OrderedJson& at(const QStringList& segments);

    QByteArray compact() const;
    // As QJsonDocument::Indented lays it out, four spaces a level.
    QByteArray indented() const;

private:
    enum class Kind { Scalar, Object, Array };
    void write(QByteArray& out, int depth, bool indent) const;

    Kind kind_ = Kind::Scalar;
    QJsonValue scalar_{QJsonValue::Null};
    std::vector<std::pair<QString, OrderedJson>> members_;
    std::vector<OrderedJson> items_;
};

// A value as JSON writes it on one line (a string quoted and escaped).
QByteArray jsonScalar(const QJsonValue& v);

// The dotted paths of the keys that appear more than once in one object of text, a valid JSON
// text. The scan is iterative and keeps one frame per open object or array.
QStringList duplicateKeys(const QByteArray& text);

} // namespace velqo
