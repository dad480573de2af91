// TKesvan: the selection search over the catalogue's fan types for a duty
// point, with the layout of fan grids in a free wall space.
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "fancomp/FanGrid.h"
#include "fancomp/FanSearchFilter.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"
#include "platform/db/Connection.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

/// Extra width and height a retrofit fan grid may take beyond its minimum, mm.
constexpr double kRetrofitOversize_mm = 500.0;
/// A custom fan-grid entry with this impeller size applies to every size.
constexpr int kAnyImpellerSize = -1;
/// Significant digits of the inch values of a found entry.
constexpr int kInchDigits = 3;

/// The size a fan takes across the grid: the air space when given and not
/// smaller than the mechanical size, else the mechanical size; the impeller
/// size when no air space is given.
double fanSpace(double AirSpace, double Mechanical, int ImpellerSize)
{
    if (AirSpace > 0.0)
        return AirSpace >= Mechanical ? AirSpace : Mechanical;
    return ImpellerSize;
}

/// The first custom entry for the impeller size (or for every size); nullptr
/// when none.
const TCustFanGrid* customEntry(const TCustFanGrids& Grids, int ImpellerSize)
{
    for (int i = 0; i < Grids.Count(); ++i)
        if (Grids.Item(i).BG == ImpellerSize || Grids.Item(i).BG == kAnyImpellerSize)
            return &Grids.Item(i);
    return nullptr;
}

int floorCount(double Free, double Size)
{
    if (!(Size > 0.0) || !std::isfinite(Free / Size))
        return 0;
    return int(std::floor(Free / Size));
}

/// The joined tables of the search statement, with its "FROM".
const QString& searchFrom()
{
    static const QString from = QStringLiteral(
        "FROM ((Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung) "
        "INNER JOIN Kategorien ON (Typdaten.MainKategorie = Kategorien.MainCat) "
        "AND (Typdaten.SubKategorie = Kategorien.SubCat) AND (Typdaten.Serie_ID = Kategorien.SerieID)) "
        "INNER JOIN Platzbedarf ON Typdaten.vtyp = Platzbedarf.vtyp ");
    return from;
}

/// Every field name that SearchFans and ReadSearchEntry read from a row of the search statement,
/// as they ask for it. A name read there must be listed here, or the read gives its default.
const QStringList& searchFieldNames()
{
    static const QStringList names{ QStringLiteral("MainKategorie"), QStringLiteral("SubKategorie"),
        QStringLiteral("Serie_ID"), QStringLiteral("Typdaten.vtyp"), QStringLiteral("Frequenz"),
        QStringLiteral("MotorID"), QStringLiteral("ERP_Status"), QStringLiteral("vTypAnzeige"),
        QStringLiteral("archiviert"), QStringLiteral("EX_Ventilator"), QStringLiteral("Riementrieb"),
        QStringLiteral("Spg_Variante"), QStringLiteral("SuchSpg"), QStringLiteral("SerieName"),
        QStringLiteral("PicName"), QStringLiteral("Typanzeige"), QStringLiteral("Motortyp"), QStringLiteral("Phase"),
        QStringLiteral("FreigabeCodes"), QStringLiteral("KurzBeschreibung"), QStringLiteral("Beschreibung"),
        QStringLiteral("maxAirflow"), QStringLiteral("maxPressure"), QStringLiteral("MStrut"),
        QStringLiteral("MTopRail"), QStringLiteral("MBottomRail"), QStringLiteral("MExtVentilation"),
        QStringLiteral("BG_Laufrad"), QStringLiteral("FWidth"), QStringLiteral("FHeight"), QStringLiteral("FLength"),
        QStringLiteral("FAirWidth"), QStringLiteral("FAirHeight"), QStringLiteral("FAirLength"),
        QStringLiteral("maxHorizontal"), QStringLiteral("maxVertikal"), QStringLiteral("maxOversize"),
        QStringLiteral("maxWidthOversize"), QStringLiteral("maxHeightOversize"), QStringLiteral("OffsetWidth"),
        QStringLiteral("OffsetHeight") };
    return names;
}

/// The search statement's select list narrowed to the fields the search reads. Over every column
/// of the four tables (Wide) a name can be missing, or stand for a column of another table than
/// its own name suggests (a name that two tables share comes back qualified); so each name is
/// looked up as a read would look it up in a statement over every column that returns no row,
/// and that column is selected under that name. Every read then finds the value it found before,
/// while the engine copies a third of the columns of every found type. Wide when a table or
/// column name cannot be written between brackets.
QString narrowSearchSelect(TWKADOQuery& Probe, const QString& Wide)
{
    const ClosingQuery closing(Probe);
    Probe.setSql(QStringLiteral("SELECT ") + Wide + searchFrom() + QStringLiteral("WHERE 0=1"));
    Probe.Open();
    const auto quotable = [](const QString& name) { return !name.isEmpty() && !name.contains(QLatin1Char(']')); };
    QStringList items;
    for (const QString& name : searchFieldNames()) {
        const int column = Probe.fieldIndex(name, fs::db::Query::Lookup::TableFallback);
        if (column < 0)
            continue; // the read gives its default, as it did over every column
        const QString& table = Probe.fieldTable(column);
        const QString& origin = Probe.fieldOrigin(column);
        if (!quotable(table) || !quotable(origin))
            return Wide;
        items.append(u'[' + table + QStringLiteral("].[") + origin + QStringLiteral("] AS [") + name + u']');
    }
    if (items.isEmpty())
        return Wide;
    return items.join(QStringLiteral(", ")) + u' ';
}

/// The duty terms of the search condition checked on rows read without them: a row passes when its
/// maxPressure (and, unless the grid layout decides, its maxAirflow) is at least the number the
/// engine makes of the term's literal, compared as the engine compares them.
struct TDutyFilter {
    int pressureColumn = -1;
    QVariant pressure;
    int flowColumn = -1; ///< -1 without the airflow term
    QVariant flow;

    bool Passes(const TWKADOQuery& q) const
    {
        const auto atLeast = [&q](int column, const QVariant& number) {
            const std::optional<int> order = q.compareStoredWithNumber(column, number);
            return order && *order >= 0;
        };
        return atLeast(pressureColumn, pressure) && (flowColumn < 0 || atLeast(flowColumn, flow));
    }
};

/// The literal of the duty terms under which every row with a number passes (the duty's own
/// literals must lie within kDutyLowest..kDutyHighest for that to hold).
const QString& allRowsLiteral()
{
    static const QString literal = QStringLiteral("-1E308");
    return literal;
}
constexpr double kDutyLowest = -1e300;
/// Whole numbers up to here are exact as doubles, so the engine's number of a literal is too.
constexpr double kDutyHighest = 1e15;

/// The engine's plan for a statement: each step as the index of its parent step (-1 for none) and
/// its text.
std::vector<std::pair<int, QString>> statementPlan(TWKADOQuery& q, const QString& Sql)
{
    const ClosingQuery closing(q);
    q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + Sql);
    q.Open();
    std::vector<std::pair<int, QString>> plan;
    std::vector<qint64> ids;
    for (; !q.eof(); q.next()) {
        const qint64 parent = q.toInt64(1).value_or(0);
        const auto at = std::find(ids.begin(), ids.end(), parent);
        plan.emplace_back(at == ids.end() ? -1 : int(at - ids.begin()), q.toText(3).value_or(QString()));
        ids.push_back(q.toInt64(0).value_or(-1));
    }
    return plan;
}

/// Opens the search statement with the duty terms' literals replaced by allRowsLiteral() and
/// returns the filter that leaves exactly the rows of DutySql, in the same order: when the
/// connection keeps results in a memo, the rows of every duty then come from one kept result.
/// That holds when the engine runs both statements by the same plan without sorting (so the rows
/// of DutySql are those of AllSql in their order, less the rows the terms drop) and the duty
/// columns have numeric affinity (so the filter compares as the engine does). Empty, with q
/// closed, when a condition does not hold; DutySql is then to be run as it is.
std::optional<TDutyFilter> openForDutyFilter(TWKADOQuery& q, const QString& AllSql, const QString& DutySql,
    const QString& PressureLiteral, const QString& FlowLiteral, bool WithFlow)
{
    const fs::db::Connection* connection = q.connection();
    if (!connection || !connection->usedResultMemo())
        return std::nullopt;
    const auto plan = statementPlan(q, AllSql);
    if (plan != statementPlan(q, DutySql))
        return std::nullopt;
    for (const auto& step : plan)
        if (step.second.contains(QLatin1String("TEMP B-TREE")))
            return std::nullopt;

    TDutyFilter filter;
    {
        const ClosingQuery closing(q);
        q.setSql(QStringLiteral("SELECT ") + PressureLiteral + QStringLiteral(", ") + FlowLiteral);
        q.Open();
        filter.pressure = q.toVariant(0);
        filter.flow = q.toVariant(1);
    }
    // A literal the engine did not take as a number would let no row pass: the statement decides.
    const auto number = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
    };
    if (!number(filter.pressure) || !number(filter.flow))
        return std::nullopt;
    q.setSql(AllSql);
    q.Open();
    const auto numericColumn = [&q](const QString& name) {
        const int column = q.fieldIndex(name);
        const fs::db::ColumnType type = column < 0 ? fs::db::ColumnType::Unknown : q.fieldType(column);
        return type == fs::db::ColumnType::Double ? column : -1;
    };
    filter.pressureColumn = numericColumn(QStringLiteral("maxPressure"));
    filter.flowColumn = WithFlow ? numericColumn(QStringLiteral("maxAirflow")) : -1;
    if (filter.pressureColumn < 0 || (WithFlow && filter.flowColumn < 0)) {
        q.close();
        return std::nullopt;
    }
    return filter;
}

} // namespace

QString TKesvan::SearchCondition()
{
    if (!SF_WhereStr.isEmpty())
        return SF_WhereStr;
    // Without a filter the search covers the whole released catalogue.
    TSearchFilter none;
    none.Clear();
    return BuildSearchWhere(none, SearchReleaseCode(fActiveCode)).value_or(QString());
}

void TKesvan::ClearSearchResult()
{
    // A search starts with an empty store of noise placements: it then holds the curves of the
    // types of this search only.
    fNoisePlacements.Clear();
    SearchResult->ClearData();
}

bool TKesvan::SearchFans(double vol, double dp, bool CheckSize, const std::function<void(TFanListItem&)>& Found)
{
    ClearSearchResult();
    fSearchError.clear();
    if (!ParseExcludedCats(fExcludedCats)) {
        fSearchError = QStringLiteral("Invalid category exclusion \"%1\"").arg(fExcludedCats);
        return false;
    }
    const QString where = SearchCondition();
    if (where.isEmpty())
        return false;

    // The duty of one fan in m³/h and Pa.
    const double reqVol = fTolerance.used ? fTolerance.minAF : vol;
    const double reqDp = fTolerance.used ? fTolerance.mindp : dp;
    const double flow = VolumeFlowToM3h(fUnitSystem, fVolFactor > 0.0 ? reqVol / fVolFactor : reqVol);
    const double pressure = PressureToPa(fUnitSystem, fPresFactor > 0.0 ? reqDp / fPresFactor : reqDp);
    // The whole duty in m³/h: a fan grid must deliver it with all its fans together.
    const double dutyFlow_m3h = VolumeFlowToM3h(fUnitSystem, vol);
    if (!std::isfinite(flow) || !std::isfinite(pressure) || !std::isfinite(dutyFlow_m3h)) {
        fSearchError = QStringLiteral("The duty is no finite number");
        return false;
    }
    const auto dutyTerms = [CheckSize](const QString& Pressure, const QString& Flow) {
        QString terms = QStringLiteral(" AND maxPressure>=") + Pressure;
        if (!CheckSize)
            terms += QStringLiteral(" AND maxAirflow>=") + Flow;
        return terms;
    };
    const QString pressureLiteral = FloatToDotStr(pressure);
    const QString flowLiteral = FloatToDotStr(flow);

    TWKConnScope conn(*KesvanDBCom);
    if (!conn.IsOpen()) {
        fSearchError = QStringLiteral("The catalogue could not be opened");
        return false;
    }
    const QString select = narrowSearchSelect(*TDQuery,
        BuildSelectFieldList(MyConnection(), QStringLiteral("Typdaten,Nenndaten,Kategorien,Platzbedarf")));
    const QString head = QStringLiteral("SELECT ") + select + searchFrom() + where;
    const QString order = QStringLiteral(" ORDER BY Typdaten.vtyp");
    const QString dutySql = head + dutyTerms(pressureLiteral, flowLiteral) + order;
    // A connection that keeps results (the selection pool's) reads the rows of every duty once and
    // filters them for each duty; otherwise the rows are read once, in order, one at a time, so that
    // the found types reach Found while the engine is still finding the others. The type-row query
    // reads whole results again after.
    const auto withinLiterals = [](double v) { return v >= kDutyLowest && v <= kDutyHighest; };
    std::optional<TDutyFilter> dutyFilter;
    if (withinLiterals(pressure) && (CheckSize || withinLiterals(flow)))
        dutyFilter = openForDutyFilter(*TDQuery, head + dutyTerms(allRowsLiteral(), allRowsLiteral()) + order,
            dutySql, pressureLiteral, flowLiteral, !CheckSize);
    std::optional<ForwardOnlyQuery> forwardOnly;
    if (!dutyFilter) {
        forwardOnly.emplace(*TDQuery);
        TDQuery->setSql(dutySql);
        TDQuery->Open();
    }

    const double freeW = LengthToMM(fGeoSystem, GFreeWidth);
    const double freeH = LengthToMM(fGeoSystem, GFreeHeight);
    const bool withSpace = CheckSize && GFreeWidth > 0.0 && GFreeHeight > 0.0;
    TWKADOQuery& q = *TDQuery;
    for (q.first(); !q.eof(); q.next()) {
        if (dutyFilter && !dutyFilter->Passes(q))
            continue;
        const int impeller = q.AsInteger(QStringLiteral("BG_Laufrad"), 0);
        const TCustFanGrid* custom = customEntry(CustFanGrids, impeller);
        if (withSpace) {
            if (fs::nearlyZero(q.AsDouble(QStringLiteral("FWidth"), 0.0))
                || fs::nearlyZero(q.AsDouble(QStringLiteral("FHeight"), 0.0)))
                continue;
            if (CustFanGrids.Count() > 0 && !custom)
                continue;
        }
        const int main = q.AsInteger(QStringLiteral("MainKategorie"), 0);
        const int sub = q.AsInteger(QStringLiteral("SubKategorie"), 0);
        const int serie = q.AsInteger(QStringLiteral("Serie_ID"), 0);
        if (!CategoryAllowed(main, sub, serie))
            continue;
        TFanListItem* fan = SearchResult->AddItem(nullptr);
        ReadSearchEntry(q, *fan);

        if (withSpace) {
            int hori = 0, vert = 0;
            const double width = fanSpace(fan->FAirSpaceWidth, fan->FmechanicalWidth, fan->FImpellerSize);
            const double height = fanSpace(fan->FAirSpaceHeight, fan->FmechanicalHeight, fan->FImpellerSize);
            if (GRLTCalculation) {
                const double s = impeller + impeller * GRLTFactor * 2.0;
                hori = floorCount(freeW, fan->FmechanicalWidth > s ? fan->FmechanicalWidth : s);
                vert = floorCount(freeH, fan->FmechanicalHeight > s ? fan->FmechanicalHeight : s);
            } else {
                hori = FanCountInSpace(fan->fmaxHorizontal, fan->FExtVentSize, 0.0, 0.0, fan->FStrut, width, freeW);
                vert = FanCountInSpace(
                    fan->fmaxVertical, 0.0, fan->FBottomRailSize, fan->FTopRailSize, 0.0, height, freeH);
            }
            if (custom) {
                if (custom->Hori > 0)
                    hori = custom->Hori;
                if (custom->Vert > 0)
                    vert = custom->Vert;
                if (custom->CheckMech) {
                    if (hori * fan->FmechanicalWidth > freeW)
                        hori = 0;
                    if (vert * fan->FmechanicalHeight > freeH)
                        vert = 0;
                }
            }
            fan->fmaxCount = hori * vert;
            if (fan->fmaxCount == 0 || dutyFlow_m3h > fan->fmaxCount * fan->fmaxAirflow) {
                SearchResult->Remove(fan);
                continue;
            }
            const double cellW = std::max(fan->FAirSpaceWidth, fan->FmechanicalWidth);
            const double cellH = std::max(fan->FAirSpaceHeight, fan->FmechanicalHeight);
            fan->fminWidth = (cellW + 2.0 * fan->FStrut) * hori;
            fan->fminHeight = vert * (fan->FBottomRailSize + cellH + fan->FTopRailSize);
            fan->fRaster = QStringLiteral("%1x%2").arg(hori).arg(vert);
            fan->fmaxWidth = fan->fminWidth;
            fan->fmaxHeight = fan->fminHeight;
            if (fan->IsRetrofit()) {
                fan->fmaxWidth += kRetrofitOversize_mm;
                fan->fmaxHeight += kRetrofitOversize_mm;
            }
            fan->CalcFactK4dpI(freeH, freeW);
        } else {
            const bool noWidth = fs::nearlyZero(fan->FmechanicalWidth);
            const bool noHeight = fs::nearlyZero(fan->FmechanicalHeight);
            fan->fminWidth = noWidth ? fan->FImpellerSize : fan->FmechanicalWidth;
            fan->fmaxWidth = fan->fminWidth * fFanCount;
            fan->fminHeight = noHeight ? fan->FImpellerSize : fan->FmechanicalHeight;
            fan->fmaxHeight = fan->fminHeight * fFanCount;
        }
        if (fExtMaxFanCount > 0 && fExtMaxFanCount < fan->fmaxCount)
            fan->fmaxCount = fExtMaxFanCount;
        if (fGeoSystem == gsinch) {
            for (double* mm : { &fan->fminWidth, &fan->fmaxWidth, &fan->fminHeight, &fan->fmaxHeight,
                     &fan->FmechanicalWidth, &fan->FmechanicalHeight, &fan->FmechanicalLength, &fan->FAirSpaceWidth,
                     &fan->FAirSpaceHeight, &fan->FAirSpaceLength })
                *mm = MMToInch(kInchDigits, *mm);
        }
        if (Found)
            Found(*fan);
    }
    return true;
}

void TKesvan::ReadSearchEntry(TWKADOQuery& q, TFanListItem& fan) const
{
    fan.FMainCat = q.AsInteger(QStringLiteral("MainKategorie"), 0);
    fan.FSubCat = q.AsInteger(QStringLiteral("SubKategorie"), 0);
    fan.FSerieID = q.AsInteger(QStringLiteral("Serie_ID"), 0);
    fan.FvTyp = q.AsString(QStringLiteral("Typdaten.vtyp"), QString());
    fan.FFrequency = q.AsString(QStringLiteral("Frequenz"), QString());
    fan.FMotorID = q.AsInteger(QStringLiteral("MotorID"), 0);
    fan.FERPState = q.AsInteger(QStringLiteral("ERP_Status"), 0);
    fan.FvTypAnzeige = q.AsString(QStringLiteral("vTypAnzeige"), QString());
    fan.FArchiv = q.AsBoolean(QStringLiteral("archiviert"), false);
    fan.FEx = q.AsBoolean(QStringLiteral("EX_Ventilator"), false);
    fan.FBeltDrive = q.AsBoolean(QStringLiteral("Riementrieb"), false);
    fan.FVoltage = q.AsString(QStringLiteral("Spg_Variante"), QString());
    fan.FSearchVoltage = q.AsString(QStringLiteral("SuchSpg"), QString());
    fan.FSerie = q.AsString(QStringLiteral("SerieName"), QString());
    fan.fPicFile = q.AsString(QStringLiteral("PicName"), QString());
    fan.FDisplayTyp = q.AsString(QStringLiteral("Typanzeige"), QString());
    fan.FMotortype = q.AsString(QStringLiteral("Motortyp"), QString());
    fan.FPhase = q.AsString(QStringLiteral("Phase"), QString());
    fan.FCodes = q.AsString(QStringLiteral("FreigabeCodes"), QString());
    fan.FShortDescription = q.AsString(QStringLiteral("KurzBeschreibung"), QString());
    fan.FDescription = q.AsString(QStringLiteral("Beschreibung"), QString());
    fan.fmaxAirflow = q.AsDouble(QStringLiteral("maxAirflow"), 0.0);
    fan.fmaxPressure = q.AsDouble(QStringLiteral("maxPressure"), 0.0);
    fan.FStrut = q.AsDouble(QStringLiteral("MStrut"), 0.0);
    fan.FTopRailSize = GuseTopRail ? q.AsDouble(QStringLiteral("MTopRail"), 0.0) : 0.0;
    fan.FBottomRailSize
        = GuseBottomRail || fan.GridType() == fgtIEC ? q.AsDouble(QStringLiteral("MBottomRail"), 0.0) : 0.0;
    fan.FExtVentSize = GuseExtVent ? q.AsDouble(QStringLiteral("MExtVentilation"), 0.0) : 0.0;
    fan.FImpellerSize = q.AsInteger(QStringLiteral("BG_Laufrad"), 0);
    fan.FmechanicalWidth = q.AsDouble(QStringLiteral("FWidth"), 0.0);
    fan.FmechanicalHeight = q.AsDouble(QStringLiteral("FHeight"), 0.0);
    fan.FmechanicalLength = q.AsDouble(QStringLiteral("FLength"), 0.0);
    fan.FAirSpaceWidth = q.AsDouble(QStringLiteral("FAirWidth"), 0.0);
    fan.FAirSpaceHeight = q.AsDouble(QStringLiteral("FAirHeight"), 0.0);
    fan.FAirSpaceLength = q.AsDouble(QStringLiteral("FAirLength"), 0.0);
    fan.fmaxHorizontal = q.AsInteger(QStringLiteral("maxHorizontal"), 0);
    fan.fmaxVertical = q.AsInteger(QStringLiteral("maxVertikal"), 0);
    fan.FmaxOversize = q.AsDouble(QStringLiteral("maxOversize"), 0.0);
    fan.FmaxOversizeWidth = q.AsDouble(QStringLiteral("maxWidthOversize"), 0.0);
    fan.FmaxOversizeHeight = q.AsDouble(QStringLiteral("maxHeightOversize"), 0.0);
    fan.FOffsetWidth = q.AsDouble(QStringLiteral("OffsetWidth"), 0.0);
    fan.FOffsetHeight = q.AsDouble(QStringLiteral("OffsetHeight"), 0.0);
    fan.fmaxCount = fan.fmaxHorizontal * fan.fmaxVertical;
}
