// TAccessory (counts, copies, the sub-list of a composite article and switching to one of its
// parts) and TAccessoryList (its items, cursor, selection and look-ups); the loaders stand in
// AccessoriesLoad.cpp.
#include "fancomp/Accessories.h"

#include "base/WKADOCom.h"
#include "curves/CurveErrors.h"
#include "platform/core/Tolerance.h"

#include <utility>

// Because the text is upper-cased first, "noid", "NoId" and "NOID" all give the empty key; any
// other column text is returned untrimmed.
QString CatalogueLangID(const QString& Column)
{
    return Column.toUpper() == QStringLiteral("NOID") ? QString() : Column;
}

QString ArticleName(const TAccessory& article, bool FanArticle, const QString& VariantName,
                    const std::function<QString(const QString&)>& Translate)
{
    // An article with a text key is always named through Translate, even when that yields empty;
    // Bezeichnung is used only when LangID is empty. Example: LangID and Bezeichnung both empty
    // with FanArticle true gives VariantName.
    const QString name = article.LangID.isEmpty() ? article.Bezeichnung : Translate(article.LangID);
    return name.isEmpty() && FanArticle ? VariantName : name;
}

// ---- TAccessory ---------------------------------------------------------------------------------

TAccessory::TAccessory()
{
    // SubAccessories is still null here, so the sub-list steps of ClearData and SetAnzahl are
    // skipped, and the cleared values (PriceFact 1, max_Rabatt 100) are set.
    ClearData();
}

// Defined here, where TAccessoryList is complete, so the unique_ptr members can destroy it.
TAccessory::~TAccessory() = default;

void TAccessory::SetAnzahl(double Value)
{
    fAnzahl = Value;
    // Only a count of exactly 0 on an article with a sub-list touches the parts; any other value
    // is just stored.
    if (!fs::exactlyEqual(Value, 0.0) || !SubAccessories)
        return;
    switch (SubListType) {
    case sltList:
    case sltAddList:
    case sltSingle:
        // ResetCounts goes through SetAnzahl, so a part whose Std_Count is 0 and that has a
        // sub-list of its own resets that one in turn.
        SubAccessories->ResetCounts();
        break;
    }
}

void TAccessory::ClearData()
{
    Alternative = Found = Standard = ProgSelected = MustHave = AccIncluded = false;
    SetAnzahl(0.0);
    ArtNo.clear();
    KdArtNo.clear();
    LangID.clear();
    Bezeichnung.clear();
    ShortCut.clear();
    AccType.clear();
    ArtType = atAcc;
    Std_Count = Min_Count = 0;
    fPrice = 0.0;
    PriceFact = 1.0;
    max_Rabatt = 100.0;
    Rabattfaehig = true;
    DV_Fact = DV_xHoch = 0.0;
    PicID.clear();
    PDFFile.clear();
    AddFiles.clear();
    Zeichnungs_ID.clear();
    AText.clear();
    KBText.clear();
    AddBlocks.clear();
    SubListID.clear();
    EditBy.clear();
    AddFileList.ClearData();
    SpecialInfo.clear();
    Depth = Width = Height = Weight = 0.0;
    DeliveryTime = maxOrderCount = 0;
    SubListType = sltList;
    OriginalAcc.reset();
    // The sub-list object is kept and only emptied, so it keeps its holder, price column, price
    // flag and discount.
    if (SubAccessories)
        SubAccessories->ClearData();
}

// fAnzahl is copied directly rather than through SetAnzahl, so switching to a sub-article never
// resets a sub-list's counts.
void TAccessory::copyArticleData(const TAccessory& Source)
{
    Alternative = Source.Alternative;
    Found = Source.Found;
    fAnzahl = Source.fAnzahl;
    Standard = Source.Standard;
    ArtNo = Source.ArtNo;
    KdArtNo = Source.KdArtNo;
    LangID = Source.LangID;
    Bezeichnung = Source.Bezeichnung;
    ShortCut = Source.ShortCut;
    AccType = Source.AccType;
    ArtType = Source.ArtType;
    Std_Count = Source.Std_Count;
    Min_Count = Source.Min_Count;
    MustHave = Source.MustHave;
    fPrice = Source.fPrice;
    PriceFact = Source.PriceFact;
    AccIncluded = Source.AccIncluded;
    max_Rabatt = Source.max_Rabatt;
    Rabattfaehig = Source.Rabattfaehig;
    DV_Fact = Source.DV_Fact;
    DV_xHoch = Source.DV_xHoch;
    PicID = Source.PicID;
    PDFFile = Source.PDFFile;
    AddFileList.Assign(Source.AddFileList);
    AddFiles = Source.AddFiles;
    Zeichnungs_ID = Source.Zeichnungs_ID;
    AText = Source.AText;
    KBText = Source.KBText;
    Depth = Source.Depth;
    Width = Source.Width;
    Height = Source.Height;
    Weight = Source.Weight;
    AddBlocks = Source.AddBlocks;
    SpecialInfo = Source.SpecialInfo;
    EditBy = Source.EditBy;
}

void TAccessory::Assign(const TAccessory& Source)
{
    if (&Source == this)
        return;
    copyArticleData(Source);
    // copyArticleData has already stored the count; with a count of 0, SetAnzahl applies the
    // sub-list rule to the sub-list this article still holds at this point.
    SetAnzahl(Source.Anzahl());
    ProgSelected = Source.ProgSelected;
    DeliveryTime = Source.DeliveryTime;
    maxOrderCount = Source.maxOrderCount;
    SubListID = Source.SubListID;
    SubListType = Source.SubListType;
    // The kept article is rebuilt through a new article's own Assign, so it is a deep copy with
    // its own files and sub-list; the old one is freed only once the copy is complete.
    if (Source.OriginalAcc) {
        auto original = std::make_unique<TAccessory>();
        original->Assign(*Source.OriginalAcc);
        OriginalAcc = std::move(original);
    } else {
        OriginalAcc.reset();
    }
    if (Source.SubAccessories) {
        // An existing sub-list is emptied and keeps its holder; a new one takes the holder of this
        // article's list, or none for a free article.
        CreateSubList(Parent ? Parent->ADOCom() : nullptr);
        // The sub-list's Assign takes Source's price flag and discount and deep-copies the parts.
        SubAccessories->Assign(*Source.SubAccessories);
    } else {
        SubAccessories.reset();
    }
}

void TAccessory::CreateSubList(TWKADOCom* ADOCom)
{
    if (SubAccessories)
        SubAccessories->ClearData();
    else
        SubAccessories = std::make_unique<TAccessoryList>(ADOCom);
}

void TAccessory::AssignSub(const TAccessory& Source)
{
    // Only the first call saves the own data, so later switches between parts do not overwrite it
    // until ClearData or Assign discards OriginalAcc.
    if (!OriginalAcc) {
        OriginalAcc = std::make_unique<TAccessory>();
        // Only the article data is saved: the kept copy has no Parent, sub-list or OriginalAcc.
        OriginalAcc->copyArticleData(*this);
    }
    copyArticleData(Source);
}

void TAccessory::SetToSub(const QString& SubArtNo)
{
    if (!SubAccessories)
        return;
    // An empty or unknown part number changes nothing, because FindByArtNo gives nullptr for both.
    if (const TAccessory* part = SubAccessories->FindByArtNo(SubArtNo))
        AssignSub(*part);
}

void TAccessory::SetToOriginal()
{
    // OriginalAcc is kept after switching back, so a later AssignSub does not save the shown data
    // over it.
    if (OriginalAcc)
        copyArticleData(*OriginalAcc);
}

bool TAccessory::LoadFromDB(
    TWKADOCom* ADOCom, const QString& AArtNo, const QString& ADBWaehrung, bool AShowPrice, double ADiscount)
{
    // Clearing comes first, so every false result leaves a cleared article.
    ClearData();
    if (!ADOCom)
        return false;
    // The article is read into a temporary list set up with the given price column, price flag and
    // discount, then copied out; the temporary list and its queries are freed on return.
    TAccessoryList scratch(ADOCom);
    scratch.SetDBWaehrung(ADBWaehrung);
    scratch.SetPreiseAnzeigen(AShowPrice);
    scratch.SetDiscount(ADiscount);
    const TAccessory* loaded = scratch.LoadSingleAcc(AArtNo);
    if (!loaded)
        return false;
    Assign(*loaded);
    // A free article's sub-list is made without holder: it reads through the given one.
    if (SubAccessories && !SubAccessories->ADOCom())
        SubAccessories->SetADOCom(ADOCom);
    return true;
}

// ---- TAccessoryList: housekeeping ---------------------------------------------------------------

TAccessoryList::TAccessoryList(TWKADOCom* ADOCom)
    : AddQuery(std::make_unique<TWKADOQuery>())
    , ADOTemp(std::make_unique<TWKADOQuery>())
{
    // With nullptr the two queries stay unbound.
    SetADOCom(ADOCom);
}

TAccessoryList::~TAccessoryList() = default;

void TAccessoryList::SetADOCom(TWKADOCom* Value)
{
    fADOCom = Value;
    bindQueries();
}

void TAccessoryList::bindQueries()
{
    // The list's queries have no holder of their own (a failing statement reads as empty); they
    // run on the holder's connection.
    if (fADOCom) {
        // Both queries are rebound on every SetADOCom that is given a holder; setting nullptr
        // leaves them on the previous connection.
        AddQuery->setConnection(fADOCom->ADOConnection());
        ADOTemp->setConnection(fADOCom->ADOConnection());
    }
}

TAccessory* TAccessoryList::AddItem()
{
    auto acc = std::make_unique<TAccessory>();
    // Parent is set before the caller sees the article, so an Assign on it builds its sub-list on
    // this list's holder.
    acc->Parent = this;
    fItems.push_back(std::move(acc));
    return fItems.back().get();
}

void TAccessoryList::Insert(int AIndex, std::unique_ptr<TAccessory> Objekt)
{
    // Insert accepts Count as the append position while SetItem does not: with 3 items, Insert(3)
    // appends and SetItem(3) raises.
    if (AIndex < 0 || AIndex > Count())
        throw ECurveError(listIndexErrorText(AIndex));
    // Objekt must be non-null; the list takes ownership and becomes its Parent.
    Objekt->Parent = this;
    fItems.insert(fItems.begin() + AIndex, std::move(Objekt));
}

TAccessory* TAccessoryList::GetItem(int AIndex) const
{
    // Reading outside the list gives nullptr instead of raising, which is what ends the cursor
    // walks.
    return AIndex >= 0 && AIndex < Count() ? fItems[size_t(AIndex)].get() : nullptr;
}

std::unique_ptr<TAccessory> TAccessoryList::SetItem(int AIndex, std::unique_ptr<TAccessory> Objekt)
{
    if (AIndex < 0 || AIndex >= Count())
        throw ECurveError(listIndexErrorText(AIndex));
    // After the swap Objekt holds the article that was there, and it is handed back; its Parent
    // still points at this list, and the new article's Parent is not set here.
    std::swap(fItems[size_t(AIndex)], Objekt);
    return Objekt;
}

TAccessory* TAccessoryList::First()
{
    // For an empty list the cursor becomes -1; Next then steps to 0 and still finds nothing.
    Index = fItems.empty() ? -1 : 0;
    return GetItem(Index);
}

TAccessory* TAccessoryList::Last()
{
    Index = Count() - 1;
    return GetItem(Index);
}

TAccessory* TAccessoryList::Next()
{
    // The cursor moves past either end: Next on the last item gives nullptr with Index = Count,
    // and a following Previous returns the last item again.
    ++Index;
    return GetItem(Index);
}

TAccessory* TAccessoryList::Previous()
{
    --Index;
    return GetItem(Index);
}

TAccessory* TAccessoryList::FirstSel()
{
    TAccessory* a = First();
    // With nothing selected the walk ends with nullptr and the cursor at Count.
    while (a && a->Anzahl() <= 0.0)
        a = Next();
    return a;
}

TAccessory* TAccessoryList::NextSel()
{
    // NextSel first steps off the current article, so it carries on a FirstSel walk; it shares the
    // cursor with First and Next, so two walks must not interleave.
    TAccessory* a = Next();
    while (a && a->Anzahl() <= 0.0)
        a = Next();
    return a;
}

TAccessory* TAccessoryList::LastSel()
{
    // The walk goes back with Previous; with nothing selected the cursor ends at -1.
    TAccessory* a = Last();
    while (a && a->Anzahl() <= 0.0)
        a = Previous();
    return a;
}

int TAccessoryList::IndexOf(const TAccessory* Objekt) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == Objekt)
            return int(i);
    return -1;
}

TAccessory* TAccessoryList::FindByArtNo(const QString& ArtNo) const
{
    if (ArtNo.isEmpty())
        return nullptr;
    for (const auto& a : fItems)
        if (a->ArtNo == ArtNo)
            return a.get();
    return nullptr;
}

TAccessory* TAccessoryList::FindByAccType(const QString& FindType, int StartIndex) const
{
    if (FindType.isEmpty())
        return nullptr;
    // Example: FindType "fan;ec" gives "FAN" and "EC"; AccType "ec-fan kit" upper-cases to "EC-FAN
    // KIT", contains both and matches.
    const QStringList parts = FindType.toUpper().split(QLatin1Char(';'));
    // A negative StartIndex starts at 0.
    for (int i = std::max(StartIndex, 0); i < Count(); ++i) {
        const QString type = fItems[size_t(i)]->AccType.toUpper();
        bool all = true;
        for (const QString& p : parts)
            all = all && type.contains(p);
        if (all)
            return fItems[size_t(i)].get();
    }
    return nullptr;
}

void TAccessoryList::DeleteItem(TAccessory* Objekt)
{
    const int i = IndexOf(Objekt);
    // An article that is not in this list is neither removed nor freed.
    if (i < 0)
        return;
    fItems.erase(fItems.begin() + i);
    // Example: with the cursor at 3, deleting index 1 moves it to 2, still on the same article;
    // deleting the cursor's own article puts the cursor one before it, so Next continues with the
    // article that followed.
    if (Index >= i)
        --Index;
}

void TAccessoryList::RemoveIncluded()
{
    // Going from the end keeps the indices of the items still to visit valid after each erase.
    for (int i = Count() - 1; i >= 0; --i) {
        if (!fItems[size_t(i)]->AccIncluded)
            continue;
        fItems.erase(fItems.begin() + i);
        if (i <= Index)
            --Index;
    }
}

void TAccessoryList::ClearData()
{
    // The cursor is not reset, and the holder, price column, price flag and discount stay.
    fItems.clear();
}

void TAccessoryList::Assign(const TAccessoryList& Source)
{
    if (&Source == this)
        return;
    ClearData();
    // The holder and price column are not taken from Source, and the flag and discount are stored
    // directly rather than passed to sub-lists through the setters.
    fShowPrice = Source.fShowPrice;
    fDiscount = Source.fDiscount;
    // Each copy has Parent set to this list before Assign, so copied sub-lists are built on this
    // list's holder.
    for (const auto& a : Source.fItems)
        AddItem()->Assign(*a);
}

void TAccessoryList::CopyCounts(const TAccessoryList& Source)
{
    for (const auto& s : Source.fItems)
        if (TAccessory* mine = FindByArtNo(s->ArtNo))
            mine->fAnzahl = s->fAnzahl;
}

void TAccessoryList::ResetCounts()
{
    for (const auto& a : fItems)
        a->SetAnzahl(a->Std_Count);
}

bool TAccessoryList::AnySelected() const
{
    for (const auto& a : fItems)
        if (a->Anzahl() > 0.0)
            return true;
    return false;
}

bool TAccessoryList::SelectedWithSublist() const
{
    for (const auto& a : fItems)
        if (a->SubAccessories && a->Anzahl() > 0.0 && a->SubAccessories->AnySelected())
            return true;
    return false;
}

TAccessory* TAccessoryList::AddCustomAcc(const TAccessory& CAcc)
{
    // CAcc is copied, not adopted: the caller keeps ownership of it.
    TAccessory* a = AddItem();
    a->ClearData();
    a->Assign(CAcc);
    return a;
}
