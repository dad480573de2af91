// The catalogue's data version: the row with the highest "OrderPos" of the version table.
#include "base/WKDBFields.h"

namespace {

// Opens the version table on the connection and gives the newest row to `read`; restores a closed
// connection afterwards, also when the engine throws.
template<typename Read>
void readNewestVersionRow(TADOConnection* Connection, const TDBConn& Conn, Read read)
{
    if (!Connection)
        return;
    const bool wasOpen = Connection->isOpen();
    try {
        fs::db::Query q(Connection);
        if (OpenDBConn(Connection, Conn)) {
            q.setSql(QStringLiteral("SELECT * FROM ") + Conn.Table + QStringLiteral(" ORDER BY OrderPos DESC"));
            q.open();
            q.first();
            if (!q.eof())
                read(q);
            q.close();
        }
    } catch (...) {
        if (!wasOpen)
            Connection->close();
        throw;
    }
    if (!wasOpen)
        Connection->close();
}

} // namespace

void ReadVersionInfo(TADOConnection* Connection, const TDBConn& Conn, QString& Version, QString& Date,
                     const QString& VersField, const QString& DateField)
{
    Version.clear();
    Date.clear();
    readNewestVersionRow(Connection, Conn, [&](fs::db::Query& q) {
        Version = FieldAsString(&q, VersField, QString());
        Date = FieldAsString(&q, DateField, QString());
    });
}

void ReadVersionField(TADOConnection* Connection, const TDBConn& Conn, const QString& FieldName, QString& Value)
{
    Value.clear();
    readNewestVersionRow(Connection, Conn,
                         [&](fs::db::Query& q) { Value = FieldAsString(&q, FieldName, QString()); });
}
