// The selection search's filter: the clauses of its WHERE text and TKesvan's filter setter.
#include "fancomp/FanSearchFilter.h"

#include "base/WKADOScopes.h"
#include "base/WKDBConn.h"
#include "base/WKNumbers.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/VariantsRules.h"
#include "platform/core/Tolerance.h"

#include <QHash>
#include <cmath>

namespace {

const QString kOr = QStringLiteral(" OR ");
const QString kAnd = QStringLiteral(" AND ");
/// The release code used when the component has none.
const QString kDefaultReleaseCode = QStringLiteral("DEM");

// An empty list yields the empty text rather than "()", which lets callers skip the clause;
// {"A=1", "A=2"} yields "(A=1 OR A=2)".
QString enclosedTerms(const QStringList& Terms)
{
    return Terms.isEmpty() ? QString() : u'(' + Terms.join(kOr) + u')';
}

// Only Field goes in unquoted; the pattern, wildcards included, becomes one quoted literal, e.g.
// "Frequenz" and "%50%" give "(Frequenz LIKE '%50%')".
QString likeTerm(const QString& Field, const QString& Pattern, const QString& Provider)
{
    return u'(' + Field + QStringLiteral(" LIKE ") + QuoteForProvider(Pattern, Provider) + u')';
}

// Blanks around the number are ignored; an empty text, a decimal such as "1.5" or a value outside
// int's range makes toInt fail and gives nullopt.
std::optional<int> wholeNumber(const QString& Item)
{
    bool ok = false;
    const int n = Item.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// Commas become semicolons before the ends are stripped, so ",a,,b;" turns into "a;;b" and yields
// "a", "", "b": inner empty items remain and each caller decides whether to skip them.
QStringList FilterListItems(const QString& List, bool CommaSeparates)
{
    QString text = List;
    if (CommaSeparates)
        text.replace(u',', u';');
    while (text.startsWith(u';'))
        text.remove(0, 1);
    while (text.endsWith(u';'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    QStringList items = text.split(u';');
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

QString ListFilter(
    TListFilterKind Kind, const QString& Field, const QString& List, bool AllowZero, const QString& Provider)
{
    QStringList terms;
    if (Kind == TListFilterKind::Number) {
        // A "," is the decimal point here, not a separator.
        for (const QString& item : FilterListItems(QString(List).replace(u',', u'.'), false)) {
            // An item that is no number reads as NaN and is skipped, as is any value
            // fs::nearlyZero takes for zero unless AllowZero; "1,5;0;x" keeps one term, for 1.5.
            const double x = TextToFloatDef(item, std::nan(""));
            if (std::isnan(x) || (!AllowZero && fs::nearlyZero(x)))
                continue;
            terms.append(u'(' + Field + u'=' + FloatToDotStr(x) + u')');
        }
        return enclosedTerms(terms);
    }
    for (const QString& item : FilterListItems(List)) {
        if (Kind == TListFilterKind::Integer) {
            // Integer terms get no parentheses of their own: "2;abc;0" gives "(Field=2)", and with
            // AllowZero "(Field=2 OR Field=0)"; "abc" is dropped as no whole number.
            const std::optional<int> n = wholeNumber(item);
            if (n && (*n != 0 || AllowZero))
                terms.append(Field + u'=' + QString::number(*n));
            continue;
        }
        // A lone "%" would match every non-null value, so it adds no term; an item holding "%"
        // anywhere else becomes a LIKE term.
        if (item.isEmpty() || item == QStringLiteral("%"))
            continue;
        if (item.contains(u'%'))
            terms.append(likeTerm(Field, item, Provider));
        else
            terms.append(u'(' + Field + u'=' + QuoteForProvider(item, Provider) + u')');
    }
    return enclosedTerms(terms);
}

// Any "5" or "6" in Freq counts, so "50/60 Hz" gives both LIKE terms joined by OR, and a text with
// neither digit gives the empty clause, leaving frequency unrestricted; FilterListItems strips the
// leading ";".
QString FrequencyFilter(const QString& Freq, const QString& Provider)
{
    QString list;
    if (Freq.contains(u'5'))
        list += QStringLiteral(";%50%");
    if (Freq.contains(u'6'))
        list += QStringLiteral(";%60%");
    return ListFilter(TListFilterKind::Text, QStringLiteral("Frequenz"), list, false, Provider);
}

// MotorID below 0 means no ID. With both, "IEC;xy" and MotorID 5 give "((Motortyp='IEC' AND
// MotorID=5) OR (Motortyp='IEC' AND MotorID=0) OR (Motortyp='XY' AND MotorID=0))"; only this
// branch upper-cases the types, the types-alone branch quotes them as given.
QString MotorFilter(const QString& Motortype, int MotorID, const QString& Provider)
{
    if (Motortype.isEmpty() && MotorID < 0)
        return QString();
    if (Motortype.isEmpty())
        return QStringLiteral("MotorID=%1").arg(MotorID);
    if (MotorID < 0)
        return ListFilter(TListFilterKind::Text, QStringLiteral("Motortyp"), Motortype, false, Provider);
    const QString iec = QStringLiteral("IEC");
    QStringList terms;
    for (const QString& item : FilterListItems(Motortype)) {
        const QString t = item.toUpper();
        if (t.isEmpty())
            continue;
        if (t != iec) {
            terms.append(
                QStringLiteral("(Motortyp=") + QuoteForProvider(t, Provider) + QStringLiteral(" AND MotorID=0)"));
            continue;
        }
        terms.append(QStringLiteral("(Motortyp=") + QuoteForProvider(iec, Provider)
            + QStringLiteral(" AND MotorID=%1)").arg(MotorID));
        // With MotorID 0 the term above already asks for MotorID=0, so a second one would only
        // repeat it.
        if (MotorID != 0)
            terms.append(
                QStringLiteral("(Motortyp=") + QuoteForProvider(iec, Provider) + QStringLiteral(" AND MotorID=0)"));
    }
    return enclosedTerms(terms);
}

// "1~/3~" gives terms for 1 and 3; "3" alone builds ";3", whose leading separator FilterListItems
// drops; neither digit gives the empty clause.
QString PhaseFilter(const QString& Phase, const QString& Provider)
{
    QString list;
    if (Phase.contains(u'1'))
        list += QStringLiteral("1");
    if (Phase.contains(u'3'))
        list += QStringLiteral(";3");
    return ListFilter(TListFilterKind::Text, QStringLiteral("Phase"), list, false, Provider);
}

// The lists pair by position: MainCat "2;5", SubCat "0;7", SerieID "" give "(MainKategorie=2) OR
// (MainKategorie=5 AND SubKategorie=7)". Sub and series items past the last main are ignored, and
// the result has no outer parentheses, which BuildSearchWhere adds with addEnclosed. An empty main
// item is no number and fails with an empty BadItem.
std::optional<QString> CategoryFilter(
    const QString& MainCat, const QString& SubCat, const QString& SerieID, QString* BadItem)
{
    const QStringList mains = FilterListItems(MainCat);
    const QStringList subs = FilterListItems(SubCat);
    const QStringList series = FilterListItems(SerieID);
    // The first item that fails stops the build, so BadItem names that item and no later one.
    auto number = [&](const QString& item) -> std::optional<int> {
        const std::optional<int> n = wholeNumber(item);
        if (!n && BadItem)
            *BadItem = item;
        return n;
    };
    QStringList terms;
    for (qsizetype i = 0; i < mains.size(); ++i) {
        const std::optional<int> m = number(mains[i]);
        if (!m)
            return std::nullopt;
        QString term = QStringLiteral("MainKategorie=%1").arg(*m);
        const QString sub = i < subs.size() ? subs[i] : QString();
        if (!sub.isEmpty() && sub != QStringLiteral("0")) {
            const std::optional<int> s = number(sub);
            if (!s)
                return std::nullopt;
            term += QStringLiteral(" AND SubKategorie=%1").arg(*s);
        }
        const QString serie = i < series.size() ? series[i] : QString();
        if (!serie.isEmpty() && serie != QStringLiteral("0")) {
            const std::optional<int> r = number(serie);
            if (!r)
                return std::nullopt;
            term += QStringLiteral(" AND Serie_ID=%1").arg(*r);
        }
        terms.append(u'(' + term + u')');
    }
    return terms.join(kOr);
}

// Items are split at ";" only and not trimmed, so commas and blanks stay in the pattern.
// "AB;C*D$AND$E" gives "((vTypAnzeige LIKE '%AB%') OR (vTypAnzeige LIKE '%C%D%')) AND
// ((vTypAnzeige LIKE '%E%'))"; an empty FanLimit leaves no group and the empty text.
QString TypeNameFilter(const QString& FanLimit, const QString& Provider)
{
    QStringList groups;
    for (const QString& group : FanLimit.split(QStringLiteral("$AND$"))) {
        QStringList terms;
        for (const QString& item : group.split(u';')) {
            if (item.isEmpty())
                continue;
            QString pattern = u'%' + item + u'%';
            pattern.replace(u'*', u'%');
            terms.append(likeTerm(QStringLiteral("vTypAnzeige"), pattern, Provider));
        }
        if (!terms.isEmpty())
            groups.append(u'(' + terms.join(kOr) + u')');
    }
    return groups.join(kAnd);
}

// VoltLimit is taken whole, neither split nor trimmed, so "230;400" is searched as that one text
// inside SuchSpg.
QString VoltageFilter(const QString& VoltLimit, const QString& Provider)
{
    if (VoltLimit.isEmpty())
        return QString();
    return likeTerm(QStringLiteral("SuchSpg"), u'%' + VoltLimit + u'%', Provider);
}

QString SearchReleaseCode(const QString& ActiveCode)
{
    return ActiveCode.trimmed().isEmpty() ? kDefaultReleaseCode : ActiveCode;
}

// FilterListItems keeps inner empty items, as in "A1;;B2"; they are removed here.
QStringList ArticleLimitItems(const QString& ArtNoLimit)
{
    QStringList items = FilterListItems(ArtNoLimit);
    items.removeAll(QString());
    return items;
}

bool ArticleInLimit(const QString& ArtNr, const QStringList& LimitItems)
{
    const QString number = ArtNr.trimmed();
    return !number.isEmpty() && LimitItems.contains(number, Qt::CaseInsensitive);
}

std::optional<bool> FilterTextToBoolean(const QString& Text)
{
    const QString t = Text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<int> n = wholeNumber(t))
        return *n != 0;
    return std::nullopt;
}

// ---- TKesvan ----------------------------------------------------------------------------------------

std::optional<QString> TKesvan::ArticleNoFilter(const QString& ArtNoLimit)
{
    // When the catalogue cannot be opened, fSearchError is set and nullopt returned, which
    // BuildSearchWhere passes on unchanged.
    TWKConnScope conn(*KesvanDBCom);
    if (!conn.IsOpen()) {
        fSearchError = QStringLiteral("The catalogue could not be opened");
        return std::nullopt;
    }
    // The first variant row of each article number (letter case ignored), as a search along the
    // rows finds it.
    QHash<QString, QString> typeOfArticle;
    {
        ClosingQuery closing(*TDQuery);
        TDQuery->setSql(QStringLiteral("SELECT vtyp,Artikel_Nr FROM Varianten"));
        TDQuery->Open();
        for (TDQuery->first(); !TDQuery->eof(); TDQuery->next()) {
            // Keys are case-folded so the lookup below finds "a1" for a row holding "A1"; the
            // first row of a key wins because later rows are not inserted.
            const QString key = TDQuery->AsString(QStringLiteral("Artikel_Nr"), QString()).toCaseFolded();
            if (!typeOfArticle.contains(key))
                typeOfArticle.insert(key, TDQuery->AsString(QStringLiteral("vtyp"), QString()));
        }
    }
    // Each type is collected once, so "A1;a1;B2", with A1 and B2 variants of one type, gives a
    // single "Typdaten.vtyp=" term; unknown article numbers add none.
    QStringList types;
    for (const QString& number : ArticleLimitItems(ArtNoLimit)) {
        const auto it = typeOfArticle.constFind(number.toCaseFolded());
        if (it != typeOfArticle.cend() && !types.contains(*it))
            types.append(*it);
    }
    // Article numbers that name no variant find nothing (not every fan type).
    if (types.isEmpty())
        return QStringLiteral("0=1");
    QStringList terms;
    for (const QString& t : types)
        terms.append(QStringLiteral("Typdaten.vtyp=") + KesvanDBCom->QuotedStr(t));
    return terms.join(kOr);
}

// Errors set fSearchError and return nullopt. Each clause that is not empty is appended with its
// own trailing " AND ", in the order of the add calls below.
std::optional<QString> TKesvan::BuildSearchWhere(const TSearchFilter& F, const QString& ReleaseCode)
{
    const QString provider = Provider();
    const std::optional<QString> release = ReleaseCodeFilter(ReleaseCode, provider, QStringLiteral("FreigabeCodes"));
    if (!release) {
        fSearchError = QStringLiteral("Invalid release code \"%1\"").arg(ReleaseCode);
        return std::nullopt;
    }
    QString where = QStringLiteral(" WHERE ") + *release;
    auto add = [&](const QString& clause) {
        if (!clause.isEmpty())
            where += clause + kAnd;
    };
    auto addEnclosed = [&](const QString& clause) {
        if (!clause.isEmpty())
            where += u'(' + clause + QStringLiteral(") AND ");
    };
    // An empty flag text means no restriction and gives the empty clause, not an error; "1" gives
    // "EX_Ventilator<>0", "false" gives "EX_Ventilator=0", and "no" fails.
    auto flagClause = [&](const QString& Text, const char* Field) -> std::optional<QString> {
        if (Text.isEmpty())
            return QString();
        const std::optional<bool> b = FilterTextToBoolean(Text);
        if (!b) {
            fSearchError = QStringLiteral("\"%1\" is no Boolean text").arg(Text);
            return std::nullopt;
        }
        return QString::fromLatin1(Field) + (*b ? QStringLiteral("<>0") : QStringLiteral("=0"));
    };

    const QString freq = FrequencyFilter(F.Freq, provider);
    const std::optional<QString> ex = flagClause(F.ExFan, "EX_Ventilator");
    const std::optional<QString> archive = flagClause(F.Archiv, "archiviert");
    if (!ex || !archive)
        return std::nullopt;
    QString series, category;
    // An article limit replaces the series and category clauses; otherwise Serie wins over the
    // category lists, and a MainCat of "0" selects no category.
    if (F.ArtNoLimit.isEmpty()) {
        if (!F.Serie.isEmpty()) {
            series = ListFilter(TListFilterKind::Text, QStringLiteral("SerieName"), F.Serie, false, provider);
        } else if (!F.MainCat.isEmpty() && F.MainCat != QStringLiteral("0")) {
            QString bad;
            const std::optional<QString> c = CategoryFilter(F.MainCat, F.SubCat, F.SerieID, &bad);
            if (!c) {
                fSearchError = QStringLiteral("Invalid category number \"%1\"").arg(bad);
                return std::nullopt;
            }
            category = *c;
        }
    }
    QString articles;
    if (!F.ArtNoLimit.isEmpty()) {
        const std::optional<QString> a = ArticleNoFilter(F.ArtNoLimit);
        if (!a)
            return std::nullopt;
        articles = *a;
    }

    add(freq);
    add(MotorFilter(F.Motortype, F.MotorID, provider));
    add(*ex);
    add(*archive);
    add(PhaseFilter(F.Phase, provider));
    add(series);
    addEnclosed(category);
    // A negative ERP_Status adds no restriction; rows with status 0 pass any threshold, e.g. 2
    // gives "(ERP_Status>=2 OR ERP_Status=0)".
    if (F.ERP_Status >= 0)
        where += QStringLiteral("(ERP_Status>=%1 OR ERP_Status=0) AND ").arg(F.ERP_Status);
    // A grade of 0 or less adds nothing; rows whose grade is 0 or NULL pass any minimum.
    if (F.minNGrade > 0.0)
        where += QStringLiteral("((ERP_grade_n >=") + FloatToDotStr(F.minNGrade)
            + QStringLiteral(") OR (ERP_grade_n=0) OR (ERP_grade_n IS NULL)) AND ");
    addEnclosed(TypeNameFilter(F.FanLimit, provider));
    addEnclosed(VoltageFilter(F.VoltLimit, provider));
    addEnclosed(articles);
    // Drop the trailing "AND " and keep its blank.
    where.chop(4);
    return where;
}

// The code, filter, frequency clause and WHERE text change only once the whole WHERE text is
// built, so a failed call keeps the previous search and sets only fSearchError; a blank active
// code becomes "DEM" at that point.
bool TKesvan::SetSearchFilter(const TSearchFilter& Value)
{
    fSearchError.clear();
    const QString code = SearchReleaseCode(fActiveCode);
    const std::optional<QString> where = BuildSearchWhere(Value, code);
    if (!where)
        return false;
    fActiveCode = code;
    fSearchFilter = Value;
    fFreqFilter = FrequencyFilter(Value.Freq, Provider());
    SF_WhereStr = *where;
    return true;
}

// An empty list allows every category. An exclusion with Parts 1 refuses every sub and series of
// its main category, with Parts 2 the sub must match too, with 3 all three: Main 3, Sub 4, Parts 2
// refuses (3, 4, 9) but allows (3, 5, 9).
bool TKesvan::CategoryAllowed(int Main, int Sub, int Serie) const
{
    if (fExcludedCats.isEmpty())
        return true;
    // Entries that are not whole numbers name no category (SearchFans refuses such a list).
    for (const QString& entry : fExcludedCats.split(u';', Qt::SkipEmptyParts)) {
        const std::optional<std::vector<TCatExclusion>> parsed = ParseExcludedCats(entry);
        if (!parsed || parsed->empty())
            continue;
        const TCatExclusion& e = parsed->front();
        const bool match = e.Main == Main && (e.Parts < 2 || e.Sub == Sub) && (e.Parts < 3 || e.Serie == Serie);
        if (match)
            return false;
    }
    return true;
}
