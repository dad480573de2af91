#pragma once
// The small databases of the tender-block tests, made by plain SQL in a test's temporary folder:
// the catalogue with its language table, the text table and product-info table of the text
// database, and the connection settings that open the text database.

#include "support/AccessConnection.h"
#include "support/TestDb.h"

#include <QString>
#include <string>

namespace tendertest {

constexpr quint16 kGerman = 1031;
constexpr quint16 kEnglish = 1033;

inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

/// Makes the catalogue "KFX.mdb" in folder (with its trailing "/") holding the language table:
/// German (editable) and English, both released.
inline void makeLanguageCatalogue(const QString& folder)
{
    const std::string t = fs::test::text();
    fs::test::makeSqliteFile(folder + u8("KFX.mdb"),
        { "CREATE TABLE Releases (IDPos INTEGER, LangID INTEGER, Released BOOLEAN, CanEdit BOOLEAN, LangName " + t
                + ", ShortCut " + t + ")",
            "INSERT INTO Releases VALUES (1,1031,-1,-1,'Deutsch','DE'),(2,1033,-1,0,'English','EN')" });
}

/// The statement that makes the text table "TexteA": a block per row with its text and change
/// date in German and English.
inline std::string createTextTable()
{
    const std::string t = fs::test::text();
    return "CREATE TABLE TexteA (Kennung " + t + ", Beschreibung " + t
        + ", dontTranslate BOOLEAN, ZubText BOOLEAN, Version INTEGER, TextType " + t + ", EditingBy " + t + ", DE " + t
        + ", DE_Date " + t + ", EN " + t + ", EN_Date " + t + ")";
}

/// The statement that makes the product-info table "ProdInfo".
inline std::string createProdInfoTable()
{
    const std::string t = fs::test::text();
    return "CREATE TABLE ProdInfo (Kennung " + t + ", Beschreibung " + t + ", Version INTEGER, TitleBlock " + t
        + ", ContentBlock " + t + ", UsedBlocks " + t + ")";
}

/// The connection settings of the text database "TxtTender.mdb" in folder.
inline TDBConn textDatabase(const QString& folder)
{
    return fs::test::accessConnection(folder, "TxtTender.mdb");
}

} // namespace tendertest
