// The catalogue loaders of TAccessoryList: accessory lists by key ("Zubehoer"), fan lists
// ("Ventilatoren") and single articles, each joined with the article documentation ("ZubDoku")
// and the article master ("Artikel").
#include "base/WKADOCom.h"
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "fancomp/Accessories.h"

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound for an article's maximum discount; readRow caps the catalogue's "max_Rabatt" to it,
// so 120 is read as 100 and 35 stays 35.
constexpr double kMaxDiscount = 100.0; // percent

/// Article type from its catalogue number; a number outside the known types reads as atAcc.
TArtType artTypeOf(int v)
{
    // The range test takes every number from atAcc to atCAcc as a member of TArtType, so those
    // enum values must stay contiguous.
    return v >= atAcc && v <= atCAcc ? TArtType(v) : atAcc;
}

/// Sub-list type from its catalogue number; a number outside the known types reads as sltList.
TSubListType subListTypeOf(int v)
{
    return v >= sltList && v <= sltSingle ? TSubListType(v) : sltList;
}

} // namespace

// Every loader calls this first. It returns false when there is no catalogue object or the
// connection does not open, and it binds the queries again on each successful call.
bool TAccessoryList::startConnection()
{
    if (!fADOCom)
        return false;
    // The connection stays open for the list's later reads.
    const TWKConnScope conn(*fADOCom, TWKConnScope::LeaveOpen);
    if (!conn.IsOpen())
        return false;
    bindQueries();
    return true;
}

QString TAccessoryList::selectList(const QString& tables) const
{
    return BuildSelectFieldList(fADOCom->ADOConnection(), tables);
}

// Fills one accessory from the current row of Q. The kind decides which table gives the article
// number and which list-only columns are read. Every read passes its own default: empty text, 0,
// 0.0 or false.
void TAccessoryList::readRow(TAccessory& Acc, TWKADOQuery& Q, RowKind kind)
{
    const auto text = [&Q](const QString& field) { return Q.AsString(field, QString()); };
    const auto integer = [&Q](const QString& field) { return Q.AsInteger(field, 0); };
    const auto real = [&Q](const QString& field) { return Q.AsDouble(field, 0.0); };
    const auto flag = [&Q](const QString& field) { return Q.AsBoolean(field, false); };
    const bool single = kind == RowKind::SingleAcc;

    // The number comes from the table that drives the query: Zubehoer.AccArtNr,
    // Ventilatoren.VentArtNr, Artikel.Artikelnummer for a single fan, and ZubDoku.ArtNo for a
    // single accessory.
    switch (kind) {
    case RowKind::ByKey:
    case RowKind::SubList:
        Acc.ArtNo = text(u"AccArtNr"_s);
        break;
    case RowKind::Venti:
        Acc.ArtNo = text(u"VentArtNr"_s);
        break;
    case RowKind::SingleFan:
        Acc.ArtNo = text(u"Artikelnummer"_s);
        break;
    case RowKind::SingleAcc:
        Acc.ArtNo = text(u"ArtNo"_s);
        break;
    }
    // Only fan rows set Standard: a fan list reads it from its row, and a single fan is always
    // standard. Accessory rows leave it as it is.
    if (kind == RowKind::Venti)
        Acc.Standard = flag(u"Standard"_s);
    else if (kind == RowKind::SingleFan)
        Acc.Standard = true;
    Acc.KdArtNo = text(u"KdArtNr"_s);
    Acc.LangID = CatalogueLangID(text(u"LangID"_s));
    // The designation is not read from the row; it is cleared here.
    Acc.Bezeichnung.clear();
    Acc.ShortCut = text(u"KurzBezeichnung"_s);
    Acc.AccType = text(u"AccType"_s);
    Acc.ArtType = artTypeOf(integer(u"Artikeltyp"_s));
    // A single accessory comes only from ZubDoku and Artikel, so the count, flag and order-limit
    // fields are left alone for it.
    if (!single) {
        Acc.Std_Count = integer(u"Std_Count"_s);
        // A single fan keeps its quantity; every other row starts with its standard count as
        // quantity.
        if (kind != RowKind::SingleFan)
            Acc.SetAnzahl(Acc.Std_Count);
        Acc.Min_Count = integer(u"Min_Count"_s);
        Acc.Alternative = flag(u"PreOpt"_s);
        // ProgSelect is read only for rows of an accessory list, either by key or as a sub-list.
        if (kind == RowKind::ByKey || kind == RowKind::SubList)
            Acc.ProgSelected = flag(u"ProgSelect"_s);
        Acc.MustHave = flag(u"Fixed"_s);
        Acc.AccIncluded = flag(u"AccIncluded"_s);
        Acc.maxOrderCount = integer(u"maxOrderCount"_s);
    }
    Acc.Rabattfaehig = flag(u"Rabattfaehig"_s);
    Acc.DV_Fact = real(u"DV_Faktor"_s);
    Acc.DV_xHoch = real(u"DV_xHoch"_s);
    Acc.Zeichnungs_ID = text(u"ZeichnungsKennung"_s);
    // The picture key gets the accessory picture folder put in front of it.
    Acc.PicID = AccPicFolder + text(u"Pic_Kennung"_s);
    Acc.PDFFile = text(u"PDFFile"_s);
    Acc.AText = text(u"AText_Kennung"_s);
    Acc.KBText = text(u"KBText_Kennung"_s);
    Acc.Width = real(u"Breite"_s);
    Acc.Height = real(u"Hoehe"_s);
    Acc.Depth = real(u"Tiefe"_s);
    Acc.Weight = real(u"Gewicht"_s);
    Acc.AddBlocks = text(u"ZusatzBS"_s);
    Acc.max_Rabatt = std::min(real(u"max_Rabatt"_s), kMaxDiscount);
    // The unit price is the article row's price column while prices are shown.
    Acc.SetMyPrice(fShowPrice && !fDBWaehrung.isEmpty() ? RoundTo2(Q.AsDouble(fDBWaehrung, 0.0)) : 0.0);
    // Only rows by key and single accessories read a sub-list reference, so rows of a sub-list or
    // of a fan never start a nested list from here.
    if (kind == RowKind::ByKey || kind == RowKind::SingleAcc) {
        Acc.SubListID = text(u"SubAccList"_s);
        Acc.SubListType = subListTypeOf(integer(u"SubListType"_s));
    }
    // "ZusatzDL" is either one file given inline or a key of "AccAdd_Files". The lookup runs on
    // AddQuery, not on ADOTemp, which loadRows is still stepping through.
    AddFilesOfValue(Acc.AddFileList, *AddQuery, QStringLiteral("AccAdd_Files"), text(u"ZusatzDL"_s));

    // Sub-lists are one level deep: LoadAsSubList does not read "SubAccList".
    if (!Acc.SubListID.isEmpty()) {
        // The sub-list reads its own prices while it loads, so price display, discount and
        // currency column are set before LoadAsSubList.
        Acc.CreateSubList(fADOCom);
        TAccessoryList& sub = *Acc.SubAccessories;
        sub.SetPreiseAnzeigen(fShowPrice);
        sub.SetDiscount(fDiscount);
        sub.SetDBWaehrung(fDBWaehrung);
        sub.LoadAsSubList(Acc.SubListID);
    }
}

// Runs sql on ADOTemp and appends one accessory per row, filled by readRow, until the rows run out
// or maxRows items are added. A negative maxRows means no limit. With maxRows 1 only the first row
// is read. Returns the number of items added.
int TAccessoryList::loadRows(const QString& sql, RowKind kind, int maxRows)
{
    // Closing first drops any result left open from an earlier load before the new SQL is set.
    ADOTemp->close();
    ADOTemp->setSql(sql);
    ADOTemp->Open();
    int added = 0;
    for (; !ADOTemp->eof() && (maxRows < 0 || added < maxRows); ADOTemp->next()) {
        readRow(*AddItem(), *ADOTemp, kind);
        ++added;
    }
    ADOTemp->close();
    return added;
}

// Empty keys are removed from the caller's list itself. Nothing loads when no key remains or the
// connection fails. Each key runs its own query, so items follow the key order and then SortPos
// within a key; a key given twice loads its rows twice.
void TAccessoryList::LoadFromDB(QStringList& List)
{
    List.removeAll(QString());
    if (List.isEmpty() || !startConnection())
        return;
    const QString head = QStringLiteral("SELECT ") + selectList(QStringLiteral("Zubehoer,ZubDoku,Artikel"))
        + QStringLiteral("FROM (Zubehoer INNER JOIN Artikel ON Zubehoer.AccArtNr = Artikel.Artikelnummer) "
                         "INNER JOIN ZubDoku ON Artikel.Artikelnummer = ZubDoku.ArtNo WHERE AccID=");
    for (const QString& key : std::as_const(List))
        loadRows(head + ADOTemp->QuotedStr(key) + QStringLiteral(" ORDER BY SortPos"), RowKind::ByKey);
}

// Same query as LoadFromDB for one key, but rows are read as SubList, which skips the sub-list
// reference.
void TAccessoryList::LoadAsSubList(const QString& ListName)
{
    if (ListName.isEmpty() || !startConnection())
        return;
    loadRows(QStringLiteral("SELECT ") + selectList(QStringLiteral("Zubehoer,ZubDoku,Artikel"))
            + QStringLiteral("FROM (Zubehoer INNER JOIN Artikel ON Zubehoer.AccArtNr = Artikel.Artikelnummer) "
                             "INNER JOIN ZubDoku ON Artikel.Artikelnummer = ZubDoku.ArtNo WHERE AccID=")
            + ADOTemp->QuotedStr(ListName) + QStringLiteral(" ORDER BY SortPos"),
        RowKind::SubList);
}

// Returns the appended accessory, or nullptr when the connection fails or no row matches.
TAccessory* TAccessoryList::LoadSingleAcc(const QString& ArtNo)
{
    if (!startConnection())
        return nullptr;
    const int before = Count();
    // One article per number: should the catalogue hold the number twice, the first row counts.
    const int added = loadRows(QStringLiteral("SELECT ") + selectList(QStringLiteral("ZubDoku,Artikel"))
            + QStringLiteral("FROM (ZubDoku INNER JOIN Artikel ON ZubDoku.ArtNo = Artikel.Artikelnummer) "
                             "WHERE ArtNo=")
            + ADOTemp->QuotedStr(ArtNo),
        RowKind::SingleAcc, 1);
    // loadRows appends at the end, so the new item has the index Count had before the load.
    return added > 0 ? GetItem(before) : nullptr;
}

// Appends the fans of one list in SortPos order. It returns the index of the last appended fan
// marked Standard, or -1 when none is marked, the name is empty or the connection fails. For items
// appended at 3, 4 and 5 with Standard on 3 and 5, it returns 5.
int TAccessoryList::LoadVentiList(const QString& ListName)
{
    if (ListName.isEmpty() || !startConnection())
        return -1;
    const int before = Count();
    loadRows(QStringLiteral("SELECT ") + selectList(QStringLiteral("Ventilatoren,ZubDoku,Artikel"))
            + QStringLiteral("FROM (Ventilatoren INNER JOIN Artikel ON Ventilatoren.VentArtNr = Artikel.Artikelnummer) "
                             "INNER JOIN ZubDoku ON Artikel.Artikelnummer = ZubDoku.ArtNo WHERE VentID=")
            + ADOTemp->QuotedStr(ListName) + QStringLiteral(" ORDER BY SortPos"),
        RowKind::Venti);
    int standard = -1;
    // Only the items this call appended are checked.
    for (int i = before; i < Count(); ++i)
        if (fItems[size_t(i)]->Standard)
            standard = i;
    return standard;
}

// Unlike LoadSingleAcc there is no row limit, so every matching row becomes its own item.
void TAccessoryList::LoadSingleFan(const QString& ArtNr)
{
    if (ArtNr.isEmpty() || !startConnection())
        return;
    loadRows(QStringLiteral("SELECT ") + selectList(QStringLiteral("ZubDoku,Artikel"))
            + QStringLiteral("FROM Artikel INNER JOIN ZubDoku ON Artikel.Artikelnummer = ZubDoku.ArtNo "
                             "WHERE Artikelnummer=")
            + ADOTemp->QuotedStr(ArtNr),
        RowKind::SingleFan);
}
