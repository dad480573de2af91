// TKesvan: the second data set of the loaded fan type (the connected type row).
#include "base/WKDBConn.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"

using namespace Qt::Literals::StringLiterals;

// Reads from TDQuery's current row. LoadSecondDataSet calls it while the query stands on the
// connected type row, before closing it.
void TKesvan::LoadSDSNominalData()
{
    ReadNominalData(*TDQuery, *this, fSecDataSet->NominalData);
}

void TKesvan::LoadSecondDataSet()
{
    TSecondDS& s = *fSecDataSet;
    // Without all three keys nothing is read, and the record keeps whatever it held.
    if (s.vTyp.isEmpty() || s.Frequenz.isEmpty() || s.MotorID < 0)
        return;
    TWKADOQuery& q = *TDQuery;
    // The query is closed before ReadOnceQuery changes its reading mode and before the new
    // statement is set.
    q.close();
    // The connected type row is read while it is current.
    const ReadOnceQuery once(q);
    // The three placeholders take vTyp, Frequenz and MotorID in this order.
    q.setSql(TypeRowSql(MyConnection(), QStringLiteral(" WHERE vtyp=? AND Frequenz=? AND MotorID=?")));
    q.addBindValue(s.vTyp);
    q.addBindValue(s.Frequenz);
    q.addBindValue(s.MotorID);
    q.Open();
    q.first();
    // When no row matches, the record stays unchanged and the query is only closed.
    if (!q.eof()) {
        auto text = [&q](const QString& name) { return q.AsString(name, QString()); };
        auto flag = [&q](const QString& name) { return q.AsBoolean(name, false); };
        auto integer = [&q](const QString& name) { return q.AsInteger(name, 0); };
        s.HasData = true;
        // The three curve keys are copied into locals now, while the row is current. The curve
        // loaders run later, after the other values of the row have been read.
        const QString lineKey = text(u"LineField"_s);
        const QString noiseKey = text(u"NoiseData"_s);
        const QString areaKey = text(u"DefinedArea"_s);
        s.vTypAnzeige = text(u"vTypAnzeige"_s);
        s.TypAnzeige = text(u"Typanzeige"_s);
        s.Spg_Variante = text(u"Spg_Variante"_s);
        s.archiviert = flag(u"archiviert"_s);
        s.ExVentilator = flag(u"EX_Ventilator"_s);
        s.ErPField = flag(u"ErPField"_s);
        s.VentiAustritt = q.AsDouble(QStringLiteral("VentiAustritt"), 0.0);
        s.Phase = text(u"Phase"_s);
        s.MotorTyp = text(u"MotorTyp"_s);
        s.KurzBeschreibung = text(u"KurzBeschreibung"_s);
        s.Beschreibung = text(u"Beschreibung"_s);
        s.PDFFile = text(u"PDFFile"_s);
        s.TypCode = text(u"TypCode"_s);
        s.Betriebsanleitung = text(u"Betriebsanleitung"_s);
        s.MainCat = integer(u"MainKategorie"_s);
        s.SubCat = integer(u"SubKategorie"_s);
        s.SerieID = integer(u"Serie_ID"_s);
        s.Notification = text(u"Notification"_s);
        s.Notification_PDF = text(u"Notification_PDF"_s);
        s.Notification_Silent = flag(u"Notification_Silent"_s);
        s.Aufbauschema = text(u"Aufbauschema"_s);
        s.AufbauPDF = text(u"AufbauPDF"_s);
        s.ProduktInfo = text(u"ProduktInfo"_s);
        s.Riementrieb = flag(u"Riementrieb"_s);
        s.Logo = text(u"LogoFile"_s);
        // Nominal data come from the same row, so this runs before the query is closed.
        LoadSDSNominalData();
        LoadSDSCurveData(lineKey, noiseKey, areaKey);
    }
    // The closing ReadOnceQuery then returns the query to its earlier reading mode when it goes
    // out of scope.
    q.close();
}

void TKesvan::LoadSDSCurveData(const QString& LineKey, const QString& NoiseKey, const QString& AreaKey)
{
    // The sound data are placed on the curves: the curves come first.
    LoadSDSDLDaten(LineKey);
    // For an IEC set the line field is scaled from DLDaten, which LoadSDSDLDaten has just filled.
    // Swapping these two calls would leave that set without a curve.
    LoadSDSLineField(LineKey);
    LoadSDSNoiseData(NoiseKey);
    LoadSDSDefinedArea(AreaKey);
}

void TKesvan::LoadSDSDefinedArea(const QString& Key)
{
    // Loads into the set's own DefinedAreas, found by AreaKey.
    LoadDefinedAreas(*fSecDataSet->DefinedAreas, Key);
}
