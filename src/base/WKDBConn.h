#pragma once
// Connection settings, connection strings and value quoting of the catalogue databases (unit
// WKGlobals): the settings record TDBConn, the routine that turns it into a provider-specific
// connection string and opens a connection (OpenDBConn), the quoting of values for SQL text, the
// column list of a SELECT over joined tables, and two small schema routines.
//
// The connection object is the catalogue engine's (fs::db::Connection). Its SQLite files keep the
// Access provider names; the SQL Server providers build their strings but do not open here.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

using TADOConnection = fs::db::Connection;

enum TDBmode { dbmRead, dbmReadWrite };

/// Result of starting a connection: dcsNone failed, dcsExists was already open, dcsNew opened now.
enum TDBConnState { dcsNone, dcsExists, dcsNew };

/// Connection settings. A new record is cleared (provider "SQLOLEDB", read mode).
struct TDBConn {
    QString Provider = QStringLiteral("SQLOLEDB");
    QString Source;  ///< Access: folder of the file (with trailing separator); SQL Server: the server
    QString Catalog; ///< Access: file name appended to Source; SQL Server: the database
    QString Table;   ///< table of the version readers and some holder operations
    TDBmode Mode = dbmRead;
    QString UserName; ///< SQL Server login
    QString Password; ///< Access: database password; SQL Server: login password. Never logged.
    QString ExtendedProperties;

    /// Provider "SQLOLEDB", mode dbmRead, every other field empty.
    void Clear();
    /// Copies all eight fields.
    void Assign(const TDBConn& SConn);
};

/// One column of a multi-table SELECT list.
struct TSQLPara {
    QString Table;
    QString Field;
    bool Unique = true; ///< the column name occurs in only one of the tables
};

/// Builds the connection string of the record's provider and opens the connection; true when it is
/// open afterwards. An open connection gives true at once and is not rebuilt. Access providers
/// need the file Source + Catalog (or, with an empty Catalog, the folder Source) to exist. Never
/// throws: every failure gives false.
bool OpenDBConn(TADOConnection* Connection, const TDBConn& Conn);

/// Sets the connection connected with the string it carries; on failure disconnects and gives false.
bool TryConnect(TADOConnection* Connection);

/// Value in single quotes for "SQLOLEDB"/"SQLOLEDB.1", in double quotes for every other provider
/// (any letter case). The quote character inside Value is doubled, so no value can end its literal.
QString QuoteForProvider(const QString& Value, const QString& Provider);
/// QuoteForProvider with the provider that the connection reports.
QString QuoteForConnection(const QString& Value, TADOConnection* Connection);

/// The column list that follows "SELECT " in a query over the comma-separated Tables, ending with
/// one blank: "T1.*, T2.* " (the engine names repeated columns "Table.Field" itself), or for the
/// SQL Server providers with a repeated name every column, repeated ones as T.F AS 'T.F'.
/// A closed connection is opened; the column names are read from the connection only for the SQL
/// Server providers, the only ones whose list depends on them. Engine errors reach the caller.
QString BuildSelectFieldList(TADOConnection* Connection, const QString& Tables);
/// The same algorithm with the column names and the provider's alias rule given.
QString BuildSelectFieldListFrom(const QString& Tables, bool sqlServerAliases,
                                 const std::function<QStringList(const QString& table)>& columnNames);

/// True when Table is among the connection's user tables (without regard to case); false for a
/// missing connection or an empty name. A closed connection is opened and left open; when that
/// fails the engine's error reaches the caller.
bool TableExists(TADOConnection* Connection, const QString& Table);

/// Runs "ALTER TABLE " + Table + " ADD " + Column + " Char(255)"; true after it ran, false without
/// running for a missing connection or an empty name. Engine errors reach the caller.
bool AddTextColumn(TADOConnection* Connection, const QString& Table, const QString& Column);

/// Compacting an Access file in place needs the Access engine, which this platform does not have;
/// always false, and the file is left as it is.
bool CompactAccessDB(const QString& FileName, const QString& Provider, const QString& Password);
