/*
 * Drives a numeric line edit through QTest key clicks, pastes and setText, and checks which
 * characters it accepts and where the caret ends up. The fixture builds the edit with '-' and '.'
 * as its symbols and shows it. Type resets the text and the caret before typing, so each row of
 * the table starts from its own state. The defaults checked first, 9 whole digits, 4 decimal
 * places and a sign allowed, are the limits the digit cases are built on.
 */
#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include "config/CNumericEdit.h"
#include "support/TestApplication.h"

namespace {

using config::CNumericEdit;

class NumericEditTest : public testing::Test {
protected:
    // The comma expression makes the application object before the edit exists, since members are
    // built before any constructor body or SetUp runs; `edit` binds to the owned object, so
    // `field` must stay declared above it to be initialised first.
    NumericEditTest() : field((testsupport::Application(), std::make_unique<CNumericEdit>())), edit(*field) {}

    void SetUp() override
    {
        edit.SetSymbols(QLatin1Char('-'), QLatin1Char('.'));
        edit.show();
    }

    // Starts from `text` with the caret at `caret` ("end" when -1), then types.
    std::string Type(const char* text, int caret, const char* keys)
    {
        edit.setText(QString::fromLatin1(text));
        // A caret of -1 means the end of the text, for example 3 for "123".
        edit.setCursorPosition(caret < 0 ? static_cast<int>(edit.text().size()) : caret);
        QTest::keyClicks(&edit, QString::fromLatin1(keys));
        return edit.text().toStdString();
    }

    std::unique_ptr<CNumericEdit> field;
    CNumericEdit& edit;
};

TEST_F(NumericEditTest, StartsWithTheLimitsTheSettingsPagesUse)
{
    EXPECT_EQ(edit.GetMaxWholeDigits(), 9);
    EXPECT_EQ(edit.GetMaxDecimalPlaces(), 4);
    EXPECT_TRUE(edit.IsNegativeAllowed());
}

TEST_F(NumericEditTest, TypingFollowsTheSignDecimalAndDigitRules)
{
    struct Case {
        const char* name;
        const char* text;
        int caret;
        const char* keys;
        const char* expected;
        int expectedCaret;
    };
    // Each row gives the starting text, the caret (-1 for end), the keys, and the expected text
    // and caret; for example "123456789" with the caret at 2 and "00" typed has a full whole part,
    // so each digit replaces the one behind the caret, giving "120056789" with the caret at 4.
    const Case cases[] = {
        {"sign anywhere adds a leading sign", "123", -1, "-", "-123", 4},
        {"sign again removes it", "-123", -1, "-", "123", 3},
        {"sign keeps the caret on its digit", "123", 1, "-", "-123", 2},
        {"sign at the start is inserted", "123", 0, "-", "-123", 1},
        {"sign at the start of a negative steps over it", "-123", 0, "-", "-123", 1},
        {"decimal symbol is inserted", "123", 1, ".", "1.23", 2},
        {"second decimal symbol moves the caret behind the first", "1.23", 0, ".", "1.23", 2},
        {"letters and blanks are refused", "12", -1, "a b+,", "12", 2},
        {"digits fill the whole part", "", 0, "123456789", "123456789", 9},
        {"a tenth whole digit at the end is refused", "123456789", -1, "0", "123456789", 9},
        {"a full whole part overwrites behind the caret", "123456789", 2, "00", "120056789", 4},
        {"a tenth whole digit before the decimal symbol is refused", "123456789.5", 9, "7", "123456789.5", 9},
        {"decimal places are limited", "1.", -1, "123456", "1.1234", 6},
        {"a full decimal part overwrites behind the caret", "1.1234", 3, "9", "1.1934", 4},
        {"a digit typed before the sign goes behind it", "-5", 0, "1", "-15", 2},
        {"whole digits are counted without the sign", "-12345678", -1, "9", "-123456789", 10},
    };
    // All rows share one edit; Type's setText and setCursorPosition reset it, so a failing row
    // does not shift the rows after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Type(c.text, c.caret, c.keys), c.expected);
        EXPECT_EQ(edit.cursorPosition(), c.expectedCaret);
    }
}

TEST_F(NumericEditTest, TypingReplacesTheSelection)
{
    edit.setText(QStringLiteral("123456789"));
    edit.setSelection(0, 9);
    QTest::keyClicks(&edit, QStringLiteral("42"));
    EXPECT_EQ(edit.text(), QStringLiteral("42"));
}

TEST_F(NumericEditTest, RefusedCharacterLeavesTheSelectionAlone)
{
    edit.setText(QStringLiteral("123"));
    edit.setSelection(0, 3);
    // A refused character returns false and must leave the selection in place, whereas an accepted
    // one would replace it.
    EXPECT_FALSE(edit.TypeCharacter(QLatin1Char('x')));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("123"));
}

TEST_F(NumericEditTest, NoSignOrDecimalWhereTheFieldForbidsThem)
{
    edit.SetNegativeAllowed(false);
    edit.SetMaxDecimalPlaces(0);
    // With no sign allowed and zero decimal places, '-' and '.' are dropped and only the digit
    // lands.
    EXPECT_EQ(Type("12", -1, "-.3"), "123");
}

TEST_F(NumericEditTest, PasteAndSetTextAreReducedToTheNumberCharacters)
{
    QApplication::clipboard()->setText(QStringLiteral("12a3"));
    edit.clear();
    edit.paste();
    // Paste keeps only the number characters of the clipboard text and puts the caret after what
    // was inserted.
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(edit.cursorPosition(), 3);

    edit.setText(QStringLiteral("x-4.5 kB"));
    // setText filters the same way: the letter, the blank and the unit go, the sign and the
    // decimal symbol stay.
    EXPECT_EQ(edit.text(), QStringLiteral("-4.5"));

    // Ctrl+V goes the same way.
    QApplication::clipboard()->setText(QStringLiteral(" 7 "));
    edit.setText(QStringLiteral("1"));
    edit.setCursorPosition(1);
    // Ctrl+V goes through the key handler to the same filtering; the blanks around 7 are dropped
    // and it is inserted at the caret, after 1.
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("17"));
}

TEST_F(NumericEditTest, DeletingKeepsTheNumber)
{
    // No keys are typed, so this only places the caret after 1; Delete then removes the decimal
    // symbol and Backspace the 1 before it.
    EXPECT_EQ(Type("1.5", 1, ""), "1.5");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("15"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("5"));
}

TEST_F(NumericEditTest, UsesTheGivenSymbols)
{
    // Once the symbols are U+2212 and comma, '.' is no longer a number character, so setText drops
    // it from "3.25".
    edit.SetSymbols(QChar(0x2212), QLatin1Char(','));
    EXPECT_EQ(Type("3", -1, ",25"), "3,25");
    edit.setText(QStringLiteral("3.25"));
    EXPECT_EQ(edit.text(), QStringLiteral("325"));
    EXPECT_TRUE(edit.TypeCharacter(QChar(0x2212)));
    EXPECT_EQ(edit.text(), QString(QChar(0x2212)) + QStringLiteral("325"));
}

}
