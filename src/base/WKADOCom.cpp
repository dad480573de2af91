// TWKADOCom: its list of queries, opening and closing the connection on demand, and the schema
// look-ups (version, tables, fields).
#include "base/WKADOCom.h"

#include "base/WKADOScopes.h"
#include "platform/db/DbError.h"

void TWKADOQueryList::setItem(int Index, std::unique_ptr<TWKADOQuery> Value)
{
    // at throws std::out_of_range for an index outside the list. The replaced query is freed by
    // its unique_ptr.
    fItems.at(size_t(Index)) = std::move(Value);
}

// Compares pointers, so only the very object counts; −1 when it is not in the list.
int TWKADOQueryList::IndexOf(const TWKADOQuery* Value) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == Value)
            return int(i);
    return -1;
}

TWKADOQuery* TWKADOQueryList::Add()
{
    auto q = std::make_unique<TWKADOQuery>();
    // The query is bound to the holder before it joins the list.
    q->setADOCom(fParent);
    fItems.push_back(std::move(q));
    return fItems.back().get();
}

void TWKADOQueryList::Delete(int Index)
{
    fItems.erase(fItems.begin() + Index);
}

TWKADOCom::TWKADOCom(QObject* AOwner)
    : QObject(AOwner)
    , Conn(std::make_unique<TADOConnection>())
    , fQuerys(std::make_unique<TWKADOQueryList>(this))
{
    // The connection starts without a login prompt, which matches fLoginPrompt's default.
    Conn->setLoginPrompt(false);
}

TWKADOCom::~TWKADOCom()
{
    // Exceptions are swallowed here and in the loop below, so the destructor never throws.
    try {
        StopConn(dcsNew);
    } catch (...) {
    }
    // Walks the list back to front. Count is checked again because each KillQuery shrinks the
    // list.
    for (int i = fQuerys ? fQuerys->Count() - 1 : -1; i >= 0; --i) {
        try {
            if (i < fQuerys->Count())
                KillQuery(fQuerys->getItem(i));
        } catch (...) {
        }
    }
    // The queries are freed before the connection they were made on.
    fQuerys.reset();
    Conn.reset();
}

TADOConnection* TWKADOCom::connection()
{
    // Recreates a connection that was released earlier, so callers always get one.
    if (!Conn)
        Conn = std::make_unique<TADOConnection>();
    return Conn.get();
}

void TWKADOCom::setProvider(const QString& Value)
{
    for (const char* name : {"SQLOLEDB", "SQLOLEDB.1", "Microsoft.JET.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0",
                             "Microsoft.ACE.OLEDB.16.0"}) {
        if (Value == QLatin1String(name)) {
            FDBConn.Provider = Value;
            return;
        }
    }
}

bool TWKADOCom::LoginPrompt() const
{
    // Without a connection, the stored flag gives the answer.
    return Conn ? Conn->loginPrompt() : fLoginPrompt;
}

void TWKADOCom::setLoginPrompt(bool Value)
{
    fLoginPrompt = Value;
    if (Conn)
        Conn->setLoginPrompt(Value);
}

void TWKADOCom::setIndex(int Value)
{
    if (Value == FIndex)
        return;
    // Example: with three queries, 2 makes the last one current, while 3 or −1 clears the current
    // query.
    if (fQuerys && Value >= 0 && Value < fQuerys->Count()) {
        FIndex = Value;
        FActQuery = fQuerys->getItem(Value);
    } else {
        FIndex = -1;
        FActQuery = nullptr;
    }
}

void TWKADOCom::setQuery(TWKADOQuery* Value)
{
    const int i = fQuerys ? fQuerys->IndexOf(Value) : -1;
    // nullptr, or a query that is not in this list, clears the current query.
    if (Value && i >= 0) {
        FIndex = i;
        FActQuery = Value;
    } else {
        FIndex = -1;
        FActQuery = nullptr;
    }
}

bool TWKADOCom::StartConn()
{
    return OpenDBConn(connection(), FDBConn);
}

TDBConnState TWKADOCom::StartConn2()
{
    TADOConnection* c = connection();
    // An already open connection reports dcsExists, so a later StopConn with that state leaves it
    // open for whoever opened it.
    if (c->isOpen())
        return dcsExists;
    return OpenDBConn(c, FDBConn) ? dcsNew : dcsNone;
}

void TWKADOCom::StopConn(TDBConnState CS)
{
    if (CS == dcsExists)
        return;
    if (Conn && Conn->isOpen())
        Conn->close();
}

bool TWKADOCom::ReConn()
{
    // Closes first, so StartConn2 opens anew with the settings as they stand.
    StopConn(dcsNew);
    return StartConn2() != dcsNone;
}

bool TWKADOCom::CheckConn()
{
    if (!Conn)
        return false;
    return TryConnect(Conn.get());
}

void TWKADOCom::AssignConn(const TWKADOCom* Source)
{
    if (Source)
        FDBConn.Assign(Source->FDBConn);
}

QString TWKADOCom::QuotedStr(const QString& Value) const
{
    return QuoteForProvider(Value, FDBConn.Provider);
}

TWKADOQuery* TWKADOCom::NewQuery()
{
    // Makes sure a connection exists before the query is bound to the holder. The new query is
    // last in the list, hence Count − 1.
    connection();
    TWKADOQuery* q = fQuerys->Add();
    FActQuery = q;
    FIndex = fQuerys->Count() - 1;
    return q;
}

void TWKADOCom::KillQuery(TWKADOQuery* Value)
{
    // A query that is not current is removed on its own. FIndex is looked up again because
    // removing an earlier entry shifts it. Example: with the current query at 2, killing index 0
    // moves it to 1.
    if (Value && Value != FActQuery) {
        const int i = fQuerys ? fQuerys->IndexOf(Value) : -1;
        if (i < 0)
            return;
        Value->close();
        fQuerys->Delete(i);
        if (FActQuery)
            FIndex = fQuerys->IndexOf(FActQuery);
        return;
    }
    // For nullptr or the current query, the entry at FIndex is closed and removed, and afterwards
    // no query is current.
    if (fQuerys && FIndex >= 0 && fQuerys->Count() > 0) {
        fQuerys->getItem(FIndex)->close();
        fQuerys->Delete(FIndex);
    }
    FIndex = -1;
    FActQuery = nullptr;
}

void TWKADOCom::GetInfo(QString& Version, QString& Date, const QString& VersField, const QString& DateField)
{
    ReadVersionInfo(connection(), FDBConn, Version, Date, VersField, DateField);
}

QString TWKADOCom::GetVersion(const QString& FieldName)
{
    QString value;
    ReadVersionField(connection(), FDBConn, FieldName, value);
    return value;
}

bool TWKADOCom::TableExists(const QString& TabName)
{
    if (TabName.isEmpty())
        return false;
    // The scope opens the connection when needed and restores the state it found at its end.
    // Connected then tells whether the opening succeeded.
    const TWKConnScope conn(*this);
    if (!Connected())
        return false;
    return Conn->hasTable(TabName);
}

namespace {

// A name list as the platform's comma text writes it: names holding a blank (or any control
// character), a comma or a double quote are put in double quotes with inner quotes doubled.
QString commaText(const QStringList& names)
{
    QStringList items;
    for (const QString& n : names) {
        // An empty name is quoted too, so it is written as two quotes.
        bool quote = n.isEmpty();
        for (const QChar c : n)
            quote = quote || c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"');
        // Example: Order Pos becomes "Order Pos", and a"b becomes "a""b".
        if (quote) {
            QString q = n;
            q.replace(QLatin1Char('"'), QLatin1String("\"\""));
            items.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            items.append(n);
        }
    }
    return items.join(QLatin1Char(','));
}

} // namespace

QString TWKADOCom::GetFieldList(const QString& FL_Table)
{
    // An empty argument falls back to the Table setting.
    const QString table = FL_Table.isEmpty() ? FDBConn.Table : FL_Table;
    if (table.isEmpty())
        return QString();
    const TWKConnScope conn(*this);
    return commaText(connection()->columnNames(table));
}

bool TWKADOCom::FieldExists(const QString& TabName, const QString& FieldName)
{
    // An exact name match: a column that merely contains the asked name does not count.
    if (TabName.isEmpty() || FieldName.isEmpty() || !TableExists(TabName))
        return false;
    // TableExists has already opened and restored the connection once; this scope opens it again
    // for the column check.
    const TWKConnScope conn(*this);
    return connection()->hasColumn(TabName, FieldName);
}

bool TWKADOCom::FieldsExists(const QString& TabName, const QStringList& FieldNames, bool UseNames)
{
    if (TabName.isEmpty() || FieldNames.isEmpty() || !TableExists(TabName))
        return false;
    for (const QString& entry : FieldNames) {
        // With UseNames, "Length=12" checks Length. An entry without "=" is checked whole.
        const QString name = UseNames ? entry.section(QLatin1Char('='), 0, 0) : entry;
        if (!FieldExists(TabName, name))
            return false;
    }
    return true;
}

bool TWKADOCom::MustBeQuoted(const QString& TabName, const QString& FieldName)
{
    if (TabName.isEmpty() || FieldName.isEmpty() || !FieldExists(TabName, FieldName))
        return false;
    QList<fs::db::ColumnInfo> columns;
    {
        // The inner block ends the scope, which restores the connection state as soon as the
        // columns are read.
        const TWKConnScope conn(*this);
        columns = connection()->columns(TabName);
    }
    for (const fs::db::ColumnInfo& c : columns)
        if (c.name.compare(FieldName, Qt::CaseInsensitive) == 0)
            return c.type == fs::db::ColumnType::Text;
    return false;
}

void TWKADOCom::GetTables(QStringList& TableList, bool SysTables, const QString& Prefix)
{
    // TableList is replaced, not appended to.
    TableList = connection()->tableNames(SysTables);
    if (!Prefix.isEmpty()) {
        QStringList kept;
        for (const QString& t : TableList)
            if (t.startsWith(Prefix, Qt::CaseSensitive))
                kept.append(t);
        TableList = kept;
    }
}
