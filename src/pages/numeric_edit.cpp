#include "numeric_edit.h"

#include <QLineEdit>

namespace velqo {

FieldValidator::FieldValidator(quint32 max, QObject* parent) : QValidator(parent), max_(max) {}

QValidator::State FieldValidator::validate(QString& input, int& /*pos*/) const {
    quint64 value = 0;
    for (const QChar c : std::as_const(input)) {
        // QChar::isDigit() would also pass other scripts' digits, which atoi does not read.
        if (c < u'0' || c > u'9') return Invalid;
        value = value * 10 + (c.unicode() - u'0');
        if (value > max_) return Invalid;
    }
    return Acceptable;
}

void makeNumericEdit(QLineEdit* edit, quint32 max) {
    edit->setValidator(new FieldValidator(max, edit));
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
}

} // namespace velqo
