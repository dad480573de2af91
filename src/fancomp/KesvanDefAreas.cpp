// TKesvan: loading the fan type's defined areas and testing a duty against them.
#include "base/WKADOScopes.h"
#include "fancomp/HeadsAndPoints.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"

#include <utility>

void TKesvan::LoadDefinedArea()
{
    LoadDefinedAreas(*fDefinedAreas, fDefAreaKey);
}

void TKesvan::LoadDefinedAreas(TDefAreas& Areas, const QString& Key)
{
    Areas.ClearData();
    if (Key.isEmpty())
        return;
    // The queries are closed before the connection is given back as it was found.
    const TWKConnScope conn(*KesvanDBCom);
    const ClosingQuery closingPoints(*PointsQuery);
    const ClosingQuery closingHeads(*ADOTemp);

    // An area's head and its points are read by two statements and paired by the area's number;
    // the areas come in that number's order, each with its points by "PointID", and a head
    // without points gives no area. The key is quoted with its quote character doubled, so no
    // catalogue key can end the literal.
    TWKADOQuery& q = *ADOTemp;
    TWKADOQuery& p = *PointsQuery;
    q.close();
    p.close();
    fs::catalogue::TKeyedPoints<std::pair<double, double>> points;
    bool pointKeys = false;
    {
        // The points are read once, in order; their fields are found once for all of them.
        const ReadOnceQuery once(p);
        p.setSql(QStringLiteral("SELECT Def_BereichePkte.* FROM Def_BereichePkte WHERE FKennung=") + p.QuotedStr(Key)
            + QStringLiteral(" ORDER BY FNo, PointID"));
        p.Open();
        const TFieldAt airflow(p, QStringLiteral("Airflow")), pressure(p, QStringLiteral("Pressure"));
        // Each point as the catalogue holds it (flow, pressure); AddDefinedAreaPoint converts it.
        pointKeys = points.Read(p, QStringLiteral("FNo"), [&](TWKADOQuery& row) {
            return std::pair<double, double>{ airflow.Double(row, 0.0), pressure.Double(row, 0.0) };
        });
        p.close();
    }
    q.setSql(QStringLiteral("SELECT Def_Bereiche.* FROM Def_Bereiche WHERE Kennung=") + q.QuotedStr(Key)
        + QStringLiteral(" ORDER BY FieldNo"));
    q.Open();
    if (!pointKeys || !fs::catalogue::HeadKeysPairable(q, QStringLiteral("FieldNo"))) {
        // Heads that share a number, or numbers that are no whole numbers: the statement over
        // both tables pairs them.
        q.close();
        LoadJoinedDefinedAreas(Areas, Key);
        return;
    }
    const int fieldNoColumn = q.fieldIndex(QStringLiteral("FieldNo"));
    for (q.first(); !q.eof(); q.next()) {
        const std::optional<qint32> fieldNo = fs::catalogue::HeadKey(q, fieldNoColumn);
        if (!fieldNo)
            continue;
        const auto [first, last] = points.Of(*fieldNo);
        if (first == last)
            continue;
        TDefArea& area = StartDefinedArea(Areas, q);
        for (auto point = first; point != last; ++point)
            AddDefinedAreaPoint(area, point->second.first, point->second.second);
    }
}

void TKesvan::LoadJoinedDefinedAreas(TDefAreas& Areas, const QString& Key)
{
    TWKADOQuery& q = *ADOTemp;
    q.close();
    q.setSql(QStringLiteral("SELECT Def_Bereiche.*, Def_BereichePkte.* FROM Def_Bereiche INNER JOIN Def_BereichePkte "
                            "ON (Def_Bereiche.FieldNo = Def_BereichePkte.FNo) AND (Def_Bereiche.Kennung = "
                            "Def_BereichePkte.FKennung) WHERE Kennung=")
        + q.QuotedStr(Key) + QStringLiteral(" ORDER BY FieldNo, PointID"));
    q.Open();
    TDefArea* area = nullptr;
    for (q.first(); !q.eof(); q.next()) {
        const int fieldNo = q.AsInteger(QStringLiteral("FieldNo"), 0);
        if (area == nullptr || area->FieldNo != fieldNo)
            area = &StartDefinedArea(Areas, q);
        AddDefinedAreaPoint(
            *area, q.AsDouble(QStringLiteral("Airflow"), 0.0), q.AsDouble(QStringLiteral("Pressure"), 0.0));
    }
}

TDefArea& TKesvan::StartDefinedArea(TDefAreas& Areas, TWKADOQuery& q) const
{
    TDefArea* area = Areas.AddItem();
    area->FieldNo = q.AsInteger(QStringLiteral("FieldNo"), 0);
    area->Variante = q.AsString(QStringLiteral("Variante"), QString());
    area->Definition = q.AsString(QStringLiteral("FieldDef"), QString());
    area->FieldColor = q.AsInteger(QStringLiteral("FieldColor"), 0);
    area->FieldTyp = q.AsString(QStringLiteral("FieldTyp"), QString());
    area->FieldDensity = q.AsDouble(QStringLiteral("FieldDensity"), 0.0);
    area->FieldLabel = q.AsString(QStringLiteral("FieldLabel"), QString());
    area->LabelSize = q.AsInteger(QStringLiteral("LabelSize"), 0);
    if (area->LabelSize == 0)
        area->LabelSize = TDefArea::kDefaultLabelSize;
    area->LabelColor = q.AsInteger(QStringLiteral("LabelColor"), 0);
    area->LabelStyle = q.AsInteger(QStringLiteral("LabelStyle"), 0);
    area->LabelVol = VolToUnit(q.AsDouble(QStringLiteral("LabelVol"), 0.0) * fVolFactor);
    // The label's pressure is scaled to the density like the area's points, so that the label
    // stays with its area when the density changes.
    area->LabelDP = DensityScale(area->FieldDensity, DpToUnit(q.AsDouble(QStringLiteral("Labeldp"), 0.0) * fPresFactor));
    area->Info.clear();
    return *area;
}

void TKesvan::AddDefinedAreaPoint(TDefArea& Area, double Airflow, double Pressure) const
{
    // Catalogue points are m³/h and Pa of one fan at the area's density.
    TDefPoint p;
    p.vol = VolToUnit(Airflow * fVolFactor);
    p.dp = DensityScale(Area.FieldDensity, DpToUnit(Pressure * fPresFactor));
    Area.Points.push_back(p);
}

bool TKesvan::CheckDefAreas(double vol, double dp, bool OnlyBP) const
{
    return fDefinedAreas->CheckOP(vol, dp, fUnitSystem, OnlyBP);
}
