// The print options offscreen: the project comment refuses what goes beyond its 100 characters
// wherever the text is typed or pasted, and the note for pages asked for whose picture is missing.
#include "AppData.h"
#include "Datasheet.h"
#include "FormPrintOptions.h"
#include "base/widgets/WKInputValidators.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

TEST(PrintOptionsComment, InsertionBeyondTheLimitIsRefusedTheTextAroundItStays)
{
    const struct {
        const char* name;
        const char* before;
        const char* after;
        int max;
        const char* kept;
        int caret;
        int maxLines = 0;
    } cases[] = {
        { "within_limit", "abc", "abXc", 4, "abXc", 4 },
        { "typed_in_the_middle_of_a_full_text", "abcd", "abXcd", 4, "abcd", 2 },
        { "typed_at_the_end_of_a_full_text", "abcd", "abcdX", 4, "abcd", 4 },
        { "paste_in_the_middle_keeps_what_fits", "abcd", "ab123cd", 6, "ab12cd", 4 },
        { "paste_over_a_selection", "abcdef", "a12345f", 6, "a1234f", 5 },
        { "same_letters_around_the_insertion", "aaaa", "aaaaaa", 5, "aaaaa", 5 },
        { "text_set_longer_than_the_limit", "", "xxxxxxxx", 5, "xxxxx", 5 },
        { "line_break_beyond_the_line_limit", "a\nb", "a\nx\nyb", 20, "a\nxb", 3, 2 },
        { "paste_of_lines_in_the_middle", "a\nb\nc", "a\nb1\n2\n3\nc", 20, "a\nb1\n2\nc", 6, 4 },
        { "text_set_with_too_many_lines", "", "1\n2\n3\n4", 20, "1\n2\n3", 5, 3 },
    };
    for (const auto& c : cases) {
        int caret = -1;
        EXPECT_EQ(LimitInsertedText(QString::fromUtf8(c.before), QString::fromUtf8(c.after), c.max, &caret, c.maxLines),
            QString::fromUtf8(c.kept))
            << c.name;
        EXPECT_EQ(caret, c.caret) << c.name;
    }
}

void key(QWidget* w, int k, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
    QApplication::sendEvent(w, &release);
}

TEST(PrintOptionsComment, TypingAndPastingInTheMiddleOfAFullCommentLosesNothing)
{
    TFormPrintOptions dialog;
    TProjectData data;
    const QString full = QString(50, u'a') + QString(50, u'b');
    data.Comment = full;
    dialog.Load(data);
    QPlainTextEdit* memo = dialog.MemoComments();
    dialog.show();
    memo->setFocus();
    const auto caretAt = [memo](int position) {
        QTextCursor c = memo->textCursor();
        c.setPosition(position);
        memo->setTextCursor(c);
    };

    // A letter typed at position 10 of the full comment is refused; the end stays.
    caretAt(10);
    key(memo, Qt::Key_X, Qt::NoModifier, u"x"_s);
    EXPECT_EQ(memo->toPlainText(), full);
    EXPECT_EQ(memo->textCursor().position(), 10);

    // Three characters deleted, five pasted at the same place: three go in, the end stays.
    for (int i = 0; i < 3; ++i)
        key(memo, Qt::Key_Delete, Qt::NoModifier, QString());
    QApplication::clipboard()->setText(u"12345"_s);
    key(memo, Qt::Key_V, Qt::ControlModifier, QString());
    const QString expected = QString(10, u'a') + u"123"_s + QString(37, u'a') + QString(50, u'b');
    EXPECT_EQ(memo->toPlainText(), expected);
    EXPECT_EQ(memo->textCursor().position(), 13);

    TProjectData stored;
    dialog.Store(stored);
    EXPECT_EQ(stored.Comment, expected);
}

TEST(PrintOptionsTexts, CharactersAPageShowsAsEmptyBoxesAreDroppedAsTheyGoIn)
{
    // Control characters and the non-characters U+FFFE and U+FFFF, pasted into the project name,
    // its number and the comment (which print in every page header and on the project page),
    // are dropped where they go in, as the DOCX and HTML writers drop them; the letters around
    // them stay in order and the caret stands behind what went in.
    const QString odd = QString(QChar(0x0001)) + u'\v' + u'\f' + QChar(0xFFFE) + QChar(0xFFFF);
    const QString lone = QString(QChar(0xD800)); // half of a surrogate pair, standing alone
    const QString pasted = u"Hal"_s + odd + u"le 3"_s + lone + u" Süd"_s;
    TFormPrintOptions dialog;
    TProjectData data;
    data.Name = u"P-"_s;
    data.No = u"N-"_s;
    data.Comment = u"C-"_s;
    dialog.Load(data);
    dialog.show();

    for (QLineEdit* edit : { dialog.EditProjekt(), dialog.EditProjektNr() }) {
        edit->setFocus();
        edit->end(false);
        QApplication::clipboard()->setText(pasted + u"!"_s);
        key(edit, Qt::Key_V, Qt::ControlModifier, QString());
        key(edit, Qt::Key_End, Qt::NoModifier, QString());
        EXPECT_EQ(edit->text().mid(2), u"Halle 3 Süd!"_s) << edit->objectName().toStdString();
    }

    QPlainTextEdit* memo = dialog.MemoComments();
    memo->setFocus();
    QTextCursor c = memo->textCursor();
    c.setPosition(1);
    memo->setTextCursor(c);
    QApplication::clipboard()->setText(pasted + u"\nZeile 2"_s);
    key(memo, Qt::Key_V, Qt::ControlModifier, QString());
    EXPECT_EQ(memo->toPlainText(), u"CHalle 3 Süd\nZeile 2-"_s); // the line break stays
    EXPECT_EQ(memo->textCursor().position(), 20);                // behind what went in

    TProjectData stored;
    dialog.Store(stored);
    EXPECT_EQ(stored.Name, u"P-Halle 3 Süd!"_s);
    EXPECT_EQ(stored.No, u"N-Halle 3 Süd!"_s);
    EXPECT_EQ(stored.Comment, u"CHalle 3 Süd\nZeile 2-"_s);

    // A character dropped from a comment at its limit leaves room for nothing else: only the
    // printable part counts against the 100 characters.
    TFormPrintOptions full;
    TProjectData nearly;
    nearly.Comment = QString(97, u'x');
    full.Load(nearly);
    full.show();
    QPlainTextEdit* fullMemo = full.MemoComments();
    fullMemo->setFocus();
    fullMemo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(odd + u"abc"_s + odd + u"d"_s);
    key(fullMemo, Qt::Key_V, Qt::ControlModifier, QString());
    EXPECT_EQ(fullMemo->toPlainText(), QString(97, u'x') + u"abc"_s);
}

TEST(DatasheetNote, PagesAskedForWhosePictureIsMissing)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const struct {
        const char* name;
        bool printSB, printDrawing, haveWiring, haveDrawing;
        std::vector<const char*> named; ///< the pages the note names; none: no note
    } cases[] = {
        { "nothing_asked", false, false, false, false, {} },
        { "both_there", true, true, true, true, {} },
        { "wiring_missing", true, true, false, true, { "„Schaltbild“" } },
        { "drawing_missing", true, true, true, false, { "„Zeichnung“" } },
        { "both_missing", true, true, false, false, { "„Schaltbild“", "„Zeichnung“" } },
        { "missing_but_not_asked", false, true, false, true, {} },
    };
    for (const auto& c : cases) {
        TProjectData project;
        project.PrintSB = c.printSB;
        project.PrintDrawing = c.printDrawing;
        TDatasheetPictures pictures;
        if (c.haveWiring)
            pictures.Wiring = picture;
        if (c.haveDrawing)
            pictures.Drawing = picture;
        const QString note = MissingPicturePagesNote(project, pictures, u"RKE 250-4E"_s);
        EXPECT_EQ(note.isEmpty(), c.named.empty()) << c.name;
        if (c.named.empty())
            continue;
        EXPECT_TRUE(note.contains(u"RKE 250-4E"_s)) << c.name;
        for (const char* page : { "„Schaltbild“", "„Zeichnung“" }) {
            const bool named = std::find_if(c.named.begin(), c.named.end(),
                                   [page](const char* p) { return QByteArray(p) == QByteArray(page); })
                != c.named.end();
            EXPECT_EQ(note.contains(QString::fromUtf8(page)), named) << c.name << " " << page;
        }
    }
}

} // namespace
