#pragma once

// Number edits. Every bounded number on every page follows one rule: a text whose value passes
// the bound shows a warning naming the bound ("当前值不允许超过65535！") and the edit goes back
// to its last good text. Nothing is cut or wrapped without the user seeing why; the device
// stores only a field's low bits, so 70000 in a 16-bit port would silently be 4464.

#include <QObject>
#include <QString>
#include <QValidator>

class QLineEdit;

namespace velqo {

class Notifier;

// Typing: the empty text and ASCII digits only (other scripts' digits are refused too, since
// atoi does not read them). The value is left to the bound rule.
class DigitsValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The value of a number text as atoi reads it (leading spaces, a sign, digits up to the first
// other character), without wrapping: saturated to the 64-bit range.
qint64 numberValue(const QString& text);

// "当前值不允许超过%1！" for max.
QString boundWarning(qint64 max);

// Keeps edit's value at most max. On a text past it (typed, pasted or set), notifies a warning
// with text warning (boundWarning(max) when empty) and restores the last text within the bound.
class BoundRule final : public QObject {
    Q_OBJECT
public:
    BoundRule(QLineEdit* edit, qint64 max, Notifier& notifier, QString warning = {});
    qint64 maximum() const { return max_; }

private:
    void check();

    QLineEdit* edit_;
    qint64 max_;
    Notifier& notifier_;
    QString warning_;
    QString lastGood_;
    bool restoring_ = false;
};

// An edit that shows a number (the window right-aligns numbers, and left-aligns addresses and
// texts: window_behaviour.h).
void markNumber(QLineEdit* edit);
bool holdsNumber(const QLineEdit* edit);

// Makes edit a digits-only edit for the values 0..max under the bound rule.
BoundRule* makeNumericEdit(QLineEdit* edit, qint64 max, Notifier& notifier, QString warning = {});

} // namespace velqo
