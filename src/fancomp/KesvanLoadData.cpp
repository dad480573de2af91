// TKesvan: loading one fan type from the catalogue (type row, nominal data, NCC values,
// dimensionless data, additional files, variants, curves, noise, defined areas, standard
// operating points, second data set) and the air-curtain data of a variant.
//
// Values go into SQL through the provider quoting, which doubles the quote character inside a
// value; numbers are formatted by the program.
#include "base/WKADOScopes.h"
#include "base/WKDBConn.h"
#include "base/WKNumbers.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/ReadSnapshot.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <exception>
#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

/// Runs Reset when a database error leaves the load early, so that a failed load leaves no
/// half-loaded fan type behind (the error itself goes on to the caller).
class ResetOnError {
public:
    explicit ResetOnError(std::function<void()> Reset)
        : m_reset(std::move(Reset))
        , m_exceptions(std::uncaught_exceptions())
    {
    }
    ~ResetOnError()
    {
        if (std::uncaught_exceptions() > m_exceptions)
            m_reset();
    }
    ResetOnError(const ResetOnError&) = delete;
    ResetOnError& operator=(const ResetOnError&) = delete;

private:
    std::function<void()> m_reset;
    int m_exceptions;
};

/// Why the holder's catalogue cannot be opened: the file that is not there, or the engine's own
/// message, which names the file (or the provider) and the cause but never the password.
QString ConnectionFailure(const TWKADOCom& Com)
{
    const TDBConn& c = Com.DBConn();
    if (fs::db::providerKind(c.Provider) == fs::db::ProviderKind::Access) {
        const QString path = c.Source + c.Catalog;
        const bool exists = c.Catalog.isEmpty() ? QFileInfo(c.Source).isDir() : QFileInfo(path).isFile();
        if (!exists)
            return QStringLiteral("Catalogue file \"%1\" not found").arg(path);
    }
    // Open once more on a connection of its own to learn the cause the holder does not keep.
    fs::db::Connection probe;
    probe.setConnectionString(Com.ADOConnection()->connectionString());
    probe.setMode(Com.ADOConnection()->mode());
    try {
        probe.open(c.UserName, c.Password);
    } catch (const fs::db::Error& e) {
        return e.message();
    }
    return QStringLiteral("The catalogue could not be opened");
}

} // namespace

QString TypeRowSql(TADOConnection* Connection, const QString& Condition)
{
    return QStringLiteral("SELECT ") + BuildSelectFieldList(Connection, QStringLiteral("Typdaten,Nenndaten,Kategorien"))
        + QStringLiteral(" FROM (Typdaten INNER JOIN Nenndaten ON Typdaten.NomData = Nenndaten.Kennung) "
                         "INNER JOIN Kategorien ON (Typdaten.Serie_ID = Kategorien.SerieID) AND "
                         "(Typdaten.SubKategorie = Kategorien.SubCat) AND (Typdaten.MainKategorie = Kategorien.MainCat) ")
        + Condition;
}

void ReadNominalData(TWKADOQuery& q, const TKesvan& K, TNominalData& nd)
{
    auto text = [&q](const QString& name) { return q.AsString(name, QString()); };
    auto num = [&q](const QString& name) { return q.AsDouble(name, 0.0); };
    auto minTemp = [&q](const QString& name) {
        // An empty text (or NULL) means no minimum temperature; "0" is 0 °C.
        const QString t = q.AsString(name, QString()).trimmed();
        return t.isEmpty() ? kNoValue : TextToFloatDef(t, kNoValue);
    };
    auto sig3 = [](double x) { return RoundToSignificant(3, 0, x); };

    nd.U = text(u"NennSpg1"_s);
    nd.U2 = text(u"NennSpg2"_s);
    nd.f = text(u"NennFreq1"_s);
    nd.f2 = text(u"NennFreq2"_s);
    nd.I1 = num(u"NennStrom1"_s);
    nd.I2 = num(u"NennStrom2"_s);
    nd.P1 = num(u"NennLeist1"_s);
    nd.P2 = num(u"NennLeist2"_s);
    nd.N1 = num(u"NennDreh1"_s);
    nd.N2 = num(u"NennDreh2"_s);
    nd.FMT1 = num(u"NennTemp1"_s);
    nd.FMT2 = num(u"NennTemp2"_s);
    nd.VoltAtI1 = text(u"VoltAtIN1"_s);
    nd.VoltAtI2 = text(u"VoltAtIN2"_s);
    nd.minT1 = minTemp(u"MinTemp1"_s);
    nd.minT2 = minTemp(u"MinTemp2"_s);
    nd.C = num(u"Kondensator1"_s);
    nd.C2 = num(u"Kondensator2"_s);
    nd.dpst1 = sig3(K.DpToUnit(num(u"minPressure1"_s)));
    nd.dpst2 = sig3(K.DpToUnit(num(u"minPressure2"_s)));
    nd.KFactor = num(u"KFactor"_s);
    nd.IP = text(u"Schutzart"_s);
    nd.VoltAtNC.clear();
    nd.dI = num(u"DeltaStrom"_s);
    nd.IA_Fact = num(u"IA_IN"_s);
    nd.Comments = text(u"Kommentar"_s);

    TERP& erp = nd.ERP;
    erp.Typ = q.AsInteger(QStringLiteral("ERP_Type"), 0);
    erp.AirFlow = K.VolToUnit(num(u"ERP_air_flow"_s));
    const double dyn = K.DynPressure(erp.AirFlow);
    const double pressure = sig3(K.DpToUnit(num(u"ERP_pres_increase"_s)));
    if (erp.Typ == 2 || erp.Typ == 4 || erp.Typ == 7) {
        erp.PressureTot = pressure;
        erp.PressureStat = sig3(pressure - dyn);
    } else {
        erp.PressureStat = pressure;
        erp.PressureTot = sig3(pressure + dyn);
    }
    erp.rpm = q.AsInteger(QStringLiteral("ERP_speed"), 0);
    erp.Grade_N = q.AsInteger(QStringLiteral("ERP_grade_n"), 0);
    erp.eta = num(u"ERP_overall_eff"_s);
    erp.InputPower = num(u"ERP_power_input"_s);
    erp.State = q.AsInteger(QStringLiteral("ERP_Status"), 0);
    erp.Lot11 = num(u"ERP_eff_Lot11"_s);
    erp.Lot11PDF = text(u"ERP_Lot11_PDF"_s);
    erp.Velocity = K.OutletVelocity(erp.AirFlow);

    nd.maxT = num(u"max_tR"_s);
    nd.maxTdRate = num(u"max_tR_derate"_s);
    nd.Density = num(u"Dichte"_s);
    nd.EffClass = text(u"Eff_Klasse"_s);
    const int control = q.AsInteger(QStringLiteral("ControlType"), 0);
    nd.ControlTyp = control >= ctUnknown && control <= ctFUFreq ? TControlType(control) : ctUnknown;
    nd.ECminControl = num(u"ECminControl"_s);
    nd.ECmaxControl = num(u"ECmaxControl"_s);
    nd.ECNomSpeed = num(u"ECNomSpeed"_s);
    // EC fans are controlled by a voltage signal, 0-9.5 V unless the catalogue says otherwise.
    if (K.MotorTyp() == QStringLiteral("EC")) {
        nd.ControlTyp = ctConVolt;
        if (fs::exactlyEqual(nd.ECmaxControl, 0.0))
            nd.ECmaxControl = kECDefaultMaxControl;
    }
}

void TKesvan::LoadGlobalNominalData()
{
    ReadNominalData(*TDQuery, *this, gNominalData);
}

void TKesvan::LoadNCCValues()
{
    FreeNCCValues(fNCCValues);
    fNCCValues = KeptOrRead(fKeptTables ? &fKeptTables->ncc : nullptr, int(fNCCType), [this] {
        TNCCValues rows;
        ADOTemp->close();
        const ReadOnceQuery once(*ADOTemp);
        ADOTemp->setSql(
            QStringLiteral("SELECT * FROM NCC_Values WHERE NCC_Type=%1 ORDER BY minPower DESC").arg(int(fNCCType)));
        ADOTemp->Open();
        for (ADOTemp->first(); !ADOTemp->eof(); ADOTemp->next()) {
            TNCCValue v;
            v.minPower = ADOTemp->AsDouble(QStringLiteral("minPower"), 0.0);
            v.N = ADOTemp->AsDouble(QStringLiteral("N"), 0.0);
            v.A = ADOTemp->AsDouble(QStringLiteral("A"), 0.0);
            v.B = ADOTemp->AsDouble(QStringLiteral("B"), 0.0);
            v.X = ADOTemp->AsDouble(QStringLiteral("X"), 0.0);
            rows.push_back(v);
        }
        ADOTemp->close();
        return rows;
    });
}

void TKesvan::ReadTypeRow()
{
    TWKADOQuery& q = *TDQuery;
    auto text = [&q](const QString& name) { return q.AsString(name, QString()); };
    auto flag = [&q](const QString& name, bool def = false) { return q.AsBoolean(name, def); };
    auto integer = [&q](const QString& name, int def = 0) { return q.AsInteger(name, def); };

    fLineKey = text(u"LineField"_s);
    fDefAreaKey = text(u"DefinedArea"_s);
    fNoiseKey = text(u"NoiseData"_s);
    fvTyp = text(u"vTyp"_s);
    fFrequenz = text(u"Frequenz"_s);
    SetMotorID(integer(u"MotorID"_s));
    fvTypAnzeige = text(u"vTypAnzeige"_s);
    fTypAnzeige = text(u"Typanzeige"_s);
    fSpg_Variante = text(u"Spg_Variante"_s);
    farchiviert = flag(u"archiviert"_s);
    fExVentilator = flag(u"EX_Ventilator"_s);
    fErPField = flag(u"ErPField"_s);
    fVentiAustritt = q.AsDouble(QStringLiteral("VentiAustritt"), 0.0);
    fPhase = text(u"Phase"_s);
    fMotorTyp = text(u"MotorTyp"_s);
    fKurzBeschreibung = text(u"KurzBeschreibung"_s);
    fBeschreibung = text(u"Beschreibung"_s);
    fPDFFile = text(u"PDFFile"_s);
    fTypCode = text(u"TypCode"_s);
    fBetriebsanleitung = text(u"Betriebsanleitung"_s);
    fKonformitaet = text(u"KE_PDF"_s);
    fMainCat = integer(u"MainKategorie"_s);
    fSubCat = integer(u"SubKategorie"_s);
    fSerieID = integer(u"Serie_ID"_s);
    fSerieName = text(u"SerieName"_s);
    fNotification = text(u"Notification"_s);
    fNotification_PDF = text(u"Notification_PDF"_s);
    fNotification_Silent = flag(u"Notification_Silent"_s);
    fAufbauschema = text(u"Aufbauschema"_s);
    fAufbauPDF = text(u"AufbauPDF"_s);
    fProduktInfo = text(u"ProduktInfo"_s);
    fRiementrieb = flag(u"Riementrieb"_s);
    if (fRiementrieb && fDataPrefix.isEmpty())
        fDataPrefix = QStringLiteral("LG90");
    fLogo = text(u"LogoFile"_s);
    fShowLineField = flag(u"ShowLF"_s, true);
    fShowTecData = flag(u"ShowTD"_s, true);
    fSecDataSet->vTyp = text(u"Connect_vTyp"_s);
    fSecDataSet->Frequenz = text(u"Connect_Frequenz"_s);
    fSecDataSet->MotorID = integer(u"Connect_MotorID"_s, -1);
    const int ncc = integer(u"NCC_Type"_s);
    fNCCType = ncc >= nctNR && ncc <= nctForwardBD ? TNCCType(ncc) : nctNR;
}

void TKesvan::RunTypeLoad(const QString& Condition, const QVariantList& Values, const QString& NotFound, const std::function<void()>& ReadRow)
{
    Clear();
    // Clear keeps the series name and the sound type and law; none of the fan type loaded before
    // may show with this one (a type without noise data has none of its own).
    const auto forgetType = [this] {
        fSerieName.clear();
        fMainLWA.clear();
        fLOGFact = 0.0;
    };
    forgetType();
    fLoadError.clear();
    // The connection is left as the load found it, also when a database error leaves the load
    // early; closing one the load opened closes the article query on it as well.
    const TWKConnScope conn(*KesvanDBCom);
    const bool wasOpen = conn.State() == dcsExists;
    const ResetOnError reset([this, &forgetType] {
        Clear();
        forgetType();
    });
    if (!conn.IsOpen()) {
        fLoadError = ConnectionFailure(*KesvanDBCom);
        return;
    }
    // The article query on a connection opened here; an article table that cannot be read throws.
    if (!wasOpen)
        StartKesvanConn();
    // A connection the load finds open is kept between loads and serves many of them: from now on
    // it reads the catalogue through a file map, which spares the copy of every page its cache
    // has dropped since. (The threads of a selection search decide this for themselves.)
    if (wasOpen && !fCheckOnly)
        MyConnection()->mapFileForReading();
    // One read transaction for the many statements of the load.
    const fs::db::ReadSnapshot snapshot(MyConnection());
    // Within that transaction the catalogue does not change: the rows that several variants read
    // by the same key (ErP rating rows, a motor's heating factors and documents) are read once
    // for the whole load, unless the caller keeps them for many loads already.
    const bool keepForLoad = !fKeptTables;
    if (keepForLoad)
        fKeptTables = std::make_unique<TKeptTables>();
    const auto dropKept = qScopeGuard([this, keepForLoad] {
        if (keepForLoad)
            fKeptTables.reset();
    });
    if (!ArtQuery->isOpen())
        ArtQuery->Open();

    {
        // The type row is read while it is current, and closed before the second data set.
        TDQuery->close();
        const ReadOnceQuery once(*TDQuery);
        TDQuery->setSql(TypeRowSql(MyConnection(), Condition));
        for (const QVariant& v : Values)
            TDQuery->addBindValue(v);
        TDQuery->Open();
        TDQuery->first();
        if (!TDQuery->eof()) {
            fDataLoaded = true;
            ReadRow();
        } else {
            fLoadError = NotFound;
        }
        TDQuery->close();
    }
    if (!fLoadForCheck)
        LoadSecondDataSet();
}

void TKesvan::LoadData(const QString& vTyp, const QString& vFreq, int MotID)
{
    // The keys are bound values: the statement text is the same for every fan type.
    QString condition = QStringLiteral(" WHERE vtyp=? AND ");
    QVariantList values{vTyp};
    if (!vFreq.isEmpty()) {
        condition += QStringLiteral("Frequenz=? AND ");
        values.append(vFreq);
    }
    condition += QStringLiteral("MotorID=?");
    values.append(MotID);
    const QString notFound = QStringLiteral("Fan type \"%1\" (frequency \"%2\", motor %3) not found in the catalogue")
                                 .arg(vTyp, vFreq, QString::number(MotID));
    RunTypeLoad(condition, values, notFound, [this] {
        ReadTypeRow();
        LoadNCCValues();
        LoadGlobalNominalData();
        LoadTypeData();
    });
}

void TKesvan::LoadTLSData(TWKADOQuery& Query, bool OnlyVariants, TVariante& Variant)
{
    if (Variant.TLSType.isEmpty() || OnlyVariants)
        return;
    Query.close();
    Query.setSql(QStringLiteral("SELECT ") + BuildSelectFieldList(Query.connection(), QStringLiteral("TLS_TechData,TLS_Steps"))
        + QStringLiteral("FROM TLS_TechData INNER JOIN TLS_Steps ON TLS_TechData.Typ = TLS_Steps.Typ WHERE TLS_TechData.Typ=")
        + QuoteForConnection(Variant.TLSType, Query.connection()) + QStringLiteral(" ORDER BY Step"));
    Query.Open();
    // A query without a holder stays closed when its statement fails: that reads as no data.
    if (Query.isOpen())
        Query.first();
    TTLSData& tls = Variant.TLSDaten;
    // The steps are replaced: a variant loaded again does not collect them twice.
    tls.TSteps.clear();
    if (!Query.eof()) {
        auto text = [&Query](const QString& name) { return Query.AsString(name, QString()); };
        auto num = [&Query](const QString& name) { return Query.AsDouble(name, 0.0); };
        auto flag = [&Query](const QString& name) { return Query.AsBoolean(name, false); };
        tls.Voltage = text(u"Voltage"_s);
        tls.Frequency = text(u"Frequency"_s);
        tls.NoiseDistance = num(u"NoiseDistance"_s);
        tls.Fan_Power = num(u"Fan_Power"_s);
        tls.Fan_Current = num(u"Fan_Current"_s);
        tls.DataType = Query.AsInteger(QStringLiteral("DataType"), 0);
        tls.Heat_Conn = text(u"Heat_Conn"_s);
        tls.InletTemp = text(u"InletTemp"_s);
        tls.PreTemp = text(u"PreTemp"_s);
        tls.RetTemp = text(u"ReturnTemp"_s);
        tls.Horizontal = flag(u"Horizontal"_s);
        tls.Vertical = flag(u"Vertical"_s);
        tls.RevDoor = flag(u"RevDoor"_s);
        tls.min_MountingHeight = num(u"min_MountingHeight"_s);
        tls.max_MountingHeight = num(u"max_MountingHeight"_s);
        tls.max_Length = num(u"max_Length"_s);
        tls.max_OutletHeight = num(u"max_OutletHeight"_s);
        tls.Length = num(u"Length"_s);
        for (; !Query.eof(); Query.next()) {
            TTLSStep step;
            step.Step = Query.AsInteger(QStringLiteral("Step"), 0);
            step.Airflow = num(u"Airflow"_s);
            step.Noise = num(u"NoisePressure"_s);
            step.HeatPower = text(u"HeatPower"_s);
            step.DataSet1 = text(u"DataSet1"_s);
            step.DataSet2 = text(u"DataSet2"_s);
            step.DataSet3 = text(u"DataSet3"_s);
            tls.TSteps.push_back(step);
        }
    }
    Query.close();
}

void TKesvan::LoadAddFiles()
{
    // The documents of "ZusatzDL" come before those of "ZusatzDL2"; each is a key of "Add_Files"
    // or one document written out as "FileType;FileName;Folder;Title".
    const QString first = TDQuery->AsString(QStringLiteral("ZusatzDL"), QString());
    const QString second = TDQuery->AsString(QStringLiteral("ZusatzDL2"), QString());
    AddFilesOfValue(AddFileList, *ADOTemp, QStringLiteral("Add_Files"), first);
    AddFilesOfValue(AddFileList, *ADOTemp, QStringLiteral("Add_Files"), second);
}

void TKesvan::LoadTypeData()
{
    LoadDLDaten();
    if (!fLoadForCheck)
        LoadAddFiles();
    if (fCheckDuty && HitsDecidedByCurves(*fCheckDuty->fan)) {
        // The duty's point first, on the curves and areas alone (CheckFans computes it the same
        // way before it looks at any variant); the variants and sound data only when it is reached.
        // The variants copy the type's nominal data as the usual order (variants before curves)
        // gives it to them, without the nominal voltage the curves add.
        TNominalData beforeCurves = gNominalData;
        LoadLineField();
        const TCheckDuty& d = *fCheckDuty;
        if (d.keep)
            *d.keep = CheckCurvesRead();
        LoadDefinedArea();
        const auto [install, addition] = CheckDutyAdditions(*d.fan, d.vol, d.dpdyn_Fact, d.WithMLose);
        const TProcessOPResult result = ProcessOP(d.vol, d.dp + install + addition, false);
        if (result == popNotReached || result == popNotAllowed) {
            fCheckDuty->rejected = true;
            return;
        }
        std::swap(gNominalData, beforeCurves);
        fVarianten->LoadFromDB();
        std::swap(gNominalData, beforeCurves);
        fVarianten->SetTLSDistance(NoiseDistance());
        LoadNoiseData();
        return;
    }
    fVarianten->LoadFromDB();
    if (fLoadOptions != loAll)
        return;
    fVarianten->SetTLSDistance(NoiseDistance());
    // The check builds the curves and places the sound data of an IEC-motor fan for each variant
    // before it uses them; only a belt drive computes a point on the type's own curves first.
    const bool curvesPerVariant = fLoadForCheck && fMotorID > 0 && fMotorTyp == QStringLiteral("IEC") && !fRiementrieb;
    if (!curvesPerVariant) {
        LoadLineField();
        LoadNoiseData();
    }
    LoadDefinedArea();
    if (!CustomOPEdit && !fLoadForCheck)
        SetStdOPList();
}

void TKesvan::LoadDataForCheck(const QString& vTyp, const QString& vFreq, int MotID)
{
    fLoadForCheck = true;
    const auto loaded = qScopeGuard([this] { fLoadForCheck = false; });
    LoadData(vTyp, vFreq, MotID);
}
