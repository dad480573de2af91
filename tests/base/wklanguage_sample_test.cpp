// Translation on the generated sample data set: the languages and both translation tables loaded
// in the program's order with the settings of its "DBConn.cfg", and a short description read from
// the text database in the language's column.
#include "LangTestDb.h"
#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "samplegen/SampleGen.h"
#include "support/QtPrint.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fs::test::u8;

namespace {

class LanguageSampleData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({dir_->path(), 0, 3}, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    /// Points a language object at a file of the data set as the program does: provider and
    /// password from "DBConn.cfg".
    template <typename LanguageObject>
    static void point(LanguageObject& object, const char* catalog)
    {
        QSettings cfg(dir_->filePath(QStringLiteral("DBConn.cfg")), QSettings::IniFormat);
        object.setProvider(cfg.value(QStringLiteral("Connection/Provider")).toString());
        object.setPassword(cfg.value(QStringLiteral("Connection/CatalogPassword")).toString());
        object.setSource(source());
        object.setCatalog(u8(catalog));
    }
    static QString source() { return dir_->filePath(QStringLiteral("Source")) + QLatin1Char('/'); }

    /// Rows of "Translations" in one file, counted by the engine.
    static int rowsIn(const char* catalog)
    {
        TADOConnection conn;
        EXPECT_TRUE(OpenDBConn(&conn, fs::test::accessConnection(source(), catalog)));
        TWKADOQuery q;
        q.setConnection(&conn);
        q.setSql(u8("SELECT COUNT(*) AS n FROM Translations"));
        q.open();
        return q.AsInteger(u8("n"), -1);
    }

    static QTemporaryDir* dir_;
    fs::test::GlobalLanguageGuard guard;
};

QTemporaryDir* LanguageSampleData::dir_ = nullptr;

TEST_F(LanguageSampleData, LanguagesAndBothTranslationTablesLoadInTheProgramOrder)
{
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    point(*GlobalLanguages, "KFX.mdb");
    ASSERT_TRUE(GlobalLanguages->LoadFromDB());
    EXPECT_EQ(GlobalLanguages->AllLanguages(), u8("1031;1033"));
    EXPECT_EQ(LangColumnName(kLangGerman), u8("de"));
    EXPECT_EQ(LangColumnName(kLangEnglish), u8("en"));

    GlobalLanguage = std::make_unique<TWKLanguage>();
    GlobalLanguage->SetFallBack1(kLangGerman);
    GlobalLanguage->SetFallBack2(kLangGerman);
    point(*GlobalLanguage, "KFX.mdb");
    ASSERT_TRUE(GlobalLanguage->LoadLanguages());
    point(*GlobalLanguage, "LangStr.mdb");
    ASSERT_TRUE(GlobalLanguage->LoadLanguages());
    GlobalLanguage->SetLangID(kLangGerman);

    const int rows = rowsIn("KFX.mdb") + rowsIn("LangStr.mdb");
    ASSERT_GT(rowsIn("KFX.mdb"), 0);
    ASSERT_GT(rowsIn("LangStr.mdb"), 0);
    EXPECT_EQ(GlobalLanguage->Find(kLangGerman)->Translations()->Count(), rows);
    EXPECT_EQ(GlobalLanguage->Find(kLangEnglish)->Translations()->Count(), rows);

    // Texts of the main catalogue and of LangStr.mdb, German and English.
    EXPECT_EQ(TranslateText(u8("$T_Schaltbild")), u8("Schaltbild"));
    EXPECT_EQ(TranslateTo(u8("$t_schaltbild"), kLangEnglish), u8("Wiring diagram"));
    EXPECT_EQ(TranslateText(u8("UI_0020")), u8("Spannung [U]"));
    EXPECT_EQ(TranslateTo(u8("UI_0020"), kLangEnglish), u8("Voltage [U]"));
    EXPECT_EQ(TranslateTo(u8("Spannung [U]"), kLangEnglish), u8("Voltage [U]")); // by the German text
    // The key without English text: the fallbacks were set before the load and hold no item, so
    // the key itself comes back; with the fallback set after the load, the German text.
    EXPECT_EQ(TranslateTo(u8("$T_Ohne_Englisch"), kLangEnglish), u8("$T_Ohne_Englisch"));
    GlobalLanguage->SetFallBack1(0);
    GlobalLanguage->SetFallBack1(kLangGerman);
    EXPECT_EQ(TranslateTo(u8("$T_Ohne_Englisch"), kLangEnglish), u8("Nur deutsch"));

    // Change dates of both files: "2024-05-02 09:15" is day 45414 (2024-01-01 is 45292, plus 31,
    // 29, 31, 30 days to May 1, plus 1) and 555 minutes; "2024-04-22 08:30" is 45404 and 510 minutes.
    const TWKTranslations* de = GlobalLanguage->Find(kLangGerman)->Translations();
    const int own = de->IndexOfID(u8("$T_Ohne_Englisch"));
    const int ui = de->IndexOfID(u8("UI_0020"));
    ASSERT_GE(own, 0);
    ASSERT_GE(ui, 0);
    EXPECT_DOUBLE_EQ(de->getItem(own)->ChangeDate, 45414.0 + 555.0 / 1440.0);
    EXPECT_DOUBLE_EQ(de->getItem(ui)->ChangeDate, 45404.0 + 510.0 / 1440.0);
    // The main catalogue's rows come first, then those of LangStr.mdb.
    EXPECT_LT(own, rowsIn("KFX.mdb"));
    EXPECT_GE(ui, rowsIn("KFX.mdb"));
}

TEST_F(LanguageSampleData, ShortDescriptionsReadInTheLanguageColumn)
{
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    point(*GlobalLanguages, "KFX.mdb");
    ASSERT_TRUE(GlobalLanguages->LoadFromDB());

    TADOConnection conn;
    TDBConn settings = fs::test::accessConnection(source(), "TxtSDesc.mdb");
    settings.Mode = dbmRead;
    ASSERT_TRUE(OpenDBConn(&conn, settings));

    // The key is stored in capitals with an umlaut; the catalogue names it in small letters.
    QString text;
    ReadTextFromTable(&conn, u8("TexteKB"), u8("Kennung"), text, kLangGerman, u8("kb_lüfter_rke"));
    EXPECT_TRUE(text.startsWith(u8("{\\rtf"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains(u8("Kompakter"))) << text.toStdString();
    ReadTextFromTable(&conn, u8("TexteKB"), u8("Kennung"), text, kLangEnglish, u8("KB_LÜFTER_RKE"));
    EXPECT_TRUE(text.contains(u8("Compact fan"))) << text.toStdString();
    ReadTextFromTable(&conn, u8("TexteKB"), u8("Kennung"), text, kLangEnglish, u8("KB_GIBT_ES_NICHT"));
    EXPECT_EQ(text, QString());
}

} // namespace
