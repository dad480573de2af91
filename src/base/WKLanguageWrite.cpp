// TWKLanguage writers: maintaining the translation table. The program itself never calls them
// (it never writes to the catalogue); they need the mode dbmReadWrite.

#include "base/WKLanguage.h"

#include "base/WKADOQuery.h"
#include "base/WKLanguageConnect.h"
#include "base/WKNumbers.h"

#include <QDateTime>

using fs::lang::withOpenConnection;

namespace {

/// The change date as the "_Date" columns hold it: year.month.day hours:minutes.
QString dateColumnText(fs::TDateTime Value)
{
    // Layout 7 is yyyy.mm.dd and time layout 1 is hh:nn. They are joined by a blank with the date
    // first, so a value becomes text of the form "yyyy.mm.dd hh:nn".
    return FormatDateTimeLayout(7, QStringLiteral("."), 1, QStringLiteral(":"), QStringLiteral(" "), 0, Value);
}

fs::TDateTime now()
{
    // The current local time, converted to the date-time number that the _Date columns and
    // ChangeDate hold.
    return fs::toDateTimeNumber(QDateTime::currentDateTime());
}

/// Column names from the table of languages go into SQL text only when they are plain names
/// (letters, digits, "_"), so a catalogue value can never change what a statement does.
bool isPlainName(const QString& Name)
{
    // An empty name is refused, since it would leave a bare "=" in a WHERE clause.
    if (Name.isEmpty())
        return false;
    // QChar decides what a letter or digit is, so non-ASCII letters pass as well. Any blank, quote
    // or operator character fails.
    for (const QChar c : Name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

/// Writes the text of one language and its date into the row being edited: an empty text clears
/// both columns.
void writeLanguageText(TWKADOQuery& Query, const QString& Column, const QString& Text, fs::TDateTime Date)
{
    // The date column is named after the text column: "EN" gives "EN_Date".
    const QString dateColumn = Column + QStringLiteral("_Date");
    // Clearing, rather than writing an empty string, leaves a language without text without a date
    // too.
    if (Text.isEmpty()) {
        Query.Clear(Column);
        Query.Clear(dateColumn);
    } else {
        Query.Value(Column, Text);
        Query.Value(dateColumn, dateColumnText(Date));
    }
}

} // namespace

int TWKLanguage::NewTranslation(quint16 Language, const QString& TransID, const QString& Value)
{
    TWKListOfLanguages* lol = languages();
    if (!lol || Value.isEmpty() || Count() == 0 || FTable.isEmpty())
        return -1;
    // The count before the append is the index the new entry gets in the first item's list, and it
    // is what the method returns.
    const int before = FLangList->First()->Translations()->Count();
    const bool keyed = !TransID.isEmpty();
    const fs::TDateTime date = now();
    // Without a key the row is found by its German text, so the German column holds Value.
    auto textOf = [&](quint16 itemLanguage) {
        // Example: for Language English and an empty TransID, Value goes into both the English and
        // the German column. With a TransID only the English column gets it, and every other
        // column is cleared.
        return itemLanguage == Language || (!keyed && itemLanguage == kLangGerman) ? Value : QString();
    };
    const QString germanText = textOf(kLangGerman);

    TADOConnection* conn = fConnection.get();
    const bool written = withOpenConnection(conn, [this] { return Connect(); }, [&] {
        TWKADOQuery query;
        query.setConnection(conn);
        // A condition that matches no row opens the table's columns without loading any row, so
        // append starts a fresh row.
        query.setSql(QStringLiteral("SELECT * FROM ") + FTable + QStringLiteral(" WHERE 1=0"));
        query.open();
        query.append();
        if (keyed)
            query.Value(FIDField, TransID);
        // Each language that has a column gets it set: Value and the date for the languages textOf
        // picks, cleared for the rest.
        for (int i = 0; i < Count(); ++i) {
            const quint16 language = getItem(i)->Language();
            const QString column = lol->ShortCutOf(language);
            if (!column.isEmpty())
                writeLanguageText(query, column, textOf(language), date);
        }
        query.post();
        return true;
    });
    // When the connection could not be used, the in-memory lists are left as they were.
    if (!written)
        return -1;

    for (int i = 0; i < Count(); ++i) {
        TWKLangItem* item = getItem(i);
        auto entry = std::make_unique<TWKTranslate>();
        entry->setTransID(TransID);
        entry->setDe_Txt(germanText);
        entry->Text = textOf(item->Language());
        // Entries without text keep change date 0, matching their cleared _Date column.
        entry->ChangeDate = entry->Text.isEmpty() ? 0 : date;
        // Only the entry of Language is flagged changed, so a later SaveTranslations writes that
        // entry again and skips the others.
        entry->Changed = item->Language() == Language;
        item->Translations()->AddItem(std::move(entry));
    }
    return before;
}

bool TWKLanguage::DeleteTranslation(int Index)
{
    TWKLangItem* german = germanItem();
    // Index counts in the German list. The row in the table is found either by the entry's TransID
    // or, without one, by its German text.
    if (!german || Index < 0 || Index >= german->Translations()->Count() || FTable.isEmpty())
        return false;
    const TWKTranslate* entry = german->Translations()->getItem(Index);
    QString where;
    if (!entry->TransID().isEmpty()) {
        where = FIDField + QLatin1Char('=') + quoted(entry->TransID());
    } else {
        const QString column = germanColumn();
        if (!isPlainName(column) || entry->De_Txt().isEmpty())
            return false; // the row cannot be told apart from others
        where = column + QLatin1Char('=') + quoted(entry->De_Txt());
    }
    TADOConnection* conn = fConnection.get();
    const bool deleted = withOpenConnection(conn, [this] { return Connect(); }, [&] {
        conn->execute(QStringLiteral("DELETE FROM ") + FTable + QStringLiteral(" WHERE ") + where);
        return true;
    });
    if (!deleted)
        return false;
    // The same Index is removed from every language's list. A list too short to hold it is left
    // alone.
    for (int i = 0; i < Count(); ++i) {
        TWKTranslations* texts = getItem(i)->Translations();
        if (Index < texts->Count())
            texts->Remove(texts->getItem(Index));
    }
    return true;
}

bool TWKLanguage::CheckLangColumns()
{
    TWKListOfLanguages* lol = languages();
    if (!lol || FTable.isEmpty())
        return false;
    TADOConnection* conn = fConnection.get();
    return withOpenConnection(conn, [this] { return Connect(); }, [&] {
        // A missing table gives false; it is not created here.
        if (!TableExists(conn, FTable))
            return false;
        // Existing names are compared without letter case, so "en" counts as column "EN".
        const QStringList existing = conn->columnNames(FTable);
        for (int i = 0; i < lol->Count(); ++i) {
            const QString column = lol->getItem(i)->ShortCut;
            if (column.isEmpty())
                continue;
            // One name that is not plain ends the check with false. Columns already added for
            // earlier languages stay in the table.
            if (!isPlainName(column))
                return false;
            // Each language needs its text column and its _Date column, and only the missing ones
            // are added.
            for (const QString& name : {column, column + QStringLiteral("_Date")})
                if (!existing.contains(name, Qt::CaseInsensitive))
                    AddTextColumn(conn, FTable, name);
        }
        return true;
    });
}

bool TWKLanguage::SaveTranslations(quint16 OnlyLanguage)
{
    TWKListOfLanguages* lol = languages();
    // CheckLangColumns runs first, so every language's columns exist before any row is written. If
    // it returns false, the save ends before anything is touched.
    if (!lol || !CheckLangColumns())
        return false;
    const QString german = germanColumn();
    TADOConnection* conn = fConnection.get();
    return withOpenConnection(conn, [this] { return Connect(); }, [&] {
        bool all = true;
        for (int i = 0; i < Count(); ++i) {
            TWKLangItem* item = getItem(i);
            // OnlyLanguage 0 saves every language.
            if (OnlyLanguage != 0 && item->Language() != OnlyLanguage)
                continue;
            const QString column = lol->ShortCutOf(item->Language());
            TWKTranslations* texts = item->Translations();
            for (int e = 0; e < texts->Count(); ++e) {
                TWKTranslate* entry = texts->getItem(e);
                if (!entry->Changed)
                    continue;
                QString where;
                if (!entry->TransID().isEmpty())
                    where = FIDField + QLatin1Char('=') + quoted(entry->TransID());
                else if (isPlainName(german) && !entry->De_Txt().isEmpty())
                    where = german + QLatin1Char('=') + quoted(entry->De_Txt());
                if (where.isEmpty() || column.isEmpty()) {
                    all = false; // no row to write to: the entry stays marked changed
                    continue;
                }
                TWKADOQuery query;
                query.setConnection(conn);
                query.setSql(QStringLiteral("SELECT * FROM ") + FTable + QStringLiteral(" WHERE ") + where);
                query.open();
                // No row has this key yet, so a new one is appended with the ID and the German
                // text. Later saves then find it by the same WHERE.
                if (query.recordCount() == 0) {
                    query.append();
                    if (!entry->TransID().isEmpty())
                        query.Value(FIDField, entry->TransID());
                    if (!german.isEmpty())
                        query.Value(german, entry->De_Txt());
                } else {
                    query.edit();
                }
                // An entry whose change date is 0 is stamped with the current time.
                writeLanguageText(query, column, entry->Text, entry->ChangeDate > 0 ? entry->ChangeDate : now());
                query.post();
                // The flag is cleared only after the row has been posted.
                entry->Changed = false;
            }
        }
        // The result is false when at least one changed entry had no row to write to. All other
        // entries are still saved.
        return all;
    });
}

bool TWKLanguage::SetTransID(const QString& OldID, const QString& TransID)
{
    if (OldID.isEmpty() || TransID.isEmpty() || FTable.isEmpty())
        return false;
    TADOConnection* conn = fConnection.get();
    const bool renamed = withOpenConnection(conn, [this] { return Connect(); }, [&] {
        conn->execute(QStringLiteral("UPDATE ") + FTable + QStringLiteral(" SET ") + FIDField + QLatin1Char('=') +
                      quoted(TransID) + QStringLiteral(" WHERE ") + FIDField + QLatin1Char('=') + quoted(OldID));
        return true;
    });
    if (!renamed)
        return false;
    // Local entries are matched without letter case, so every entry whose ID differs from OldID
    // only in case is renamed too.
    for (int i = 0; i < Count(); ++i) {
        TWKTranslations* texts = getItem(i)->Translations();
        for (int e = 0; e < texts->Count(); ++e)
            if (texts->getItem(e)->TransID().compare(OldID, Qt::CaseInsensitive) == 0)
                texts->getItem(e)->setTransID(TransID);
    }
    return true;
}

bool TWKLanguage::DeleteID(const QString& Value)
{
    if (Value.isEmpty() || FTable.isEmpty())
        return false;
    TADOConnection* conn = fConnection.get();
    const bool deleted = withOpenConnection(conn, [this] { return Connect(); }, [&] {
        conn->execute(QStringLiteral("DELETE FROM ") + FTable + QStringLiteral(" WHERE ") + FIDField +
                      QLatin1Char('=') + quoted(Value));
        return true;
    });
    if (!deleted)
        return false;
    for (int i = 0; i < Count(); ++i) {
        TWKTranslations* texts = getItem(i)->Translations();
        // The loop walks backwards, so removing an entry never shifts an unchecked one into an
        // index already passed.
        for (int e = texts->Count() - 1; e >= 0; --e)
            if (texts->getItem(e)->TransID().compare(Value, Qt::CaseInsensitive) == 0)
                texts->Remove(texts->getItem(e));
    }
    return true;
}
