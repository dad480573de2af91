// Translation writers on a writable catalogue: new, changed, renamed and deleted texts, new
// language columns and the table of languages, each checked by loading the file again.
#include "LangTestDb.h"
#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "support/QtPrint.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using fs::test::u8;

namespace {

// Each test starts from a read-write language object and a loaded language list, both aimed at the
// test folder by files.point. The list is loaded and handed over with setLoL before LoadLanguages
// runs. A failed ASSERT here stops the test before its body runs.
class LanguageWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.point(list);
        ASSERT_TRUE(list.LoadFromDB());
        files.point(language);
        language.setLoL(&list);
        // Only this object is switched to dbmReadWrite; objects built later without this call
        // (readOnly, reloaded) keep the default mode, in which the writers refuse.
        language.setMode(dbmReadWrite);
        ASSERT_TRUE(language.LoadLanguages());
    }

    /// The texts as a fresh object loads them from the file.
    std::unique_ptr<TWKLanguage> reloaded()
    {
        // A fresh object reads the file rather than sharing memory with language, so the checks on
        // it see only what was really written. It stays in the default mode.
        auto fresh = std::make_unique<TWKLanguage>();
        files.point(*fresh);
        fresh->setLoL(&list);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void.
        EXPECT_TRUE(fresh->LoadLanguages());
        return fresh;
    }

    /// One cell of the translation table read straight from the file; "<none>" when there is no
    /// such row, "<null>" for NULL.
    QString cell(const QString& where, const QString& column)
    {
        // cell opens its own connection to KFX.mdb in the test folder, apart from the objects
        // under test, so it shows the table's real contents.
        TADOConnection conn;
        EXPECT_TRUE(OpenDBConn(&conn, fs::test::accessConnection(files.folder, "KFX.mdb")));
        TWKADOQuery q;
        q.setConnection(&conn);
        // The where text is spliced into the SQL unchanged; callers pass double-quoted literals
        // such as ID="lbl_Fan".
        q.setSql(u8("SELECT * FROM Translations WHERE ") + where);
        q.open();
        if (q.recordCount() == 0)
            return u8("<none>");
        // EmptyField is checked first so that NULL reads as "<null>" rather than as an empty
        // string.
        return q.EmptyField(column) ? u8("<null>") : q.AsString(column, QString());
    }

    fs::test::LanguageFiles files;
    TWKListOfLanguages list;
    TWKLanguage language;
};

// The object never gets setMode, so every writer must fail: NewTranslation returns -1, DeleteID
// and SetTransID return false. Memory and the file stay as loaded.
TEST_F(LanguageWriteTest, ReadOnlyModeWritesNothing)
{
    TWKLanguage readOnly;
    files.point(readOnly);
    readOnly.setLoL(&list);
    ASSERT_TRUE(readOnly.LoadLanguages());
    const int before = readOnly.Find(kLangGerman)->Translations()->Count();
    EXPECT_EQ(readOnly.NewTranslation(kLangEnglish, u8("neu"), u8("new")), -1);
    EXPECT_FALSE(readOnly.DeleteID(u8("lbl_Fan")));
    EXPECT_FALSE(readOnly.SetTransID(u8("lbl_Fan"), u8("x")));
    EXPECT_EQ(readOnly.Find(kLangGerman)->Translations()->Count(), before);
    // Without SetLangID, T falls back to the key itself.
    EXPECT_EQ(readOnly.T(u8("lbl_Fan")), u8("lbl_Fan")); // no language set: the text itself
    EXPECT_EQ(readOnly.T(u8("lbl_Fan"), kLangGerman), u8("Ventilator"));
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan\""), u8("de")), u8("Ventilator"));
    EXPECT_EQ(cell(u8("ID=\"neu\""), u8("de")), u8("<none>"));
}

// NewTranslation returns the new row's index, which is the old count (kMainRows). Every language
// gets an entry there, but only the target language's entry is flagged Changed. The row is written
// to the file at once.
TEST_F(LanguageWriteTest, NewTranslationAppendsARowAndAnEntryPerLanguage)
{
    const int rows = fs::test::kMainRows;
    EXPECT_EQ(language.NewTranslation(kLangEnglish, u8("new_key"), u8("New text")), rows);
    const TWKTranslations* en = language.Find(kLangEnglish)->Translations();
    ASSERT_EQ(en->Count(), rows + 1);
    EXPECT_EQ(en->getItem(rows)->TransID(), u8("new_key"));
    EXPECT_TRUE(en->getItem(rows)->Changed);
    EXPECT_FALSE(language.Find(kLangGerman)->Translations()->getItem(rows)->Changed);
    EXPECT_EQ(language.T(u8("new_key"), kLangEnglish), u8("New text"));
    EXPECT_EQ(cell(u8("ID=\"new_key\""), u8("en")), u8("New text"));
    EXPECT_EQ(cell(u8("ID=\"new_key\""), u8("de")), u8("<null>"));
    EXPECT_EQ(cell(u8("ID=\"new_key\""), u8("de_Date")), u8("<null>"));
    // The date as year.month.day hours:minutes.
    EXPECT_TRUE(QRegularExpression(u8("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d$"))
                    .match(cell(u8("ID=\"new_key\""), u8("en_Date")))
                    .hasMatch());

    // Without a key the German column holds the text, so the row can be found again.
    EXPECT_EQ(language.NewTranslation(kLangEnglish, QString(), u8("Schalter")), rows + 1);
    EXPECT_EQ(cell(u8("de=\"Schalter\""), u8("en")), u8("Schalter"));
    // A call with an empty text is refused with -1 and adds no row.
    EXPECT_EQ(language.NewTranslation(kLangEnglish, u8("k"), QString()), -1);

    auto fresh = reloaded();
    fresh->SetLangID(kLangEnglish);
    // After reloading, lookup ignores case ("NEW_KEY" finds "new_key"). A row without a key is
    // found by its German text ("schalter").
    EXPECT_EQ(fresh->T(u8("NEW_KEY")), u8("New text"));
    EXPECT_EQ(fresh->T(u8("schalter")), u8("Schalter"));
    const TWKTranslations* freshEn = fresh->Find(kLangEnglish)->Translations();
    const int i = freshEn->IndexOfID(u8("new_key"));
    ASSERT_GE(i, 0);
    // A date later than the fixture's fixed date shows that the stored date is the time of
    // writing.
    EXPECT_GT(freshEn->getItem(i)->ChangeDate, fs::test::kDate20240305_1407); // written now, read back
}

// SetTranslation only changes memory and sets Changed. SaveTranslations(lang) writes the changed
// entries of that one language and clears their flags; with no argument it writes every language.
TEST_F(LanguageWriteTest, SaveTranslationsWritesChangedEntriesAndAddsLanguageColumns)
{
    TWKTranslations* en = language.Find(kLangEnglish)->Translations();
    ASSERT_TRUE(en->SetTranslation(u8("lbl_Fan"), u8("Fan (new)")));
    ASSERT_TRUE(en->SetTranslation(u8("Drücken"), u8("Push")));   // a row without key
    ASSERT_TRUE(en->SetTranslation(u8("Luefter"), QString()));    // emptied: text and date cleared
    TWKTranslations* de = language.Find(kLangGerman)->Translations();
    ASSERT_TRUE(de->SetTranslation(u8("Dup"), u8("Erste (geändert)")));

    // A new language without columns in the table.
    TWKLoLItem* it = list.Add();
    // Id 1040 with shortcut "it" has no columns in the table yet, so saving has to add them.
    it->LangID = 1040;
    it->ShortCut = u8("it");
    TWKLangItem* italian = language.getItem(language.AddItem(std::make_unique<TWKLangItem>(nullptr, 1040)));
    TWKTranslate* ciao = italian->Translations()->Add();
    ciao->setTransID(u8("lbl_Fan"));
    ciao->Text = u8("Ventilatore");
    ciao->Changed = true;

    // Only English first: the German and Italian changes wait.
    ASSERT_TRUE(language.SaveTranslations(kLangEnglish));
    EXPECT_FALSE(en->getItem(en->IndexOfID(u8("lbl_Fan")))->Changed);
    EXPECT_TRUE(de->getItem(de->IndexOfID(u8("Dup")))->Changed);
    EXPECT_EQ(cell(u8("ID=\"Dup\""), u8("de")), u8("Erste"));
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan\""), u8("en")), u8("Fan (new)"));
    EXPECT_EQ(cell(u8("de=\"Drücken\""), u8("en")), u8("Push"));
    EXPECT_EQ(cell(u8("ID=\"Luefter\""), u8("en")), u8("<null>"));
    EXPECT_EQ(cell(u8("ID=\"Luefter\""), u8("en_Date")), u8("<null>"));
    // Saving English alone already created the it column, but left its cells NULL because the
    // Italian entry was not saved.
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan\""), u8("it")), u8("<null>")); // column added, not yet written

    ASSERT_TRUE(language.SaveTranslations());
    EXPECT_EQ(cell(u8("ID=\"Dup\""), u8("de")), u8("Erste (geändert)"));
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan\""), u8("it")), u8("Ventilatore"));
    EXPECT_FALSE(cell(u8("ID=\"lbl_Fan\""), u8("it_Date")).startsWith(u8("<")));

    auto fresh = reloaded();
    EXPECT_EQ(fresh->T(u8("lbl_Fan"), kLangEnglish), u8("Fan (new)"));
    EXPECT_EQ(fresh->T(u8("Drücken"), kLangEnglish), u8("Push"));
    EXPECT_EQ(fresh->T(u8("lbl_Fan"), 1040), u8("Ventilatore"));
    // Updates overwrite existing rows; the count stays kMainRows.
    EXPECT_EQ(fresh->Find(kLangGerman)->Translations()->Count(), fs::test::kMainRows); // nothing appended
}

// A changed entry with a key but no row is appended with its German text. The orphan has neither a
// key nor German text, so the save returns false, yet the other entry is still written and only
// the orphan keeps Changed.
TEST_F(LanguageWriteTest, ChangedEntryWithoutRowIsAppended)
{
    TWKTranslate* t = language.Find(kLangEnglish)->Translations()->Add();
    t->setTransID(u8("fresh_key"));
    t->setDe_Txt(u8("Frisch"));
    t->Text = u8("Fresh");
    t->Changed = true;
    TWKTranslate* orphan = language.Find(kLangEnglish)->Translations()->Add();
    orphan->Text = u8("no key, no German text");
    orphan->Changed = true;
    EXPECT_FALSE(language.SaveTranslations(kLangEnglish)); // the orphan has no row to go to
    EXPECT_TRUE(orphan->Changed);
    EXPECT_FALSE(t->Changed);
    EXPECT_EQ(cell(u8("ID=\"fresh_key\""), u8("de")), u8("Frisch"));
    EXPECT_EQ(cell(u8("ID=\"fresh_key\""), u8("en")), u8("Fresh"));
}

TEST_F(LanguageWriteTest, KeysAreRenamedAndDeletedInTableAndMemory)
{
    // The old key is matched without regard to case ("LBL_FAN" finds lbl_Fan). Both the table row
    // and every in-memory entry are renamed, so the old key now falls back to itself.
    ASSERT_TRUE(language.SetTransID(u8("LBL_FAN"), u8("lbl_Fan2")));
    EXPECT_EQ(language.T(u8("lbl_Fan"), kLangGerman), u8("lbl_Fan"));
    EXPECT_EQ(language.T(u8("lbl_Fan2"), kLangGerman), u8("Ventilator"));
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan2\""), u8("en")), u8("Fan"));
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan\""), u8("en")), u8("<none>"));
    // An empty old key is refused.
    EXPECT_FALSE(language.SetTransID(QString(), u8("x")));

    // "dup" deletes "Dup" regardless of case, removing its row from the table and its entry from
    // every language, so each count drops by one.
    ASSERT_TRUE(language.DeleteID(u8("dup")));
    EXPECT_EQ(language.T(u8("Dup"), kLangGerman), u8("Dup"));
    EXPECT_EQ(cell(u8("ID=\"Dup\""), u8("de")), u8("<none>"));
    EXPECT_EQ(language.Find(kLangEnglish)->Translations()->Count(), fs::test::kMainRows - 1);

    // By index: a row without key goes by its German text.
    const TWKTranslations* de = language.Find(kLangGerman)->Translations();
    // Deleting by index reaches rows that have no key; the row is found by its German text and
    // removed in every language.
    const int pressing = de->IndexOfDe(u8("Drücken"));
    ASSERT_GE(pressing, 0);
    ASSERT_TRUE(language.DeleteTranslation(pressing));
    EXPECT_EQ(cell(u8("de=\"Drücken\""), u8("en")), u8("<none>"));
    EXPECT_EQ(de->IndexOfDe(u8("Drücken")), -1);
    EXPECT_EQ(language.Find(kLangEnglish)->Translations()->IndexOfDe(u8("Drücken")), -1);
    EXPECT_EQ(cell(u8("ID=\"Druck\""), u8("en")), u8("Pressure rise")); // the neighbours stay
    // Count is one past the last index, so this call must fail.
    EXPECT_FALSE(language.DeleteTranslation(de->Count()));

    auto fresh = reloaded();
    // Two rows are gone after reloading: Dup and Drücken.
    EXPECT_EQ(fresh->Find(kLangGerman)->Translations()->Count(), fs::test::kMainRows - 2);
}

TEST_F(LanguageWriteTest, UnsafeLanguageColumnNamesAreRefused)
{
    // A shortcut containing spaces, parentheses and a semicolon cannot serve as a column name.
    // CheckLangColumns rejects it, SaveTranslations refuses too, and the table is left as it was.
    TWKLoLItem* bad = list.Add();
    bad->LangID = 1049;
    bad->ShortCut = u8("ru Char(10); DROP TABLE Translations");
    EXPECT_FALSE(language.CheckLangColumns());
    EXPECT_FALSE(language.SaveTranslations());
    EXPECT_EQ(cell(u8("ID=\"lbl_Fan\""), u8("de")), u8("Ventilator"));
}

TEST_F(LanguageWriteTest, ListOfLanguagesSavesEditedAndNewLanguages)
{
    TWKListOfLanguages writable;
    files.point(writable);
    writable.setMode(dbmReadWrite);
    ASSERT_TRUE(writable.LoadFromDB());
    // An edit to an existing row and a wholly new row must both reach the Releases table; the
    // reload then finds four entries.
    writable.Find(kLangEnglish)->LangName = u8("Englisch");
    TWKLoLItem* it = writable.Add();
    it->IDPos = 4;
    it->LangID = 1040;
    it->Released = true;
    it->LangName = u8("Italiano");
    it->ShortCut = u8("it");
    ASSERT_TRUE(writable.SaveToDB());

    TWKListOfLanguages again;
    files.point(again);
    ASSERT_TRUE(again.LoadFromDB());
    ASSERT_EQ(again.Count(), 4);
    EXPECT_EQ(again.LangNameOf(kLangEnglish), u8("Englisch"));
    const TWKLoLItem* read = again.Find(1040);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->IDPos, 4);
    EXPECT_TRUE(read->Released);
    // CanEdit and TransCode are never set by the test. They read back as false and "$T_Lang"
    // followed by the LangID.
    EXPECT_FALSE(read->CanEdit);
    EXPECT_EQ(read->ShortCut, u8("it"));
    EXPECT_EQ(read->TransCode, u8("$T_Lang1040"));

    // Both readers of an item read the same row alike.
    TWKADOQuery q;
    q.setConnection(again.ADOConn());
    q.setSql(u8("SELECT * FROM Releases WHERE LangID=1040"));
    q.open();
    TWKLoLItem byQuery, byDataSet;
    byQuery.ReadFromDB(&q);
    // The static_cast picks the TDataSet overload of ReadFromDB, so both overloads are checked
    // against the same row.
    byDataSet.ReadFromDB(static_cast<TDataSet*>(&q));
    for (const TWKLoLItem* item : {&byQuery, &byDataSet}) {
        EXPECT_EQ(item->IDPos, 4);
        EXPECT_EQ(item->LangID, 1040);
        EXPECT_EQ(item->LangName, u8("Italiano"));
        EXPECT_EQ(item->TransCode, u8("$T_Lang1040"));
    }

    // The read-only default refuses.
    TWKListOfLanguages readOnly;
    // Without setMode the list stays read-only, and SaveToDB refuses even a new entry.
    files.point(readOnly);
    readOnly.Add()->LangID = 2057;
    EXPECT_FALSE(readOnly.SaveToDB());
}

} // namespace
