// Broken catalogues on the road of a fan selection: LoadData of a fan type, its first variant
// selected, an operating point computed, the way the viewer does it. A missing table, a missing
// column, NULL in every optional column, a file cut short, an Access file with a wrong password:
// each ends in an error that names what is missing or broken, or in the reader's default. Nothing
// crashes, the catalogue file and the folder stay as they were, no cache copy is left, and a
// component that loaded a good fan type before keeps nothing of it after the broken load. The
// offered load forms (by type key, for the curves of a variant) fail in the same way.
#include "fancomp/Kesvan_Comp.h"
#include "platform/db/AccessFile.h"
#include "platform/db/DbError.h"
#include "sample_catalogue.h"
#include "support/DamagedFile.h"
#include "support/QtPrint.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

struct FanKey {
    const char* vtyp;
    const char* freq;
    int motorID;
};

// Fan types of the small sample, one of each kind the loaders treat differently.
constexpr FanKey kEC { "RKE 250-1EC", "50/60Hz", 0 };
constexpr FanKey kAC { "RKA 200-4E", "50Hz", 0 }; // second data set, additional files
constexpr FanKey kEC400 { "RKE 400-3EC", "50/60Hz", 0 }; // "ZusatzDL" key, drawing texts
constexpr FanKey kIEC { "RKN 400", "50Hz", 12 }; // motor join, ErP rating at load
constexpr FanKey kGrid { "FWR 450-3EC", "50/60Hz", 0 }; // fan grid: fans and kits per variant
constexpr FanKey kCurtain { "TLS 120-2E", "50Hz", 0 }; // air curtain: "TLS_TechData" and steps

// A duty in the working range of the small fans; the point need not be reached, only computed.
constexpr double kDutyAirflow_m3h = 400.0;
constexpr double kDutyPressure_pa = 80.0;

void connectTo(TKesvan& k, const QString& source, const QString& catalog = u8("KFX.mdb"),
    const QString& password = sampletest::samplePassword())
{
    k.SetProvider(u8("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(source);
    k.SetCatalog(catalog);
    k.SetDBMode(dbmRead);
    k.SetDBPW(password);
    k.SetDensity(1.2);
}

/// The forms of loading a fan type: by its keys (the viewer's), by its type key within the search
/// filter, and by type key for the curves of a variant.
enum class LoadForm { Keys, TypeKey, LineField };

void PrintTo(LoadForm form, std::ostream* os)
{
    *os << (form == LoadForm::Keys      ? "LoadData(vTyp, vFreq, MotID)"
            : form == LoadForm::TypeKey ? "LoadData(vTyp)"
                                        : "LoadData4LineField");
}

void loadWith(TKesvan& k, const FanKey& key, LoadForm form)
{
    switch (form) {
    case LoadForm::Keys:
        k.LoadData(u8(key.vtyp), u8(key.freq), key.motorID);
        break;
    case LoadForm::TypeKey:
        k.LoadData(u8(key.vtyp));
        break;
    case LoadForm::LineField:
        k.LoadData4LineField(u8(key.vtyp), 0);
        break;
    }
}

/// What the road gave: the error of the load, the selection or the point (the exception's text,
/// or the component's LoadError when nothing was loaded), and the component's state afterwards.
struct RoadResult {
    QString error;
    bool connectedAfterLoad = false; ///< the load left the connection open that it found closed
    bool selected = false;
    std::optional<TProcessOPResult> point;
};

/// The road of the viewer: reset, load, first variant, operating point at the duty.
RoadResult runRoad(TKesvan& k, const FanKey& key, LoadForm form = LoadForm::Keys)
{
    RoadResult r;
    try {
        k.SetBDSpeed(0);
        k.SetBDPower(0);
        k.Clear();
        k.SetDataPrefix(QString());
        loadWith(k, key, form);
        r.connectedAfterLoad = k.MyADOCom()->Connected();
        if (!k.DataLoaded()) {
            r.error = k.LoadError();
            return r;
        }
        if (k.fVarianten->Count() > 0)
            r.selected = k.SetVarIndex(0);
        r.point = k.ProcessOP(kDutyAirflow_m3h, kDutyPressure_pa, false);
    } catch (const fs::db::Error& e) {
        r.error = e.message();
        r.connectedAfterLoad = r.connectedAfterLoad || k.MyADOCom()->Connected();
    }
    return r;
}

/// The readable state of the loaded fan type, one "name=value" line each, so that two states can
/// be compared and their difference read in a failure message.
QString stateOf(TKesvan& k)
{
    QStringList s;
    auto add = [&s](const char* name, const QString& value) { s << u8(name) + u8("=") + value; };
    auto num = [](double v) { return QString::number(v, 'g', 12); };
    add("DataLoaded", k.DataLoaded() ? u8("1") : u8("0"));
    add("vTyp", k.vTyp());
    add("SerieName", k.SerieName());
    add("MainLWA", k.MainLWA());
    add("Log_Fact", num(k.Log_Fact()));
    add("MotorTyp", k.MotorTyp());
    add("ShowLF", k.ShowLF() ? u8("1") : u8("0"));
    add("ShowTD", k.ShowTD() ? u8("1") : u8("0"));
    add("SecMotorID", QString::number(k.SecDataSet().MotorID));
    add("NCCType", QString::number(int(k.NCCType())));
    QStringList variants;
    for (int i = 0; i < k.fVarianten->Count(); ++i) {
        const TVariante* v = k.fVarianten->GetItem(i);
        variants << v->ArtNr + u8("/") + QString::number(v->FanCount) + u8("/") + QString::number(v->Fans().Count())
                + u8("/") + QString::number(v->Accessories().Count()) + u8("/")
                + QString::number(int(v->TLSDaten.TSteps.size()));
    }
    add("Variants", variants.join(u8(",")));
    add("VarIndex", QString::number(k.VarIndex()));
    QStringList files;
    for (int i = 0; i < k.AddFileList.Count(); ++i)
        files << k.AddFileList.GetItem(i)->FileName;
    add("AddFiles", files.join(u8(",")));
    add("Curves", QString::number(k.LineField().Count()) + u8("/") + QString::number(k.FixedLF().Count()));
    add("OPList", QString::number(k.OPList().Count()));
    add("DefinedAreas", QString::number(k.DefinedAreas().Count()));
    add("Noise", QString::number(int(k.SoundData().NoiseData.size())));
    const TNominalData nd = k.GlobaleND();
    add("minT1", num(nd.minT1));
    add("ERPState", QString::number(nd.ERP.State));
    add("Nominal", nd.U + u8("/") + nd.f + u8("/") + num(nd.P1) + u8("/") + num(nd.minT1) + u8("/") + nd.IP);
    add("SecondDS",
        (k.SecDataSet().HasData ? u8("1/") : u8("0/")) + k.SecDataSet().vTyp + u8("/") + k.SecDataSet().NominalData.f
            + u8("/") + QString::number(k.SecDataSet().NomCurves->Count()));
    const TOperatingPoint& op = k.MainOP();
    add("MainOP",
        num(op.Vol) + u8("/") + num(op.dp) + u8("/") + num(op.P) + u8("/") + num(op.N) + u8("/") + num(op.Lw));
    return s.join(u8("\n"));
}

/// Every number of the main point is finite: a broken catalogue gives 0, never NaN or inf.
void expectFinitePoint(const TKesvan& k)
{
    const TOperatingPoint& op = k.MainOP();
    for (double v : { op.Vol, op.dp, op.P, op.N, op.I, op.eta_stat, op.eta_tot, op.Lw, op.FEI, op.SFP })
        EXPECT_TRUE(std::isfinite(v)) << v;
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

/// The road on a broken catalogue, twice: on a new component, and on one that has just loaded
/// another fan type from the intact sample. Both must end alike (nothing of the earlier type is
/// left), and the catalogue folder holds the same files with the same contents afterwards.
struct BrokenRoad {
    RoadResult result;
    QString state;
};

BrokenRoad roadOnBroken(const sampletest::CatalogueFolder& broken, const FanKey& key, LoadForm form = LoadForm::Keys)
{
    const QString file = broken.file();
    const QByteArray before = fileHash(file);
    const QStringList filesBefore = QDir(broken.source()).entryList(QDir::Files | QDir::Hidden);

    BrokenRoad fresh;
    {
        TKesvan k;
        connectTo(k, broken.source());
        fresh.result = runRoad(k, key, form);
        fresh.state = stateOf(k);
        if (fresh.result.point)
            expectFinitePoint(k);
        EXPECT_FALSE(fresh.result.connectedAfterLoad) << "the load closes what it opened, also after an error";
    }
    {
        // The earlier fan type differs from the broken one in every key.
        const FanKey& earlier = QString::fromUtf8(key.vtyp) == u8(kAC.vtyp) ? kEC400 : kAC;
        TKesvan k;
        connectTo(k, sampletest::smallSample().source());
        const RoadResult good = runRoad(k, earlier);
        EXPECT_TRUE(good.error.isEmpty()) << good.error.toStdString();
        EXPECT_TRUE(k.DataLoaded());
        // The selection leaves the connection open; the new file is used from the next opening.
        k.StopKesvanConn();
        connectTo(k, broken.source());
        const RoadResult again = runRoad(k, key, form);
        EXPECT_FALSE(again.connectedAfterLoad) << "the load closes what it opened, also after an error";
        EXPECT_EQ(again.error.toStdString(), fresh.result.error.toStdString());
        EXPECT_EQ(stateOf(k).toStdString(), fresh.state.toStdString())
            << "values of " << earlier.vtyp << " left behind";
    }
    EXPECT_EQ(fileHash(file), before) << "reading changed the catalogue";
    EXPECT_EQ(QDir(broken.source()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    return fresh;
}

/// The state of a component on which nothing is loaded.
QString clearedState()
{
    TKesvan k;
    k.Clear();
    return stateOf(k);
}

// ---- a missing table -------------------------------------------------------------------------

enum class Outcome {
    NamedError, ///< the load, the selection or the point fails with an error naming the table
    NoVariants, ///< the variant list's own queries read nothing: the type loads without variants
    Default, ///< the road runs; what the table would give reads as the loader's default
};

struct MissingTableCase {
    const char* table;
    FanKey fan;
    Outcome outcome;
};

void PrintTo(const MissingTableCase& c, std::ostream* os)
{
    *os << c.table;
}

class MissingTable : public ::testing::TestWithParam<MissingTableCase> { };

TEST_P(MissingTable, NamesTheTableOrReadsTheDefault)
{
    const MissingTableCase& c = GetParam();
    const auto broken = sampletest::copyOfSmallSample();
    sampletest::execute(*broken, { (std::string("DROP TABLE ") + c.table).c_str() });

    const BrokenRoad road = roadOnBroken(*broken, c.fan);
    const RoadResult& r = road.result;
    switch (c.outcome) {
    case Outcome::NamedError:
        EXPECT_TRUE(r.error.contains(u8("no such table: ") + u8(c.table))) << r.error.toStdString();
        EXPECT_EQ(road.state.toStdString(), clearedState().toStdString()) << "a failed load leaves the component empty";
        break;
    case Outcome::NoVariants:
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_TRUE(road.state.contains(u8("DataLoaded=1")));
        EXPECT_TRUE(road.state.contains(u8("\nVariants=\n"))) << road.state.toStdString();
        EXPECT_FALSE(r.selected);
        EXPECT_TRUE(r.point.has_value());
        break;
    case Outcome::Default:
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_TRUE(road.state.contains(u8("DataLoaded=1")));
        EXPECT_TRUE(r.selected);
        EXPECT_TRUE(r.point.has_value());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, MissingTable,
    ::testing::Values(
        // The component's own queries (article list, type row, NCC values, additional files, curves,
        // dimensionless data, noise, areas, ErP ratings) raise to the caller of the load.
        MissingTableCase { "Artikel", kEC, Outcome::NamedError },
        MissingTableCase { "Typdaten", kEC, Outcome::NamedError },
        MissingTableCase { "Nenndaten", kEC, Outcome::NamedError },
        MissingTableCase { "Kategorien", kEC, Outcome::NamedError },
        MissingTableCase { "NCC_Values", kEC, Outcome::NamedError },
        MissingTableCase { "Add_Files", kEC400, Outcome::NamedError },
        MissingTableCase { "Kennlinien", kEC, Outcome::NamedError },
        MissingTableCase { "KennlinienPkte", kEC, Outcome::NamedError },
        MissingTableCase { "DL_Kennlinie", kIEC, Outcome::NamedError },
        MissingTableCase { "DL_KennlinienPkte", kIEC, Outcome::NamedError },
        MissingTableCase { "Schalldaten", kEC, Outcome::NamedError },
        MissingTableCase { "Schallpunkte", kEC, Outcome::NamedError },
        MissingTableCase { "Def_Bereiche", kIEC, Outcome::NamedError },
        MissingTableCase { "Def_BereichePkte", kIEC, Outcome::NamedError },
        MissingTableCase { "ErP_Values", kIEC, Outcome::NamedError },
        // The variant list reads on queries without a holder: a failing statement reads as no rows.
        MissingTableCase { "Varianten", kEC, Outcome::NoVariants },
        MissingTableCase { "MOTOR", kIEC, Outcome::NoVariants },
        MissingTableCase { "TLS_TechData", kCurtain, Outcome::Default },
        MissingTableCase { "TLS_Steps", kCurtain, Outcome::Default },
        MissingTableCase { "Motor_HtDef", kIEC, Outcome::Default },
        // The per-variant loaders of the first selection read nothing and raise nothing.
        MissingTableCase { "DrawingData", kEC400, Outcome::Default },
        MissingTableCase { "Zubehoer", kGrid, Outcome::Default },
        MissingTableCase { "Ventilatoren", kGrid, Outcome::Default },
        MissingTableCase { "ZubDoku", kGrid, Outcome::Default },
        MissingTableCase { "FG_Kits", kGrid, Outcome::Default },
        MissingTableCase { "FG_KitDefinition", kGrid, Outcome::Default }),
    [](const auto& info) { return std::string(info.param.table); });
// ---- a missing column -------------------------------------------------------------------------

struct MissingColumnCase {
    const char* name;
    const char* table;
    const char* column;
    FanKey fan;
    const char* expect; ///< a line of the state after the road, or "error:" and a text of the error
};

void PrintTo(const MissingColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingColumn : public ::testing::TestWithParam<MissingColumnCase> { };

TEST_P(MissingColumn, GivesTheReaderDefaultOrNamesTheColumn)
{
    const MissingColumnCase& c = GetParam();
    const auto broken = sampletest::copyOfSmallSample();
    sampletest::execute(*broken, { (std::string("ALTER TABLE ") + c.table + " DROP COLUMN " + c.column).c_str() });

    const BrokenRoad road = roadOnBroken(*broken, c.fan);
    const QString expect = u8(c.expect);
    if (expect.startsWith(u8("error:"))) {
        EXPECT_TRUE(road.result.error.contains(expect.mid(6))) << road.result.error.toStdString();
        EXPECT_EQ(road.state.toStdString(), clearedState().toStdString());
    } else {
        EXPECT_TRUE(road.result.error.isEmpty()) << road.result.error.toStdString();
        EXPECT_TRUE(road.state.contains(u8("DataLoaded=1")));
        EXPECT_TRUE((u8("\n") + road.state + u8("\n")).contains(u8("\n") + expect + u8("\n")))
            << road.state.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, MissingColumn,
    ::testing::Values(
        // Columns read by name from "SELECT *" or the type join: the defaults of the load.
        MissingColumnCase { "show_curves", "Typdaten", "ShowLF", kEC, "ShowLF=1" },
        MissingColumnCase { "show_tec_data", "Typdaten", "ShowTD", kEC, "ShowTD=1" },
        MissingColumnCase { "connected_motor", "Typdaten", "Connect_MotorID", kAC, "SecMotorID=-1" },
        MissingColumnCase { "ncc_type", "Typdaten", "NCC_Type", kAC, "NCCType=0" },
        MissingColumnCase { "min_temperature", "Nenndaten", "MinTemp1", kEC, "minT1=-1000" },
        MissingColumnCase { "erp_state", "Nenndaten", "ERP_Status", kEC, "ERPState=0" },
        // Columns that a statement names: the engine's error names them.
        MissingColumnCase { "type_join", "Typdaten", "NomData", kEC, "error:no such column: Typdaten.NomData" },
        MissingColumnCase { "file_order", "Add_Files", "Show_Pos", kEC400, "error:no such column: Show_Pos" },
        MissingColumnCase { "area_order", "Def_BereichePkte", "PointID", kIEC, "error:no such column: PointID" },
        // The variant query has no holder: a failing statement reads as no variants.
        MissingColumnCase { "variant_order", "Varianten", "Pos", kEC, "Variants=" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- NULL in every optional column --------------------------------------------------------------

/// The columns that find a fan type's rows (keys, joins, release codes and the keys into other
/// tables); every other column of these tables is optional and set to NULL.
struct KeyColumns {
    const char* table;
    std::vector<const char*> keys;
};

const std::vector<KeyColumns>& nullableTables()
{
    static const std::vector<KeyColumns> v = {
        { "Typdaten",
            { "vtyp", "Frequenz", "MotorID", "NomData", "MainKategorie", "SubKategorie", "Serie_ID", "LineField",
                "DefinedArea", "NoiseData", "ZusatzDL", "ZusatzDL2", "FreigabeCodes", "Connect_vTyp",
                "Connect_Frequenz", "Connect_MotorID" } },
        { "Nenndaten", { "Kennung" } },
        { "Kategorien", { "MainCat", "SubCat", "SerieID", "Cat_ID" } },
        { "NCC_Values", { "NCC_Type" } },
        { "Add_Files", { "Kennung" } },
        { "Varianten",
            { "VarID", "vtyp", "Frequenz", "Artikel_Nr", "AccID_Basic", "AccID_Add", "Ventilatoren", "TLSType",
                "ZusatzDL_V", "LinkedID", "DrawingFile", "MotHst", "MotBG", "MotPol", "MotBF", "MotPow", "MotFreq",
                "Var_FreigabeCodes" } },
        { "MOTOR",
            { "Frequenz", "Polzahl", "NennLeistung", "Baugroesse", "Bauform", "Herst_Kennung", "ArtNr", "HtDef" } },
        { "TLS_TechData", { "Typ" } },
        { "TLS_Steps", { "Typ" } },
        { "DL_Kennlinie", { "Kennung" } },
        { "DL_KennlinienPkte", { "Kennung", "Pos" } },
        { "Kennlinien", { "Kennung", "ID" } },
        { "KennlinienPkte", { "Kennung", "ID", "Pos" } },
        { "Schalldaten", { "Kennung" } },
        { "Schallpunkte", { "Kennung", "Point_ID" } },
        { "Def_Bereiche", { "Kennung", "FieldNo" } },
        { "Def_BereichePkte", { "FKennung", "FNo", "PointID" } },
        { "Artikel", { "Artikelnummer" } },
        { "Zubehoer", { "AccID", "AccArtNr" } },
        { "Ventilatoren", { "VentID", "VentArtNr" } },
        { "ZubDoku", { "ArtNo", "SubAccList" } },
        { "DrawingData", { "Drawing_ID" } },
    };
    return v;
}

/// The UPDATE statements that set every optional column of the tables above to NULL.
std::vector<std::string> nullStatements(const sampletest::CatalogueFolder& f)
{
    std::vector<std::string> out;
    TWKADOCom com;
    com.setProvider(u8("Microsoft.JET.OLEDB.4.0"));
    com.setSource(f.source());
    com.setCatalog(u8("KFX.mdb"));
    for (const KeyColumns& t : nullableTables()) {
        QStringList keys;
        for (const char* k : t.keys)
            keys << u8(k).toLower();
        QStringList set;
        for (const QString& column : com.GetFieldList(u8(t.table)).split(u8(","))) {
            const QString bare = column.startsWith(u8("\"")) ? column.mid(1, column.size() - 2) : column;
            if (!keys.contains(bare.toLower()))
                set << u8("[") + bare + u8("] = NULL");
        }
        EXPECT_FALSE(set.isEmpty()) << t.table;
        out.push_back((u8("UPDATE [") + u8(t.table) + u8("] SET ") + set.join(u8(", "))).toStdString());
    }
    return out;
}

class NullColumns : public ::testing::TestWithParam<FanKey> { };

TEST_P(NullColumns, ReadAsTheDefaultsOfTheLoad)
{
    const FanKey& fan = GetParam();
    const auto broken = sampletest::copyOfSmallSample();
    const std::vector<std::string> statements = nullStatements(*broken);
    std::vector<const char*> sql;
    for (const std::string& s : statements)
        sql.push_back(s.c_str());
    {
        TWKADOCom com;
        com.setProvider(u8("Microsoft.JET.OLEDB.4.0"));
        com.setSource(broken->source());
        com.setCatalog(u8("KFX.mdb"));
        com.setMode(dbmReadWrite);
        ASSERT_TRUE(com.StartConn());
        TWKADOQuery* q = com.NewQuery();
        for (const char* s : sql) {
            q->setSql(u8(s));
            q->execSql();
        }
        com.StopConn(dcsNew);
    }

    const BrokenRoad road = roadOnBroken(*broken, fan);
    ASSERT_TRUE(road.result.error.isEmpty()) << road.result.error.toStdString();
    const QString state = u8("\n") + road.state + u8("\n");
    // The defaults of the type row and the nominal data: curves and technical data shown, no
    // connected motor, no NCC category, no minimum temperature, no ErP state, empty texts.
    for (const char* line :
        { "DataLoaded=1", "ShowLF=1", "ShowTD=1", "NCCType=0", "minT1=-1000", "ERPState=0", "MotorTyp=", "SerieName=" })
        EXPECT_TRUE(state.contains(u8("\n") + u8(line) + u8("\n"))) << line << " in" << road.state.toStdString();
    // Curves of points without values give no curve that reaches the duty.
    ASSERT_TRUE(road.result.point.has_value());
    EXPECT_EQ(int(*road.result.point), int(popNotReached));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NullColumns, ::testing::Values(kEC, kAC, kIEC, kGrid, kCurtain), [](const auto& info) {
    std::string n = info.param.vtyp;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// ---- a file cut short or replaced ---------------------------------------------------------------

struct DamageCase {
    const char* name;
    qint64 keepBytes; ///< bytes kept; kHalf: half the file; kForeign: replaced by a text
};
using fs::test::kForeign;
using fs::test::kHalf;
using fs::test::kLastPagesMissing;

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedFile : public ::testing::TestWithParam<DamageCase> { };

TEST_P(DamagedFile, FailsWithTheCauseAndLeavesNothing)
{
    const DamageCase& c = GetParam();
    const auto broken = sampletest::copyOfSmallSample();
    ASSERT_NO_FATAL_FAILURE(fs::test::damageFile(broken->file(), c.keepBytes));
    const BrokenRoad road = roadOnBroken(*broken, kEC);
    const QString& e = road.result.error;
    EXPECT_TRUE(e.contains(broken->file()) || e.contains(u8("malformed")) || e.contains(u8("no such table")))
        << e.toStdString();
    EXPECT_EQ(road.state.toStdString(), clearedState().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile,
    ::testing::Values(DamageCase { "cut_in_the_header", 50 }, DamageCase { "cut_after_the_first_page", 4096 },
        DamageCase { "cut_in_half", kHalf }, DamageCase { "last_pages_missing", kLastPagesMissing },
        DamageCase { "empty", 0 }, DamageCase { "foreign_text", kForeign }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Access files ---------------------------------------------------------------------------------

// An Access catalogue with a wrong password, one cut short, and one that opens but is no fan
// catalogue: the load names the cause, loads nothing and leaves no copy (complete or partial) in
// the cache folder but the one of a file that was read completely.
TEST(BrokenAccessLoad, NamesTheCauseAndLeavesNoPartialCopy)
{
    const QString fixtures = u8(FS_FIXTURES_DIR) + u8("/access/");
    if (!QFileInfo::exists(fixtures + u8("jet4-with-password.mdb")))
        GTEST_SKIP() << "no Access fixtures in " << FS_FIXTURES_DIR;
    QStandardPaths::setTestModeEnabled(true);
    const QDir cache(fs::db::accessCacheFolder());
    const auto cacheFiles = [&cache] { return cache.entryList(QDir::Files | QDir::Hidden); };

    struct Case {
        const char* name;
        const char* fixture;
        qint64 keepBytes; // -1: the whole file
        const char* password;
        const char* says;
        bool copyKept; // a complete copy stays in the cache (the file itself was readable)
    };
    const Case cases[] = {
        { "wrong_password", "jet4-with-password.mdb", -1, "not-the-password", "the password is not correct", false },
        { "no_password", "jet4-with-password.mdb", -1, "", "the password is not correct", false },
        { "truncated", "jet4-no-password.mdb", 3 * 4096, "", "damaged", false },
        { "not_a_catalogue", "jet4-no-password.mdb", -1, "", "no such table: Artikel", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.path() + u8("/KFX.mdb");
        {
            QFile in(fixtures + u8(c.fixture));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            if (c.keepBytes >= 0)
                bytes.truncate(c.keepBytes);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
        const QStringList before = cacheFiles();

        TKesvan k;
        connectTo(k, dir.path() + u8("/"), u8("KFX.mdb"), u8(c.password));
        const RoadResult r = runRoad(k, kEC);
        EXPECT_TRUE(r.error.contains(u8(c.says))) << r.error.toStdString();
        if (!c.copyKept) {
            EXPECT_TRUE(r.error.contains(file)) << r.error.toStdString();
        }
        if (*c.password) {
            EXPECT_FALSE(r.error.contains(u8(c.password)));
        }
        EXPECT_EQ(stateOf(k).toStdString(), clearedState().toStdString());
        EXPECT_FALSE(r.connectedAfterLoad);
        const QStringList after = cacheFiles();
        if (c.copyKept) {
            // One complete copy: a valid SQLite file under a final name, nothing temporary.
            EXPECT_LE(after.size(), before.size() + 1);
            for (const QString& name : after) {
                EXPECT_FALSE(name.contains(u8("tmp"), Qt::CaseInsensitive)) << name.toStdString();
            }
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u8("KFX.mdb") });
    }
    QStandardPaths::setTestModeEnabled(false);
}

// ---- every load form --------------------------------------------------------------------------

enum class Breakage {
    CurveTableMissing,
    ArticleTableMissing,
    TypeJoinTableMissing,
    FileCutInHalf,
    UnknownType,
    NoCatalogueFile,
    OutsideTheSearchFilter
};

struct FormCase {
    const char* name;
    Breakage breakage;
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

/// What the error of the load must say for that breakage and form.
QString expectedReason(Breakage b, LoadForm form, const sampletest::CatalogueFolder& folder)
{
    switch (b) {
    case Breakage::CurveTableMissing:
        return u8("no such table: Kennlinien");
    case Breakage::ArticleTableMissing:
        return u8("no such table: Artikel");
    case Breakage::TypeJoinTableMissing:
        return u8("no such table: Nenndaten");
    case Breakage::FileCutInHalf:
        return u8("malformed"); // or the file's name or a table the cut took away: see below
    case Breakage::UnknownType:
        return form == LoadForm::Keys
            ? u8("Fan type \"RKE 999-9EC\" (frequency \"50/60Hz\", motor 0) not found in the catalogue")
            : u8("Fan type \"RKE 999-9EC\" not found in the catalogue");
    case Breakage::NoCatalogueFile:
        return u8("Catalogue file \"") + folder.file() + u8("\" not found");
    case Breakage::OutsideTheSearchFilter:
        return form == LoadForm::Keys
            ? QString()
            : u8("Fan type \"RKE 250-1EC\" not found in the catalogue within the search filter");
    }
    return QString();
}

class BrokenLoadForms : public ::testing::TestWithParam<std::tuple<LoadForm, FormCase>> { };

// Every form of the load, on every kind of failure: the error or LoadError names the cause, the
// component is left as cleared as a new one (also when it held another fan type before), the
// connection is closed again, and the catalogue is not changed.
TEST_P(BrokenLoadForms, NameTheCauseAndLeaveTheComponentCleared)
{
    const auto [form, c] = GetParam();
    // A folder without a catalogue, or a copy of the sample to break.
    const std::unique_ptr<sampletest::CatalogueFolder> folder = c.breakage == Breakage::NoCatalogueFile
        ? std::make_unique<sampletest::CatalogueFolder>()
        : sampletest::copyOfSmallSample();
    FanKey key = kEC;
    switch (c.breakage) {
    case Breakage::CurveTableMissing:
        sampletest::execute(*folder, { "DROP TABLE Kennlinien" });
        break;
    case Breakage::ArticleTableMissing:
        sampletest::execute(*folder, { "DROP TABLE Artikel" });
        break;
    case Breakage::TypeJoinTableMissing:
        sampletest::execute(*folder, { "DROP TABLE Nenndaten" });
        break;
    case Breakage::FileCutInHalf: {
        QFile f(folder->file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
        break;
    }
    case Breakage::UnknownType:
        key = FanKey { "RKE 999-9EC", "50/60Hz", 0 };
        break;
    case Breakage::NoCatalogueFile:
    case Breakage::OutsideTheSearchFilter:
        break;
    }

    if (c.breakage == Breakage::OutsideTheSearchFilter) {
        // A search filter that admits the type names with "RKA" only: the forms by type key find no
        // row of "RKE 250-1EC" within it; the viewer's form does not look at the filter.
        TKesvan k;
        connectTo(k, folder->source());
        TSearchFilter filter;
        filter.Clear();
        filter.FanLimit = u8("RKA");
        ASSERT_TRUE(k.SetSearchFilter(filter)) << k.SearchError().toStdString();
        const RoadResult r = runRoad(k, key, form);
        EXPECT_FALSE(r.connectedAfterLoad);
        EXPECT_EQ(r.error.toStdString(), expectedReason(c.breakage, form, *folder).toStdString());
        if (form == LoadForm::Keys)
            EXPECT_TRUE(k.DataLoaded());
        else
            EXPECT_EQ(stateOf(k).toStdString(), clearedState().toStdString());
        return;
    }

    const BrokenRoad road = roadOnBroken(*folder, key, form);
    const QString reason = expectedReason(c.breakage, form, *folder);
    const QString& e = road.result.error;
    if (c.breakage == Breakage::UnknownType || c.breakage == Breakage::NoCatalogueFile) {
        EXPECT_EQ(e.toStdString(), reason.toStdString());
    } else if (c.breakage == Breakage::FileCutInHalf) {
        // Where the cut falls decides which of the engine's messages comes first.
        EXPECT_TRUE(e.contains(folder->file()) || e.contains(reason) || e.contains(u8("no such table")))
            << e.toStdString();
    } else {
        EXPECT_TRUE(road.result.error.contains(reason)) << road.result.error.toStdString();
    }
    EXPECT_EQ(road.state.toStdString(), clearedState().toStdString()) << "a failed load leaves the component empty";
}

INSTANTIATE_TEST_SUITE_P(Forms, BrokenLoadForms,
    ::testing::Combine(::testing::Values(LoadForm::Keys, LoadForm::TypeKey, LoadForm::LineField),
        ::testing::Values(FormCase { "curve_table_missing", Breakage::CurveTableMissing },
            FormCase { "article_table_missing", Breakage::ArticleTableMissing },
            FormCase { "type_join_table_missing", Breakage::TypeJoinTableMissing },
            FormCase { "file_cut_in_half", Breakage::FileCutInHalf },
            FormCase { "unknown_type", Breakage::UnknownType },
            FormCase { "no_catalogue_file", Breakage::NoCatalogueFile },
            FormCase { "outside_the_search_filter", Breakage::OutsideTheSearchFilter })),
    [](const auto& info) {
        const LoadForm form = std::get<0>(info.param);
        const char* f = form == LoadForm::Keys ? "keys" : form == LoadForm::TypeKey ? "type_key" : "line_field";
        return std::string(f) + "_" + std::get<1>(info.param).name;
    });

// A key that names no fan type and a catalogue file that is not there: nothing is loaded, nothing
// raises, and LoadError says which type or which file.
TEST(BrokenLoadReason, UnknownTypeAndMissingFileAreNamed)
{
    TKesvan k;
    connectTo(k, sampletest::smallSample().source());
    const RoadResult unknown = runRoad(k, FanKey { "RKE 999-9EC", "50Hz", 0 });
    EXPECT_EQ(unknown.error.toStdString(),
        "Fan type \"RKE 999-9EC\" (frequency \"50Hz\", motor 0) not found in the catalogue");
    EXPECT_EQ(stateOf(k).toStdString(), clearedState().toStdString());

    const RoadResult good = runRoad(k, kEC);
    EXPECT_TRUE(good.error.isEmpty()) << good.error.toStdString();
    EXPECT_TRUE(k.LoadError().isEmpty());

    k.StopKesvanConn();
    const QString missing = sampletest::smallSample().dir.path() + u8("/nowhere/");
    connectTo(k, missing);
    const RoadResult none = runRoad(k, kEC);
    EXPECT_EQ(none.error.toStdString(), (u8("Catalogue file \"") + missing + u8("KFX.mdb\" not found")).toStdString());
    EXPECT_EQ(stateOf(k).toStdString(), clearedState().toStdString());
}

} // namespace
