// The accessories page offscreen: the rows with nested parts, the quantity by click and in the
// in-place editor (typed and pasted), the alternative mark, the tender-text rebuild when the
// quantity crosses 0, and the comment limits.
#include "ViewerAccessories.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "support/QtPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

void mouseClick(QWidget* w, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void keyClick(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types each character as a key press, as a user would.
void keyClicks(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c == QLatin1Char('-') ? Qt::Key_Minus : Qt::Key_unknown;
        keyClick(w, key, QString(c));
    }
}

TAccessory* add(TAccessoryList& list, const char* artNo, double count, int minCount = 0)
{
    TAccessory* a = list.AddItem();
    a->ArtNo = q(artNo);
    a->KdArtNo = q(artNo);
    a->Bezeichnung = q("Artikel ") + q(artNo);
    a->SetAnzahl(count);
    a->Min_Count = minCount;
    return a;
}

// ---- rules as tables -----------------------------------------------------------------------------

TEST(AccessoryRules, ClickOrdersAZeroRowWithItsMinimum)
{
    const struct {
        double count;
        int minCount;
        bool mustHave, included, countHit;
        double after;
        bool rebuild;
    } cases[] = {
        { 0, 3, false, false, false, 3, true },  // article column
        { 0, 0, false, false, false, 1, true },  // minimum 0 gives 1
        { 0, 1, false, false, false, 1, true },
        { 0, 3, false, false, true, 3, false },  // quantity column: the editor follows, no rebuild yet
        { 0, 5, true, false, false, 0, false },  // fixed
        { 0, 5, false, true, false, 0, false },  // included
        { 2, 5, false, false, false, 2, false }, // already ordered
    };
    for (const auto& c : cases) {
        TAccessory a;
        a.SetAnzahl(c.count);
        a.Min_Count = c.minCount;
        a.MustHave = c.mustHave;
        a.AccIncluded = c.included;
        const TAccessoryClick click = ClickAccessory(a, c.countHit);
        EXPECT_EQ(a.Anzahl(), c.after) << c.count << "/" << c.minCount;
        EXPECT_EQ(click.rebuildTender, c.rebuild) << c.count << "/" << c.minCount;
        EXPECT_EQ(click.changed, c.after != c.count);
    }
}

TEST(AccessoryRules, EditedQuantityClampsRefusesAndKeepsTheAlternativeMark)
{
    const struct {
        const char* typed;
        int minCount;
        double old;
        double after;
        const char* text;
        bool accepted, rebuild;
    } cases[] = {
        { "2", 4, 0, 4, "4", true, true },       // below the minimum: the minimum
        { "0", 4, 3, 0, "0", true, true },       // removed
        { "1000", 0, 3, 3, "3", false, false },  // refused
        { "999", 0, 3, 999, "999", true, false },
        { "", 0, 2, 0, "0", true, true },        // no number
        { "abc", 0, 0, 0, "0", true, false },
        { "-5", 0, 2, 0, "0", true, true },      // pasted negative
        { "-5", 0, 0, 0, "0", true, false },
        { "7", 2, 2, 7, "7", true, false },
    };
    for (const auto& c : cases) {
        TAccessory a;
        a.SetAnzahl(c.old);
        a.Min_Count = c.minCount;
        a.Alternative = true;
        const TQuantityEdit edit = EditAccessoryQuantity(a, q(c.typed));
        EXPECT_EQ(a.Anzahl(), c.after) << c.typed;
        EXPECT_EQ(edit.text, q(c.text)) << c.typed;
        EXPECT_EQ(edit.accepted, c.accepted) << c.typed;
        EXPECT_EQ(edit.rebuildTender, c.rebuild) << c.typed;
        EXPECT_TRUE(a.Alternative) << c.typed;
    }
}

TEST(AccessoryRules, EditingNeedsTheQuantityColumnAndAFreeArticle)
{
    TAccessory a;
    EXPECT_TRUE(CanEditQuantity(a, true));
    EXPECT_FALSE(CanEditQuantity(a, false));
    a.MustHave = true;
    EXPECT_FALSE(CanEditQuantity(a, true));
    a.MustHave = false;
    a.AccIncluded = true;
    EXPECT_FALSE(CanEditQuantity(a, true));
    EXPECT_EQ(AccessoryQuantityText(a), QString());
    a.AccIncluded = false;
    a.SetAnzahl(2.5);
    EXPECT_FALSE(AccessoryQuantityText(a).isEmpty());
}

// ---- the page offscreen --------------------------------------------------------------------------

class AccessoryPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        fan_ = add(*variant_.fFans, "F-1", 1);
        fan_->ArtType = atFan;
        grille_ = add(*variant_.fAccessories, "SG-1", 0, 3);
        kit_ = add(*variant_.fAccessories, "KIT-1", 0);
        kit_->CreateSubList(nullptr);
        part_ = add(*kit_->SubAccessories, "P-1", 2);
        add(*kit_->SubAccessories, "P-2", 1);
        fixed_ = add(*variant_.fAccessories, "FIX-1", 0);
        fixed_->MustHave = true;
        alt_ = add(*variant_.fAccessories, "ALT-1", 2);
        alt_->Alternative = true;

        page_.resize(900, 500);
        page_.RebuildTenderText = [this] { ++rebuilds_; };
        page_.show();
        page_.FillAccessoryList(&variant_);
        QApplication::processEvents();
    }

    int rowOf(const TAccessory* a) const
    {
        for (int i = 0; i < page_.RowCount(); ++i)
            if (page_.ArticleAt(i) == a)
                return i;
        return -1;
    }
    QString cell(int row, int column) const { return page_.List()->Item(row)->text(column); }
    QPoint pointIn(int row, int column) const
    {
        const QRect r = page_.List()->visualItemRect(page_.List()->Item(row));
        const int left = page_.List()->header()->sectionViewportPosition(column);
        return QPoint(left + page_.List()->columnWidth(column) / 2, r.center().y());
    }
    void click(int row, int column)
    {
        mouseClick(page_.List()->viewport(), pointIn(row, column));
        QApplication::processEvents();
    }
    /// The open quantity editor (a closed one waits for its deletion and is not visible).
    QLineEdit* editor() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit* e : page_.List()->findChildren<QLineEdit*>(q("QuantityEditor")))
            if (e->isVisible())
                return e;
        return nullptr;
    }

    TVariante variant_{ static_cast<TWKADOCom*>(nullptr) };
    TAccessory *fan_ = nullptr, *grille_ = nullptr, *kit_ = nullptr, *part_ = nullptr, *fixed_ = nullptr,
               *alt_ = nullptr;
    TAccessoryPage page_;
    int rebuilds_ = 0;
};

TEST_F(AccessoryPage, FansThenAccessoriesWithPartsNestedBelowTheirArticle)
{
    QStringList order;
    for (int i = 0; i < page_.RowCount(); ++i)
        order << cell(i, 1);
    EXPECT_EQ(order, (QStringList{ q("F-1"), q("SG-1"), q("KIT-1"), q("P-1"), q("P-2"), q("FIX-1"), q("ALT-1") }));
    EXPECT_EQ(page_.Rows()[3].Depth, 1);
    EXPECT_EQ(page_.Rows()[2].Depth, 0);
    // The part's article text is indented, its parent's is not.
    EXPECT_TRUE(cell(3, 2).startsWith(q(" ")));
    EXPECT_EQ(cell(2, 2), q("Artikel KIT-1"));
    EXPECT_EQ(cell(3, 0), q("2"));
    EXPECT_EQ(cell(1, 0), q("0"));
    // Data for the data sheet: the rows with quantity and alternative mark.
    const auto rows = AccessoryRows(&variant_);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_TRUE(rows[6].Article->Alternative);
}

TEST(AccessoryPageNames, ArticleByTextKeyElseDesignationAFanArticleWithNeitherAsItsVariant)
{
    // The catalogue's text key "noid" is read as no key, and the loaders give an article no
    // designation: such a fan article is named as its variant, as the data sheet's article list
    // names it. Accessories and the parts of a fan article are not named after the fan.
    struct Case {
        const char* artNo;
        bool fan;          ///< one of the variant's fan articles, else an accessory
        const char* langId;
        const char* designation;
        const char* shown; ///< the article column without the parts' indent
    };
    const Case cases[] = {
        { "F-KEY", true, "Radialventilator", "", "Radialventilator" },
        { "F-KEY-AND-NAME", true, "Radialventilator", "Ventilator RKE", "Radialventilator" },
        { "F-NAME", true, "", "Ventilator RKE", "Ventilator RKE" },
        { "F-NONE", true, "", "", "RKE 250-1EC" },
        { "A-NONE", false, "", "", "" },
        { "A-KEY", false, "Schutzgitter", "", "Schutzgitter" },
        { "A-NAME", false, "", "Schutzgitter SG", "Schutzgitter SG" },
    };
    TVariante variant{ static_cast<TWKADOCom*>(nullptr) };
    variant.Bezeichnung = q("RKE 250-1EC");
    for (const Case& c : cases) {
        TAccessory* a = (c.fan ? variant.fFans : variant.fAccessories)->AddItem();
        a->ArtNo = a->KdArtNo = q(c.artNo);
        a->LangID = q(c.langId);
        a->Bezeichnung = q(c.designation);
        a->SetAnzahl(1);
    }
    // A part of a fan article without a name stays unnamed.
    TAccessory* fan = variant.fFans->GetItem(3);
    fan->CreateSubList(nullptr);
    TAccessory* part = fan->SubAccessories->AddItem();
    part->ArtNo = part->KdArtNo = q("P-NONE");

    TAccessoryPage page;
    page.FillAccessoryList(&variant);
    std::map<QString, QString> shown;
    for (int i = 0; i < page.RowCount(); ++i)
        shown[page.List()->Item(i)->text(1)] = page.List()->Item(i)->text(2).trimmed();
    for (const Case& c : cases)
        EXPECT_EQ(shown[q(c.artNo)], q(c.shown)) << c.artNo;
    ASSERT_EQ(shown.count(q("P-NONE")), 1u);
    EXPECT_EQ(shown[q("P-NONE")], QString());
}

TEST_F(AccessoryPage, ClickOnArticleOrdersTheMinimumAndRebuildsTheTenderText)
{
    click(rowOf(grille_), 2);
    EXPECT_EQ(grille_->Anzahl(), 3);
    EXPECT_EQ(cell(rowOf(grille_), 0), q("3"));
    EXPECT_EQ(rebuilds_, 1);
    EXPECT_EQ(page_.CurAccDoku(), q("SG-1"));
    // A second click changes nothing.
    click(rowOf(grille_), 2);
    EXPECT_EQ(grille_->Anzahl(), 3);
    EXPECT_EQ(rebuilds_, 1);
    // A fixed row stays at 0 and opens no editor, not even on the quantity column.
    click(rowOf(fixed_), 0);
    QApplication::processEvents();
    EXPECT_EQ(fixed_->Anzahl(), 0);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(rebuilds_, 1);
}

TEST_F(AccessoryPage, TypedQuantityPassesTheDigitFilterAndRebuildsWhenCrossingZero)
{
    page_.List()->setCurrentItem(page_.List()->Item(rowOf(kit_)));
    const auto type = [this](const char* keys) {
        keyClick(page_.List(), Qt::Key_F2);
        QLineEdit* e = editor();
        if (!e)
            return false;
        e->selectAll();
        keyClicks(e, q(keys));
        keyClick(e, Qt::Key_Return, q("\r"));
        QApplication::processEvents();
        return true;
    };
    // 0 → 3: the kit enters the order.
    ASSERT_TRUE(type("3"));
    EXPECT_EQ(kit_->Anzahl(), 3);
    EXPECT_EQ(rebuilds_, 1);
    // Letters and the sign are swallowed by the key filter: "a-4x" types 4; 3 → 4 crosses nothing.
    ASSERT_TRUE(type("a-4x"));
    EXPECT_EQ(kit_->Anzahl(), 4);
    EXPECT_EQ(cell(rowOf(kit_), 0), q("4"));
    EXPECT_EQ(rebuilds_, 1);
    // 4 → 0: the kit leaves the order, and its parts are back to their standard counts.
    ASSERT_TRUE(type("0"));
    EXPECT_EQ(kit_->Anzahl(), 0);
    EXPECT_EQ(rebuilds_, 2);
    EXPECT_EQ(part_->Anzahl(), part_->Std_Count);
}

// Pasted quantities are judged as typed keys would be, once the blanks and line breaks around
// them are gone: whole pieces pass, anything a key would refuse (a sign, an exponent, a decimal,
// letters, a blank inside, an overlong text) leaves the editor's text as it was, and Enter then
// keeps the count and the alternative mark.
struct PasteCase {
    const char* name;
    const char* pasted;
    double expected; // the alternative article starts at 2
    const char* shown = nullptr; // the editor's text when taken, if not the pasted text
};

void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccessoryPaste : public AccessoryPage, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(AccessoryPaste, PastedQuantityPassesOnlyWhatKeysWould)
{
    const int row = rowOf(alt_);
    page_.List()->setCurrentItem(page_.List()->Item(row));
    page_.List()->setFocus();
    keyClick(page_.List(), Qt::Key_F2);
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QApplication::clipboard()->setText(q(GetParam().pasted));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    const char* shown = GetParam().shown ? GetParam().shown : GetParam().pasted;
    EXPECT_EQ(e->text(), GetParam().expected == 2 ? q("2") : q(shown));
    keyClick(e, Qt::Key_Return, q("\r"));
    QApplication::processEvents();
    EXPECT_EQ(alt_->Anzahl(), GetParam().expected);
    EXPECT_EQ(cell(row, 0), q(GetParam().expected == 2 ? "2" : shown));
    // Enter takes the editor's quantity, and with it the row's check state: the row was filled unchecked.
    EXPECT_FALSE(alt_->Alternative);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AccessoryPaste,
    ::testing::Values(PasteCase{"whole_number", "7", 7}, PasteCase{"two_digits", "12", 12},
                      PasteCase{"negative", "-500", 2}, PasteCase{"exponent", "1e309", 2},
                      PasteCase{"infinity", "inf", 2}, PasteCase{"not_a_number", "nan", 2},
                      PasteCase{"decimal_point", "2.5", 2}, PasteCase{"decimal_comma", "2,5", 2},
                      PasteCase{"long_text", "Ventilator mit Zubehör: Gitter, Stutzen und Schalter", 2},
                      PasteCase{"spreadsheet_cell", "12\r\n", 12, "12"}, PasteCase{"blanks_around", " 7 ", 7, "7"},
                      PasteCase{"blank_inside", " 1 2 ", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessoryPage, QuantityTakenFromTheEditorSetsTheAlternativeMarkFromTheRowsCheckState)
{
    const struct {
        const char* name;
        bool checked;          ///< the row's check box before the edit
        const char* typed;
        bool alternative;      ///< the article's mark afterwards (it starts marked)
    } cases[] = {
        { "unchecked_row", false, "3", false },
        { "checked_row", true, "4", true },
        { "refused_quantity_leaves_the_mark", false, "1000", true },
    };
    for (const auto& c : cases) {
        alt_->Alternative = true;
        const int row = rowOf(alt_);
        page_.List()->SetChecked(row, c.checked);
        page_.List()->setCurrentItem(page_.List()->Item(row));
        page_.List()->setFocus();
        keyClick(page_.List(), Qt::Key_F2);
        QLineEdit* e = editor();
        ASSERT_NE(e, nullptr) << c.name;
        e->selectAll();
        keyClicks(e, q(c.typed));
        keyClick(e, Qt::Key_Return, q("\r"));
        QApplication::processEvents();
        EXPECT_EQ(alt_->Alternative, c.alternative) << c.name;
    }
}

TEST_F(AccessoryPage, ShortDescriptionsHaveTheirTextModulesAndValuesFilledIn)
{
    QList<int> languages;
    page_.Language = 1033;
    page_.TextModules = [&languages](const QString& key, int lang) {
        languages << lang;
        return key == q("$B$Material$E$") ? q("{\\rtf1 aus Stahlblech\\par }") : QString();
    };
    const struct {
        const char* name;
        const char* stored; ///< the short description as the database holds it
        const char* shown;
    } cases[] = {
        { "rtf", "{\\rtf1 Gitter $B$Material$E$, verzinkt.}", "Gitter aus Stahlblech , verzinkt." },
        { "plain_text", "Klappe $B$Material$E$\r\nmit Dichtung", "Klappe aus Stahlblech \nmit Dichtung" },
        { "missing_module", "{\\rtf1 Haube $B$Fehlt$E$.}", "Haube ." },
        // The article's own values, as in its tender text.
        { "article_values", "{\\rtf1 Zubeh\\'f6r $B_AD$ArtNummer$E_AD$ $B$Material$E$}", "Zubehör SG-1 aus Stahlblech " },
        // Shown on screen: a paragraph marked for print goes, and no placeholder stays.
        { "screen_text", "{\\rtf1 Gitter\\par $B$NZ_PRINT_1$E$ nur im Druck\\par Typ $B_TD$Typ$E_TD$}", "Gitter\nTyp " },
    };
    for (const auto& c : cases) {
        const QString stored = q(c.stored);
        page_.ShortDescriptionText = [stored](const QString&) { return stored; };
        grille_->KBText = q("KB_GRILLE");
        page_.ClearAccessoryDocs();
        page_.ShowAccessoryDocs(grille_);
        EXPECT_EQ(page_.ShortDescription()->toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), q(c.shown))
            << c.name;
    }
    EXPECT_TRUE(!languages.isEmpty() && languages.count(1033) == languages.size());
}

TEST_F(AccessoryPage, FanRowShowsTheDocumentationShortTextAndCategoryPicture)
{
    QStringList asked;
    page_.ShortDescriptionText = [&asked](const QString& key) {
        asked << key;
        return q("<b>Siehe Dokumentation</b>");
    };
    page_.FanCategoryPicture = [] { return q("/pics/300er/cat.png"); };
    page_.List()->setCurrentItem(page_.List()->Item(rowOf(grille_)));
    fan_->KBText.clear();
    page_.List()->setCurrentItem(page_.List()->Item(rowOf(fan_)));
    EXPECT_EQ(fan_->KBText, q("SieheDoku"));
    EXPECT_EQ(fan_->PicID, q("/pics/300er/cat.png"));
    EXPECT_TRUE(asked.endsWith(q("SieheDoku")));
    const int questions = asked.size();
    EXPECT_EQ(page_.ShortDescription()->toPlainText(), q("Siehe Dokumentation"));
    // The same article again asks nothing.
    page_.ShowAccessoryDocs(fan_);
    EXPECT_EQ(asked.size(), questions);
    page_.FillAccessoryList(nullptr);
    EXPECT_EQ(page_.RowCount(), 0);
    EXPECT_TRUE(page_.CurAccDoku().isEmpty());
}

TEST_F(AccessoryPage, CommentHoldsFifteenLinesAndFourHundredFiftyCharacters)
{
    QPlainTextEdit* memo = page_.CommentEdit();
    memo->setFocus();
    for (int i = 0; i < 20; ++i) {
        keyClicks(memo, q("x"));
        keyClick(memo, Qt::Key_Return, q("\r"));
    }
    EXPECT_EQ(memo->document()->blockCount(), kMaxCommentLines);
    memo->setPlainText(QString(600, QLatin1Char('y')));
    EXPECT_EQ(page_.CommentText().size(), kMaxCommentLength);
}

// At either limit, what is typed or pasted in the middle of the comment goes in only as far as it
// fits: the end of the comment stays and the caret stays behind what went in.
TEST_F(AccessoryPage, CommentRefusesInputBeyondItsLimitsWhereItGoesIn)
{
    const QString fullChars = QString(225, QLatin1Char('a')) + QString(225, QLatin1Char('b'));
    QStringList fourteen;
    for (int i = 1; i <= 14; ++i)
        fourteen << q("Zeile ") + QString::number(i);
    const QString fourteenLines = fourteen.join(QLatin1Char('\n'));
    const int afterLine2 = int(fourteenLines.indexOf(q("Zeile 3")));
    const struct {
        const char* name;
        QString before;
        int caret;
        QString typed;  // typed key by key
        QString pasted; // then pasted with Ctrl+V
        QString after;
        int caretAfter;
    } cases[] = {
        { "letter_typed_into_a_full_comment", fullChars, 10, q("x"), QString(), fullChars, 10 },
        { "paste_into_a_full_comment", fullChars, 300, QString(), q("12345"), fullChars, 300 },
        { "paste_three_short_of_the_limit", fullChars.left(447), 10, QString(), q("12345"),
            fullChars.left(10) + q("123") + fullChars.mid(10, 437), 13 },
        { "paste_of_three_lines_into_fourteen", fourteenLines, afterLine2, QString(), q("p\nq\nr"),
            fourteenLines.left(afterLine2) + q("p\nq") + fourteenLines.mid(afterLine2), afterLine2 + 3 },
        { "paste_within_both_limits", q("ab"), 1, QString(), q("x\ny"), q("ax\nyb"), 4 },
    };
    QPlainTextEdit* memo = page_.CommentEdit();
    for (const auto& c : cases) {
        memo->setPlainText(c.before);
        memo->setFocus();
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(c.caret);
        memo->setTextCursor(cursor);
        keyClicks(memo, c.typed);
        if (!c.pasted.isEmpty()) {
            QApplication::clipboard()->setText(c.pasted);
            QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(page_.CommentText(), c.after) << c.name;
        EXPECT_EQ(memo->textCursor().position(), c.caretAfter) << c.name;
    }
}


TEST_F(AccessoryPage, ClickOnTheQuantityLeavesTheTenderTextToTheEditorThatFollows)
{
    // Typed 5 after the click ordered the minimum: 0 → 5 crosses 0, one rebuild.
    click(rowOf(grille_), 0);
    QApplication::processEvents();
    EXPECT_EQ(grille_->Anzahl(), 3);
    EXPECT_EQ(rebuilds_, 0);
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    keyClicks(e, q("5"));
    keyClick(e, Qt::Key_Return, q("\r"));
    QApplication::processEvents();
    EXPECT_EQ(grille_->Anzahl(), 5);
    EXPECT_EQ(rebuilds_, 1);

    // Escape in the editor after the click: the minimum stays ordered and the tender text follows.
    click(rowOf(kit_), 0);
    QApplication::processEvents();
    e = editor();
    ASSERT_NE(e, nullptr);
    keyClick(e, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(kit_->Anzahl(), 1);
    EXPECT_EQ(rebuilds_, 2);
}

} // namespace
