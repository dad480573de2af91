// TDBConn and the catalogue connection routines: the provider-specific connection string and
// opening it, quoting values for SQL text, the column list of a join, and the small schema routines.
#include "base/WKDBConn.h"

#include "platform/db/ConnectionString.h"

#include <QFileInfo>
#include <vector>

using fs::db::ProviderKind;
using fs::db::providerKind;

// Assigning a fresh record takes every value from the member initializers: provider "SQLOLEDB",
// dbmRead, and every other field empty.
void TDBConn::Clear()
{
    *this = TDBConn();
}

void TDBConn::Assign(const TDBConn& SConn)
{
    Provider = SConn.Provider;
    Source = SConn.Source;
    Catalog = SConn.Catalog;
    Table = SConn.Table;
    Mode = SConn.Mode;
    UserName = SConn.UserName;
    Password = SConn.Password;
    ExtendedProperties = SConn.ExtendedProperties;
}

// If open throws, the connection is closed again before false is returned, so it is not left
// half-open.
bool TryConnect(TADOConnection* Connection)
{
    if (!Connection)
        return false;
    try {
        Connection->open();
        return true;
    } catch (...) {
        Connection->close();
        return false;
    }
}

// The outer try also covers building the string and the file checks, so no exception leaves this
// routine.
bool OpenDBConn(TADOConnection* Connection, const TDBConn& Conn)
{
    try {
        if (!Connection)
            return false;
        // An open connection is kept as it is, so changed settings take effect only after it has
        // been closed.
        if (Connection->isOpen())
            return true;
        const QString modeText = Conn.Mode == dbmRead ? QStringLiteral("Read") : QStringLiteral("ReadWrite");
        switch (providerKind(Conn.Provider)) {
        case ProviderKind::SqlServer: {
            // For SQL Server the mode goes on the connection object rather than into the string,
            // and the login and password are passed to open. A throw from that open reaches the
            // outer catch and gives false.
            Connection->setMode(Conn.Mode == dbmRead ? fs::db::AccessMode::Read : fs::db::AccessMode::ReadWrite);
            QString cs = QStringLiteral("Provider=") + Conn.Provider + QLatin1Char(';');
            if (!Conn.Source.isEmpty())
                cs += QStringLiteral("Data Source=") + Conn.Source + QLatin1Char(';');
            if (!Conn.Catalog.isEmpty())
                cs += QStringLiteral("Initial Catalog=") + Conn.Catalog + QLatin1Char(';');
            if (!Conn.ExtendedProperties.isEmpty())
                cs += QStringLiteral("Extended Properties=") + Conn.ExtendedProperties + QLatin1Char(';');
            Connection->setConnectionString(cs);
            Connection->open(Conn.UserName, Conn.Password);
            return TryConnect(Connection);
        }
        case ProviderKind::Access: {
            // Source and Catalog are joined with no separator in between, so Source must end with
            // one: "data/" plus "parts.mdb" gives "data/parts.mdb". With an empty Catalog, Source
            // must name a folder.
            const QString path = Conn.Source + Conn.Catalog;
            const bool exists = Conn.Catalog.isEmpty() ? QFileInfo(Conn.Source).isDir() : QFileInfo(path).isFile();
            if (!exists)
                return false;
            QString cs = QStringLiteral("Provider=") + Conn.Provider + QStringLiteral(";Mode=") + modeText +
                QLatin1Char(';');
            // Data Source receives the joined path, and only when Source is non-empty.
            if (!Conn.Source.isEmpty())
                cs += QStringLiteral("Data Source=") + path + QLatin1Char(';');
            if (!Conn.ExtendedProperties.isEmpty())
                cs += QStringLiteral("Extended Properties=") + Conn.ExtendedProperties + QLatin1Char(';');
            // The database password is written into the string only when one is set.
            if (!Conn.Password.isEmpty())
                cs += QStringLiteral("Persist Security Info=False;Jet OLEDB:Database Password=") + Conn.Password +
                    QLatin1Char(';');
            Connection->setConnectionString(cs);
            return TryConnect(Connection);
        }
        // Other providers get no new string; TryConnect opens the string that the connection
        // already holds.
        case ProviderKind::Other:
            break;
        }
        return TryConnect(Connection);
    } catch (...) {
        return false;
    }
}

QString QuoteForProvider(const QString& Value, const QString& Provider)
{
    // The quote character inside the value is doubled: with single quotes, it's becomes 'it''s'.
    const QChar quote = providerKind(Provider) == ProviderKind::SqlServer ? QLatin1Char('\'') : QLatin1Char('"');
    QString inner = Value;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

QString QuoteForConnection(const QString& Value, TADOConnection* Connection)
{
    // Without a connection the value is quoted as for an empty provider name.
    return QuoteForProvider(Value, Connection ? Connection->provider() : QString());
}

QString BuildSelectFieldListFrom(const QString& Tables, bool sqlServerAliases,
                                 const std::function<QStringList(const QString& table)>& columnNames)
{
    // Tables is split at commas without trimming, so any blank after a comma stays part of the
    // next table name.
    if (!sqlServerAliases) {
        // Only the aliases need the columns: without them the list is "table.*" for every table,
        // written straight from the text (every statement of a fan-type load asks for its list),
        // and reading the columns of every table would cost a schema query each.
        QString result;
        if (!Tables.isEmpty()) {
            // Each table adds ".*" and, after the first, ", ", which is about 4 characters per
            // table.
            result.reserve(Tables.size() + 4 * (Tables.count(QLatin1Char(',')) + 1));
            qsizetype from = 0;
            for (;;) {
                const qsizetype comma = Tables.indexOf(QLatin1Char(','), from);
                // A length of -1 takes the rest of the text after the last comma.
                result += QStringView(Tables).mid(from, comma < 0 ? -1 : comma - from);
                result += QLatin1String(".*");
                if (comma < 0)
                    break;
                result += QLatin1String(", ");
                from = comma + 1;
            }
        }
        // Every result ends with one blank; an empty Tables gives just " ".
        return result + QLatin1Char(' ');
    }
    // The "T.*" list is built first and kept unless some column name repeats.
    const QStringList tables = Tables.isEmpty() ? QStringList() : Tables.split(QLatin1Char(','));
    std::vector<TSQLPara> columns;
    QString result;
    bool repeated = false;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QString& table = tables[t];
        result += (t == 0 ? QString() : QStringLiteral(", ")) + table + QStringLiteral(".*");
        for (const QString& field : columnNames(table)) {
            bool found = false;
            // Each earlier column with the same name, compared without regard to case, is marked
            // as not unique. The new one is then added as not unique as well, so every occurrence
            // gets an alias.
            for (TSQLPara& p : columns) {
                if (p.Field.compare(field, Qt::CaseInsensitive) == 0) {
                    p.Unique = false;
                    found = true;
                }
            }
            repeated = repeated || found;
            columns.push_back(TSQLPara{table, field, !found});
        }
    }
    // For tables A (ID, Name) and B (ID) the result is "A.ID AS 'A.ID',Name,B.ID AS 'B.ID' ": the
    // items are joined by commas with no blank.
    if (repeated) {
        QStringList items;
        for (const TSQLPara& p : columns) {
            const QString qualified = p.Table + QLatin1Char('.') + p.Field;
            items.append(p.Unique ? p.Field : qualified + QStringLiteral(" AS '") + qualified + QLatin1Char('\''));
        }
        result = items.join(QLatin1Char(','));
    }
    return result + QLatin1Char(' ');
}

QString BuildSelectFieldList(TADOConnection* Connection, const QString& Tables)
{
    // The match is exact and case-sensitive against the two names, unlike QuoteForProvider, which
    // goes through providerKind.
    const QString provider = Connection ? Connection->provider() : QString();
    // The alias rule compares the provider name exactly, as the connection reports it.
    const bool sqlServer = provider == QLatin1String("SQLOLEDB") || provider == QLatin1String("SQLOLEDB.1");
    if (!sqlServer) {
        // "T1.*, T2.* ": the column names decide nothing here, so they are not read.
        if (Connection)
            Connection->open();
        return BuildSelectFieldListFrom(Tables, false, {});
    }
    // A null connection supplies no columns, so the list stays "T1.*, T2.* ".
    return BuildSelectFieldListFrom(Tables, sqlServer, [Connection](const QString& table) {
        return Connection ? Connection->columnNames(table) : QStringList();
    });
}

bool TableExists(TADOConnection* Connection, const QString& Table)
{
    if (!Connection || Table.isEmpty())
        return false;
    // The comparison ignores case, so "parts" finds a table "Parts".
    return Connection->tableNames(false).contains(Table, Qt::CaseInsensitive);
}

bool AddTextColumn(TADOConnection* Connection, const QString& Table, const QString& Column)
{
    if (!Connection || Table.isEmpty() || Column.isEmpty())
        return false;
    // Table and Column are put into the statement verbatim, without quoting. An exception from
    // execute passes to the caller, and true means only that execute returned.
    Connection->execute(QStringLiteral("ALTER TABLE ") + Table + QStringLiteral(" ADD ") + Column +
                        QStringLiteral(" Char(255)"));
    return true;
}

bool CompactAccessDB(const QString& FileName, const QString& Provider, const QString& Password)
{
    Q_UNUSED(FileName);
    Q_UNUSED(Provider);
    Q_UNUSED(Password);
    return false;
}
