// Text modules, placeholders and plain-text saving: the string routines as tables, the expansion
// rules with an injected module source, line-break placeholders and the saved bytes.
#include "texts/TextModules.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using fs::richtext::RichText;

TEST(CollectPlaceholders, Table)
{
    struct Case {
        const char* name;
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"none", "plain text", {}},
        {"two", "x $B$a$E$ y $B$bb$E$.", {QStringLiteral("$B$a$E$"), QStringLiteral("$B$bb$E$")}},
        {"end_before_begin", "$E$ then $B$x$E$", {QString(), QStringLiteral("$B$x$E$")}},
        {"no_end_marker", "$B$ without end", {QString()}},
        {"lower_case_not_collected", "$b$x$e$ and $B$y$E$", {QStringLiteral("$B$y$E$")}},
    };
    for (const Case& c : cases) {
        QStringList list;
        CollectPlaceholders(QString::fromUtf8(c.text), QStringLiteral("$B$"), QStringLiteral("$E$"), list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(StripTrailingPar, Table)
{
    struct Case {
        const char* name;
        const char* rtf;
        const char* expected;
    };
    const Case cases[] = {
        {"ten_characters_unchanged", "{\\rtf x\\par", "{\\rtf x\\par"},
        {"par_space_brace", "{\\rtf1 Text\\par }", "{\\rtf1 Text }"},
        {"par_brace", "{\\rtf1 Text\\par}", "{\\rtf1 Text}"},
        {"par_at_very_end_kept", "{\\rtf1 Text\\par", "{\\rtf1 Text\\par"},
        {"pard_left_alone", "{\\rtf1 Text\\pard}", "{\\rtf1 Text\\pard}"},
        {"par_before_pard", "{\\rtf1 T\\par\\pard}", "{\\rtf1 T\\pard}"},
        {"too_far_from_end", "{\\rtf1 Text\\par and more}", "{\\rtf1 Text\\par and more}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripTrailingPar(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.expected)) << c.name;
}

TEST(RemoveMarkers, IgnoresCase)
{
    EXPECT_EQ(RemoveMarkers(QStringLiteral("$b_ad$KurzTyp$E_AD$"), QStringLiteral("$B_AD$"), QStringLiteral("$e_ad$")),
        QStringLiteral("KurzTyp"));
    EXPECT_EQ(RemoveMarkers(QStringLiteral("x$B$y$B$"), QStringLiteral("$B$"), QStringLiteral("$E$")),
        QStringLiteral("xy$B$"));
}

TEST(WrapTextLine, Table)
{
    struct Case {
        const char* name;
        int n;
        const char* line;
        QStringList expected;
    };
    const Case cases[] = {
        {"eleven_letters_hard_cut", 10, "abcdefghijk", {QStringLiteral("abcdefghi"), QStringLiteral("jk")}},
        {"blank_at_six", 10, "abcde fghijklmn", {QStringLiteral("abcde"), QStringLiteral("fghijklmn")}},
        {"hyphen_at_ten", 10, "abcdefghi-jklm", {QStringLiteral("abcdefghi-"), QStringLiteral("jklm")}},
        {"exactly_n", 10, "abcdefghij", {QStringLiteral("abcdefghij")}},
        {"empty_line", 10, "", {QString()}},
        {"last_blank_wins", 10, "ab cd ef gh ij", {QStringLiteral("ab cd ef"), QStringLiteral("gh ij")}},
        {"n_one_ends", 1, "abc", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"n_one_blank", 1, "a b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"n_zero_ends", 0, "ab", {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        QStringList list;
        WrapTextLine(c.n, QString::fromUtf8(c.line), list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

/// The pieces of a wrapped line put back together as the wrapping took it apart: each piece
/// stands in the line where the one before it ended, or one blank further (the blank a piece
/// ended at is dropped). Empty when the pieces are not the line so cut.
QString rejoined(const QString& line, const QStringList& pieces)
{
    QString out;
    qsizetype at = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& p = pieces[i];
        if (i > 0 && line.mid(at, p.size()) != p && line.mid(at, 1) == u" "_s && line.mid(at + 1, p.size()) == p) {
            out += u' ';
            ++at;
        }
        if (line.mid(at, p.size()) != p)
            return u"<piece "_s + QString::number(i) + u" not found>"_s;
        out += p;
        at += p.size();
    }
    return at == line.size() ? out : u"<line not used up>"_s;
}

/// Whether text holds a half of a surrogate pair that stands alone.
bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

TEST(WrapTextLine, CutsBetweenCharactersAsTheReaderSeesThem)
{
    const QString a38(38, u'a');
    const QString grin = u"\U0001F600"_s;           // two 16-bit units
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // eight units, one character
    const QString flag = u"\U0001F1E9\U0001F1EA"_s; // two regional indicators, one flag
    const QString e = u"e\u0301"_s;                  // e and a combining acute accent
    struct Case {
        const char* name;
        int n;
        QString line;
        QStringList expected;
    };
    const Case cases[] = {
        {"ascii_words", 10, u"ab cd ef gh ij"_s, {u"ab cd ef"_s, u"gh ij"_s}},
        // 38 letters, the emoji and a blank: 40 characters before the blank, 41 units.
        {"emoji_then_blank_at_40", 40, a38 + grin + u" mehr"_s, {a38 + grin, u"mehr"_s}},
        // No blank within 40 characters: the hard cut of 39 ends behind the emoji.
        {"emoji_at_hard_cut", 40, a38 + grin + u"b c"_s, {a38 + grin, u"b c"_s}},
        {"emoji_word_longer_than_line", 3, grin + grin + grin + grin, {grin + grin, grin + grin}},
        {"joined_emoji_one_character", 2, family + family + u"x"_s, {family, family + u"x"_s}},
        {"flags_not_split", 2, flag + flag + flag, {flag, flag + flag}},
        // Five characters in six units: they fit a line of five.
        {"combining_counts_once", 5, u"caf"_s + e + u"s"_s, {u"caf"_s + e + u"s"_s}},
        {"combining_at_hard_cut", 4, u"caf"_s + e + u"s"_s, {u"caf"_s, e + u"s"_s}},
        // Ten characters, fourteen units: the blank is the eleventh unit but the sixth character.
        {"combining_before_blank", 10, e + e + e + e + e + u" xyz"_s, {e + e + e + e + e + u" xyz"_s}},
        {"combining_words", 6, u"Caf"_s + e + u" caf"_s + e + u"s"_s, {u"Caf"_s + e, u"caf"_s + e + u"s"_s}},
        // A blank that carries a mark is a character of its own: dropping it would leave the mark
        // at the start of the next line.
        {"blank_with_mark_no_break", 3, u"ab \u0301cd"_s, {u"ab"_s, u" \u0301cd"_s}},
        {"word_longer_than_line", 10, u"abcdefghijklmnopqrstuvwxyz"_s,
         {u"abcdefghi"_s, u"jklmnopqr"_s, u"stuvwxyz"_s}},
        {"only_blanks_fit", 5, u"     "_s, {u"     "_s}},
        {"run_of_blanks", 4, u"a    b"_s, {u"a  "_s, u" b"_s}},
        {"hyphen_then_blank", 10, u"abcdefghi- jk"_s, {u"abcdefghi-"_s, u" jk"_s}},
        {"empty", 40, QString(), {QString()}},
    };
    for (const Case& c : cases) {
        QStringList list;
        WrapTextLine(c.n, c.line, list);
        EXPECT_EQ(list, c.expected) << c.name;
        EXPECT_EQ(rejoined(c.line, list), c.line) << c.name;
        for (const QString& piece : list) {
            EXPECT_FALSE(hasLoneSurrogate(piece)) << c.name;
            if (!piece.isEmpty()) {
                EXPECT_FALSE(QChar::isMark(piece.at(0).unicode())) << c.name;
                EXPECT_NE(piece.at(0), QChar(0x200D)) << c.name; // no joiner left at the start
            }
        }
    }
}

/// Modules by key; records the languages asked for.
struct FakeModules {
    QHash<QString, QString> rtf;
    QList<int> languages;
    ModuleSource source()
    {
        return [this](const QString& key, int lang) {
            languages << lang;
            return rtf.value(key);
        };
    }
};

TEST(ExpandTextModules, RulesPerPlaceholderAndVariant)
{
    FakeModules modules;
    modules.rtf.insert(QStringLiteral("$B$ND_Gewicht$E$"), QStringLiteral("{\\rtf1 W}"));
    modules.rtf.insert(QStringLiteral("$B$BP_x$E$"), QStringLiteral("{\\rtf1 BP}"));
    modules.rtf.insert(QStringLiteral("$B$betriebspunktdaten$E$"), QStringLiteral("{\\rtf1 OPDATA\\par }"));
    modules.rtf.insert(QStringLiteral("$B$NZ_PROG_1$E$"), QStringLiteral("{\\rtf1 never}"));
    struct Case {
        const char* placeholder;
        const char* withOp;
        const char* withoutOp;
        const char* plain;
    };
    const Case cases[] = {
        {"$B$ND_Gewicht$E$", "[$B$ND_Gewicht$E$]", "[$B$ND_Gewicht$E$]", "[W]"},
        // Nothing fills an operating-point placeholder later: it is a module key in every variant.
        {"$B$BP_x$E$", "[BP]", "[BP]", "[BP]"},
        {"$B$BP_Missing$E$", "[]", "[]", "[]"},
        // "\par }" loses its "\par": the blank that delimited it becomes text.
        {"$B$betriebspunktdaten$E$", "[OPDATA ]", "[]", "[OPDATA ]"},
        {"$B$NZ_PROG_1$E$", "[$B$NZ_PROG_1$E$]", "[$B$NZ_PROG_1$E$]", "[$B$NZ_PROG_1$E$]"},
        {"$B$Missing$E$", "[]", "[]", "[]"},
    };
    for (const Case& c : cases) {
        const QString rtf = QStringLiteral("{\\rtf1 [") + QString::fromUtf8(c.placeholder) + QStringLiteral("]}");
        RichText editor;
        ASSERT_TRUE(ExpandTextModules(true, rtf, editor, 1031, modules.source()));
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.withOp)) << c.placeholder << " with OP";
        ASSERT_TRUE(ExpandTextModules(false, rtf, editor, 1031, modules.source()));
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.withoutOp)) << c.placeholder << " without OP";
        ASSERT_TRUE(ExpandTextModulesPlain(rtf, editor, 1031, modules.source()));
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.plain)) << c.placeholder << " plain";
    }
}

TEST(ExpandTextModules, SamePlaceholderTwiceUpperFirstAndCentredParagraphs)
{
    FakeModules modules;
    // A module of two paragraphs, the first left-aligned on its own; numbered by the call.
    int calls = 0;
    const ModuleSource source = [&](const QString&, int) {
        ++calls;
        return QStringLiteral("{\\rtf1\\ql M%1a\\par M%1b\\par }").arg(calls);
    };
    RichText editor;
    ASSERT_TRUE(ExpandTextModulesPlain(
        QStringLiteral("{\\rtf1 top $B$Mod$E$\\par\\qc mid $B$Mod$E$ end\\par}"), editor, 1031, source));
    // Each module loses its final "\par", so its last paragraph runs on (with the blank that
    // delimited "\par") into the text after the placeholder.
    EXPECT_EQ(editor.plainText(), QStringLiteral("top M1a\r\nM1b \r\nmid M2a\r\nM2b  end"));
    // The module inserted into the centred paragraph is centred throughout; the upper one stays left.
    const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter};
    ASSERT_EQ(editor.paragraphCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(editor.paragraphFormat(i).alignment() & Qt::AlignHorizontal_Mask, expected[i]) << "paragraph " << i;
}

TEST(ExpandTextModules, LanguagesAndUnreadableTexts)
{
    FakeModules modules;
    modules.rtf.insert(QStringLiteral("$B$M$E$"), QStringLiteral("{\\rtf1 mod}"));
    // A damaged RTF module: groups nested deeper than any real text, which the reader refuses.
    const QString tooDeep = QStringLiteral("{\\rtf1 ") + QString(300, QLatin1Char('{')) + QStringLiteral("x");
    modules.rtf.insert(QStringLiteral("$B$Bad$E$"), tooDeep);
    RichText editor;
    ASSERT_TRUE(ExpandTextModulesPlain(QStringLiteral("{\\rtf1 $B$M$E$}"), editor, -1, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("mod"));
    // Language 0 asks for nothing and removes the placeholder.
    ASSERT_TRUE(ExpandTextModulesPlain(QStringLiteral("{\\rtf1 a$B$M$E$b}"), editor, 0, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("ab"));
    EXPECT_EQ(modules.languages, QList<int>({1031}));
    // A damaged RTF module leaves its placeholder visible.
    ASSERT_TRUE(ExpandTextModulesPlain(QStringLiteral("{\\rtf1 a$B$Bad$E$b}"), editor, 1031, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("a$B$Bad$E$b"));
    // An RTF text that cannot be read is reported.
    QString error;
    EXPECT_FALSE(LoadRTFWithTextModules(editor, tooDeep, 1031, true, modules.source(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ExpandTextModules, PlainTextModulesAndTextsAreOneParagraph)
{
    FakeModules modules;
    modules.rtf.insert(QStringLiteral("$B$Gehaeuse$E$"), QStringLiteral("Geh\u00e4use aus Stahlblech"));
    modules.rtf.insert(QStringLiteral("$B$Zeilen$E$"), QStringLiteral("Zeile 1\r\nZeile 2\nZeile 3\r\n"));
    modules.rtf.insert(QStringLiteral("$B$Rtf$E$"), QStringLiteral("{\\rtf1 Modul\\par }"));
    struct Case {
        const char* name;
        const char* text; ///< the text as the database holds it
        const char* expected;
        int paragraphs;
    };
    const Case cases[] = {
        {"plain_module_in_rtf", "{\\rtf1 Kopf $B$Gehaeuse$E$ Ende\\par Zwei}", "Kopf Geh\u00e4use aus Stahlblech Ende\r\nZwei", 2},
        // Its line breaks stay breaks within the paragraph; the one at its end goes.
        {"plain_module_lines", "{\\rtf1 [$B$Zeilen$E$]}", "[Zeile 1\r\nZeile 2\r\nZeile 3]", 1},
        {"plain_text_rtf_module", "Typ $B$Rtf$E$\r\nzweite Zeile", "Typ Modul \r\nzweite Zeile", 1},
        {"plain_text_plain_module", "  $B$Gehaeuse$E$.\n", "  Geh\u00e4use aus Stahlblech.", 1},
        {"plain_text_missing_module", "a$B$Fehlt$E$b", "ab", 1},
    };
    for (const Case& c : cases) {
        RichText editor;
        QString error;
        ASSERT_TRUE(LoadRTFWithTextModules(editor, QString::fromUtf8(c.text), 1031, true, modules.source(), &error))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(editor.paragraphCount(), c.paragraphs) << c.name;
    }
    // With the operating-point rules the same.
    RichText editor;
    ASSERT_TRUE(LoadRTFWithTextModulesOP(false, editor, QStringLiteral("Typ $B$Gehaeuse$E$ $B$ND_Spannung$E$"), true,
        1031, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Typ Geh\u00e4use aus Stahlblech $B$ND_Spannung$E$"));
}

TEST(ApplyLineBreakPlaceholders, CountsTypesAndNeighbouringText)
{
    struct Case {
        const char* name;
        const char* body; ///< RTF body between "{\rtf1 " and "}"
        TNZType type;
        const char* expected;
    };
    const Case cases[] = {
        {"prog_alone_print", "A\\par $B$NZ_PROG_2$E$\\par B", ntPrint, "A\r\nB"},
        {"prog_alone_prog", "A\\par $B$NZ_PROG_2$E$\\par B", ntProg, "A\r\n\r\n\r\nB"},
        {"prog_alone_both", "A\\par $B$NZ_prog_2$E$\\par B", ntBoth, "A\r\n\r\n\r\nB"},
        {"no_type_only_both", "A\\par $B$NZ_3$E$\\par B", ntBoth, "A\r\n\r\n\r\n\r\nB"},
        {"no_type_print", "A\\par $B$NZ_3$E$\\par B", ntPrint, "A\r\nB"},
        {"count_not_a_number", "A\\par $B$NZ_PRINT_x$E$\\par B", ntBoth, "A\r\nB"},
        {"text_after_kept", "X $B$NZ_PRINT_1$E$Y", ntBoth, "X \r\nY"},
        // A placeholder of the other type takes its whole paragraph with it, text around it included.
        {"other_type_text_around_deleted", "A\\par X $B$NZ_PRINT_1$E$ Hersteller: Y\\par B", ntProg, "A\r\nB"},
        {"other_type_last_paragraph", "A\\par $B$NZ_PRINT_1$E$ Hersteller: Y", ntProg, "A"},
        {"other_type_first_paragraph", "$B$NZ_PROG_1$E$ Z\\par B", ntPrint, "B"},
        {"other_type_only_paragraph", "X $B$NZ_PRINT_1$E$Y", ntProg, ""},
    };
    for (const Case& c : cases) {
        RichText editor;
        ASSERT_TRUE(editor.loadRtf(QStringLiteral("{\\rtf1 ") + QString::fromUtf8(c.body) + QStringLiteral("}")));
        ApplyLineBreakPlaceholders(editor, c.type);
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.expected)) << c.name;
    }
}

// A text shown on screen (the quick information's short description) keeps no placeholder: its
// modules are filled, the screen's line breaks applied, and whatever nothing fills is removed
// (the quick information once read "$B$NZ_PRINT_2$E$ Maße siehe Zeichnung.").
TEST(LoadScreenText, FillsModulesAppliesScreenBreaksAndRemovesTheRest)
{
    FakeModules modules;
    modules.rtf.insert(QStringLiteral("$B$Gehaeuse$E$"), QStringLiteral("{\\rtf1 Stahlblech\\par }"));
    modules.rtf.insert(QStringLiteral("$B$ND_Gewicht$E$"), QStringLiteral("{\\rtf1 12 kg}"));
    // A module that brings a placeholder of its own: it is not expanded again.
    modules.rtf.insert(QStringLiteral("$B$Mit$E$"), QStringLiteral("{\\rtf1 Innen $B$Innen$E$ Ende}"));
    struct Case {
        const char* name;
        const char* body; ///< RTF body between "{\rtf1 " and "}"
        const char* shown;
    };
    const Case cases[] = {
        {"print_break_paragraph_goes", "Kompakter L\\'fcfter.\\par $B$NZ_PRINT_2$E$ Ma\\'dfe siehe Zeichnung.",
         "Kompakter Lüfter."},
        {"screen_break_applied", "A\\par $B$NZ_PROG_1$E$\\par B", "A\r\n\r\nB"},
        {"module_filled", "Geh\\'e4use: $B$Gehaeuse$E$.", "Gehäuse: Stahlblech ."},
        {"nominal_data_is_a_module", "Gewicht $B$ND_Gewicht$E$", "Gewicht 12 kg"},
        {"missing_module_removed", "A $B$Fehlt$E$B", "A B"},
        {"placeholder_from_a_module_removed", "$B$Mit$E$", "Innen  Ende"},
        {"variant_values_removed", "Typ $B_TD$Typ$E_TD$, Nr. $B_AD$ArtNummer$E_AD$.", "Typ , Nr. ."},
        {"paragraph_of_a_value_alone_goes", "A\\par $B_TD$HS_Name$E_TD$\\par B", "A\r\nB"},
    };
    for (const Case& c : cases) {
        RichText editor;
        ASSERT_TRUE(LoadScreenText(editor, QStringLiteral("{\\rtf1 ") + QString::fromUtf8(c.body) + QStringLiteral("}"),
            1031, modules.source()));
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(editor.cursor().position(), 0) << c.name;
    }
    // The caller's values go in before the rest is removed.
    RichText editor;
    ASSERT_TRUE(LoadScreenText(editor, QStringLiteral("{\\rtf1 Zubeh\\'f6r $B_AD$KurzTyp$E_AD$ $B_AD$Fehlt$E_AD$}"), 1031,
        modules.source(), [](RichText& e) {
            if (e.find(QStringLiteral("$B_AD$KurzTyp$E_AD$")))
                e.insertText(QStringLiteral("SG"));
        }));
    EXPECT_EQ(editor.plainText(), QStringLiteral("Zubehör SG "));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SaveRichTextAsText, BytesWrappedAndUnwrapped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichText editor;
    ASSERT_TRUE(editor.loadRtf(QStringLiteral("{\\rtf1 M\\'e4\\'df \\u8804? 5 m\\'b3 \\u951?\\par aaaa bbbb cccc}")));
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // Unwrapped: UTF-8 with byte-order mark, CR LF after every line.
    ASSERT_TRUE(SaveRichTextAsText(editor, path, 0));
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF" "M\xC3\xA4\xC3\x9F \xE2\x89\xA4 5 m\xC2\xB3 \xCE\xB7\r\n"
                                        "aaaa bbbb cccc\r\n"));
    // Wrapped at 10.
    ASSERT_TRUE(SaveRichTextAsText(editor, path, 10));
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF" "M\xC3\xA4\xC3\x9F \xE2\x89\xA4 5\r\n" "m\xC2\xB3 \xCE\xB7\r\n"
                                        "aaaa bbbb\r\n" "cccc\r\n"));
    EXPECT_EQ(editor.cursor().position(), 0);
    // A word of 38 letters and an emoji fill a line of 40: the emoji's four UTF-8 bytes stay whole.
    RichText emoji;
    emoji.document().setPlainText(QString(38, u'a') + u"\U0001F600 mehr"_s);
    ASSERT_TRUE(SaveRichTextAsText(emoji, path, 40));
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF") + QByteArray(38, 'a') + "\xF0\x9F\x98\x80\r\nmehr\r\n");
    // An empty document gives an empty file.
    RichText empty;
    ASSERT_TRUE(SaveRichTextAsText(empty, path, 40));
    EXPECT_EQ(readAll(path), QByteArray());
    // A file that cannot be written is reported, nothing is left behind.
    QString error;
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/t.txt"));
    EXPECT_FALSE(SaveRichTextAsText(editor, bad, 40, &error));
    EXPECT_TRUE(error.contains(bad));
    EXPECT_FALSE(QFile::exists(bad));
}

} // namespace
