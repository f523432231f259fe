#include "numeric_edit.h"

#include "recording_notifier.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqo;

TEST(DigitsValidator, TakesAsciiDigitsOnly) {
    const struct {
        const char16_t* text;
        QValidator::State state;
    } cases[] = {
        {u"", QValidator::Acceptable},       {u"0065535", QValidator::Acceptable},
        {u"99999999999", QValidator::Acceptable}, // the bound is the rule's, not the typing's
        {u"-1", QValidator::Invalid},        {u"+1", QValidator::Invalid},
        {u" 1", QValidator::Invalid},        {u"12a", QValidator::Invalid},
        {u"\u0661\u0662", QValidator::Invalid}, // Arabic-Indic digits
        {u"\uff11", QValidator::Invalid},       // full-width 1
    };
    const DigitsValidator v;
    for (const auto& c : cases) {
        QString text = QString::fromUtf16(c.text);
        int pos = int(text.size());
        EXPECT_EQ(v.validate(text, pos), c.state) << '"' << text.toStdString() << '"';
    }
}

TEST(NumberValue, ReadsAsAtoiWithoutWrapping) {
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {
        {"", 0},          {"65535", 65535},  {" \t12x", 12},  {"-7", -7},     {"+3", 3},
        {"abc", 0},       {"0070", 70},      {"4294967296", 4294967296LL},
        {"99999999999999999999999", std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Typed keys, the text left, and the warnings shown.
TEST(BoundRule, AValuePastTheBoundIsRefusedWithAWarningAndTheLastGoodTextStays) {
    const struct {
        qint64 max;
        const char* typed;
        const char* shown;
        int warnings;
    } cases[] = {
        {65535, "70000", "7000", 1}, // the fifth digit would pass 65535
        {65535, "65535", "65535", 0},
        {65535, "65536", "6553", 1},
        {65535, "8a0-", "80", 0}, // not digits: never typed, no warning
        {255, "2560", "250", 1},  // the 6 is refused; the 0 then fits
        {2147483647, "21474836479", "2147483647", 1},
    };
    for (const auto& c : cases) {
        velqo::test::RecordingNotifier notifier;
        QLineEdit edit;
        makeNumericEdit(&edit, c.max, notifier);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.typed;
        ASSERT_EQ(int(notifier.messages.size()), c.warnings) << c.typed;
        for (const Message& m : notifier.messages) {
            EXPECT_EQ(m.title, QStringLiteral("警告"));
            EXPECT_EQ(m.text, QStringLiteral("当前值不允许超过%1！").arg(c.max));
            EXPECT_EQ(m.icon, Message::Icon::Warning);
        }
    }
}

TEST(BoundRule, PastedAndSetTextsFollowTheSameRule) {
    velqo::test::RecordingNotifier notifier;
    QLineEdit edit;
    makeNumericEdit(&edit, 65535, notifier, QStringLiteral("站点号不允许大于65535。"));
    edit.insert(QStringLiteral("123"));
    edit.insert(QStringLiteral("4x")); // not digits: the validator refuses it silently
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_TRUE(notifier.messages.empty());
    edit.insert(QStringLiteral("999")); // 123999: past the bound
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("站点号不允许大于65535。"));
    edit.setText(QStringLiteral("70000")); // a program's text is held to the bound too
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(notifier.messages.size(), 2u);
    edit.setText(QStringLiteral("65535"));
    EXPECT_EQ(edit.text(), QStringLiteral("65535"));
}
