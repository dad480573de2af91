// TKesvan: the article search for fan variants by designation and article number.
#include "base/WKADOScopes.h"
#include "fancomp/ArticleSearch.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/VariantsRules.h"

#include <QHash>

namespace {

/// Containment value that leaves out fans whose ErP state is 2 (requirements not met).
constexpr int kContainmentErPReady = 1;
/// Containment value that keeps only fans with an AMCA rating.
constexpr int kContainmentAmca = 2;
// Compared with the ERP_Status values read from Nenndaten: a hit whose nominal-data key maps to
// this state is skipped. This can only happen when the ErP-ready containment has filled that
// lookup.
constexpr int kErPStateNotMet = 2;

// The FROM part of the hit query, to which only the condition is appended. A variant appears only
// when it has matching type data (type, frequency and motor) and a category row. The left joins
// keep a variant that has no Artikel or ZubDoku row.
const QString kFanStatement = QStringLiteral(
    "FROM ((Kategorien INNER JOIN (Typdaten INNER JOIN Varianten ON (Typdaten.vtyp = Varianten.vtyp) AND "
    "(Typdaten.Frequenz = Varianten.Frequenz) AND (Typdaten.MotorID = Varianten.MotHst)) ON (Kategorien.SerieID = "
    "Typdaten.Serie_ID) AND (Kategorien.SubCat = Typdaten.SubKategorie) AND (Kategorien.MainCat = "
    "Typdaten.MainKategorie)) LEFT JOIN Artikel ON Varianten.Artikel_Nr = Artikel.Artikelnummer) "
    "LEFT JOIN ZubDoku ON Varianten.Artikel_Nr = ZubDoku.ArtNo ");

/// A size of a hit: values below 1 mm are stored as 0.
double hitSize(double mm)
{
    // Example: 0.6 becomes 0.0, while 1.0 and 250.0 are kept as they are.
    return mm < 1.0 ? 0.0 : mm;
}

} // namespace

// Runs the by-designation search. Containment is kContainmentErPReady or kContainmentAmca; any
// other value adds no extra filter.
bool TKesvan::FindFansByName(const QString& FanName, int Containment)
{
    return RunFanSearch(TFanSearch::ByName, FanName, QString(), Containment);
}

// Same walk as FindFansByName, but the pattern is matched against Varianten.Artikel_Nr instead of
// the designation.
bool TKesvan::FindFansByArtNo(const QString& ArtNo, int Containment)
{
    return RunFanSearch(TFanSearch::ByArtNo, ArtNo, QString(), Containment);
}

// The combined search: ArtNo goes in as the search text and FanName as the name. The containment
// filters and the ErP and maker lookups are never used in this mode.
bool TKesvan::FindFans(const QString& ArtNo, const QString& FanName)
{
    return RunFanSearch(TFanSearch::Both, ArtNo, FanName, 0);
}

// Builds one SQL condition from the active release code and the search kind, then runs the joined
// variant query. Each row that passes the ErP, maker and category checks becomes a DFResults item.
// Returns false only when the catalogue cannot be opened or the release code is rejected, with the
// reason in fSearchError. A search without hits returns true with empty results.
bool TKesvan::RunFanSearch(TFanSearch Kind, const QString& Text, const QString& Name, int Containment)
{
    // Results and error are reset first, so a failed or empty search never leaves the hits of an
    // earlier one.
    DFResults->ClearData();
    fSearchError.clear();
    // A combined search with neither text nor name ends here, as success with no hits, without
    // opening the catalogue.
    if (Kind == TFanSearch::Both && Text.isEmpty() && Name.isEmpty())
        return true;
    TWKConnScope conn(*KesvanDBCom);
    if (!conn.IsOpen()) {
        fSearchError = QStringLiteral("The catalogue could not be opened");
        return false;
    }
    // An empty optional means the active code could not be turned into a filter on FreigabeCodes;
    // the search stops with that code in the message.
    const std::optional<QString> release = ReleaseCodeFilter(fActiveCode, Provider(), QStringLiteral("FreigabeCodes"));
    if (!release) {
        fSearchError = QStringLiteral("Invalid release code \"%1\"").arg(fActiveCode);
        return false;
    }
    QString condition = QStringLiteral("WHERE ") + *release;
    if (Kind == TFanSearch::Both) {
        if (!Text.isEmpty())
            condition += QStringLiteral("(Artikel_Nr Like ") + KesvanDBCom->QuotedStr(SearchPattern(Text))
                + QStringLiteral(") AND ");
        if (!Name.isEmpty())
            condition += QStringLiteral("(Varianten.Bezeichnung Like ") + KesvanDBCom->QuotedStr(SearchPattern(Name))
                + QStringLiteral(") AND ");
        condition += QStringLiteral("(Typdaten.archiviert=0) AND ");
        // Each piece above ends in ") AND "; dropping the last four characters removes the final
        // "AND ". For example "... (Typdaten.archiviert=0) AND " becomes "...
        // (Typdaten.archiviert=0) ". The archive test is always appended last, so there is always
        // a trailing AND to trim.
        condition.chop(4);
    } else {
        // The variants' own release codes only where the catalogue has them (as the variant loader).
        if (KesvanDBCom->FieldExists(QStringLiteral("Varianten"), QStringLiteral("Var_FreigabeCodes")))
            condition += *ReleaseCodeFilter(fActiveCode, Provider(), QStringLiteral("Var_FreigabeCodes"));
        condition += (Kind == TFanSearch::ByName ? QStringLiteral("(Varianten.Bezeichnung Like ")
                                                 : QStringLiteral("(Varianten.Artikel_Nr LIKE "))
            + KesvanDBCom->QuotedStr(SearchPattern(Text)) + u')';
        // The AMCA containment is filtered in SQL, while the ErP-ready containment is applied row
        // by row in the walk below.
        if (Containment == kContainmentAmca)
            condition += QStringLiteral(" AND (AMCA_Fan <> 0)");
    }

    // Lookups of the walk: ErP state by nominal-data key, release of a motor maker (first row of
    // a key, letter case ignored, as a search along the rows finds it).
    QHash<QString, int> erpState;
    QHash<int, bool> makerReleased;
    // Both lookups are filled only for the by-name and by-article searches, which are the only
    // kinds that check them in the walk.
    if (Kind != TFanSearch::Both) {
        // Without the ErP-ready containment the state table stays empty, so no hit is ever dropped
        // for its ErP state.
        if (Containment == kContainmentErPReady) {
            ClosingQuery closing(*ADOTemp2);
            ADOTemp2->setSql(QStringLiteral("SELECT * FROM Nenndaten ORDER By Kennung"));
            ADOTemp2->Open();
            for (ADOTemp2->first(); !ADOTemp2->eof(); ADOTemp2->next()) {
                // Keys are case-folded here and again at lookup, so "ab1" and "AB1" are one key.
                // With ORDER BY Kennung, the first row read for a key wins and later duplicates
                // are ignored.
                const QString key = ADOTemp2->AsString(QStringLiteral("Kennung"), QString()).toCaseFolded();
                if (!erpState.contains(key))
                    erpState.insert(key, ADOTemp2->AsInteger(QStringLiteral("ERP_Status"), 0));
            }
        }
        TWKQueryScope queries(*KesvanDBCom);
        TWKADOQuery& makers = queries.Open(QStringLiteral("SELECT * FROM Motor_Kennungen ORDER BY Herst_Kennung"));
        for (makers.first(); !makers.eof(); makers.next()) {
            const int id = makers.AsInteger(QStringLiteral("Herst_Kennung"), 0);
            // Only the first row per maker id is kept. A motor whose maker is missing from
            // Motor_Kennungen is treated as released.
            if (!makerReleased.contains(id))
                makerReleased.insert(id, makers.AsBoolean(QStringLiteral("Freigabe"), false));
        }
    }

    // This guard lasts to the end of the function, so TDQuery stays open for the whole walk below.
    ClosingQuery closing(*TDQuery);
    TDQuery->setSql(QStringLiteral("SELECT ")
        + BuildSelectFieldList(MyConnection(), QStringLiteral("Varianten,Artikel,Typdaten,Kategorien,ZubDoku"))
        + kFanStatement + condition);
    TDQuery->Open();
    TWKADOQuery& q = *TDQuery;
    for (q.first(); !q.eof(); q.next()) {
        const int motorId = q.AsInteger(QStringLiteral("MotorID"), 0);
        if (Kind != TFanSearch::Both) {
            // The fan is dropped only when its NomData key is found and its state equals
            // kErPStateNotMet; unknown keys pass.
            const auto erp = erpState.constFind(q.AsString(QStringLiteral("NomData"), QString()).toCaseFolded());
            if (erp != erpState.cend() && *erp == kErPStateNotMet)
                continue;
            const auto maker = makerReleased.constFind(motorId);
            // A motor id of 0 or below never filters. A positive id is dropped only when its maker
            // row exists with Freigabe false.
            if (motorId > 0 && maker != makerReleased.cend() && !*maker)
                continue;
        }
        const int main = q.AsInteger(QStringLiteral("MainKategorie"), 0);
        const int sub = q.AsInteger(QStringLiteral("SubKategorie"), 0);
        const int serie = q.AsInteger(QStringLiteral("Serie_ID"), 0);
        // The category check applies to every search kind and comes after the ErP and maker
        // checks.
        if (!CategoryAllowed(main, sub, serie))
            continue;
        TDFResult* r = DFResults->AddItem();
        r->MainCat = main;
        r->SubCat = sub;
        r->SerieID = serie;
        r->MotorID = motorId;
        r->vTyp = q.AsString(QStringLiteral("Typdaten.vtyp"), QString());
        r->ShortCut = q.AsString(QStringLiteral("KurzBezeichnung"), QString());
        r->Frequency = q.AsString(QStringLiteral("Typdaten.Frequenz"), QString());
        r->Bezeichnung = q.AsString(QStringLiteral("Bezeichnung"), QString());
        r->LangID = q.AsString(QStringLiteral("Varianten.LangID"), QString());
        r->ArtNr = q.AsString(QStringLiteral("Artikel_Nr"), QString());
        r->FanSeries = q.AsString(QStringLiteral("SerieName"), QString());
        r->Spg_Variante = q.AsString(QStringLiteral("Spg_Variante"), QString());
        r->MotorType = q.AsString(QStringLiteral("Motortyp"), QString());
        r->AccType = q.AsString(QStringLiteral("AccType"), QString());
        r->Phase = q.AsString(QStringLiteral("Phase"), QString());
        r->MotNennleistung = q.AsString(QStringLiteral("MotPow"), QString());
        r->MotBaugroesse = q.AsString(QStringLiteral("MotBG"), QString());
        r->CatPic = q.AsString(QStringLiteral("CatPicture"), QString());
        r->ShortDes = q.AsString(QStringLiteral("KurzBeschreibung"), QString());
        r->AText = q.AsString(QStringLiteral("AText"), QString());
        // Varianten and ZubDoku both have "Gewicht": a fan hit weighs what its variant weighs.
        r->Gewicht = q.AsDouble(QStringLiteral("Varianten.Gewicht"), 0.0);
        r->AddBlocks = q.AsString(QStringLiteral("ZusatzBS"), QString());
        r->maxOrderCount = q.AsInteger(QStringLiteral("maxOrderCount"), 0);
        // GCC() names the price column; with an empty name the price is 0.0 and no column is read.
        r->Preis = GCC().isEmpty() ? 0.0 : q.AsDouble(GCC(), 0.0);
        r->maxDiscount = q.AsDouble(QStringLiteral("max_Rabatt"), 0.0);
        r->CanDiscount = q.AsBoolean(QStringLiteral("Rabattfaehig"), false);
        r->Breite = hitSize(q.AsDouble(QStringLiteral("ZubDoku.Breite"), 0.0));
        r->Hoehe = hitSize(q.AsDouble(QStringLiteral("ZubDoku.Hoehe"), 0.0));
        r->Tiefe = hitSize(q.AsDouble(QStringLiteral("Tiefe"), 0.0));
        r->Archiviert = q.AsBoolean(QStringLiteral("archiviert"), false);
        r->ExFan = q.AsBoolean(QStringLiteral("EX_Ventilator"), false);
        QStringList fileKeys;
        // The documentation fields differ by kind. The combined search reads the PDF file and the
        // ZubDoku download key. The other two kinds read the product info and both Typdaten
        // download keys.
        if (Kind == TFanSearch::Both) {
            r->ProduktInfo = q.AsString(QStringLiteral("Typdaten.PDFFile"), QString());
            fileKeys << q.AsString(QStringLiteral("ZubDoku.ZusatzDL"), QString());
        } else {
            r->ProduktInfo = q.AsString(QStringLiteral("Typdaten.ProduktInfo"), QString());
            fileKeys << q.AsString(QStringLiteral("Typdaten.ZusatzDL"), QString())
                     << q.AsString(QStringLiteral("Typdaten.ZusatzDL2"), QString());
            // Only the by-name search fills the three extra PDF fields; for the other kinds they
            // stay at their defaults.
            if (Kind == TFanSearch::ByName) {
                r->BAPDF = q.AsString(QStringLiteral("Betriebsanleitung"), QString());
                r->KonfiPDF = q.AsString(QStringLiteral("KE_PDF"), QString());
                r->CSPDF = q.AsString(QStringLiteral("AufbauPDF"), QString());
            }
        }
        // Each key's files are added to the hit's AddFiles through ADOTemp, not TDQuery, which
        // still holds the walk's rows.
        for (const QString& key : std::as_const(fileKeys))
            AddFilesOfValue(r->AddFiles, *ADOTemp, QStringLiteral("Add_Files"), key);
    }
    return true;
}
