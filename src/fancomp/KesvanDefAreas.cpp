// TKesvan: loading the fan type's defined areas and testing a duty against them.
#include "fancomp/Kesvan_Comp.h"

void TKesvan::LoadDefinedArea()
{
    LoadDefinedAreas(*fDefinedAreas, fDefAreaKey);
}

void TKesvan::LoadDefinedAreas(TDefAreas& Areas, const QString& Key)
{
    Areas.ClearData();
    if (Key.isEmpty())
        return;
    const TDBConnState state = KesvanDBCom->StartConn2();
    struct Restore {
        TWKADOCom& com;
        TWKADOQuery& q;
        TDBConnState state;
        ~Restore()
        {
            q.close();
            com.StopConn(state);
        }
    } restore{ *KesvanDBCom, *ADOTemp, state };

    TWKADOQuery& q = *ADOTemp;
    q.close();
    // The key is quoted with its quote character doubled, so no catalogue key can end the literal.
    q.setSql(QStringLiteral("SELECT Def_Bereiche.*, Def_BereichePkte.* FROM Def_Bereiche INNER JOIN Def_BereichePkte "
                            "ON (Def_Bereiche.FieldNo = Def_BereichePkte.FNo) AND (Def_Bereiche.Kennung = "
                            "Def_BereichePkte.FKennung) WHERE Kennung=")
        + q.QuotedStr(Key) + QStringLiteral(" ORDER BY FieldNo, PointID"));
    q.Open();

    TDefArea* area = nullptr;
    for (q.first(); !q.eof(); q.next()) {
        const int fieldNo = q.AsInteger(QStringLiteral("FieldNo"), 0);
        if (area == nullptr || area->FieldNo != fieldNo) {
            area = Areas.AddItem();
            area->FieldNo = fieldNo;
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
            area->LabelDP = DpToUnit(q.AsDouble(QStringLiteral("Labeldp"), 0.0) * fPresFactor);
            area->Info.clear();
        }
        // Catalogue points are m³/h and Pa of one fan at the area's density.
        TDefPoint p;
        p.vol = VolToUnit(q.AsDouble(QStringLiteral("Airflow"), 0.0) * fVolFactor);
        p.dp = DensityScale(area->FieldDensity, DpToUnit(q.AsDouble(QStringLiteral("Pressure"), 0.0) * fPresFactor));
        area->Points.push_back(p);
    }
}

bool TKesvan::CheckDefAreas(double vol, double dp, bool OnlyBP) const
{
    return fDefinedAreas->CheckOP(vol, dp, fUnitSystem, OnlyBP);
}
