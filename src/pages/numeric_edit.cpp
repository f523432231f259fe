/*
 * Limits number edits in two stages: a validator refuses typed characters other than digits, and
 * BoundRule watches textChanged, which also covers texts set by code. A text past the bound is
 * replaced by the last good one and then a warning is told.
 */
#include "numeric_edit.h"
#include "outcome_texts.h"

#include "notifier.h"
#include "tr.h"

#include <QLineEdit>

#include <limits>

namespace velqo {

QValidator::State DigitsValidator::validate(QString& input, int& /*pos*/) const {
    for (const QChar c : std::as_const(input))
        if (c < u'0' || c > u'9')
            return Invalid;
    // Empty text is acceptable too, so the user can clear the edit before typing a new number.
    return Acceptable;
}

qint64 numberValue(const QString& text) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, so nothing overflows. With 922337203685477580 read so far, a 7
        // still fits and gives the maximum, while an 8 saturates; further digits then stay at the
        // maximum.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

QString boundWarning(qint64 max) {
    return Tr::tr("当前值不允许超过%1！").arg(max);
}

BoundRule::BoundRule(QLineEdit* edit, qint64 max, Notifier& notifier, QString warning)
    : QObject(edit), edit_(edit), max_(max), notifier_(notifier),
      warning_(warning.isEmpty() ? boundWarning(max) : std::move(warning)) {
    // A starting text already past the bound is not kept as good, so the first restore would empty
    // the edit.
    lastGood_ = numberValue(edit->text()) <= max_ ? edit->text() : QString();
    connect(edit, &QLineEdit::textChanged, this, &BoundRule::check);
}

void BoundRule::check() {
    if (restoring_)
        return;
    const QString text = edit_->text();
    if (numberValue(text) <= max_) {
        lastGood_ = text;
        return;
    }
    // setText below emits textChanged and re-enters check(); the flag makes that inner call return
    // at once.
    restoring_ = true;
    // setText moves the cursor to the end, so its place is put back, clamped to the restored text:
    // 655350 typed over 65535 leaves it at 5, not 6.
    const int cursor = qMin(edit_->cursorPosition(), int(lastGood_.size()));
    edit_->setText(lastGood_);
    edit_->setCursorPosition(cursor);
    restoring_ = false;
    notifier_.notify(messages::warning(warning_));
}

void markNumber(QLineEdit* edit) {
    edit->setProperty("velqoNumber", true);
}

bool holdsNumber(const QLineEdit* edit) {
    return edit->property("velqoNumber").toBool();
}

BoundRule* makeNumericEdit(QLineEdit* edit, qint64 max, Notifier& notifier, QString warning) {
    markNumber(edit);
    // The edit is the parent of both the validator and the rule, so they are deleted with it.
    edit->setValidator(new DigitsValidator(edit));
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
    return new BoundRule(edit, max, notifier, std::move(warning));
}

} // namespace velqo
