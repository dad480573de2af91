// The loaded texts: entries, the hashed lookup of one language, language items and their list.

#include "base/WKLanguage.h"

#include <QDateTime>
#include <stdexcept>

using fs::lang::CaselessKey;

size_t fs::lang::caselessHash(QStringView Text)
{
    // FNV-1a over the case-folded code points. ASCII is folded inline; everything else goes
    // through Qt's simple case folding, the one QString::compare(Qt::CaseInsensitive) uses.
    quint64 h = 14695981039346656037ull;
    // The hash must agree with CaselessKey equality, so keys that differ only in case must fold to
    // the same code points. On a 32-bit size_t, the 64-bit result is truncated to its low bits.
    const qsizetype n = Text.size();
    const QChar* p = Text.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            // A surrogate pair is combined so that a code point outside the basic plane folds as
            // one character. A lone high surrogate is folded on its own.
            if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), p[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return size_t(h);
}

namespace {

// Records Position for the key unless an earlier entry holds it already (without regard to case).
void keepFirst(QHash<CaselessKey, int>& Index, const QString& Key, int Position)
{
    // Empty keys are never indexed.
    if (Key.isEmpty())
        return;
    CaselessKey k(Key);
    if (!Index.contains(k))
        Index.insert(std::move(k), Position);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TWKTranslate

void TWKTranslate::setTransID(const QString& Value)
{
    fTransID = Value;
    // Changing a key marks the owner's index stale, so the next lookup rebuilds it. Text is not
    // indexed, so changing it does not invalidate.
    if (fOwner)
        fOwner->invalidate();
}

void TWKTranslate::setDe_Txt(const QString& Value)
{
    fDe_Txt = Value;
    if (fOwner)
        fOwner->invalidate();
}

void TWKTranslate::Assign(const TWKTranslate& Source)
{
    Text = Source.Text;
    ChangeDate = Source.ChangeDate;
    Changed = Source.Changed;
    // Keys go through the setters so that this item's own list is told. The owner pointer itself
    // is not copied.
    setTransID(Source.fTransID);
    setDe_Txt(Source.fDe_Txt);
}

// ---------------------------------------------------------------------------------------------
// TWKTranslations: list and cursor

TWKTranslations::TWKTranslations(TWKLangItem* Parent)
    : fParent(Parent)
{
}

TWKTranslations::~TWKTranslations() = default;

void TWKTranslations::adopt(TWKTranslate* Item)
{
    if (!Item)
        throw std::invalid_argument("TWKTranslations: no item");
    // The back pointer lets key changes reach this list. A null item throws here, before the list
    // is changed.
    Item->fOwner = this;
}

void TWKTranslations::setItem(int Index, std::unique_ptr<TWKTranslate> Item)
{
    adopt(Item.get());
    items_.at(size_t(Index)) = std::move(Item);
    // Replacing an item can change the keys at that position, so the whole index must be rebuilt.
    invalidate();
}

int TWKTranslations::AddItem(std::unique_ptr<TWKTranslate> Item)
{
    adopt(Item.get());
    items_.push_back(std::move(Item));
    ItemList::Index = Count() - 1;
    // Appending keeps a valid index valid incrementally, while insert and remove shift positions
    // and invalidate it.
    indexAppended(ItemList::Index);
    return ItemList::Index;
}

TWKTranslate* TWKTranslations::Add()
{
    return getItem(AddItem(std::make_unique<TWKTranslate>()));
}

int TWKTranslations::Remove(TWKTranslate* Item)
{
    const int i = IndexOf(Item);
    if (i < 0)
        return -1;
    items_.erase(items_.begin() + i);
    // Entries after the removed one move down one position, so the stored positions are stale.
    invalidate();
    cursorAfterRemoval();
    return i;
}

void TWKTranslations::Insert(int Index, std::unique_ptr<TWKTranslate> Item)
{
    if (Index < 0 || Index > Count())
        throw std::out_of_range("TWKTranslations::Insert: index outside the list");
    // The bounds are checked before adopt, so a bad index throws even for a null item.
    adopt(Item.get());
    items_.insert(items_.begin() + Index, std::move(Item));
    invalidate();
}

void TWKTranslations::Clear()
{
    items_.clear();
    ItemList::Index = -1;
    fByID.clear();
    fByDe.clear();
    // An empty index of an empty list is valid, so no rebuild is needed.
    fIndexValid = true;
}

void TWKTranslations::Assign(const TWKTranslations& Source)
{
    if (&Source == this)
        return;
    Clear();
    for (const auto& item : Source.items_) {
        auto copy = std::make_unique<TWKTranslate>();
        copy->Assign(*item);
        adopt(copy.get());
        items_.push_back(std::move(copy));
    }
    // Copies are pushed directly, bypassing indexAppended, so the index is marked for a full
    // rebuild.
    invalidate();
}

// ---------------------------------------------------------------------------------------------
// TWKTranslations: hashed lookup

void TWKTranslations::indexAppended(int Position)
{
    // An appended entry can only be the first holder of a key that no earlier entry has, so a
    // valid index stays valid by adding its keys where they are new.
    if (!fIndexValid)
        return;
    const TWKTranslate& item = *items_[size_t(Position)];
    keepFirst(fByID, item.fTransID, Position);
    keepFirst(fByDe, item.fDe_Txt, Position);
}

void TWKTranslations::rebuildIndex() const
{
    fByID.clear();
    fByDe.clear();
    fByID.reserve(qsizetype(items_.size()));
    fByDe.reserve(qsizetype(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i) {
        const TWKTranslate& item = *items_[i];
        // keepFirst makes the earliest position win among duplicates. With entries 2 and 5 holding
        // TransIDs "abc" and "ABC", the key maps to 2.
        keepFirst(fByID, item.fTransID, int(i));
        keepFirst(fByDe, item.fDe_Txt, int(i));
    }
    fIndexValid = true;
}

int TWKTranslations::IndexOfID(const QString& Str) const
{
    if (Str.isEmpty())
        return -1;
    if (!fIndexValid)
        rebuildIndex();
    return fByID.value(CaselessKey(Str), -1);
}

int TWKTranslations::IndexOfDe(const QString& Str) const
{
    if (Str.isEmpty())
        return -1;
    if (!fIndexValid)
        rebuildIndex();
    return fByDe.value(CaselessKey(Str), -1);
}

int TWKTranslations::FindEntry(const QString& Str) const
{
    if (Str.isEmpty())
        return -1;
    if (!fIndexValid)
        rebuildIndex();
    // A TransID match takes precedence over a German text match. If "Save" is the TransID of entry
    // 4 and the German text of entry 1, the result is 4.
    const CaselessKey key(Str);
    const auto byID = fByID.constFind(key);
    if (byID != fByID.cend())
        return byID.value();
    return fByDe.value(key, -1);
}

QString TWKTranslations::GetTranslation(const QString& Str) const
{
    const int i = FindEntry(Str);
    // An unknown entry and an entry with an empty translation both give an empty string.
    return i < 0 ? QString() : items_[size_t(i)]->Text;
}

bool TWKTranslations::SetTranslation(const QString& MyID, const QString& Value)
{
    // MyID is matched against TransIDs first and then German texts, and only the first entry found
    // is changed and stamped.
    const int i = FindEntry(MyID);
    if (i < 0)
        return false;
    TWKTranslate& item = *items_[size_t(i)];
    item.Text = Value;
    item.ChangeDate = fs::toDateTimeNumber(QDateTime::currentDateTime());
    item.Changed = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TWKLangItem

TWKLangItem::TWKLangItem(TWKLangList* Parent, quint16 Language)
    : FParent(Parent)
    , FLanguage(Language)
    , fTranslations(std::make_unique<TWKTranslations>(this))
{
}

TWKLangItem* TWKLangItem::NextSibling(TSiblingDir Direction) const
{
    // FIndex is kept by TWKLangList. Without a parent, with an index of -1, or past either end,
    // the result is null.
    if (!FParent || FIndex < 0)
        return nullptr;
    const int i = Direction == sdNext ? FIndex + 1 : FIndex - 1;
    return i >= 0 && i < FParent->Count() ? FParent->getItem(i) : nullptr;
}

void TWKLangItem::Assign(const TWKLangItem& Source)
{
    if (&Source == this)
        return;
    // The parent and position are not copied, and the translations are copied entry by entry.
    FLanguage = Source.FLanguage;
    FIDField = Source.FIDField;
    fTranslations->Assign(*Source.fTranslations);
}

// ---------------------------------------------------------------------------------------------
// TWKLangList

TWKLangList::TWKLangList(TWKLanguage* Owner)
    : fOwner(Owner)
{
}

TWKLangList::~TWKLangList() = default;

void TWKLangList::adopt(TWKLangItem* Item)
{
    if (!Item)
        throw std::invalid_argument("TWKLangList: no item");
    Item->FParent = this;
}

// Positions shift after insert, remove or replace, and FIndex must match them for NextSibling.
void TWKLangList::renumber()
{
    for (size_t i = 0; i < fItems.size(); ++i)
        fItems[i]->FIndex = int(i);
}

void TWKLangList::releasing(const TWKLangItem* Item)
{
    // The owner is told before the item is destroyed, so it can drop its references to it.
    if (fOwner)
        fOwner->langItemLeaving(Item);
}

TWKLangItem* TWKLangList::Add(quint16 Language)
{
    return getItem(AddItem(std::make_unique<TWKLangItem>(this, Language)));
}

TWKLangItem* TWKLangList::getItem(int Index) const
{
    return fItems.at(size_t(Index)).get();
}

void TWKLangList::setItem(int Index, std::unique_ptr<TWKLangItem> Item)
{
    // Adopting first makes a null item throw before anything changes. The old item is announced
    // before being replaced.
    adopt(Item.get());
    std::unique_ptr<TWKLangItem>& slot = fItems.at(size_t(Index));
    releasing(slot.get());
    slot = std::move(Item);
    renumber();
}

int TWKLangList::AddItem(std::unique_ptr<TWKLangItem> Item)
{
    adopt(Item.get());
    fItems.push_back(std::move(Item));
    // Appending changes only the new item's position, so no renumbering is needed.
    fItems.back()->FIndex = Count() - 1;
    return Count() - 1;
}

int TWKLangList::Remove(TWKLangItem* Item)
{
    const int i = IndexOf(Item);
    if (i < 0)
        return -1;
    releasing(Item);
    fItems.erase(fItems.begin() + i);
    renumber();
    return i;
}

int TWKLangList::IndexOf(const TWKLangItem* Item) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == Item)
            return int(i);
    return -1;
}

void TWKLangList::Insert(int Index, std::unique_ptr<TWKLangItem> Item)
{
    if (Index < 0 || Index > Count())
        throw std::out_of_range("TWKLangList::Insert: index outside the list");
    adopt(Item.get());
    fItems.insert(fItems.begin() + Index, std::move(Item));
    renumber();
}

TWKLangItem* TWKLangList::First() const
{
    return fItems.empty() ? nullptr : fItems.front().get();
}

TWKLangItem* TWKLangList::Last() const
{
    return fItems.empty() ? nullptr : fItems.back().get();
}

void TWKLangList::Clear()
{
    // Every item is announced to the owner before any is destroyed.
    for (const auto& item : fItems)
        releasing(item.get());
    fItems.clear();
}

void TWKLangList::Assign(const TWKLangList& Source)
{
    if (&Source == this)
        return;
    Clear();
    for (const auto& item : Source.fItems) {
        // Copies are built with this list as parent and then adopted again by AddItem.
        auto copy = std::make_unique<TWKLangItem>(this, item->Language());
        copy->Assign(*item);
        AddItem(std::move(copy));
    }
}

TWKLangItem* TWKLangList::Find(quint16 Language) const
{
    // The first item with the language wins.
    for (const auto& item : fItems)
        if (item->FLanguage == Language)
            return item.get();
    return nullptr;
}
