// Reading text blocks: the text type and shadow texts, a block's texts for every language, its
// pictures with their sizes and positions, block lists by key and product informations.
#include "texts/TenderBlocks.h"

#include "base/WKADOQuery.h"
#include "base/WKLanguage.h"
#include "base/WKNumbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Name of the key column, used when the product information's own key is read back from its row.
const QString kKennung = QStringLiteral("Kennung");

/// Opens "SELECT * FROM table WHERE Kennung=<key>" (plus the order) on the connection; false when
/// it fails. The key goes through the engine's safe quoting.
bool openByKey(TWKADOQuery& query, TADOConnection* connection, const QString& table, const QString& key,
    const QString& order = {})
{
    // The table name goes into brackets as it stands, and only the key passes through
    // QuoteForConnection. The order text is appended unchanged, so a caller passes it with its own
    // leading space, as " ORDER BY PicLvl".
    query.setConnection(connection);
    query.setSql(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE Kennung=")
        + QuoteForConnection(key, connection) + order);
    // An exception from Open is turned into false, so callers only have to check the result.
    try {
        query.Open();
    } catch (const std::exception&) {
        return false;
    }
    // Open can return without throwing and still leave the query closed, which also counts as
    // failure.
    return query.isOpen();
}

/// Reads the block fields of the query's current row.
void readBlockRow(TBlock& block, TWKADOQuery& query, TADOConnection* connection, const TWKListOfLanguages* languages)
{
    // Reads only the current row, so the caller must call first() beforehand.
    block.Beschreibung = query.AsString(QStringLiteral("Beschreibung"), QString());
    block.dontTranslate = query.AsBoolean(QStringLiteral("dontTranslate"), false);
    block.ZubText = query.AsBoolean(QStringLiteral("ZubText"), false);
    block.Version = query.AsInteger(QStringLiteral("Version"), 0);
    block.EditBy = query.AsString(QStringLiteral("EditingBy"), QString());
    block.TxtType = TextTypeFromText(query.AsString(QStringLiteral("TextType"), QString()));
    // Without a language list, ReadRow falls back to the global languages.
    if (languages)
        block.Texte.ReadRowForLanguages(query, languages);
    else
        block.Texte.ReadRow(query);
    // The pictures come from a query of their own, keyed by the block's Kennung, so Kennung must
    // already be set when this runs.
    block.Pics.LoadFromDB(connection, block.Kennung);
}

} // namespace

// An exact, case-sensitive match. Any other text, the empty one included, gives ttNone, which
// TextTypeText writes back as an empty string.
TTextType TextTypeFromText(const QString& text)
{
    if (text == QStringLiteral("AText"))
        return ttTender;
    if (text == QStringLiteral("BText"))
        return ttDesc;
    if (text == QStringLiteral("KBText"))
        return ttSDesc;
    if (text == QStringLiteral("HText"))
        return ttNoti;
    return ttNone;
}

QString TextTypeText(TTextType type)
{
    switch (type) {
    case ttTender: return QStringLiteral("AText");
    case ttDesc: return QStringLiteral("BText");
    case ttSDesc: return QStringLiteral("KBText");
    case ttNoti: return QStringLiteral("HText");
    case ttNone: break;
    }
    return {};
}

// The cursor FIndex is shared by First, Last, Next and Previous. It is -1 when no item is current,
// and each of these returns nullptr in that case.
TPITranslate* TPITranslations::First()
{
    FIndex = items_.empty() ? -1 : 0;
    return FIndex < 0 ? nullptr : &items_[size_t(FIndex)];
}

TPITranslate* TPITranslations::Last()
{
    // On an empty list Count() - 1 is -1, so Last returns nullptr.
    FIndex = Count() - 1;
    return FIndex < 0 ? nullptr : &items_[size_t(FIndex)];
}

TPITranslate* TPITranslations::Next()
{
    // Past the end the cursor becomes -1. With 3 items, Next at index 2 gives nullptr, and a
    // further Next starts again at index 0.
    FIndex = FIndex + 1 < Count() ? FIndex + 1 : -1;
    return FIndex < 0 ? nullptr : &items_[size_t(FIndex)];
}

TPITranslate* TPITranslations::Previous()
{
    FIndex = FIndex > 0 ? FIndex - 1 : -1;
    return FIndex < 0 ? nullptr : &items_[size_t(FIndex)];
}

// Updates the first item with this language, or appends a new one. The change date and the Changed
// flag are set even when the text stays the same.
void TPITranslations::SetTranslation(const QString& text, quint16 langId)
{
    for (TPITranslate& item : items_) {
        if (item.Language == langId) {
            item.Text = text;
            item.ChangeDate = fs::toDateTimeNumber(QDateTime::currentDateTime());
            item.Changed = true;
            return;
        }
    }
    TPITranslate item;
    item.Text = text;
    item.Language = langId;
    item.ChangeDate = fs::toDateTimeNumber(QDateTime::currentDateTime());
    item.Changed = true;
    Add(item);
}

// True even for an item whose text is empty, whereas GetTranslation skips such items.
bool TPITranslations::LanguageExists(quint16 langId) const
{
    return std::any_of(items_.begin(), items_.end(), [langId](const TPITranslate& t) { return t.Language == langId; });
}

// Items with empty text keep their flag.
void TPITranslations::SetAllChanged()
{
    for (TPITranslate& item : items_)
        if (!item.Text.isEmpty())
            item.Changed = true;
}

// Accepts only values from stVergrößern to stRechtsfallend, as the enum numbers them. Anything
// else falls back to stVergrößern.
TShadowType ShadowTypeFromInt(int value)
{
    return value >= stVergrößern && value <= stRechtsfallend ? TShadowType(value) : stVergrößern;
}

// The names are written in the order top, bottom, left, right, each followed by a space. No sides
// gives an empty text.
QString ShadowsText(TShadows sides)
{
    QString text;
    const struct {
        TShadowPos side;
        const char* name;
    } order[] = {{spTop, "spTop "}, {spBottom, "spBottom "}, {spLeft, "spLeft "}, {spRight, "spRight "}};
    for (const auto& o : order)
        if (sides.testFlag(o.side))
            text += QString::fromLatin1(o.name);
    return text;
}

// Copies PicTable and every picture into a list that has been cleared first. Each picture becomes
// a new item assigned from the source item at the same index.
void TPics::Assign(const TPics& source)
{
    ClearData();
    PicTable = source.PicTable;
    for (int i = 0; i < source.Count(); ++i) {
        TPic& pic = AddItem();
        pic = source.getItem(i);
    }
}

// A block added here takes the list's table names.
TBlock& TBlocks::addBlock()
{
    TBlock& block = AddItem();
    block.DBTable = DBTable;
    block.SetPicTable(PicTable);
    return block;
}

// An empty text and a missing language both give an empty string.
QString TPITranslations::GetTranslation(quint16 langId) const
{
    for (const TPITranslate& t : items_)
        if (t.Language == langId && !t.Text.isEmpty())
            return t.Text;
    return {};
}

// Appends one item per language, even where the column is empty, and never replaces items already
// there, so a second call adds duplicates. Columns are named prefix + ShortCut, and dates come
// from prefix + ShortCut + "_Date".
void TPITranslations::ReadRowForLanguages(TWKADOQuery& query, const TWKListOfLanguages* languages, const QString& prefix)
{
    if (!languages || !query.hasCurrentRow())
        return;
    for (int i = 0; i < languages->Count(); ++i) {
        const TWKLoLItem* language = languages->getItem(i);
        TPITranslate t;
        t.Language = language->LangID;
        t.Text = query.AsString(prefix + language->ShortCut, QString());
        const QString date = query.AsString(prefix + language->ShortCut + QStringLiteral("_Date"), QString());
        // Without a date text, ChangeDate keeps its default.
        if (!date.isEmpty())
            t.ChangeDate = DateFromMask(date, QStringLiteral("yyyy-mm-dd hh:nn"), 0);
        items_.push_back(t);
    }
}

void TPITranslations::ReadRow(TWKADOQuery& query, const QString& prefix)
{
    ReadRowForLanguages(query, GlobalLanguages.get(), prefix);
}

// Merges into the existing items. A language that was read replaces the item with the same
// language or is appended, and items for other languages stay as they were.
bool TPITranslations::LoadFromDB(TADOConnection* connection, const QString& table, const QString& idField,
    const QString& id, const TWKListOfLanguages* languages)
{
    if (!connection || table.isEmpty() || idField.isEmpty() || id.isEmpty())
        return false;
    TWKADOQuery query;
    query.setConnection(connection);
    query.setSql(QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE [") + idField
        + QStringLiteral("]=") + QuoteForConnection(id, connection));
    try {
        query.Open();
    } catch (const std::exception&) {
        return false;
    }
    // With no matching row the list is left untouched.
    if (!query.isOpen() || !query.hasCurrentRow())
        return false;
    // Only the first matching row is read.
    query.first();
    TPITranslations read;
    read.ReadRowForLanguages(query, languages ? languages : GlobalLanguages.get());
    for (const TPITranslate& t : read.items_) {
        const auto same = std::find_if(items_.begin(), items_.end(),
            [&](const TPITranslate& old) { return old.Language == t.Language; });
        if (same != items_.end())
            *same = t;
        else
            items_.push_back(t);
    }
    return true;
}

// The ratio setting and the ratio itself stay the target's own.
void TPic::Assign(const TPic& source)
{
    Filename = source.Filename;
    FHeight = source.FHeight;
    FWidth = source.FWidth;
    FLeft = source.FLeft;
    FTop = source.FTop;
    Shadows = source.Shadows;
    ShadowType = source.ShadowType;
    ShadowSize = source.ShadowSize;
    ShadowOffset = source.ShadowOffset;
    ShadowLengthOffset = source.ShadowLengthOffset;
    ShadowColor = source.ShadowColor;
}

// With the ratio on, width = height / ratio. With ratio 0.5, SetHeight(75) gives width 150. The
// FRatio > 0 check keeps the division away from zero.
void TPic::SetHeight(int value)
{
    FHeight = value;
    if (FUseRatio && FRatio > 0)
        FWidth = int(std::nearbyint(value / FRatio)); // ties to even, as the platform rounds
}

// With ratio 0.5, SetWidth(101) gives 50.5 for the height, which nearbyint rounds to 50.
void TPic::SetWidth(int value)
{
    FWidth = value;
    if (FUseRatio)
        FHeight = int(std::nearbyint(value * FRatio));
}

// The ratio is taken from the current size whenever the setting changes.
void TPic::SetRatio(bool value)
{
    if (value == FUseRatio)
        return;
    FUseRatio = value;
    // A picture without width keeps the ratio 1.0 instead of dividing by zero.
    FRatio = FWidth != 0 ? double(FHeight) / FWidth : 1.0;
}

// The text has the form "left/top": "12/34" gives 12 and 34. Without a slash the whole text is the
// top and left is 0, so "34" gives 0 and 34. Text that does not parse gives 0.
void ParsePicPosition(const QString& text, int& left, int& top)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString leftText = slash < 0 ? QString() : text.left(slash);
    const QString topText = slash < 0 ? text : text.mid(slash + 1);
    left = TextToIntDef(leftText, 0);
    top = TextToIntDef(topText, 0);
}

// The list is cleared first, so any failure leaves it empty.
bool TPics::LoadFromDB(TADOConnection* connection, const QString& key)
{
    ClearData();
    if (!connection || key.isEmpty() || PicTable.isEmpty() || !TableExists(connection, PicTable))
        return false;
    TWKADOQuery query;
    if (!openByKey(query, connection, PicTable, key, QStringLiteral(" ORDER BY PicLvl")))
        return false;
    // Tables with PicTop and PicLeft columns are read from those columns, others from the text in
    // PicPos_de. The check is made once per query.
    const bool hasTop = query.FieldExists(QStringLiteral("PicTop"));
    for (query.first(); !query.eof(); query.next()) {
        TPic& pic = AddItem();
        pic.Filename = query.AsString(QStringLiteral("PicFile"), QString());
        // The order matters. With the ratio on, SetWidth recomputes the height and overwrites the
        // one just read.
        pic.SetHeight(query.AsInteger(QStringLiteral("PicHeight"), 0));
        pic.SetWidth(query.AsInteger(QStringLiteral("PicWidth"), 0));
        pic.ShadowSize = query.AsInteger(QStringLiteral("ShdwSize"), 0);
        pic.ShadowOffset = query.AsInteger(QStringLiteral("ShdwOffset"), 0);
        pic.ShadowLengthOffset = query.AsInteger(QStringLiteral("ShdwLengthOffset"), 0);
        pic.ShadowColor = query.AsInteger(QStringLiteral("ShdwColor"), 0);
        const QString sides = query.AsString(QStringLiteral("Shadows"), QString());
        // Each name found sets 1 << its index in this array. contains() matches anywhere in the
        // text, so the order and spaces that ShadowsText writes make no difference here.
        const char* const names[] = {"spLeft", "spRight", "spTop", "spBottom"};
        for (int bit = 0; bit < 4; ++bit)
            if (sides.contains(QString::fromLatin1(names[bit]), Qt::CaseSensitive))
                pic.Shadows |= TShadowPos(1 << bit);
        pic.ShadowType = ShadowTypeFromInt(query.AsInteger(QStringLiteral("ShdwType"), 0));
        if (hasTop) {
            pic.FTop = query.AsInteger(QStringLiteral("PicTop"), 0);
            pic.FLeft = query.AsInteger(QStringLiteral("PicLeft"), 0);
        } else {
            ParsePicPosition(query.AsString(QStringLiteral("PicPos_de"), QString()), pic.FLeft, pic.FTop);
        }
    }
    return true;
}

// A reload keeps Kennung. Version resets to 1 here, while a row without a Version column is read
// as 0.
void TBlock::ClearData(bool forReload)
{
    if (!forReload)
        Kennung.clear();
    Beschreibung.clear();
    EditBy.clear();
    dontTranslate = false;
    ZubText = false;
    Version = 1;
    TxtType = ttNone;
    Texte.Clear();
    Pics.ClearData();
}

// Pics.Assign copies the source's PicTable, so the target's own table name is saved and restored
// around it. DBTable is not touched.
void TBlock::Assign(const TBlock& source)
{
    ClearData();
    Kennung = source.Kennung;
    Beschreibung = source.Beschreibung;
    dontTranslate = source.dontTranslate;
    Version = source.Version; // a copy keeps the version of its source
    TxtType = source.TxtType;
    Texte = source.Texte;
    const QString table = Pics.PicTable;
    Pics.Assign(source.Pics);
    Pics.PicTable = table;
    ZubText = source.ZubText;
    EditBy = source.EditBy;
}

// Kennung is set only after the checks. A failed check leaves it empty, while a failed query
// leaves it set with every other field cleared.
bool TBlock::LoadFromDB(TADOConnection* connection, const QString& key, const TWKListOfLanguages* languages)
{
    ClearData(false);
    if (key.isEmpty() || DBTable.isEmpty() || !connection || !TableExists(connection, DBTable))
        return false;
    Kennung = key;
    TWKADOQuery query;
    if (!openByKey(query, connection, DBTable, key) || !query.hasCurrentRow())
        return false;
    query.first();
    readBlockRow(*this, query, connection, languages);
    return true;
}

// The key is copied first. LoadFromDB clears Kennung through ClearData(false), and a reference to
// it would then arrive empty.
bool TBlock::ReloadFromDB(TADOConnection* connection, const TWKListOfLanguages* languages)
{
    ClearData(true);
    const QString key = Kennung;
    return LoadFromDB(connection, key, languages);
}

// Nothing happens when the name is unchanged. Otherwise every block takes the new name.
void TBlocks::SetDBTable(const QString& table)
{
    if (table == DBTable)
        return;
    DBTable = table;
    for (const auto& block : items_)
        block->DBTable = table;
}

void TBlocks::SetPicTable(const QString& table)
{
    if (table == PicTable)
        return;
    PicTable = table;
    for (const auto& block : items_)
        block->SetPicTable(table);
}

void TBlocks::SetdontTranslate(bool value)
{
    if (value == dontTranslate)
        return;
    dontTranslate = value;
    for (const auto& block : items_)
        block->dontTranslate = value;
}

TBlock* TBlocks::FindItem(const QString& key)
{
    for (const auto& block : items_)
        if (block->Kennung == key)
            return block.get();
    return nullptr;
}

// The keys are joined with single spaces, which is the form LoadFromDB splits.
QString TBlocks::GetKennungList() const
{
    QStringList keys;
    for (const auto& block : items_)
        keys << block->Kennung;
    return keys.join(QLatin1Char(' '));
}

// Appends to the list without clearing it. A key that fails to load is skipped, including the
// empty ones that doubled spaces produce, and the result is still true.
bool TBlocks::LoadFromDB(TADOConnection* connection, const QString& keyList, const TWKListOfLanguages* languages)
{
    if (keyList.isEmpty() || DBTable.isEmpty() || !connection)
        return false;
    bool allDontTranslate = true;
    for (const QString& key : keyList.split(QLatin1Char(' '))) {
        auto block = std::make_unique<TBlock>();
        block->DBTable = DBTable;
        block->SetPicTable(PicTable);
        if (!block->LoadFromDB(connection, key, languages))
            continue;
        allDontTranslate = allDontTranslate && block->dontTranslate;
        items_.push_back(std::move(block));
    }
    // True only when every block loaded here had dontTranslate set, and also true when none
    // loaded. The flag is then forced onto every block in the list, including blocks that were
    // already there.
    dontTranslate = allDontTranslate;
    for (const auto& block : items_)
        block->dontTranslate = dontTranslate;
    return true;
}

void TProductInfo::SetBlockTable(const QString& table)
{
    blockTable_ = table;
    TitleBlock.DBTable = table;
    ContentBlock.DBTable = table;
    UsedBlocks.SetDBTable(table);
}

void TProductInfo::SetPicTable(const QString& table)
{
    picTable_ = table;
    TitleBlock.SetPicTable(table);
    ContentBlock.SetPicTable(table);
    UsedBlocks.SetPicTable(table);
}

void TProductInfo::SetdontTranslate(bool value)
{
    dontTranslate = value;
    TitleBlock.dontTranslate = value;
    ContentBlock.dontTranslate = value;
    UsedBlocks.SetdontTranslate(value);
}

// UsedBlocks is replaced by a fresh list, and the stored table names are then handed to that new
// list.
void TProductInfo::ClearData()
{
    Kennung.clear();
    Beschreibung.clear();
    Version = 1;
    UsedBlocks = TBlocks();
    UsedBlocks.DBTable = blockTable_;
    UsedBlocks.PicTable = picTable_;
    TitleBlock.ClearData();
    ContentBlock.ClearData();
}

// Both table names must be set before this call, or it fails at once.
bool TProductInfo::LoadFromDB(TADOConnection* connection, const QString& key, const TWKListOfLanguages* languages)
{
    ClearData();
    if (!connection || blockTable_.isEmpty() || picTable_.isEmpty() || key.isEmpty() || PITable.isEmpty()
        || !TableExists(connection, PITable))
        return false;
    TWKADOQuery query;
    if (!openByKey(query, connection, PITable, key) || !query.hasCurrentRow())
        return false;
    query.first();
    Kennung = query.AsString(kKennung, QString());
    Beschreibung = query.AsString(QStringLiteral("Beschreibung"), QString());
    Version = query.AsInteger(QStringLiteral("Version"), 0);
    // The stored table names are spread to the title, content and used blocks before they load.
    SetBlockTable(blockTable_);
    SetPicTable(picTable_);
    // An empty or unknown key leaves that block cleared, and the product load still returns true.
    TitleBlock.LoadFromDB(connection, query.AsString(QStringLiteral("TitleBlock"), QString()), languages);
    ContentBlock.LoadFromDB(connection, query.AsString(QStringLiteral("ContentBlock"), QString()), languages);
    UsedBlocks.LoadFromDB(connection, query.AsString(QStringLiteral("UsedBlocks"), QString()), languages);
    dontTranslate = TitleBlock.dontTranslate && ContentBlock.dontTranslate && UsedBlocks.dontTranslate;
    return true;
}
