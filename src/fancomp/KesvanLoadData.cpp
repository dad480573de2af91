// TKesvan: loading one fan type from the catalogue (type row, nominal data, NCC values,
// dimensionless data, additional files, variants, curves, noise, defined areas, standard
// operating points, second data set) and the air-curtain data of a variant.
//
// Values go into SQL through the provider quoting, which doubles the quote character inside a
// value; numbers are formatted by the program.
#include "base/WKDBConn.h"
#include "base/WKNumbers.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/Tolerance.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/ReadSnapshot.h"

#include <QFileInfo>
#include <exception>
#include <functional>

namespace {

/// Closes the component's connection again when the load opened it, also when a database error
/// leaves the load early.
class ConnectionRestorer {
public:
    ConnectionRestorer(TKesvan& k, bool wasOpen) : m_k(k), m_wasOpen(wasOpen) {}
    ~ConnectionRestorer()
    {
        if (!m_wasOpen)
            m_k.StopKesvanConn();
    }
    ConnectionRestorer(const ConnectionRestorer&) = delete;
    ConnectionRestorer& operator=(const ConnectionRestorer&) = delete;

private:
    TKesvan& m_k;
    bool m_wasOpen;
};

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
    auto text = [&q](const char* name) { return q.AsString(QString::fromUtf8(name), QString()); };
    auto num = [&q](const char* name) { return q.AsDouble(QString::fromUtf8(name), 0.0); };
    auto minTemp = [&q](const char* name) {
        // An empty text (or NULL) means no minimum temperature; "0" is 0 °C.
        const QString t = q.AsString(QString::fromUtf8(name), QString()).trimmed();
        return t.isEmpty() ? kNoValue : TextToFloatDef(t, kNoValue);
    };
    auto sig3 = [](double x) { return RoundToSignificant(3, 0, x); };

    nd.U = text("NennSpg1");
    nd.U2 = text("NennSpg2");
    nd.f = text("NennFreq1");
    nd.f2 = text("NennFreq2");
    nd.I1 = num("NennStrom1");
    nd.I2 = num("NennStrom2");
    nd.P1 = num("NennLeist1");
    nd.P2 = num("NennLeist2");
    nd.N1 = num("NennDreh1");
    nd.N2 = num("NennDreh2");
    nd.FMT1 = num("NennTemp1");
    nd.FMT2 = num("NennTemp2");
    nd.VoltAtI1 = text("VoltAtIN1");
    nd.VoltAtI2 = text("VoltAtIN2");
    nd.minT1 = minTemp("MinTemp1");
    nd.minT2 = minTemp("MinTemp2");
    nd.C = num("Kondensator1");
    nd.C2 = num("Kondensator2");
    nd.dpst1 = sig3(K.DpToUnit(num("minPressure1")));
    nd.dpst2 = sig3(K.DpToUnit(num("minPressure2")));
    nd.KFactor = num("KFactor");
    nd.IP = text("Schutzart");
    nd.VoltAtNC.clear();
    nd.dI = num("DeltaStrom");
    nd.IA_Fact = num("IA_IN");
    nd.Comments = text("Kommentar");

    TERP& erp = nd.ERP;
    erp.Typ = q.AsInteger(QStringLiteral("ERP_Type"), 0);
    erp.AirFlow = K.VolToUnit(num("ERP_air_flow"));
    const double dyn = K.DynPressure(erp.AirFlow);
    const double pressure = sig3(K.DpToUnit(num("ERP_pres_increase")));
    if (erp.Typ == 2 || erp.Typ == 4 || erp.Typ == 7) {
        erp.PressureTot = pressure;
        erp.PressureStat = sig3(pressure - dyn);
    } else {
        erp.PressureStat = pressure;
        erp.PressureTot = sig3(pressure + dyn);
    }
    erp.rpm = q.AsInteger(QStringLiteral("ERP_speed"), 0);
    erp.Grade_N = q.AsInteger(QStringLiteral("ERP_grade_n"), 0);
    erp.eta = num("ERP_overall_eff");
    erp.InputPower = num("ERP_power_input");
    erp.State = q.AsInteger(QStringLiteral("ERP_Status"), 0);
    erp.Lot11 = num("ERP_eff_Lot11");
    erp.Lot11PDF = text("ERP_Lot11_PDF");
    erp.Velocity = K.OutletVelocity(erp.AirFlow);

    nd.maxT = num("max_tR");
    nd.maxTdRate = num("max_tR_derate");
    nd.Density = num("Dichte");
    nd.EffClass = text("Eff_Klasse");
    const int control = q.AsInteger(QStringLiteral("ControlType"), 0);
    nd.ControlTyp = control >= ctUnknown && control <= ctFUFreq ? TControlType(control) : ctUnknown;
    nd.ECminControl = num("ECminControl");
    nd.ECmaxControl = num("ECmaxControl");
    nd.ECNomSpeed = num("ECNomSpeed");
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
    ADOTemp->close();
    ADOTemp->setSql(QStringLiteral("SELECT * FROM NCC_Values WHERE NCC_Type=%1 ORDER BY minPower DESC").arg(int(fNCCType)));
    ADOTemp->Open();
    for (ADOTemp->first(); !ADOTemp->eof(); ADOTemp->next()) {
        TNCCValue v;
        v.minPower = ADOTemp->AsDouble(QStringLiteral("minPower"), 0.0);
        v.N = ADOTemp->AsDouble(QStringLiteral("N"), 0.0);
        v.A = ADOTemp->AsDouble(QStringLiteral("A"), 0.0);
        v.B = ADOTemp->AsDouble(QStringLiteral("B"), 0.0);
        v.X = ADOTemp->AsDouble(QStringLiteral("X"), 0.0);
        fNCCValues.push_back(v);
    }
    ADOTemp->close();
}

void TKesvan::ReadTypeRow()
{
    TWKADOQuery& q = *TDQuery;
    auto text = [&q](const char* name) { return q.AsString(QString::fromUtf8(name), QString()); };
    auto flag = [&q](const char* name, bool def = false) { return q.AsBoolean(QString::fromUtf8(name), def); };
    auto integer = [&q](const char* name, int def = 0) { return q.AsInteger(QString::fromUtf8(name), def); };

    fLineKey = text("LineField");
    fDefAreaKey = text("DefinedArea");
    fNoiseKey = text("NoiseData");
    fvTyp = text("vTyp");
    fFrequenz = text("Frequenz");
    SetMotorID(integer("MotorID"));
    fvTypAnzeige = text("vTypAnzeige");
    fTypAnzeige = text("Typanzeige");
    fSpg_Variante = text("Spg_Variante");
    farchiviert = flag("archiviert");
    fExVentilator = flag("EX_Ventilator");
    fErPField = flag("ErPField");
    fVentiAustritt = q.AsDouble(QStringLiteral("VentiAustritt"), 0.0);
    fPhase = text("Phase");
    fMotorTyp = text("MotorTyp");
    fKurzBeschreibung = text("KurzBeschreibung");
    fBeschreibung = text("Beschreibung");
    fPDFFile = text("PDFFile");
    fTypCode = text("TypCode");
    fBetriebsanleitung = text("Betriebsanleitung");
    fKonformitaet = text("KE_PDF");
    fMainCat = integer("MainKategorie");
    fSubCat = integer("SubKategorie");
    fSerieID = integer("Serie_ID");
    fSerieName = text("SerieName");
    fNotification = text("Notification");
    fNotification_PDF = text("Notification_PDF");
    fNotification_Silent = flag("Notification_Silent");
    fAufbauschema = text("Aufbauschema");
    fAufbauPDF = text("AufbauPDF");
    fProduktInfo = text("ProduktInfo");
    fRiementrieb = flag("Riementrieb");
    if (fRiementrieb && fDataPrefix.isEmpty())
        fDataPrefix = QStringLiteral("LG90");
    fLogo = text("LogoFile");
    fShowLineField = flag("ShowLF", true);
    fShowTecData = flag("ShowTD", true);
    fSecDataSet->vTyp = text("Connect_vTyp");
    fSecDataSet->Frequenz = text("Connect_Frequenz");
    fSecDataSet->MotorID = integer("Connect_MotorID", -1);
    const int ncc = integer("NCC_Type");
    fNCCType = ncc >= nctNR && ncc <= nctForwardBD ? TNCCType(ncc) : nctNR;
}

void TKesvan::LoadData(const QString& vTyp, const QString& vFreq, int MotID)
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
    const bool wasOpen = KesvanDBCom->Connected();
    // Built before the connection opens: an article table that cannot be read throws from there.
    ConnectionRestorer restore(*this, wasOpen);
    const ResetOnError reset([this, &forgetType] {
        Clear();
        forgetType();
    });
    if (!wasOpen && !StartKesvanConn()) {
        fLoadError = ConnectionFailure(*KesvanDBCom);
        return;
    }
    // One read transaction for the many statements of the load.
    const fs::db::ReadSnapshot snapshot(MyConnection());
    if (!ArtQuery->isOpen())
        ArtQuery->Open();

    QString condition = QStringLiteral(" WHERE vtyp=") + QuoteForProvider(vTyp, Provider()) + QStringLiteral(" AND ");
    if (!vFreq.isEmpty())
        condition += QStringLiteral("Frequenz=") + QuoteForProvider(vFreq, Provider()) + QStringLiteral(" AND ");
    condition += QStringLiteral("MotorID=%1").arg(MotID);

    TDQuery->close();
    TDQuery->setSql(TypeRowSql(MyConnection(), condition));
    TDQuery->Open();
    TDQuery->first();
    if (!TDQuery->eof()) {
        fDataLoaded = true;
        ReadTypeRow();
        LoadNCCValues();
        LoadGlobalNominalData();
        LoadTypeData();
    } else {
        fLoadError = QStringLiteral("Fan type \"%1\" (frequency \"%2\", motor %3) not found in the catalogue")
                         .arg(vTyp, vFreq, QString::number(MotID));
    }
    TDQuery->close();
    LoadSecondDataSet();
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
        auto text = [&Query](const char* name) { return Query.AsString(QString::fromUtf8(name), QString()); };
        auto num = [&Query](const char* name) { return Query.AsDouble(QString::fromUtf8(name), 0.0); };
        auto flag = [&Query](const char* name) { return Query.AsBoolean(QString::fromUtf8(name), false); };
        tls.Voltage = text("Voltage");
        tls.Frequency = text("Frequency");
        tls.NoiseDistance = num("NoiseDistance");
        tls.Fan_Power = num("Fan_Power");
        tls.Fan_Current = num("Fan_Current");
        tls.DataType = Query.AsInteger(QStringLiteral("DataType"), 0);
        tls.Heat_Conn = text("Heat_Conn");
        tls.InletTemp = text("InletTemp");
        tls.PreTemp = text("PreTemp");
        tls.RetTemp = text("ReturnTemp");
        tls.Horizontal = flag("Horizontal");
        tls.Vertical = flag("Vertical");
        tls.RevDoor = flag("RevDoor");
        tls.min_MountingHeight = num("min_MountingHeight");
        tls.max_MountingHeight = num("max_MountingHeight");
        tls.max_Length = num("max_Length");
        tls.max_OutletHeight = num("max_OutletHeight");
        tls.Length = num("Length");
        for (; !Query.eof(); Query.next()) {
            TTLSStep step;
            step.Step = Query.AsInteger(QStringLiteral("Step"), 0);
            step.Airflow = num("Airflow");
            step.Noise = num("NoisePressure");
            step.HeatPower = text("HeatPower");
            step.DataSet1 = text("DataSet1");
            step.DataSet2 = text("DataSet2");
            step.DataSet3 = text("DataSet3");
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
    LoadAddFiles();
    fVarianten->LoadFromDB();
    if (fLoadOptions != loAll)
        return;
    fVarianten->SetTLSDistance(NoiseDistance());
    LoadLineField();
    LoadNoiseData();
    LoadDefinedArea();
    if (!CustomOPEdit)
        SetStdOPList();
}
