#include "numeric_edit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqo;

TEST(FieldValidator, AcceptsOnlyDigitsThatFit) {
    const struct {
        quint32 max;
        const char16_t* text;
        QValidator::State state;
    } cases[] = {
        {65535, u"", QValidator::Acceptable},
        {65535, u"0", QValidator::Acceptable},
        {65535, u"65535", QValidator::Acceptable},
        {65535, u"0065535", QValidator::Acceptable},
        {65535, u"65536", QValidator::Invalid},
        {65535, u"70000", QValidator::Invalid},
        {65535, u"-1", QValidator::Invalid},
        {65535, u"+1", QValidator::Invalid},
        {65535, u" 1", QValidator::Invalid},
        {65535, u"12a", QValidator::Invalid},
        {65535, u"\u0661\u0662", QValidator::Invalid}, // Arabic-Indic digits
        {65535, u"\uff11", QValidator::Invalid},       // full-width 1
        {255, u"255", QValidator::Acceptable},
        {255, u"256", QValidator::Invalid},
        {0xFFFFFFFF, u"4294967295", QValidator::Acceptable},
        {0xFFFFFFFF, u"4294967296", QValidator::Invalid},
        {0xFFFFFFFF, u"99999999999999999999999999", QValidator::Invalid},
    };
    for (const auto& c : cases) {
        const FieldValidator v(c.max);
        QString text = QString::fromUtf16(c.text);
        int pos = int(text.size());
        EXPECT_EQ(v.validate(text, pos), c.state) << c.max << " \"" << text.toStdString() << '"';
    }
}

TEST(NumericEdit, TypingStopsAtTheFieldLimit) {
    const struct {
        quint32 max;
        const char* typed;
        const char* shown;
    } cases[] = {
        {65535, "70000", "7000"}, // the fifth digit would not fit 16 bits
        {65535, "65535", "65535"}, {65535, "65536", "6553"}, {65535, "8a0-", "80"},
        {255, "2560", "250"}, // the 6 would make 256 and is refused; the 0 then fits
    };
    for (const auto& c : cases) {
        QLineEdit edit;
        makeNumericEdit(&edit, c.max);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
    }
}

TEST(NumericEdit, PastedTextThatDoesNotFitIsRefused) {
    QLineEdit edit;
    makeNumericEdit(&edit, 65535);
    edit.insert(QStringLiteral("123"));
    edit.insert(QStringLiteral("4x"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    edit.insert(QStringLiteral("99"));
    EXPECT_EQ(edit.text(), QStringLiteral("12399"));
    edit.insert(QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("12399"));
}
