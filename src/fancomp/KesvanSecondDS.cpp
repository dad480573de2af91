// TKesvan: the second data set of the loaded fan type (the connected type row).
#include "base/WKDBConn.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/Kesvan_Comp.h"

void TKesvan::LoadSDSNominalData()
{
    ReadNominalData(*TDQuery, *this, fSecDataSet->NominalData);
}

void TKesvan::LoadSecondDataSet()
{
    TSecondDS& s = *fSecDataSet;
    if (s.vTyp.isEmpty() || s.Frequenz.isEmpty() || s.MotorID < 0)
        return;
    TWKADOQuery& q = *TDQuery;
    q.close();
    q.setSql(TypeRowSql(MyConnection(),
        QStringLiteral(" WHERE vtyp=") + QuoteForProvider(s.vTyp, Provider()) + QStringLiteral(" AND Frequenz=")
            + QuoteForProvider(s.Frequenz, Provider()) + QStringLiteral(" AND MotorID=%1").arg(s.MotorID)));
    q.Open();
    q.first();
    if (!q.eof()) {
        auto text = [&q](const char* name) { return q.AsString(QString::fromUtf8(name), QString()); };
        auto flag = [&q](const char* name) { return q.AsBoolean(QString::fromUtf8(name), false); };
        auto integer = [&q](const char* name) { return q.AsInteger(QString::fromUtf8(name), 0); };
        s.HasData = true;
        const QString lineKey = text("LineField");
        const QString noiseKey = text("NoiseData");
        const QString areaKey = text("DefinedArea");
        s.vTypAnzeige = text("vTypAnzeige");
        s.TypAnzeige = text("Typanzeige");
        s.Spg_Variante = text("Spg_Variante");
        s.archiviert = flag("archiviert");
        s.ExVentilator = flag("EX_Ventilator");
        s.ErPField = flag("ErPField");
        s.VentiAustritt = q.AsDouble(QStringLiteral("VentiAustritt"), 0.0);
        s.Phase = text("Phase");
        s.MotorTyp = text("MotorTyp");
        s.KurzBeschreibung = text("KurzBeschreibung");
        s.Beschreibung = text("Beschreibung");
        s.PDFFile = text("PDFFile");
        s.TypCode = text("TypCode");
        s.Betriebsanleitung = text("Betriebsanleitung");
        s.MainCat = integer("MainKategorie");
        s.SubCat = integer("SubKategorie");
        s.SerieID = integer("Serie_ID");
        s.Notification = text("Notification");
        s.Notification_PDF = text("Notification_PDF");
        s.Notification_Silent = flag("Notification_Silent");
        s.Aufbauschema = text("Aufbauschema");
        s.AufbauPDF = text("AufbauPDF");
        s.ProduktInfo = text("ProduktInfo");
        s.Riementrieb = flag("Riementrieb");
        s.Logo = text("LogoFile");
        LoadSDSNominalData();
        LoadSDSCurveData(lineKey, noiseKey, areaKey);
    }
    q.close();
}

void TKesvan::LoadSDSCurveData(const QString& LineKey, const QString& NoiseKey, const QString& AreaKey)
{
    // The sound data are placed on the curves: the curves come first.
    LoadSDSDLDaten(LineKey);
    LoadSDSLineField(LineKey);
    LoadSDSNoiseData(NoiseKey);
    LoadSDSDefinedArea(AreaKey);
}

void TKesvan::LoadSDSDefinedArea(const QString& Key)
{
    LoadDefinedAreas(*fSecDataSet->DefinedAreas, Key);
}
