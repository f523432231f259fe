#pragma once

// Digits-only edits for unsigned device fields. The device stores only a field's low bits, so an
// edit accepts only text whose value fits the field: a value that cannot be written cannot be
// typed (a 16-bit port edit takes 65535 but not 70000, which would be sent as 4464).

#include <QValidator>

class QLineEdit;

namespace velqo {

// Accepts the empty text (read as 0 when the field is encoded) and ASCII digits whose value is at
// most max; leading zeros are allowed. Anything else is Invalid, so it is never typed or pasted.
class FieldValidator final : public QValidator {
    Q_OBJECT
public:
    explicit FieldValidator(quint32 max, QObject* parent = nullptr);

    quint32 maximum() const { return max_; }
    State validate(QString& input, int& pos) const override;

private:
    quint32 max_;
};

// Makes edit a digits-only edit for a field of values 0..max.
void makeNumericEdit(QLineEdit* edit, quint32 max);

} // namespace velqo
