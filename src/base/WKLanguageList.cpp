// The list of languages: items, cursor, lookups and the table "Releases".

#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "base/WKLanguageConnect.h"

#include <QStringList>
#include <stdexcept>

namespace {

// The translation code is the fixed prefix followed by the decimal language ID, so LangID 7 gives
// "$T_Lang7". Both ReadFromDB overloads derive it this way instead of reading a column, so after a
// read it always matches LangID.
QString transCodeOf(quint16 LangID)
{
    return QStringLiteral("$T_Lang") + QString::number(LangID);
}

} // namespace

bool IsLanguageProvider(const QString& Provider)
{
    // The providers are an exact list compared without regard to case, so "sqloledb" passes while
    // a provider name not in the list, such as "SQLOLEDB.2", fails and connectLanguageSettings
    // refuses to open.
    static const QStringList accepted = {QStringLiteral("SQLOLEDB"), QStringLiteral("SQLOLEDB.1"),
        QStringLiteral("Microsoft.JET.OLEDB.4.0"), QStringLiteral("Microsoft.ACE.OLEDB.12.0"),
        QStringLiteral("Microsoft.ACE.OLEDB.16.0")};
    return accepted.contains(Provider, Qt::CaseInsensitive);
}

namespace fs::lang {

bool connectLanguageSettings(TADOConnection* Connection, const QString& Provider, const QString& Source,
                             const QString& Catalog, TDBmode Mode, const QString& UserName, const QString& Password)
{
    if (!Connection)
        return false;
    // An open connection counts as success before any setting is checked, so a connection opened
    // elsewhere is accepted even when the stored settings would fail the test below.
    if (Connection->isOpen())
        return true;
    if (!IsLanguageProvider(Provider) || Source.isEmpty() || Catalog.isEmpty())
        return false;
    // The settings are copied into a TDBConn and opening is left to OpenDBConn, whose result is
    // returned unchanged.
    TDBConn conn;
    conn.Provider = Provider;
    conn.Source = Source;
    conn.Catalog = Catalog;
    conn.Mode = Mode;
    conn.UserName = UserName;
    conn.Password = Password;
    return OpenDBConn(Connection, conn);
}

} // namespace fs::lang

// ---------------------------------------------------------------------------------------------
// TWKLoLItem

void TWKLoLItem::ReadFromDB(TWKADOQuery* Query)
{
    IDPos = Query->AsInteger(QStringLiteral("IDPos"), 0);
    LangID = Query->asWord(QStringLiteral("LangID"), 0);
    TransCode = transCodeOf(LangID);
    Released = Query->AsBoolean(QStringLiteral("Released"), false);
    CanEdit = Query->AsBoolean(QStringLiteral("CanEdit"), false);
    LangName = Query->AsString(QStringLiteral("LangName"), QString());
    ShortCut = Query->AsString(QStringLiteral("ShortCut"), QString());
}

// This overload reads the same fields as the query overload. The two must stay in step so that an
// item reads the same whichever path filled it.
void TWKLoLItem::ReadFromDB(TDataSet* DataSet)
{
    IDPos = FieldAsInteger(DataSet, QStringLiteral("IDPos"), 0);
    LangID = FieldAsWord(DataSet, QStringLiteral("LangID"), 0);
    TransCode = transCodeOf(LangID);
    Released = FieldAsBoolean(DataSet, QStringLiteral("Released"), false);
    CanEdit = FieldAsBoolean(DataSet, QStringLiteral("CanEdit"), false);
    LangName = FieldAsString(DataSet, QStringLiteral("LangName"), QString());
    ShortCut = FieldAsString(DataSet, QStringLiteral("ShortCut"), QString());
}

bool TWKLoLItem::WriteToDB(TWKADOQuery* Query)
{
    // The query is written through the TDataSet overload, so both paths share the same
    // append-or-edit logic.
    return WriteToDB(static_cast<TDataSet*>(Query));
}

bool TWKLoLItem::WriteToDB(TDataSet* DataSet)
{
    if (!DataSet || !DataSet->isOpen())
        return false;
    try {
        // An empty data set gets a new record appended, and otherwise the current record is
        // edited. With the LangID-filtered query from SaveToDB, this updates the row for a known
        // language and adds one for a new language.
        if (DataSet->recordCount() == 0)
            DataSet->append();
        else
            DataSet->edit();
        // The chain stops at the first field that fails, leaving later fields unset. TransCode is
        // not stored because it is derived from LangID on every read.
        const bool written = SetFieldValue(DataSet, QStringLiteral("IDPos"), qint32(IDPos)) &&
            SetFieldValue(DataSet, QStringLiteral("LangID"), qint32(LangID)) &&
            SetFieldValue(DataSet, QStringLiteral("Released"), Released) &&
            SetFieldValue(DataSet, QStringLiteral("CanEdit"), CanEdit) &&
            SetFieldValue(DataSet, QStringLiteral("LangName"), LangName) &&
            SetFieldValue(DataSet, QStringLiteral("ShortCut"), ShortCut);
        if (!written) {
            // Cancelling discards the partly set record, so the data set is not left in edit or
            // insert state.
            DataSet->cancel();
            return false;
        }
        DataSet->post();
        return true;
    } catch (const std::exception&) {
        // Cancel is called only when the exception came after append or edit had put the data set
        // into a changing state.
        if (DataSet->state() == TDataSet::State::Edit || DataSet->state() == TDataSet::State::Insert)
            DataSet->cancel();
        return false;
    }
}

void TWKLoLItem::Assign(const TWKLoLItem& Source)
{
    // Every field is copied, including the derived TransCode, so nothing needs recomputing.
    IDPos = Source.IDPos;
    LangID = Source.LangID;
    TransCode = Source.TransCode;
    Released = Source.Released;
    CanEdit = Source.CanEdit;
    LangName = Source.LangName;
    ShortCut = Source.ShortCut;
}

// ---------------------------------------------------------------------------------------------
// TWKListOfLanguages: list and cursor

TWKListOfLanguages::TWKListOfLanguages(TADOConnection* Connection)
{
    // A given connection is only borrowed. Without one, the list creates and owns its own, with
    // the login prompt off so that Connect never stops to ask for credentials. Either way,
    // fADOConn is set after construction.
    if (Connection) {
        fADOConn = Connection;
    } else {
        fOwnConnection = std::make_unique<TADOConnection>();
        fOwnConnection->setLoginPrompt(false);
        fADOConn = fOwnConnection.get();
    }
}

// The destructor frees the items and any connection the list created. A borrowed connection is
// left to its owner.
TWKListOfLanguages::~TWKListOfLanguages() = default;

void TWKListOfLanguages::setItem(int Index, std::unique_ptr<TWKLoLItem> Item)
{
    // Null items are rejected so that no slot ever holds null, since the lookups dereference items
    // without checking. at() throws std::out_of_range for a bad index, and the replaced item is
    // destroyed.
    if (!Item)
        throw std::invalid_argument("TWKListOfLanguages::setItem: no item");
    items_.at(size_t(Index)) = std::move(Item);
}

int TWKListOfLanguages::AddItem(std::unique_ptr<TWKLoLItem> Item)
{
    if (!Item)
        throw std::invalid_argument("TWKListOfLanguages::AddItem: no item");
    items_.push_back(std::move(Item));
    // The cursor moves to the item just appended.
    ItemList::Index = Count() - 1;
    return ItemList::Index;
}

TWKLoLItem* TWKListOfLanguages::Add()
{
    return getItem(AddItem(std::make_unique<TWKLoLItem>()));
}

int TWKListOfLanguages::Remove(TWKLoLItem* Item)
{
    const int i = IndexOf(Item);
    if (i < 0)
        return -1;
    // The list owns its items, so erasing destroys the removed item, and the caller's pointer is
    // no longer valid afterwards.
    items_.erase(items_.begin() + i);
    cursorAfterRemoval();
    return i;
}

void TWKListOfLanguages::Insert(int Index, std::unique_ptr<TWKLoLItem> Item)
{
    if (!Item)
        throw std::invalid_argument("TWKListOfLanguages::Insert: no item");
    // Index may equal Count(), which appends. Unlike AddItem, Insert leaves the cursor where it
    // was.
    if (Index < 0 || Index > Count())
        throw std::out_of_range("TWKListOfLanguages::Insert: index outside the list");
    items_.insert(items_.begin() + Index, std::move(Item));
}

void TWKListOfLanguages::Clear()
{
    items_.clear();
    // A cursor of -1 means there is no current item.
    ItemList::Index = -1;
}

void TWKListOfLanguages::Assign(const TWKListOfLanguages& Source)
{
    // Without this guard, Clear would empty Source before its items were copied.
    if (&Source == this)
        return;
    // Only the settings and items are copied. Each list keeps its own connection, so the copy
    // connects through fADOConn with these settings.
    FProvider = Source.FProvider;
    FSource = Source.FSource;
    FCatalog = Source.FCatalog;
    FTable = Source.FTable;
    FMode = Source.FMode;
    FUserName = Source.FUserName;
    FPassword = Source.FPassword;
    Clear();
    // Copies are pushed directly instead of through AddItem, so the cursor stays at -1 after the
    // copy.
    for (const auto& item : Source.items_) {
        auto copy = std::make_unique<TWKLoLItem>();
        copy->Assign(*item);
        items_.push_back(std::move(copy));
    }
}

// ---------------------------------------------------------------------------------------------
// TWKListOfLanguages: database

bool TWKListOfLanguages::Connect()
{
    // The settings fields are read at call time, so changing them only takes effect the next time
    // Connect runs on a closed connection.
    return fs::lang::connectLanguageSettings(fADOConn, FProvider, FSource, FCatalog, FMode, FUserName, FPassword);
}

void TWKListOfLanguages::Disconnect()
{
    // This closes the connection even when it is borrowed or was opened elsewhere.
    if (fADOConn)
        fADOConn->close();
}

bool TWKListOfLanguages::FindTable(const QString& TableName)
{
    // The connection is left open or closed, as it was found.
    return fs::lang::findTable(fADOConn, TableName, [this] { return Connect(); });
}

bool TWKListOfLanguages::LoadFromDB()
{
    // The table name must be set. Loaded rows are appended after the items already in the list,
    // and nothing is cleared first.
    if (!fADOConn || FTable.isEmpty())
        return false;
    return fs::lang::withOpenConnection(fADOConn, [this] { return Connect(); }, [&] {
        if (!TableExists(fADOConn, FTable))
            return false;
        TWKADOQuery query;
        query.setConnection(fADOConn);
        // Ordering by IDPos gives the list its order.
        query.setSql(QStringLiteral("SELECT * FROM ") + FTable + QStringLiteral(" ORDER BY IDPos"));
        query.open();
        // Rows are read into a separate list first, so that a failure leaves the list as it was.
        std::vector<std::unique_ptr<TWKLoLItem>> rows;
        for (query.first(); !query.eof(); query.next()) {
            auto item = std::make_unique<TWKLoLItem>();
            item->ReadFromDB(&query);
            rows.push_back(std::move(item));
        }
        // Rows are added through AddItem, so the cursor ends on the last loaded row. When there
        // are no rows, the cursor does not move.
        for (auto& item : rows)
            AddItem(std::move(item));
        return true;
    });
}

bool TWKListOfLanguages::SaveToDB()
{
    if (!fADOConn || FTable.isEmpty())
        return false;
    // Each item is written separately, and no transaction is used. A failure stops the loop, and
    // items written before it stay written.
    return fs::lang::withOpenConnection(fADOConn, [this] { return Connect(); }, [&] {
        if (!TableExists(fADOConn, FTable))
            return false;
        for (const auto& item : items_) {
            TWKADOQuery query;
            query.setConnection(fADOConn);
            // LangID is numeric, so it goes into the filter unquoted. The query then holds at most
            // the rows of that language.
            query.setSql(QStringLiteral("SELECT * FROM ") + FTable + QStringLiteral(" WHERE LangID=") +
                         QString::number(item->LangID));
            query.open();
            if (!item->WriteToDB(&query))
                return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// TWKListOfLanguages: lookups

TWKLoLItem* TWKListOfLanguages::Find(quint16 LangID) const
{
    // The search is linear, and with duplicate LangIDs the first match wins.
    const int i = PosOf(LangID);
    return i < 0 ? nullptr : getItem(i);
}

int TWKListOfLanguages::PosOf(quint16 LangID) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->LangID == LangID)
            return int(i);
    return -1;
}

// The result is false both for an unknown language and for one that is not released.
bool TWKListOfLanguages::ReleaseOf(quint16 LangID) const
{
    const TWKLoLItem* item = Find(LangID);
    return item && item->Released;
}

QString TWKListOfLanguages::LangNameOf(quint16 LangID) const
{
    const TWKLoLItem* item = Find(LangID);
    return item ? item->LangName : QString();
}

QString TWKListOfLanguages::ShortCutOf(quint16 LangID) const
{
    const TWKLoLItem* item = Find(LangID);
    return item ? item->ShortCut : QString();
}

quint16 TWKListOfLanguages::LangIDofSC(const QString& ShortCut) const
{
    // An exact match anywhere in the list takes precedence over a case-insensitive one. With items
    // "de" and "DE", searching for "DE" gives the second item's ID. When nothing matches, the
    // result is 0.
    for (const auto& item : items_)
        if (item->ShortCut == ShortCut)
            return item->LangID;
    for (const auto& item : items_)
        if (item->ShortCut.compare(ShortCut, Qt::CaseInsensitive) == 0)
            return item->LangID;
    return 0;
}

// IDs are joined with semicolons, so languages 7 and 9 give "7;9", and an empty list gives an
// empty string.
QString TWKListOfLanguages::AllLanguages() const
{
    QStringList ids;
    for (const auto& item : items_)
        ids << QString::number(item->LangID);
    return ids.join(QLatin1Char(';'));
}

QString TWKListOfLanguages::Languages() const
{
    // Only released languages are listed, in list order.
    QStringList ids;
    for (const auto& item : items_)
        if (item->Released)
            ids << QString::number(item->LangID);
    return ids.join(QLatin1Char(';'));
}
