#pragma once
// Catalogue files for tests: an SQLite file made in a test's temporary folder by plain SQL, with
// the Access text semantics registered so that "TEXT COLLATE ACCESSTEXT" columns can be created.

#include "platform/db/AccessText.h"
#include "platform/db/CatalogueFile.h"

#include <QFile>
#include <QString>
#include <initializer_list>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace fs::test {

/// Creates (or extends) the SQLite file at path by running the statements in order; throws
/// std::runtime_error with SQLite's message when one fails.
inline void makeSqliteFile(const QString& path, std::initializer_list<std::string> statements)
{
    // The engine is set up as the program sets it up before its first connection.
    fs::db::prepareEngine();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path.toStdString());
    }
    fs::db::registerAccessTextSemantics(db);
    // Test files need no durability; skipping the syncs keeps the tests fast on a busy machine.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string error = std::string(msg ? msg : "?") + " in: " + sql;
            sqlite3_free(msg);
            sqlite3_close(db);
            throw std::runtime_error(error);
        }
    }
    sqlite3_close(db);
}

/// The text column type of catalogue files, for building CREATE TABLE statements.
inline std::string text()
{
    return fs::db::kTextColumnType;
}

/// A small catalogue with the traps of the real one: letter case and umlauts in keys and names,
/// a value with an apostrophe and one with a double quote, values equal to column names
/// ("vtyp", "Riementrieb"), Yes/No as -1/0, a key join across letter case ("N2" / "n2"), and column
/// names repeated across tables (Kennung, Frequenz, Gewicht, Cat_ID, ID).
inline void makeSmallCatalogue(const QString& path)
{
    const std::string t = text();
    makeSqliteFile(path,
        {"CREATE TABLE Typdaten (Kennung " + t + ", vtyp " + t + ", Frequenz INTEGER, NomData " + t + ", Cat_ID " + t +
             ", Info " + t + ", Riementrieb BOOLEAN, Gewicht DOUBLE)",
         "INSERT INTO Typdaten VALUES ('T1','Lüfter',50,'N1','C1','vtyp',-1,12.5),"
         "('T2','LÜFTER-2',60,'N2','C1','Riementrieb',0,20),('T3','ABc',50,'N1','C2','x',0,NULL),"
         "('T4','O''Neil',50,'N3','C2','12\" Rohr',-1,7.25),('T5','Zubehör',60,'N2','C3',NULL,0,3)",
         "CREATE TABLE Nenndaten (Kennung " + t + ", Frequenz INTEGER, Spannung " + t + ", Gewicht DOUBLE)",
         "INSERT INTO Nenndaten VALUES ('N1',50,'230V',1.5),('n2',60,'400V',2.5),('N3',50,'1~230V',3.5)",
         "CREATE TABLE Kategorien (Cat_ID " + t + ", MainCat " + t + ", Bezeichnung " + t + ")",
         "INSERT INTO Kategorien VALUES ('C1','Axial','Axialventilatoren'),('C2','Radial','Radialventilatoren'),"
         "('C3','Zubehör','Zubehör')",
         "CREATE TABLE Kennlinien (ID INTEGER, Kennung " + t + ", FestSpg BOOLEAN)",
         "INSERT INTO Kennlinien VALUES (1,'T1',-1),(2,'T1',0),(3,'T2',0)",
         "CREATE TABLE KennlinienPkte (ID INTEGER, Kennung " + t + ", Pos INTEGER, dp DOUBLE)",
         "INSERT INTO KennlinienPkte VALUES (1,'T1',1,100),(1,'T1',2,80),(2,'T1',1,90),(3,'T2',1,70)",
         "CREATE TABLE Version (OrderPos INTEGER, Version " + t + ", Datum DATETIME)",
         "INSERT INTO Version VALUES (1,'2024.1','2024-01-15 00:00:00'),(2,'2025.2','2025-06-30 14:07:09')"});
}

} // namespace fs::test
