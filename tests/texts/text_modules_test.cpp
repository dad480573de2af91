// Text modules, placeholders and plain-text saving: the string routines as tables, the expansion
// rules with an injected module source, line-break placeholders and the saved bytes.
#include "texts/TextModules.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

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
    modules.rtf.insert(QStringLiteral("$B$Bad$E$"), QStringLiteral("not rtf"));
    RichText editor;
    ASSERT_TRUE(ExpandTextModulesPlain(QStringLiteral("{\\rtf1 $B$M$E$}"), editor, -1, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("mod"));
    // Language 0 asks for nothing and removes the placeholder.
    ASSERT_TRUE(ExpandTextModulesPlain(QStringLiteral("{\\rtf1 a$B$M$E$b}"), editor, 0, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("ab"));
    EXPECT_EQ(modules.languages, QList<int>({1031}));
    // A module that is no RTF leaves its placeholder visible.
    ASSERT_TRUE(ExpandTextModulesPlain(QStringLiteral("{\\rtf1 a$B$Bad$E$b}"), editor, 1031, modules.source()));
    EXPECT_EQ(editor.plainText(), QStringLiteral("a$B$Bad$E$b"));
    // A text that is no RTF is reported.
    QString error;
    EXPECT_FALSE(LoadRTFWithTextModules(editor, QStringLiteral("plain"), 1031, true, modules.source(), &error));
    EXPECT_FALSE(error.isEmpty());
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
        {"text_around_count_zero_kept", "X $B$NZ_PRINT_1$E$Y", ntProg, "X Y"},
    };
    for (const Case& c : cases) {
        RichText editor;
        ASSERT_TRUE(editor.loadRtf(QStringLiteral("{\\rtf1 ") + QString::fromUtf8(c.body) + QStringLiteral("}")));
        ApplyLineBreakPlaceholders(editor, c.type);
        EXPECT_EQ(editor.plainText(), QString::fromUtf8(c.expected)) << c.name;
    }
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
