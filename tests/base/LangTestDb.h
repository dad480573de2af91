#pragma once
// Language catalogues for the translation tests: a main catalogue "KFX.mdb" with "Releases" and
// "Translations", a "LangStr.mdb" with more translations, and a text database "TxtSDesc.mdb"
// with rich texts in the language columns. The rows hold the cases that matter: a key matching
// another row's German text, a row found only by its German text, an empty English column, a key
// in both files, malformed and empty "_Date" cells, a key with double quotes.

#include "base/WKLanguage.h"
#include "support/AccessConnection.h"
#include "support/TestDb.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fs::test {

inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

/// 2024-03-05 14:07 as a date-time number: 2024-01-01 is day 45292 since 1899-12-30, plus 31 days
/// of January and 29 of February and 4 gives 45356; 14:07 is 847 of 1440 minutes.
inline constexpr double kDate20240305_1407 = 45356.0 + 847.0 / 1440.0;

inline void makeLanguageCatalogue(const QString& path)
{
    const std::string t = text();
    makeSqliteFile(path,
        {"CREATE TABLE Releases (IDPos INTEGER, LangID INTEGER, Released BOOLEAN, CanEdit BOOLEAN, LangName " + t +
             ", ShortCut " + t + ")",
         // Inserted out of IDPos order: the list is sorted by IDPos.
         "INSERT INTO Releases VALUES (2,1033,-1,0,'English','en'),(1,1031,-1,-1,'Deutsch','de'),"
         "(3,1036,0,0,NULL,'Fr')",
         "CREATE TABLE Translations (ID " + t + ", de " + t + ", de_Date " + t + ", en " + t + ", en_Date " + t + ")",
         "INSERT INTO Translations VALUES "
         "('lbl_Fan','Ventilator','2024-03-05 14:07','Fan','2024-03-06 09:30'),"
         "('Luefter','Lüfter','kaputt','Fan unit',''),"
         "('Monat13','Monat','2024-13-01 10:00','Month',NULL),"
         "(NULL,'Drücken',NULL,'Press',NULL),"
         "('Druck','Druckerhöhung',NULL,'Pressure rise',NULL),"
         "(NULL,'Druck',NULL,'Printing',NULL),"
         "('only_de','Nur deutsch',NULL,NULL,NULL),"
         "('empty_en','Leer englisch',NULL,'',NULL),"
         "('$cn_today','heute (Text)',NULL,'today (text)',NULL),"
         "('Dup','Erste',NULL,'first',NULL)"});
}

inline void makeLangStr(const QString& path)
{
    const std::string t = text();
    makeSqliteFile(path,
        {"CREATE TABLE Translations (ID " + t + ", de " + t + ", de_Date " + t + ", en " + t + ", en_Date " + t + ")",
         "INSERT INTO Translations VALUES ('Dup','Zweite',NULL,'second',NULL),"
         "('ls_only','Aus LangStr','2023-12-31 23:59','From LangStr',NULL)"});
}

inline void makeTextDatabase(const QString& path)
{
    const std::string t = text();
    makeSqliteFile(path,
        {"CREATE TABLE TexteKB (Kennung " + t + ", de " + t + ", en " + t + ")",
         "INSERT INTO TexteKB VALUES ('KB-1','{\\rtf1 Kurz}','{\\rtf1 Short}'),"
         "('KB \"2\"','Mit Anführungszeichen',NULL),('Ähre','Großbuchstabe','capital')"});
}

/// Rows of the main catalogue's "Translations" and of "LangStr.mdb".
inline constexpr int kMainRows = 10;
inline constexpr int kLangStrRows = 2;

/// Frees the program-wide language objects when a test ends, however it ends.
struct GlobalLanguageGuard {
    GlobalLanguageGuard()
    {
        GlobalLanguage.reset();
        GlobalLanguages.reset();
    }
    ~GlobalLanguageGuard()
    {
        GlobalLanguage.reset();
        GlobalLanguages.reset();
    }
};

/// A temporary folder with the three databases and helpers that point language objects at them.
class LanguageFiles {
public:
    LanguageFiles()
    {
        folder = dir.path() + u8("/");
        makeLanguageCatalogue(folder + u8("KFX.mdb"));
        makeLangStr(folder + u8("LangStr.mdb"));
        makeTextDatabase(folder + u8("TxtSDesc.mdb"));
    }

    template <typename LanguageObject>
    void point(LanguageObject& object, const char* catalog = "KFX.mdb") const
    {
        object.setSource(folder);
        object.setCatalog(u8(catalog));
    }

    /// Loads the list of languages from the catalogue, then the languages it releases; a load
    /// that fails is a fatal test failure (call it inside ASSERT_NO_FATAL_FAILURE).
    void loadLanguages(TWKListOfLanguages& list, TWKLanguage& language) const
    {
        point(list);
        ASSERT_TRUE(list.LoadFromDB());
        language.setLoL(&list);
        point(language);
        ASSERT_TRUE(language.LoadLanguages());
    }

    QTemporaryDir dir;
    QString folder;
};

} // namespace fs::test
