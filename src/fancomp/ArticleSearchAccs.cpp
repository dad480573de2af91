// TKesvan: the article search for accessories (by name and article number) and wiring diagrams
// (by article number and motor).
#include "base/WKADOScopes.h"
#include "fancomp/ArticleSearch.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/VariantsRules.h"

namespace {

/// The order limit of a wiring-diagram hit.
constexpr int kWiringDiagramOrderCount = -1;

// Language column used for a name search when the caller gives none.
const QString kDefaultLanguage = QStringLiteral("de");

// Name searches join "Translations" with LEFT JOIN, so an article without a translation row is
// still found through its untranslated key in Artikel.LangID.
const QString kAccStatement
    = QStringLiteral("FROM (Artikel LEFT JOIN Translations ON Artikel.LangID = Translations.ID) "
                     "INNER JOIN ZubDoku ON Artikel.Artikelnummer = ZubDoku.ArtNo");
const QString kDocStatement
    = QStringLiteral("FROM ZubDoku INNER JOIN Artikel ON ZubDoku.ArtNo = Artikel.Artikelnummer");

// Sizes below 1 mm count as no size: 0.4 and negative values give 0, and 1.0 stays 1.0.
double hitSize(double mm)
{
    return mm < 1.0 ? 0.0 : mm;
}

} // namespace

bool TKesvan::FindAccByName(const QString& ArtName, const QString& LangCol, bool InclEmpty)
{
    return RunAccSearch(TAccSearch::AccByName, ArtName, QString(), LangCol, InclEmpty);
}

bool TKesvan::FindAccByArtNo(const QString& ArtNo, bool InclEmpty)
{
    return RunAccSearch(TAccSearch::AccByArtNo, ArtNo, QString(), QString(), InclEmpty);
}

// For the combined search, Text is the article number and Text2 the name; either may be empty.
bool TKesvan::FindAccs(const QString& ArtNo, const QString& ArtName, const QString& LangCol)
{
    return RunAccSearch(TAccSearch::Accs, ArtNo, ArtName, LangCol, false);
}

bool TKesvan::FindWDByNo(const QString& WDNo, bool InclEmpty)
{
    return RunAccSearch(TAccSearch::WDByNo, WDNo, QString(), QString(), InclEmpty);
}

bool TKesvan::FindWDByMot(const QString& WDMot, bool InclEmpty)
{
    return RunAccSearch(TAccSearch::WDByMot, WDMot, QString(), QString(), InclEmpty);
}

// For the combined search, Text is the diagram number and Text2 the motor.
bool TKesvan::FindWDs(const QString& WDNo, const QString& WDMot)
{
    return RunAccSearch(TAccSearch::WDs, WDNo, WDMot, QString(), false);
}

// Shared body of the six searches. Results and the error text are cleared first, so a failed
// search leaves an empty list together with its message. It returns false only when the
// connection, the release code or the language column fails; a search with no hits returns true.
bool TKesvan::RunAccSearch(
    TAccSearch Kind, const QString& Text, const QString& Text2, const QString& LangCol, bool InclEmpty)
{
    DFResults->ClearData();
    fSearchError.clear();
    const bool twoTexts = Kind == TAccSearch::Accs || Kind == TAccSearch::WDs;
    // A combined search with both texts empty ends here with no hits. A single-text search with an
    // empty text searches for "%", which matches every article of its type.
    if (twoTexts && Text.isEmpty() && Text2.isEmpty())
        return true;
    TWKConnScope conn(*KesvanDBCom);
    if (!conn.IsOpen()) {
        fSearchError = QStringLiteral("The catalogue could not be opened");
        return false;
    }
    const std::optional<QString> release = ReleaseCodeFilter(fActiveCode, Provider(), QStringLiteral("Freigabe"));
    if (!release) {
        fSearchError = QStringLiteral("Invalid release code \"%1\"").arg(fActiveCode);
        return false;
    }
    // A name term is needed for a name search, and for a combined accessory search only when a
    // name was given.
    const bool byName = Kind == TAccSearch::AccByName || (Kind == TAccSearch::Accs && !Text2.isEmpty());
    QString nameTerm;
    if (byName) {
        // The language column goes into SQL as a name: only a column that "Translations" has.
        const QString lang = LangCol.isEmpty() ? kDefaultLanguage : LangCol;
        // The column name goes into the SQL inside brackets. A name containing "]" could close the
        // bracket early, so it is refused, as is any name the table lacks.
        if (lang.contains(u']') || !KesvanDBCom->FieldExists(QStringLiteral("Translations"), lang)) {
            fSearchError = QStringLiteral("\"%1\" is no language column of the table \"Translations\"").arg(lang);
            return false;
        }
        const QString pattern = KesvanDBCom->QuotedStr(SearchPattern(Kind == TAccSearch::Accs ? Text2 : Text));
        // A hit may match either the translated text or the untranslated key.
        nameTerm = QStringLiteral("(Translations.[") + lang + QStringLiteral("] Like ") + pattern
            + QStringLiteral(" OR Artikel.LangID Like ") + pattern + u')';
    }
    auto like = [&](const char* Field, const QString& T) {
        return QString::fromLatin1(Field) + QStringLiteral(" Like ") + KesvanDBCom->QuotedStr(SearchPattern(T));
    };

    QString condition = QStringLiteral(" WHERE (") + *release;
    switch (Kind) {
    case TAccSearch::AccByName:
        condition += nameTerm + QStringLiteral(" AND Artikeltyp=0)");
        break;
    case TAccSearch::Accs:
        condition += QStringLiteral(" Artikeltyp=0 AND ");
        if (!Text2.isEmpty())
            condition += nameTerm + QStringLiteral(" AND ");
        if (!Text.isEmpty())
            condition += like("ArtNo", Text) + QStringLiteral(" AND ");
        // The combined kinds end each term with " AND ", so chop(4) removes the last "AND " and
        // keeps its space. For example, "Artikeltyp=0 AND ArtNo Like 'x%' AND " becomes
        // "Artikeltyp=0 AND ArtNo Like 'x%' " before the ")".
        condition.chop(4);
        condition += u')';
        break;
    case TAccSearch::AccByArtNo:
        condition += like("ArtNo", Text) + QStringLiteral(" AND Artikeltyp=0)");
        break;
    case TAccSearch::WDByNo:
        condition += like("ArtNo", Text) + QStringLiteral(" AND Artikeltyp=3)");
        break;
    case TAccSearch::WDByMot:
        condition += like("AccType", Text) + QStringLiteral(" AND Artikeltyp=3)");
        break;
    case TAccSearch::WDs:
        condition += QStringLiteral("Artikeltyp=3 AND ");
        if (!Text2.isEmpty())
            condition += like("AccType", Text2) + QStringLiteral(" AND ");
        if (!Text.isEmpty())
            condition += like("ArtNo", Text) + QStringLiteral(" AND ");
        condition.chop(4);
        condition += u')';
        break;
    }
    // Only the name searches need Translations, and so the Artikel-first join; all number and
    // motor searches use the documentation join.
    const bool accStatement = Kind == TAccSearch::AccByName || Kind == TAccSearch::Accs;
    const bool wiring = Kind == TAccSearch::WDByNo || Kind == TAccSearch::WDByMot || Kind == TAccSearch::WDs;

    ClosingQuery closing(*TDQuery);
    TDQuery->setSql(QStringLiteral("SELECT ")
        + BuildSelectFieldList(
            MyConnection(), accStatement ? QStringLiteral("Artikel,ZubDoku") : QStringLiteral("ZubDoku,Artikel"))
        + (accStatement ? kAccStatement : kDocStatement) + condition);
    TDQuery->Open();
    TWKADOQuery& q = *TDQuery;
    for (q.first(); !q.eof(); q.next()) {
        const QString shortText = q.AsString(QStringLiteral("KBText_Kennung"), QString());
        const QString files = q.AsString(QStringLiteral("ZusatzDL"), QString());
        // Unless InclEmpty is set, rows with neither a short text nor additional files are
        // skipped.
        if (shortText.isEmpty() && files.isEmpty() && !InclEmpty)
            continue;
        TDFResult* r = DFResults->AddItem();
        r->LangID = q.AsString(QStringLiteral("LangID"), QString());
        r->ArtNr = q.AsString(QStringLiteral("ArtNo"), QString());
        r->AccType = q.AsString(QStringLiteral("AccType"), QString());
        r->Breite = hitSize(q.AsDouble(QStringLiteral("Breite"), 0.0));
        r->Hoehe = hitSize(q.AsDouble(QStringLiteral("Hoehe"), 0.0));
        r->Tiefe = hitSize(q.AsDouble(QStringLiteral("Tiefe"), 0.0));
        r->AText = q.AsString(QStringLiteral("AText_Kennung"), QString());
        r->ProduktInfo = q.AsString(QStringLiteral("PDFFile"), QString());
        r->ShortCut = q.AsString(QStringLiteral("KurzBezeichnung"), QString());
        r->AddBlocks = q.AsString(QStringLiteral("ZusatzBS"), QString());
        r->Gewicht = q.AsDouble(QStringLiteral("Gewicht"), 0.0);
        // Without a currency column the price is 0.
        r->Preis = GCC().isEmpty() ? 0.0 : q.AsDouble(GCC(), 0.0);
        r->CatPic = q.AsString(QStringLiteral("Pic_Kennung"), QString());
        r->ShortDes = shortText;
        // Both flags concern fan hits, so they are always false for accessories and diagrams.
        r->Archiviert = false;
        r->ExFan = false;
        r->maxOrderCount = wiring ? kWiringDiagramOrderCount : q.AsInteger(QStringLiteral("maxOrderCount"), 0);
        // Discount data is read only for name searches; other hits keep the new hit's 0 and false.
        if (accStatement) {
            r->maxDiscount = q.AsDouble(QStringLiteral("max_Rabatt"), 0.0);
            r->CanDiscount = q.AsBoolean(QStringLiteral("Rabattfaehig"), false);
        }
        // The files are read on ADOTemp, so TDQuery keeps its place in the hit rows.
        AddFilesOfValue(r->AddFiles, *ADOTemp, QStringLiteral("AccAdd_Files"), files);
    }
    return true;
}
