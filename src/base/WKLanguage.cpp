// TWKLanguage: languages in use, the item cursor, loading the texts and translating.

#include "base/WKLanguage.h"

#include "base/WKADOQuery.h"
#include "base/WKLanguageConnect.h"
#include "base/WKNumbers.h"

namespace {

/// Layout of the "_Date" columns.
const QString& dateColumnMask()
{
    // Built once, on the first call.
    static const QString mask = QStringLiteral("YYYY-MM-DD HH:NN");
    return mask;
}

} // namespace

TWKLanguage::TWKLanguage()
    : FLangList(std::make_unique<TWKLangList>(this))
    , fConnection(std::make_unique<TADOConnection>())
{
    fConnection->setLoginPrompt(false);
}

TWKLanguage::~TWKLanguage() = default;

TWKListOfLanguages* TWKLanguage::languages() const
{
    // A list set with setLoL wins; otherwise GlobalLanguages as it is now, which can be nullptr.
    return FLoL ? FLoL : GlobalLanguages.get();
}

// ---------------------------------------------------------------------------------------------
// Languages in use

void TWKLanguage::SetLangID(quint16 Value)
{
    // Because of this early return, setting the same value again after a load leaves a cached
    // nullptr in place; set another value first to refresh it.
    if (Value == FLangID)
        return;
    FLangID = Value;
    FCurLangItem = Find(Value);
}

void TWKLanguage::SetFallBack1(quint16 Value)
{
    if (Value == FFallBack1)
        return;
    FFallBack1 = Value;
    FLI_FB1 = Find(Value);
}

void TWKLanguage::SetFallBack2(quint16 Value)
{
    if (Value == FFallBack2)
        return;
    FFallBack2 = Value;
    FLI_FB2 = Find(Value);
}

// Called from TWKLangList before an item is freed, so the three cached pointers never outlive
// their item.
void TWKLanguage::langItemLeaving(const TWKLangItem* Item)
{
    if (FCurLangItem == Item)
        FCurLangItem = nullptr;
    if (FLI_FB1 == Item)
        FLI_FB1 = nullptr;
    if (FLI_FB2 == Item)
        FLI_FB2 = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Items and cursor

int TWKLanguage::Remove(TWKLangItem* Item)
{
    const int i = FLangList->Remove(Item);
    // The cursor is dropped when it now points past the end, e.g. cursor 2 in a list of 3 becomes
    // -1 once the list holds 2.
    if (FIndex >= Count())
        FIndex = -1;
    return i;
}

TWKLangItem* TWKLanguage::First()
{
    FIndex = Count() == 0 ? -1 : 0;
    return FIndex < 0 ? nullptr : getItem(FIndex);
}

TWKLangItem* TWKLanguage::Last()
{
    // An empty list gives Count() - 1 = -1, so no extra check is needed.
    FIndex = Count() - 1;
    return FIndex < 0 ? nullptr : getItem(FIndex);
}

// Next and Previous leave the list as the lists of languages and translations do (the cursor goes
// to -1 past either end).
TWKLangItem* TWKLanguage::Next()
{
    // For example, with 3 items and the cursor at 2 the result is -1, and the next call starts
    // again at 0.
    FIndex = fs::core::leaveOff(FIndex + 1, Count());
    return FIndex < 0 ? nullptr : getItem(FIndex);
}

TWKLangItem* TWKLanguage::Previous()
{
    FIndex = fs::core::leaveOff(FIndex - 1, Count());
    return FIndex < 0 ? nullptr : getItem(FIndex);
}

void TWKLanguage::ClearData()
{
    FLangList->Clear();
    FIndex = -1;
}

// ---------------------------------------------------------------------------------------------
// Connection

bool TWKLanguage::Connect()
{
    return fs::lang::connectLanguageSettings(fConnection.get(), FProvider, FSource, FCatalog, FMode, FUserName,
                                             FPassword);
}

void TWKLanguage::Disconnect()
{
    fConnection->close();
}

bool TWKLanguage::CheckMyConnection()
{
    return Connect();
}

bool TWKLanguage::FindTable(const QString& TableName)
{
    return fs::lang::findTable(fConnection.get(), TableName, [this] { return Connect(); });
}

QString TWKLanguage::quoted(const QString& Value) const
{
    return QuoteForProvider(Value, FProvider);
}

QString TWKLanguage::germanColumn() const
{
    const TWKListOfLanguages* lol = languages();
    return lol ? lol->ShortCutOf(kLangGerman) : QString();
}

TWKLangItem* TWKLanguage::germanItem() const
{
    TWKLangItem* item = Find(kLangGerman);
    // Falls back to the first loaded item when German is not loaded.
    return item ? item : FLangList->First();
}

// ---------------------------------------------------------------------------------------------
// Loading

bool TWKLanguage::LoadLanguages()
{
    TWKListOfLanguages* lol = languages();
    // These checks run before any connection is touched, so a missing list, table name or key
    // column name returns false without connecting.
    if (!lol || FTable.isEmpty() || FIDField.isEmpty())
        return false;
    TADOConnection* conn = fConnection.get();
    // The lambda lets withOpenConnection connect when needed; the body's result is the load's
    // result.
    return fs::lang::withOpenConnection(conn, [this] { return Connect(); }, [&] {
        if (!TableExists(conn, FTable))
            return false;
        TWKADOQuery query;
        query.setConnection(conn);
        query.setSql(QStringLiteral("SELECT * FROM ") + FTable + QStringLiteral(" ORDER BY ") + FIDField);
        query.open();

        // The German column is looked up once; every language's entry takes its De_Txt from it.
        const QString german = lol->ShortCutOf(kLangGerman);
        struct LanguageColumns {
            quint16 language;
            QString text;
            QString date;
            TWKLangItem* item;
        };
        // Column names are worked out once per load, not once per row.
        std::vector<LanguageColumns> columns;
        for (int i = 0; i < lol->Count(); ++i) {
            const TWKLoLItem* l = lol->getItem(i);
            // A language without ShortCut gets empty column names, so its entries read empty text
            // and a ChangeDate of 0.
            columns.push_back({l->LangID, l->ShortCut,
                l->ShortCut.isEmpty() ? QString() : l->ShortCut + QStringLiteral("_Date"), nullptr});
        }

        for (query.first(); !query.eof(); query.next()) {
            const QString id = query.AsString(FIDField, QString());
            const QString de = query.AsString(german, QString());
            for (LanguageColumns& c : columns) {
                // The item is found or created on the first row, so a table without rows creates
                // no language items.
                if (!c.item) {
                    c.item = FLangList->Find(c.language);
                    if (!c.item) {
                        c.item = FLangList->Add(c.language);
                        c.item->setIDField(FIDField);
                    }
                }
                // Each row adds one entry to every language, even when that language's column is
                // empty, so within one load entry n of each language comes from the same row.
                auto entry = std::make_unique<TWKTranslate>();
                entry->setTransID(id);
                entry->setDe_Txt(de);
                entry->Text = query.AsString(c.text, QString());
                const QString dateText = query.AsString(c.date, QString());
                // A date that does not read gives 1900-01-01; it never stops the load.
                entry->ChangeDate = dateText.isEmpty() ? 0 : DateFromMask(dateText, dateColumnMask(), fs::kDate1900);
                // Loaded entries are not marked changed, so SaveTranslations does not write them
                // back.
                entry->Changed = false;
                c.item->Translations()->AddItem(std::move(entry));
            }
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Translating

QString TWKLanguage::T(const QString& Value, quint16 LangID) const
{
    // An empty Value gives the empty text, not Value, and no lookup is made.
    if (Value.isEmpty())
        return QString();
    QString result;
    // A language that is not loaded finds nothing here, and the fallbacks get their turn.
    const TWKLangItem* item = LangID != 0 ? Find(LangID) : FCurLangItem;
    if (item)
        result = item->Translations()->GetTranslation(Value);
    if (result.isEmpty() && FLI_FB1)
        result = FLI_FB1->Translations()->GetTranslation(Value);
    if (result.isEmpty() && FLI_FB2)
        result = FLI_FB2->Translations()->GetTranslation(Value);
    // When no lookup finds a text, Value comes back unchanged: "Abbrechen" with no matching entry
    // in any of the three items gives "Abbrechen".
    return result.isEmpty() ? Value : result;
}
