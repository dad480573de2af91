// The rich-text operations over a QTextDocument: insert with the remembered paragraph format,
// plain text, search, replace, deleting runs and paragraphs, styles and pictures.
#include "RichTextDescribe.h"

#include "platform/richtext/RichText.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

using fs::richtext::RichText;
using fs::richtext::TextStyle;
using fs::richtext::testing::describe;

// Encodes a 3 x 2 picture of one colour as PNG and returns its bytes as hex digits, the form a
// \pict group carries after \pngblip; the cases below expect it back as "img 3x2".
QString pngHex(const QColor& colour)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toHex());
}

// The module's middle paragraph asks for \ql, yet every paragraph comes out centred: paragraphs
// inserted from RTF take the format of the paragraph that receives them, not their own.
TEST(RichTextInsert, InsertedParagraphsTakeTheCentredFormat)
{
    RichText rt;
    rt.insertText(QStringLiteral("ab"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Paragraphs 0 to 0 get the centred format, which the insertion below is expected to pass on
    // to every inserted paragraph.
    rt.setParagraphFormat(0, 0, centred);
    // Position 1 lies between "a" and "b", so the module splits that paragraph.
    rt.cursor().setPosition(1);
    // A module of three paragraphs, the middle one left-aligned on its own.
    ASSERT_TRUE(rt.insertRtf(QStringLiteral(R"({\rtf1{\b x}\par\ql y\par z})")));
    // "a|b" split by the module: "a" + "x", "y", "z" + "b"; all centred like the receiving paragraph.
    EXPECT_EQ(describe(rt.document()), QStringLiteral("<c>[a][x|b] / <c>[y] / <c>[z][b]"));
    // The caret stands behind the inserted "z".
    EXPECT_EQ(rt.currentParagraph(), 2);
    EXPECT_EQ(rt.cursor().positionInBlock(), 1);
}

TEST(RichTextInsert, ModuleReplacesTheFoundPlaceholder)
{
    RichText rt;
    ASSERT_TRUE(rt.loadRtf(QStringLiteral(R"({\rtf1 A $B$Mod$E$ B\par $B$MOD$E$ C})")));
    rt.moveToStart();
    // Found without regard to case: both copies, the upper one first.
    ASSERT_TRUE(rt.find(QStringLiteral("$b$mod$e$")));
    EXPECT_EQ(rt.cursor().selectedText(), QStringLiteral("$B$Mod$E$"));
    // insertRtf() puts the module in place of the selected hit, so each find and insert pair uses
    // up one placeholder.
    ASSERT_TRUE(rt.insertRtf(QStringLiteral(R"({\rtf1 one})")));
    // The search goes on from the caret behind "one", so this hit is the second copy, "$B$MOD$E$".
    ASSERT_TRUE(rt.find(QStringLiteral("$B$mod$E$")));
    ASSERT_TRUE(rt.insertRtf(QStringLiteral(R"({\rtf1 two})")));
    // Both placeholders are gone, so the search from the caret fails.
    EXPECT_FALSE(rt.find(QStringLiteral("$B$mod$E$")));
    // Each one-paragraph module joins the text around it; paragraphs are joined with CRLF.
    EXPECT_EQ(rt.plainText(), QStringLiteral("A one B\r\ntwo C"));
    // An unreadable module changes nothing.
    rt.moveToStart();
    ASSERT_TRUE(rt.find(QStringLiteral("one")));
    QString error;
    // "one" is still selected, yet the failed insertion leaves it in place and reports a non-empty
    // error.
    EXPECT_FALSE(rt.insertRtf(QStringLiteral("no rtf"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rt.plainText(), QStringLiteral("A one B\r\ntwo C"));
}

TEST(RichTextInsert, AnotherDocumentWithItsPicture)
{
    RichText source;
    ASSERT_TRUE(source.loadRtf(QStringLiteral("{\\rtf1 p{\\pict\\pngblip ") + pngHex(Qt::green) + QStringLiteral("}q}")));
    RichText target;
    target.insertText(QStringLiteral("xy"));
    target.cursor().setPosition(1);
    // The source's single paragraph goes into the target's paragraph at the caret, so "p", the
    // picture and "q" land between "x" and "y" in one paragraph.
    target.insertDocument(source.document());
    EXPECT_EQ(describe(target.document()), QStringLiteral("[x][p][img 3x2][q][y]"));
    // The picture travels with the text: the target document can show it.
    const QList<QImage> pictures = target.pictures();
    ASSERT_EQ(pictures.size(), 1);
    ASSERT_FALSE(pictures[0].isNull());
    // A green pixel at (0, 0) shows that the picture's data came along into the target, not only
    // the image's name.
    EXPECT_EQ(pictures[0].pixelColor(0, 0), QColor(Qt::green));
}

TEST(RichTextPlain, ParagraphsAndLineBreaksAsCrLfPicturesDropped)
{
    RichText rt;
    ASSERT_TRUE(rt.loadRtf(QStringLiteral("{\\rtf1 a\\line b{\\pict\\pngblip ") + pngHex(Qt::red)
        + QStringLiteral("}c\\par\\par d\\tab e\\par\\trowd\\cellx900\\cellx1800\\intbl f\\cell g\\cell\\row}")));
    // Traced: \line gives the CRLF inside "a\r\nb"; the picture between "b" and "c" leaves
    // nothing; \par\par gives an empty paragraph, hence two CRLFs; \tab stays a tab; each table
    // cell ends with CRLF, so one follows "g". An empty document gives an empty string, not a lone
    // CRLF.
    EXPECT_EQ(rt.plainText(), QStringLiteral("a\r\nbc\r\n\r\nd\te\r\nf\r\ng\r\n"));
    RichText empty;
    EXPECT_EQ(empty.plainText(), QString());
}

// The third hit spans a run boundary: "A" is bold and "BC" is not, yet the search finds 8 to 11 as
// one match.
TEST(RichTextSearch, FindsDownwardsIgnoringCaseAcrossRuns)
{
    RichText rt;
    ASSERT_TRUE(rt.loadRtf(QStringLiteral(R"({\rtf1 Abc abc {\b A}BC})")));
    rt.moveToStart();
    const std::pair<int, int> expected[] = {{0, 3}, {4, 7}, {8, 11}};
    for (const auto& [from, to] : expected) {
        ASSERT_TRUE(rt.find(QStringLiteral("abc")));
        EXPECT_EQ(rt.cursor().selectionStart(), from);
        EXPECT_EQ(rt.cursor().selectionEnd(), to);
    }
    // Once no hit is left, the search fails and the selection of the last hit is kept rather than
    // cleared.
    EXPECT_FALSE(rt.find(QStringLiteral("abc")));
    EXPECT_EQ(rt.cursor().selectionStart(), 8); // the last hit stays selected
    // An empty search text is refused.
    EXPECT_FALSE(rt.find(QString()));
}

TEST(RichTextEdit, InsertTextStartsParagraphsAtLineEnds)
{
    RichText rt;
    rt.insertText(QStringLiteral("a[sel]b"));
    rt.moveToStart();
    ASSERT_TRUE(rt.find(QStringLiteral("[sel]")));
    // Both CRLF and a bare LF start a new paragraph, and the text replaces the selected "[sel]":
    // "a" + "x", then "y", then "z" + "b".
    rt.insertText(QStringLiteral("x\r\ny\nz"));
    EXPECT_EQ(rt.plainText(), QStringLiteral("ax\r\ny\r\nzb"));
    EXPECT_EQ(rt.currentParagraph(), 2); // the caret behind "z"
    rt.moveToStart();
    ASSERT_TRUE(rt.find(QStringLiteral("zb")));
    // Deleting "zb" empties the last paragraph but keeps it, so the plain text still ends in CRLF.
    rt.deleteSelection();
    EXPECT_EQ(rt.plainText(), QStringLiteral("ax\r\ny\r\n"));
}

TEST(RichTextEdit, DeleteParagraphOfTheCaret)
{
    struct Case {
        const char* name;
        int paragraph;
        const char* expected;
    };
    const Case cases[] = {
        {"first", 0, "[two] / [three]"},
        {"middle", 1, "[one] / [three]"},
        {"last", 2, "[one] / [two]"},
    };
    for (const Case& c : cases) {
        RichText rt;
        ASSERT_TRUE(rt.loadRtf(QStringLiteral(R"({\rtf1 one\par two\par three})")));
        // Each case loads the three paragraphs afresh and puts the caret one character into the
        // chosen paragraph, inside it rather than on its border with the one before.
        rt.cursor().setPosition(rt.document().findBlockByNumber(c.paragraph).position() + 1);
        rt.deleteCurrentParagraph();
        EXPECT_EQ(describe(rt.document()), QString::fromUtf8(c.expected)) << c.name;
    }
    RichText single;
    ASSERT_TRUE(single.loadRtf(QStringLiteral(R"({\rtf1 only})")));
    // Deleting the only paragraph leaves a document with no text.
    single.deleteCurrentParagraph();
    EXPECT_TRUE(single.document().isEmpty());
}

TEST(RichTextEdit, DeleteRunOfTheHit)
{
    RichText rt;
    ASSERT_TRUE(rt.loadRtf(QStringLiteral(R"({\rtf1 a{\b bold}c\par alone\par z})")));
    rt.moveToStart();
    // The search ignores case, so "OL" hits inside the bold "bold".
    ASSERT_TRUE(rt.find(QStringLiteral("OL")));
    // The whole run holding the hit is removed, not only "ol", so "a" and "c" meet in one run.
    ASSERT_TRUE(rt.deleteCurrentRun());
    EXPECT_EQ(describe(rt.document()), QStringLiteral("[ac] / [alone] / [z]"));
    // The only run of a paragraph: the paragraph stays, empty.
    ASSERT_TRUE(rt.find(QStringLiteral("alone")));
    // Here the run is the whole paragraph "alone".
    ASSERT_TRUE(rt.deleteCurrentRun());
    EXPECT_EQ(describe(rt.document()), QStringLiteral("[ac] / () / [z]"));
    // At the end of a paragraph no run begins.
    rt.cursor().setPosition(2);
    // Position 2 is the end of "ac", where no run begins, so nothing is deleted and false comes
    // back.
    EXPECT_FALSE(rt.deleteCurrentRun());
}

TEST(RichTextStyles, NamedStylesAndParagraphFormats)
{
    RichText rt;
    // Each addParagraph() appends a paragraph in a named style: MainCat gives bold 10 pt Segoe UI,
    // SubCat 10 pt Segoe UI in grey, and the caret ends in the paragraph added last.
    rt.addParagraph(QStringLiteral("Main"), TextStyle::MainCat);
    rt.addParagraph(QStringLiteral("Sub"), TextStyle::SubCat);
    EXPECT_EQ(describe(rt.document()),
        QStringLiteral("[Main|b,10pt,font=Segoe UI] / [Sub|10pt,font=Segoe UI,fg=#808080]"));
    EXPECT_EQ(rt.currentParagraph(), 1);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // The range reaches paragraph 99, past the end; only paragraph 1 is in the range and exists,
    // so it alone turns right-aligned and paragraph 0 stays left.
    rt.setParagraphFormat(1, 99, right);
    EXPECT_EQ(rt.paragraphFormat(0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(rt.paragraphFormat(1).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // A paragraph number beyond the document gives a default format instead of failing.
    EXPECT_EQ(rt.paragraphFormat(7), QTextBlockFormat());
}

TEST(RichTextStyles, RemoveListsKeepsText)
{
    RichText rt;
    rt.insertText(QStringLiteral("one\ntwo"));
    QTextCursor c(&rt.document());
    c.select(QTextCursor::Document);
    // The list is made straight on the document behind RichText, so removeLists() has to find it
    // there.
    c.createList(QTextListFormat::ListDisc);
    ASSERT_NE(rt.document().begin().textList(), nullptr);
    // Each paragraph leaves its list, and its text stays, as the plain text below shows.
    rt.removeLists();
    for (QTextBlock b = rt.document().begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.textList(), nullptr) << b.text().toStdString();
    EXPECT_EQ(rt.plainText(), QStringLiteral("one\r\ntwo"));
}

TEST(RichTextLoad, FailedLoadLeavesAnEmptyDocument)
{
    RichText rt;
    rt.insertText(QStringLiteral("old"));
    QString error;
    // 300 opening braces go past the nesting limit: the load fails with an error that names the
    // nesting, and the earlier "old" text is dropped rather than kept.
    EXPECT_FALSE(rt.loadRtf(QStringLiteral("{\\rtf1 ") + QString(300, QLatin1Char('{')), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nested")));
    EXPECT_TRUE(rt.document().isEmpty());
    rt.insertText(QStringLiteral("new")); // the caret is usable again
    EXPECT_EQ(rt.plainText(), QStringLiteral("new"));
}

} // namespace
