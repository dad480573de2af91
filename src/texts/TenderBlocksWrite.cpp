// Writing text blocks, their texts and pictures, and product informations back to a text
// database. Every public writer runs in one transaction (joining the caller's when one is open),
// so a failure in the middle leaves the stored data as it was.

#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "platform/db/Connection.h"
#include "texts/TenderBlocks.h"

#include <QDateTime>
#include <functional>
#include <stdexcept>

namespace {

/// A table or column name from the data as an identifier; a name that cannot be bracketed safely
/// is refused.
QString ident(const QString& name)
{
    // Any name with a bracket is refused, because it could close the bracketed identifier early;
    // an empty name is refused as well. The exception reaches the caller through guarded as a
    // false result with this message.
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('[')))
        throw std::runtime_error("invalid table or column name: " + name.toStdString());
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Builds " WHERE [field]=<key>". The field is bracketed by ident and the key is a quoted literal,
// so a key such as ab'c is compared as the value 'ab''c'.
QString keyCondition(TADOConnection* connection, const QString& field, const QString& key)
{
    return QStringLiteral(" WHERE ") + ident(field) + QLatin1Char('=') + QuoteForConnection(key, connection);
}

// Throws so that a missing table ends the surrounding guarded write, and everything written in it
// so far is rolled back.
void requireTable(TADOConnection* connection, const QString& table)
{
    if (!TableExists(connection, table))
        throw std::runtime_error("table \"" + table.toStdString() + "\" does not exist");
}

/// Opens the query on sql; throws when it cannot be opened.
void openOrThrow(TWKADOQuery& query, TADOConnection* connection, const QString& sql)
{
    query.setConnection(connection);
    query.setSql(sql);
    query.Open();
    // Open can fail without throwing, so its state is checked here and turned into an exception.
    if (!query.isOpen())
        throw std::runtime_error("cannot read \"" + sql.toStdString() + "\"");
}

/// Puts the query on the row of its result for editing, or appends one with field := key.
void editOrAppend(TWKADOQuery& query, const QString& field, const QString& key)
{
    // The select is on the key, so a current row means the record already exists.
    if (query.hasCurrentRow()) {
        // When several rows match, the first one is edited.
        query.first();
        query.edit();
    } else {
        // No row has the key, so a new row is appended. The key column must be set here, because
        // the writers below fill only the data columns.
        query.append();
        query.Value(field, key);
    }
}

/// A transaction for the length of a scope: begun unless the connection is in one already,
/// committed by commit(), rolled back when the scope ends without.
class WriteTransaction {
public:
    // Only the scope that begins the transaction commits it or rolls it back. When it joins the
    // caller's transaction, it does neither and leaves that to the caller.
    explicit WriteTransaction(TADOConnection* connection)
        : connection_(connection)
    {
        // A closed connection is opened first, so that the test of inTransaction applies to the
        // live connection.
        if (!connection_->isOpen())
            connection_->open();
        if (connection_->inTransaction())
            return;
        if (!connection_->runTransactionStep(fs::db::Connection::TransactionStep::BeginDeferred))
            throw std::runtime_error("the database refuses to begin a transaction");
        own_ = true;
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    // This runs on every exit while own_ is set: after an exception, or when commit was never
    // reached.
    ~WriteTransaction()
    {
        if (own_)
            connection_->runTransactionStep(fs::db::Connection::TransactionStep::Rollback);
    }
    void commit()
    {
        // When the transaction was joined, commit does nothing.
        if (own_ && !connection_->runTransactionStep(fs::db::Connection::TransactionStep::Commit))
            throw std::runtime_error("the database refuses to commit the changes");
        // Cleared only after a successful commit. If the commit throws, the destructor still rolls
        // back.
        own_ = false;
    }

private:
    TADOConnection* connection_;
    bool own_ = false;
};

/// Runs write inside a transaction; false with the reason in error when anything fails.
bool guarded(TADOConnection* connection, QString* error, const std::function<void()>& write)
{
    try {
        // The transaction lives inside the try. Its destructor therefore rolls back before the
        // catch block fills error.
        WriteTransaction transaction(connection);
        write();
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

// Reports a missing argument as false, with no transaction begun and nothing written.
bool missing(QString* error, const char* what)
{
    if (error)
        *error = QString::fromUtf8(what);
    return false;
}

// Replaces all stored pictures of the key: it deletes them, then appends one row per picture. An
// empty list leaves the key with no pictures.
void writePics(const TPics& pics, TADOConnection* connection, const QString& key)
{
    requireTable(connection, pics.PicTable);
    connection->execute(QStringLiteral("DELETE FROM ") + ident(pics.PicTable)
        + keyCondition(connection, QStringLiteral("Kennung"), key));
    TWKADOQuery query;
    // The select runs after the delete, so it finds no rows. It is opened to get a query to append
    // through and to learn the table's columns.
    openOrThrow(query, connection,
        QStringLiteral("SELECT * FROM ") + ident(pics.PicTable)
            + keyCondition(connection, QStringLiteral("Kennung"), key));
    const bool hasTop = query.FieldExists(QStringLiteral("PicTop"));
    for (int i = 0; i < pics.Count(); ++i) {
        const TPic& pic = pics.getItem(i);
        query.append();
        // PicLvl is 1-based: the pictures at positions 0, 1 and 2 get levels 1, 2 and 3, which is
        // the order the loader sorts by.
        query.Value(QStringLiteral("PicLvl"), qint32(i + 1), true);
        query.Value(QStringLiteral("Kennung"), key);
        query.Value(QStringLiteral("PicFile"), pic.Filename);
        query.Value(QStringLiteral("PicHeight"), qint32(pic.FHeight), true);
        query.Value(QStringLiteral("PicWidth"), qint32(pic.FWidth), true);
        query.Value(QStringLiteral("Shadows"), ShadowsText(pic.Shadows)); // NULL for no side
        query.Value(QStringLiteral("ShdwSize"), qint32(pic.ShadowSize), true);
        query.Value(QStringLiteral("ShdwOffset"), qint32(pic.ShadowOffset), true);
        query.Value(QStringLiteral("ShdwLengthOffset"), qint32(pic.ShadowLengthOffset), true);
        query.Value(QStringLiteral("ShdwColor"), qint64(pic.ShadowColor), true);
        query.Value(QStringLiteral("ShdwType"), qint32(pic.ShadowType), true);
        // The layout is decided once per table from the PicTop column. Both layouts then store the
        // same left and top values.
        if (hasTop) {
            query.Value(QStringLiteral("PicTop"), qint32(pic.FTop), true);
            query.Value(QStringLiteral("PicLeft"), qint32(pic.FLeft), true);
        } else {
            // The older table layout keeps the position as "left/top".
            query.Value(
                QStringLiteral("PicPos_de"), QString::number(pic.FLeft) + QLatin1Char('/') + QString::number(pic.FTop));
        }
        query.post();
    }
}

QString blockSelect(const TBlock& block, TADOConnection* connection)
{
    QString sql = QStringLiteral("SELECT * FROM ") + ident(block.DBTable)
        + keyCondition(connection, QStringLiteral("Kennung"), block.Kennung);
    // The type is added to the condition only when the block has one. A ttNone block therefore
    // matches a row of its key whatever its TextType.
    if (block.TxtType != ttNone)
        sql += QStringLiteral(" AND TextType=") + QuoteForConnection(TextTypeText(block.TxtType), connection);
    return sql;
}

/// Writes one block; a block without key or table is left out (false).
bool writeBlock(TBlock& block, TADOConnection* connection, bool forceWrite, const TWKListOfLanguages* languages)
{
    // This check lets a list of blocks skip a block without key or table, without aborting the
    // transaction.
    if (block.Kennung.isEmpty() || block.DBTable.isEmpty())
        return false;
    requireTable(connection, block.DBTable);
    TWKADOQuery query;
    openOrThrow(query, connection, blockSelect(block, connection));
    editOrAppend(query, QStringLiteral("Kennung"), block.Kennung);
    query.Value(QStringLiteral("Beschreibung"), block.Beschreibung);
    query.Value(QStringLiteral("dontTranslate"), block.dontTranslate);
    query.Value(QStringLiteral("Version"), qint32(block.Version), true);
    query.Value(QStringLiteral("ZubText"), block.ZubText);
    query.Value(QStringLiteral("EditingBy"), block.EditBy);
    query.Value(QStringLiteral("TextType"), TextTypeText(block.TxtType));
    // Text columns are written without a prefix. Only the changed entries are written, or all of
    // them when forceWrite is set.
    block.Texte.WriteRow(query, QString(), forceWrite, languages);
    query.post();
    // The row is posted before the pictures are rewritten. Both steps are in the caller's
    // transaction, so a picture failure undoes the row.
    writePics(block.Pics, connection, block.Kennung);
    return true;
}

// Deletes use the same key and type condition as blockSelect, so a typed block removes only its
// own row.
void removeBlock(const TBlock& block, TADOConnection* connection)
{
    if (block.Kennung.isEmpty() || block.DBTable.isEmpty())
        return;
    QString sql = QStringLiteral("DELETE FROM ") + ident(block.DBTable)
        + keyCondition(connection, QStringLiteral("Kennung"), block.Kennung);
    if (block.TxtType != ttNone)
        sql += QStringLiteral(" AND TextType=") + QuoteForConnection(TextTypeText(block.TxtType), connection);
    connection->execute(sql);
    // A missing or unnamed picture table is tolerated here, unlike the text table, which the
    // callers check with requireTable.
    if (!block.PicTable().isEmpty() && TableExists(connection, block.PicTable()))
        connection->execute(QStringLiteral("DELETE FROM ") + ident(block.PicTable())
            + keyCondition(connection, QStringLiteral("Kennung"), block.Kennung));
}

} // namespace

void TPITranslations::WriteRow(
    TWKADOQuery& query, const QString& prefix, bool force, const TWKListOfLanguages* languages)
{
    // The caller's language list wins, and GlobalLanguages is used only when none is passed.
    const TWKListOfLanguages* list = languages ? languages : GlobalLanguages.get();
    // One timestamp is taken per call, so every column written in it gets the same _Date text.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const TPITranslate& t : items_) {
        if (!force && !t.Changed)
            continue;
        // An empty column name means the list has no column for this language, so the entry is
        // left out.
        const QString column = LangColumnNameOf(t.Language, list);
        if (column.isEmpty())
            continue;
        query.Value(prefix + column, t.Text);
        query.Value(prefix + column + QStringLiteral("_Date"), now);
    }
}

bool TPITranslations::SaveToDB(TADOConnection* connection, const QString& table, const QString& idField,
    const QString& id, const TWKListOfLanguages* languages, QString* error)
{
    // FTransID is set before the checks, so it holds id even when the save is refused.
    FTransID = id;
    if (!connection || table.isEmpty() || idField.isEmpty() || id.isEmpty())
        return missing(error, "connection, table, key field or key missing");
    return guarded(connection, error, [&] {
        requireTable(connection, table);
        TWKADOQuery query;
        openOrThrow(
            query, connection, QStringLiteral("SELECT * FROM ") + ident(table) + keyCondition(connection, idField, id));
        editOrAppend(query, idField, id);
        // force is false here, so only entries marked Changed reach the row.
        WriteRow(query, QString(), false, languages);
        query.post();
    });
}

bool TPics::SaveToDB(TADOConnection* connection, const QString& key, QString* error)
{
    if (!connection || key.isEmpty() || PicTable.isEmpty())
        return missing(error, "connection, key or picture table missing");
    // Runs writePics in its own transaction, or in the caller's if one is open.
    return guarded(connection, error, [&] { writePics(*this, connection, key); });
}

bool TPics::RemoveFromDB(TADOConnection* connection, const QString& key, QString* error)
{
    if (!connection || key.isEmpty() || PicTable.isEmpty())
        return missing(error, "connection, key or picture table missing");
    const bool ok = guarded(connection, error, [&] {
        requireTable(connection, PicTable);
        connection->execute(QStringLiteral("DELETE FROM ") + ident(PicTable)
            + keyCondition(connection, QStringLiteral("Kennung"), key));
    });
    // The list is emptied only when the delete succeeded. After a failure the pictures stay in
    // memory, matching the stored ones.
    if (ok)
        ClearData();
    return ok;
}

bool TBlock::SaveToDB(TADOConnection* connection, bool forceWrite, const TWKListOfLanguages* languages, QString* error)
{
    if (!connection || Kennung.isEmpty() || DBTable.isEmpty())
        return missing(error, "connection, key or text table missing");
    // writeBlock cannot skip here, because the key and the table were checked just above.
    return guarded(connection, error, [&] { writeBlock(*this, connection, forceWrite, languages); });
}

bool TBlock::RemoveFromDB(TADOConnection* connection, QString* error)
{
    if (!connection || Kennung.isEmpty() || DBTable.isEmpty())
        return missing(error, "connection, key or text table missing");
    const bool ok = guarded(connection, error, [&] {
        // The text table must exist. A missing table becomes false with an error message, not a
        // silent no-op.
        requireTable(connection, DBTable);
        removeBlock(*this, connection);
    });
    if (ok)
        ClearData();
    return ok;
}

QString TBlocks::SaveToDB(
    TADOConnection* connection, bool forceWrite, const TWKListOfLanguages* languages, QString* error)
{
    if (!connection || DBTable.isEmpty()) {
        missing(error, "connection or text table missing");
        return {};
    }
    const bool ok = guarded(connection, error, [&] {
        // Every block is written in the same transaction, so one failing block leaves none of them
        // written. A block without key or table is skipped.
        for (const auto& block : items_)
            writeBlock(*block, connection, forceWrite, languages);
    });
    // The key list is built only after a successful commit. On failure an empty string is
    // returned.
    return ok ? GetKennungList() : QString();
}

bool TBlocks::RemoveFromDB(TADOConnection* connection, QString* error)
{
    if (!connection || DBTable.isEmpty())
        return missing(error, "connection or text table missing");
    const bool ok = guarded(connection, error, [&] {
        for (const auto& block : items_)
            removeBlock(*block, connection);
    });
    // The list is emptied only after all blocks were removed.
    if (ok)
        ClearData();
    return ok;
}

bool TProductInfo::SaveToDB(
    TADOConnection* connection, bool onlyPI, bool forceWrite, const TWKListOfLanguages* languages, QString* error)
{
    // The picture table is required even with onlyPI, though only the block writes use it.
    if (!connection || Kennung.isEmpty() || blockTable_.isEmpty() || picTable_.isEmpty() || PITable.isEmpty())
        return missing(error, "connection, key or a table missing");
    return guarded(connection, error, [&] {
        // PITable is checked before any block is written, so a missing table costs no writes.
        requireTable(connection, PITable);
        if (!onlyPI) {
            // The blocks go first and the PI row last. All of them share one transaction, so a
            // failing row undoes the block writes too.
            writeBlock(TitleBlock, connection, forceWrite, languages);
            writeBlock(ContentBlock, connection, forceWrite, languages);
            for (int i = 0; i < UsedBlocks.Count(); ++i)
                writeBlock(UsedBlocks.getItem(i), connection, forceWrite, languages);
        }
        TWKADOQuery query;
        openOrThrow(query, connection,
            QStringLiteral("SELECT * FROM ") + ident(PITable)
                + keyCondition(connection, QStringLiteral("Kennung"), Kennung));
        editOrAppend(query, QStringLiteral("Kennung"), Kennung);
        query.Value(QStringLiteral("Beschreibung"), Beschreibung);
        query.Value(QStringLiteral("Version"), qint32(Version), true);
        // The block keys are stored even with onlyPI, so the row names blocks that this call may
        // not have written.
        query.Value(QStringLiteral("TitleBlock"), TitleBlock.Kennung);
        query.Value(QStringLiteral("ContentBlock"), ContentBlock.Kennung);
        query.Value(QStringLiteral("UsedBlocks"), UsedBlocks.GetKennungList());
        query.post();
    });
}

bool TProductInfo::RemoveFromDB(TADOConnection* connection, QString* error)
{
    if (!connection || Kennung.isEmpty() || blockTable_.isEmpty() || picTable_.isEmpty() || PITable.isEmpty())
        return missing(error, "connection, key or a table missing");
    const bool ok = guarded(connection, error, [&] {
        requireTable(connection, PITable);
        // The PI row is deleted first, then the three kinds of blocks it names. removeBlock
        // silently passes over a block without key or table.
        connection->execute(QStringLiteral("DELETE FROM ") + ident(PITable)
            + keyCondition(connection, QStringLiteral("Kennung"), Kennung));
        removeBlock(TitleBlock, connection);
        removeBlock(ContentBlock, connection);
        for (int i = 0; i < UsedBlocks.Count(); ++i)
            removeBlock(UsedBlocks.getItem(i), connection);
    });
    // The product information is cleared only when every delete succeeded.
    if (ok)
        ClearData();
    return ok;
}
