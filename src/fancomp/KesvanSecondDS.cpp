// TKesvan: the second data set of the loaded fan type (the connected type row).
#include "base/WKDBConn.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/Kesvan_Comp.h"

void TKesvan::ClearSecDataSet()
{
    TSecondDS& s = fSecDataSet;
    s.HasData = false;
    s.vTyp.clear();
    s.Frequenz.clear();
    s.MotorID = -1;
    s.vTypAnzeige.clear();
    s.TypAnzeige.clear();
    s.Spg_Variante.clear();
    s.archiviert = s.ExVentilator = s.ErPField = false;
    s.VentiAustritt = 0.0;
    s.Phase.clear();
    s.MotorTyp.clear();
    s.KurzBeschreibung.clear();
    s.Beschreibung.clear();
    s.PDFFile.clear();
    s.TypCode.clear();
    s.Betriebsanleitung.clear();
    s.MainCat = s.SubCat = s.SerieID = 0;
    s.Notification.clear();
    s.Notification_PDF.clear();
    s.Notification_Silent = false;
    s.Aufbauschema.clear();
    s.AufbauPDF.clear();
    s.ProduktInfo.clear();
    s.Riementrieb = false;
    s.Logo.clear();
    s.MainLWA.clear();
    s.LOGFact = 0.0;
    ClearSoundData(s.SoundAW);
    ClearSoundData(s.SoundNW);
    s.DLDaten->Clear();
    s.NomCurves->Clear();
    s.FixCurves->Clear();
    s.CurveIndex = 0;
    s.CurvePoints = 27;
    s.PointIndex = 0;
    // Nothing of an earlier fan type's second data set may stay behind a load without one.
    s.NominalData.Clear();
    s.LogScale = false;
}

void TKesvan::LoadSDSNominalData()
{
    ReadNominalData(*TDQuery, *this, fSecDataSet.NominalData);
}

void TKesvan::LoadSecondDataSet()
{
    TSecondDS& s = fSecDataSet;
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

void TKesvan::LoadSDSCurveData(const QString& /*LineKey*/, const QString& /*NoiseKey*/, const QString& /*AreaKey*/)
{
}
