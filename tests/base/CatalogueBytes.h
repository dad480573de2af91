#pragma once
// Small real SQLite catalogues as bytes, for the checks a database passes before it takes the
// place of one in the data folder.

#include "support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace fs::test {

/// A real SQLite catalogue with the given tables (one row each), as bytes.
inline QByteArray sqliteCatalogue(const QStringList& tables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return {};
    for (const QString& t : tables) {
        const QByteArray sql = "CREATE TABLE \"" + t.toUtf8() + "\" (Kennung TEXT, Wert REAL); INSERT INTO \""
            + t.toUtf8() + "\" VALUES ('A1', 1.5);";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return readFile(path);
}

/// The tables the program reads from "KFX.mdb", written out here as an independent list.
inline const QStringList kCatalogueTables { QStringLiteral("Version"), QStringLiteral("Typdaten"),
    QStringLiteral("Nenndaten"), QStringLiteral("Kategorien"), QStringLiteral("Kennlinien"),
    QStringLiteral("KennlinienPkte"), QStringLiteral("Translations") };

} // namespace fs::test
