// Translation: the list of languages, loading texts in the program's order, translating with keys,
// German texts and fallbacks, "$CN_" constants, "_Date" cells, and texts read from text databases.
#include "LangTestDb.h"
#include "base/WKLanguage.h"
#include "platform/core/FormatSettings.h"
#include "support/QtPrint.h"

#include <QDate>
#include <gtest/gtest.h>

using fs::test::u8;

namespace {

class LanguageTest : public ::testing::Test {
protected:
    fs::test::GlobalLanguageGuard guard;
    fs::test::LanguageFiles files;
};

/// Loads both translation tables into the global objects in the order of the program's start-up:
/// fallbacks set to 1031 before the loads, the language set to 1031 after them.
void startLikeTheProgram(const fs::test::LanguageFiles& files)
{
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    files.point(*GlobalLanguages);
    ASSERT_TRUE(GlobalLanguages->LoadFromDB());
    GlobalLanguage = std::make_unique<TWKLanguage>();
    files.point(*GlobalLanguage);
    GlobalLanguage->SetFallBack1(kLangGerman);
    GlobalLanguage->SetFallBack2(kLangGerman);
    ASSERT_TRUE(GlobalLanguage->LoadLanguages());
    files.point(*GlobalLanguage, "LangStr.mdb");
    ASSERT_TRUE(GlobalLanguage->LoadLanguages());
    GlobalLanguage->SetLangID(kLangGerman);
}

/// Today as day.month.year and month/day/year, built without the routine under test. Taken before
/// and after the call, so a test running across midnight still matches one of them.
QString germanDate(const QDate& d)
{
    return QStringLiteral("%1.%2.%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
}
QString englishDate(const QDate& d)
{
    return QStringLiteral("%1/%2/%3").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.year());
}

TEST_F(LanguageTest, WithoutTheGlobalObjectsEveryTextStaysAsItIs)
{
    for (const char* text : {"lbl_Fan", "$CN_TODAY", "", "Drücken"})
        EXPECT_EQ(TranslateText(u8(text)), u8(text)) << text;
    EXPECT_EQ(TranslateTo(u8("lbl_Fan"), kLangEnglish), u8("lbl_Fan"));
    EXPECT_EQ(LangColumnName(kLangGerman), QString());
    EXPECT_EQ(LangDateColumnName(kLangGerman), QString());

    // The list alone does not translate either: the texts live in GlobalLanguage.
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    files.point(*GlobalLanguages);
    ASSERT_TRUE(GlobalLanguages->LoadFromDB());
    EXPECT_EQ(TranslateText(u8("lbl_Fan")), u8("lbl_Fan"));
}

TEST_F(LanguageTest, ListOfLanguagesReadsReleasesInIDPosOrder)
{
    TWKListOfLanguages list;
    files.point(list);
    ASSERT_TRUE(list.LoadFromDB());
    EXPECT_FALSE(list.ADOConn()->isOpen()); // opened for the load only
    ASSERT_EQ(list.Count(), 3);

    const TWKLoLItem* de = list.getItem(0);
    EXPECT_EQ(de->IDPos, 1);
    EXPECT_EQ(de->LangID, kLangGerman);
    EXPECT_EQ(de->TransCode, u8("$T_Lang1031"));
    EXPECT_TRUE(de->Released);
    EXPECT_TRUE(de->CanEdit);
    EXPECT_EQ(de->LangName, u8("Deutsch"));
    EXPECT_EQ(de->ShortCut, u8("de"));
    const TWKLoLItem* en = list.getItem(1);
    EXPECT_EQ(en->LangID, kLangEnglish);
    EXPECT_FALSE(en->CanEdit);
    const TWKLoLItem* fr = list.getItem(2);
    EXPECT_EQ(fr->LangName, QString()); // NULL gives the empty text
    EXPECT_FALSE(fr->Released);

    EXPECT_EQ(list.ShortCutOf(kLangEnglish), u8("en"));
    EXPECT_EQ(list.ShortCutOf(2057), QString());
    EXPECT_EQ(list.PosOf(1036), 2);
    EXPECT_EQ(list.PosOf(2057), -1);
    EXPECT_EQ(list.Find(2057), nullptr);
    EXPECT_TRUE(list.ReleaseOf(kLangGerman));
    EXPECT_FALSE(list.ReleaseOf(1036));
    EXPECT_FALSE(list.ReleaseOf(2057));
    EXPECT_EQ(list.LangNameOf(kLangEnglish), u8("English"));
    EXPECT_EQ(list.AllLanguages(), u8("1031;1033;1036"));
    EXPECT_EQ(list.Languages(), u8("1031;1033"));
    EXPECT_EQ(LangColumnNameOf(kLangEnglish, &list), u8("en"));
    EXPECT_EQ(LangDateColumnNameOf(kLangEnglish, &list), u8("en_Date"));
    EXPECT_EQ(LangDateColumnNameOf(2057, &list), QString());
    EXPECT_EQ(LangColumnNameOf(kLangEnglish, nullptr), QString());

    // ShortCut lookup: an exact match anywhere beats an earlier match that differs in case.
    EXPECT_EQ(list.LangIDofSC(u8("FR")), 1036);
    EXPECT_EQ(list.LangIDofSC(u8("xx")), 0);
    TWKLoLItem* british = list.Add();
    british->LangID = 2057;
    british->ShortCut = u8("EN");
    EXPECT_EQ(list.LangIDofSC(u8("EN")), 2057);
    EXPECT_EQ(list.LangIDofSC(u8("en")), kLangEnglish);
    EXPECT_EQ(list.LangIDofSC(u8("En")), kLangEnglish);

    // A second load keeps what is there and lists every language again.
    ASSERT_TRUE(list.LoadFromDB());
    EXPECT_EQ(list.Count(), 7);
    EXPECT_EQ(list.getItem(4)->LangID, kLangGerman);
}

TEST_F(LanguageTest, LoadersRefuseUnusableSettingsAndLeaveTheirListsAsTheyWere)
{
    struct Case {
        const char* name;
        const char* provider;
        bool withSource;
        const char* catalog;
        const char* releases;
        const char* translations;
    };
    const Case cases[] = {
        {"unsupported_provider", "MSDASQL", true, "KFX.mdb", "Releases", "Translations"},
        {"no_source", "Microsoft.JET.OLEDB.4.0", false, "KFX.mdb", "Releases", "Translations"},
        {"no_catalog", "Microsoft.JET.OLEDB.4.0", true, "", "Releases", "Translations"},
        {"missing_file", "Microsoft.JET.OLEDB.4.0", true, "Missing.mdb", "Releases", "Translations"},
        {"missing_table", "Microsoft.JET.OLEDB.4.0", true, "KFX.mdb", "Sprachen", "Texte"},
        {"empty_table_name", "Microsoft.JET.OLEDB.4.0", true, "KFX.mdb", "", ""},
        // Accepted by the language objects, but there is no SQL Server on this system.
        {"sql_server", "SQLOLEDB.1", true, "KFX", "Releases", "Translations"},
    };
    TWKListOfLanguages good;
    files.point(good);
    ASSERT_TRUE(good.LoadFromDB());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWKListOfLanguages list;
        list.setProvider(u8(c.provider));
        list.setSource(c.withSource ? files.folder : QString());
        list.setCatalog(u8(c.catalog));
        list.setTable(u8(c.releases));
        list.Add()->LangID = 4242; // an item that must survive the failed load
        EXPECT_FALSE(list.LoadFromDB());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.getItem(0)->LangID, 4242);
        EXPECT_FALSE(list.ADOConn()->isOpen());

        TWKLanguage language;
        language.setLoL(&good);
        language.setProvider(u8(c.provider));
        language.setSource(c.withSource ? files.folder : QString());
        language.setCatalog(u8(c.catalog));
        language.setTable(u8(c.translations));
        EXPECT_FALSE(language.LoadLanguages());
        EXPECT_EQ(language.Count(), 0);
        EXPECT_FALSE(language.Connection()->isOpen());
    }

    // A key column that does not exist is an engine error: no texts, no exception.
    TWKLanguage language;
    language.setLoL(&good);
    files.point(language);
    language.setIDField(u8("Schluessel"));
    EXPECT_FALSE(language.LoadLanguages());
    EXPECT_EQ(language.Count(), 0);

    // Without any list of languages there is nothing to load.
    TWKLanguage orphan;
    files.point(orphan);
    EXPECT_FALSE(orphan.LoadLanguages());
}

TEST_F(LanguageTest, ProviderIsComparedWithoutRegardToCase)
{
    for (const char* provider : {"microsoft.jet.oledb.4.0", "MICROSOFT.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.16.0"}) {
        SCOPED_TRACE(provider);
        EXPECT_TRUE(IsLanguageProvider(u8(provider)));
        TWKListOfLanguages list;
        files.point(list);
        list.setProvider(u8(provider));
        EXPECT_TRUE(list.LoadFromDB());
        EXPECT_EQ(list.Count(), 3);
    }
    for (const char* provider : {"SQLOLEDB", "sqloledb.1"})
        EXPECT_TRUE(IsLanguageProvider(u8(provider))) << provider;
    for (const char* provider : {"", "MSDASQL", "Microsoft.JET.OLEDB.3.51"})
        EXPECT_FALSE(IsLanguageProvider(u8(provider))) << provider;
}

TEST_F(LanguageTest, LanguageConnectionsOpenReadOnly)
{
    TWKListOfLanguages list;
    files.point(list);
    EXPECT_EQ(list.Mode(), dbmRead);
    EXPECT_TRUE(list.FindTable(u8("releases")));
    EXPECT_FALSE(list.FindTable(u8("Sprachen")));
    EXPECT_FALSE(list.ADOConn()->isOpen()); // FindTable restores the closed state

    TWKLanguage language;
    files.point(language);
    EXPECT_EQ(language.Mode(), dbmRead);
    ASSERT_TRUE(language.CheckMyConnection());
    EXPECT_TRUE(language.Connection()->isReadOnly());
    EXPECT_TRUE(language.FindTable(u8("TRANSLATIONS")));
    EXPECT_TRUE(language.Connection()->isOpen()); // found open, left open
}

TEST_F(LanguageTest, ProgramOrderTranslatesThroughKeysGermanTextsAndConstants)
{
    startLikeTheProgram(files);
    // Fallbacks set before the load found no item and keep none.
    EXPECT_EQ(GlobalLanguage->FallBack1Item(), nullptr);
    EXPECT_EQ(GlobalLanguage->FallBack2Item(), nullptr);
    ASSERT_NE(GlobalLanguage->CurLangItem(), nullptr);
    EXPECT_EQ(GlobalLanguage->CurLangItem()->Language(), kLangGerman);
    // One item per listed language; the two loads appended to the same items.
    ASSERT_EQ(GlobalLanguage->Count(), 3);
    EXPECT_EQ(GlobalLanguage->Find(kLangGerman)->Translations()->Count(), fs::test::kMainRows + fs::test::kLangStrRows);
    // Every listed language gets an entry per row, also one without a column of its own.
    EXPECT_EQ(GlobalLanguage->Find(1036)->Translations()->Count(), fs::test::kMainRows + fs::test::kLangStrRows);
    EXPECT_FALSE(GlobalLanguage->Connection()->isOpen());

    struct Case {
        const char* text;
        quint16 language; // 0: TranslateText
        const char* expected;
    };
    const Case cases[] = {
        {"lbl_Fan", 0, "Ventilator"},
        {"LBL_FAN", 0, "Ventilator"},             // keys ignore letter case
        {"Druck", kLangEnglish, "Pressure rise"}, // a key beats another row's equal German text
        {"DRÜCKEN", kLangEnglish, "Press"},       // no key: found by the German text, any case
        {"Dup", 0, "Erste"},                      // the main catalogue's row comes first
        {"Dup", kLangEnglish, "first"},
        {"ls_only", 0, "Aus LangStr"},
        {"ls_only", kLangEnglish, "From LangStr"},
        {"only_de", kLangEnglish, "only_de"},     // empty English text, no fallback item: the text itself
        {"Unbekannter Text", 0, "Unbekannter Text"},
        {"$cn_today", 0, "heute (Text)"},         // a lower-case prefix is no constant
        {"$cn_today", kLangEnglish, "today (text)"},
        {"$CN_OTHER", 0, "$CN_OTHER"},
        {"$CN_OTHER", kLangEnglish, "$CN_OTHER"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.language));
        const QString result = c.language == 0 ? TranslateText(u8(c.text)) : TranslateTo(u8(c.text), c.language);
        EXPECT_EQ(result, u8(c.expected));
        EXPECT_EQ(GlobalLanguage->LangID(), kLangGerman); // TranslateTo switches back
    }

    for (const char* constant : {"$CN_TODAY", "$CN_today"}) {
        SCOPED_TRACE(constant);
        const QDate before = QDate::currentDate();
        const QString german = TranslateText(u8(constant));
        const QString english = TranslateTo(u8(constant), kLangEnglish);
        const QDate after = QDate::currentDate();
        EXPECT_TRUE(german == germanDate(before) || german == germanDate(after)) << german.toStdString();
        EXPECT_TRUE(english == englishDate(before) || english == englishDate(after)) << english.toStdString();
    }
}

TEST_F(LanguageTest, ConstantLeavesTheDateSeparatorAtPoint)
{
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    ASSERT_NE(fs::formatSettings().dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(TranslateConstant(u8("$CN_OTHER"), kLangEnglish), u8("$CN_OTHER"));
    EXPECT_NE(fs::formatSettings().dateSeparator, QLatin1Char('.')); // not a date: nothing changes
    EXPECT_EQ(TranslateConstant(u8("$CN_TODAY"), kLangEnglish).size(), 10);
    EXPECT_EQ(fs::formatSettings().dateSeparator, QLatin1Char('.'));
}

TEST_F(LanguageTest, FallbacksSetAfterTheLoadFillEmptyTexts)
{
    TWKListOfLanguages list;
    TWKLanguage language;
    ASSERT_NO_FATAL_FAILURE(files.loadLanguages(list, language));
    language.SetLangID(kLangEnglish);

    // No fallback: a found entry with an empty text and a missing text both give the text back.
    EXPECT_EQ(language.T(u8("only_de")), u8("only_de"));
    EXPECT_EQ(language.T(u8("empty_en")), u8("empty_en"));
    EXPECT_EQ(language.Find(kLangEnglish)->Translations()->GetTranslation(u8("only_de")), QString());
    // A language that is not loaded finds nothing; it is no error.
    EXPECT_EQ(language.T(u8("lbl_Fan"), 2057), u8("lbl_Fan"));

    language.SetFallBack1(kLangGerman);
    ASSERT_NE(language.FallBack1Item(), nullptr);
    struct Case {
        const char* text;
        quint16 language;
        const char* expected;
    };
    const Case cases[] = {
        {"lbl_Fan", 0, "Fan"},
        {"only_de", 0, "Nur deutsch"},   // English empty: the German fallback
        {"empty_en", 0, "Leer englisch"},
        {"lbl_Fan", 1036, "Ventilator"}, // loaded, but without a column of its own
        {"lbl_Fan", 2057, "Ventilator"}, // not loaded: straight to the fallback
        {"lbl_Fan", kLangGerman, "Ventilator"},
        {"nirgends", 0, "nirgends"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(language.T(u8(c.text), c.language), u8(c.expected)) << c.text << " in " << c.language;

    // The second fallback is asked after the first.
    language.SetFallBack1(1036);
    EXPECT_EQ(language.T(u8("only_de")), u8("only_de"));
    language.SetFallBack2(kLangGerman);
    EXPECT_EQ(language.T(u8("only_de")), u8("Nur deutsch"));

    // Setting the stored value again changes nothing, not even a cache left empty by an earlier call.
    TWKLanguage early;
    early.setLoL(&list);
    files.point(early);
    early.SetLangID(kLangEnglish);
    ASSERT_TRUE(early.LoadLanguages());
    early.SetLangID(kLangEnglish);
    EXPECT_EQ(early.CurLangItem(), nullptr);
    EXPECT_EQ(early.T(u8("lbl_Fan")), u8("lbl_Fan"));
    early.SetLangID(kLangGerman);
    early.SetLangID(kLangEnglish);
    EXPECT_EQ(early.T(u8("lbl_Fan")), u8("Fan"));
}

TEST_F(LanguageTest, DateCellsReadWithTheMaskAndBadCellsGiveTheDefault)
{
    TWKListOfLanguages list;
    TWKLanguage language;
    ASSERT_NO_FATAL_FAILURE(files.loadLanguages(list, language));

    const TWKTranslations* de = language.Find(kLangGerman)->Translations();
    const TWKTranslations* en = language.Find(kLangEnglish)->Translations();
    auto dateOf = [](const TWKTranslations* texts, const char* key) {
        const int i = texts->IndexOfID(u8(key));
        EXPECT_GE(i, 0) << key;
        return i < 0 ? -1.0 : texts->getItem(i)->ChangeDate;
    };
    EXPECT_DOUBLE_EQ(dateOf(de, "lbl_Fan"), fs::test::kDate20240305_1407);
    // 2024-03-06 09:30: one day later, 570 of 1440 minutes.
    EXPECT_DOUBLE_EQ(dateOf(en, "lbl_Fan"), 45357.0 + 570.0 / 1440.0);
    EXPECT_DOUBLE_EQ(dateOf(de, "Luefter"), fs::kDate1900); // "kaputt"
    EXPECT_DOUBLE_EQ(dateOf(de, "Monat13"), fs::kDate1900); // month 13
    EXPECT_DOUBLE_EQ(dateOf(en, "Luefter"), 0.0);           // empty cell
    EXPECT_DOUBLE_EQ(dateOf(en, "Monat13"), 0.0);           // NULL
    // The bad cells did not stop the load: every row is there, none marked changed.
    ASSERT_EQ(de->Count(), fs::test::kMainRows);
    for (int i = 0; i < de->Count(); ++i)
        EXPECT_FALSE(de->getItem(i)->Changed);
    EXPECT_EQ(language.T(u8("Luefter"), kLangEnglish), u8("Fan unit"));
    // Every language's item knows the key column.
    EXPECT_EQ(language.Find(kLangEnglish)->IDField(), u8("ID"));
}

TEST_F(LanguageTest, TextsFromTextDatabasesByKeyInTheLanguageColumn)
{
    TADOConnection conn;
    ASSERT_TRUE(OpenDBConn(&conn, fs::test::accessConnection(files.folder, "TxtSDesc.mdb")));
    conn.close(); // closed, but carrying its connection string

    QString text = u8("previous");
    // Without the list of languages nothing is read.
    ReadTextFromTable(&conn, u8("TexteKB"), u8("Kennung"), text, kLangGerman, u8("KB-1"));
    EXPECT_EQ(text, QString());

    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    files.point(*GlobalLanguages);
    ASSERT_TRUE(GlobalLanguages->LoadFromDB());

    // Language 0, an empty key, table or key column: the empty text without any query, so the
    // closed connection stays closed.
    struct NoQuery {
        const char* table;
        const char* field;
        quint16 language;
        const char* id;
    };
    for (const NoQuery& c : {NoQuery{"TexteKB", "Kennung", 0, "KB-1"}, NoQuery{"TexteKB", "Kennung", kLangGerman, ""},
                             NoQuery{"", "Kennung", kLangGerman, "KB-1"}, NoQuery{"TexteKB", "", kLangGerman, "KB-1"}}) {
        text = u8("previous");
        ReadTextFromTable(&conn, u8(c.table), u8(c.field), text, c.language, u8(c.id));
        EXPECT_EQ(text, QString());
        EXPECT_FALSE(conn.isOpen());
    }
    ReadTextFromTable(nullptr, u8("TexteKB"), u8("Kennung"), text, kLangGerman, u8("KB-1"));
    EXPECT_EQ(text, QString());

    struct Case {
        const char* id;
        quint16 language;
        const char* expected;
    };
    const Case cases[] = {
        {"KB-1", kLangGerman, "{\\rtf1 Kurz}"},
        {"kb-1", kLangEnglish, "{\\rtf1 Short}"}, // the key ignores letter case
        {"äHRE", kLangEnglish, "capital"},        // over all of Unicode
        {"KB \"2\"", kLangGerman, "Mit Anführungszeichen"},
        {"KB \"2\"", kLangEnglish, ""},           // NULL
        {"KB-1", 1036, ""},                       // the language has no column in this table
        {"KB-1", 2057, ""},                       // not a listed language
        {"KB-9", kLangGerman, ""},                // no such row
        {"x\" OR \"1\"=\"1", kLangGerman, ""},    // quotes in the key stay inside the value
        {"x\"; DROP TABLE TexteKB; --", kLangGerman, ""},
    };
    for (const Case& c : cases) {
        text = u8("previous");
        ReadTextFromTable(&conn, u8("TexteKB"), u8("Kennung"), text, c.language, u8(c.id));
        EXPECT_EQ(text, u8(c.expected)) << c.id << " in " << c.language;
    }
    EXPECT_TRUE(conn.isOpen()); // the query opened the connection and left it open
    ReadTextFromTable(&conn, u8("TexteKB"), u8("Kennung"), text, kLangGerman, u8("KB-1"));
    EXPECT_EQ(text, u8("{\\rtf1 Kurz}")); // the table is still there

    // A missing table is a failed query: the empty text, no exception.
    ReadTextFromTable(&conn, u8("TexteA"), u8("Kennung"), text, kLangGerman, u8("KB-1"));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(LangColumnName(kLangEnglish), u8("en"));
    EXPECT_EQ(LangShortCut(kLangEnglish), u8("en"));
    EXPECT_EQ(LangDateColumnName(kLangGerman), u8("de_Date"));
}

} // namespace
