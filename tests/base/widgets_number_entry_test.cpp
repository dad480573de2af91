// The number validator in a line edit, offscreen: blanks, tabs and line breaks around a pasted
// value go wherever in the text it is pasted; whitespace inside it, or pasted or typed alone, is
// refused like any other character a number cannot hold.
#include "base/widgets/WKInputValidators.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using namespace Qt::Literals::StringLiterals;

struct EntryPaste {
    const char* name;
    QString before;
    int selStart, selLength; ///< the selection the paste replaces (length 0: the caret)
    QString pasted;
    QString after;
    int caret; ///< where the caret ends; -1: the paste is refused, the text stays
};

TEST(NumberEntryPaste, BlanksAroundThePastedValueGoWhereverItGoesIn)
{
    const EntryPaste cases[] = {
        { "spreadsheet_cell_over_the_whole_text", u"3000"_s, 0, 4, u"4400\r\n"_s, u"4400"_s, 4 },
        { "blanks_around_into_an_empty_entry", QString(), 0, 0, u" 4400 "_s, u"4400"_s, 4 },
        { "behind_the_text", u"12"_s, 2, 0, u"\t34\r\n"_s, u"1234"_s, 4 },
        { "before_the_text", u"12"_s, 0, 0, u" 9 "_s, u"912"_s, 1 },
        { "over_a_selection_in_the_middle", u"123"_s, 1, 1, u"\n5\n"_s, u"153"_s, 2 },
        { "same_digits_around_it", u"44"_s, 1, 0, u" 4 "_s, u"444"_s, 2 },
        { "no_break_space_and_decimal_comma", u"0"_s, 0, 1, u"\u00a01,15\u00a0"_s, u"1,15"_s, 4 },
        { "blank_inside_the_value", u"12"_s, 2, 0, u" 3 4 "_s, u"12"_s, -1 },
        { "blank_inside_a_padded_value", u"3000"_s, 0, 4, u" 4 400\r\n"_s, u"3000"_s, -1 },
        { "only_whitespace_over_the_text", u"3000"_s, 0, 4, u" \r\n"_s, u"3000"_s, -1 },
        { "second_separator", u"1,5"_s, 3, 0, u" ,5 "_s, u"1,5"_s, -1 },
        { "sign_with_blanks", u"3000"_s, 0, 4, u" -5 "_s, u"3000"_s, -1 },
        // The text before and after the selection tells nothing of where the paste went in: its
        // own digits next to the selection must not pass for text that was there before.
        { "padded_over_a_selection_inside", u"1234"_s, 1, 2, u" 56 "_s, u"1564"_s, 3 },
        { "padded_with_the_selected_digits", u"1234"_s, 1, 2, u" 23\t"_s, u"1234"_s, 3 },
        { "blank_inside_over_a_selection_of_the_same_digits", u"1234"_s, 1, 2, u"2 5"_s, u"1234"_s, -1 },
        { "blank_inside_over_a_selection_at_the_end", u"15"_s, 1, 1, u"5 5"_s, u"15"_s, -1 },
        { "blank_inside_over_the_first_digit", u"15"_s, 0, 1, u"1 1"_s, u"15"_s, -1 },
    };
    for (const EntryPaste& c : cases) {
        QLineEdit edit(c.before);
        edit.setValidator(new TWKNumberValidator(TWKNumberValidator::Decimal, 15, &edit));
        edit.show();
        if (c.selLength > 0)
            edit.setSelection(c.selStart, c.selLength);
        else
            edit.setCursorPosition(c.selStart);
        QApplication::clipboard()->setText(c.pasted);
        edit.paste();
        EXPECT_EQ(edit.text(), c.after) << c.name;
        if (c.caret >= 0) {
            EXPECT_EQ(edit.cursorPosition(), c.caret) << c.name;
        }
    }
}

// A blank or tab typed into a number changes nothing, also over a selection; digits after it are
// taken as before.
TEST(NumberEntryPaste, WhitespaceTypedAloneIsRefused)
{
    QLineEdit edit(u"4400"_s);
    edit.setValidator(new TWKNumberValidator(TWKNumberValidator::Whole, 4, &edit));
    edit.show();
    const auto type = [&edit](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
    };
    edit.setCursorPosition(2);
    type(Qt::Key_Space, u" "_s);
    EXPECT_EQ(edit.text(), u"4400"_s);
    EXPECT_EQ(edit.cursorPosition(), 2);
    edit.setSelection(1, 2);
    type(Qt::Key_Space, u" "_s);
    EXPECT_EQ(edit.text(), u"4400"_s);
    edit.setSelection(0, 4);
    type(Qt::Key_7, u"7"_s);
    EXPECT_EQ(edit.text(), u"7"_s);
}

// Selected with Shift+arrows and pasted with Ctrl+V: a refused paste leaves the text and its
// selection as they were, so the next paste replaces the same digits; after a text set by the
// program a paste goes in where the caret then stands.
TEST(NumberEntryPaste, PastesOverAKeyboardSelectionGoInWhereItStands)
{
    QLineEdit edit(u"1234"_s);
    edit.setValidator(new TWKNumberValidator(TWKNumberValidator::Decimal, 15, &edit));
    edit.show();
    const auto key = [&edit](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&edit, &press);
    };
    const auto paste = [&key](const QString& text) {
        QApplication::clipboard()->setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
    };
    edit.setCursorPosition(3);
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(edit.selectedText(), u"23"_s);
    paste(u"2 5"_s);
    EXPECT_EQ(edit.text(), u"1234"_s);
    EXPECT_EQ(edit.selectedText(), u"23"_s);
    paste(u" 56\r\n"_s);
    EXPECT_EQ(edit.text(), u"1564"_s);
    EXPECT_EQ(edit.cursorPosition(), 3);

    edit.setText(u"15"_s);
    paste(u"5 5"_s);
    EXPECT_EQ(edit.text(), u"15"_s);
    paste(u" 5 "_s);
    EXPECT_EQ(edit.text(), u"155"_s);
    EXPECT_EQ(edit.cursorPosition(), 3);
    key(Qt::Key_Home, Qt::NoModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    paste(u"\t9\t"_s);
    EXPECT_EQ(edit.text(), u"955"_s);
    EXPECT_EQ(edit.cursorPosition(), 1);
}

} // namespace
