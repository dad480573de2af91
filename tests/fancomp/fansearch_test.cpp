// The selection search for a duty point on the generated sample catalogue. The expected lists
// were worked out by hand from the sample's type rows (maxAirflow, maxPressure, release codes)
// and its fan-grid space rows; the comments give the arithmetic.
#include "fancomp/Kesvan_Comp.h"
#include "kesvan_test_access.h"
#include "platform/core/Units.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

namespace {

void connect(TKesvan& k, const sampletest::CatalogueFolder& f = sampletest::smallSample())
{
    sampletest::connectReadOnly(k, f);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

QStringList found(const TKesvan& k)
{
    QStringList out;
    for (int i = 0; i < k.SearchResult->Count(); ++i)
        out.append(k.SearchResult->GetItem(i)->FvTyp);
    return out;
}

const TFanListItem* entry(const TKesvan& k, const QString& vtyp)
{
    for (int i = 0; i < k.SearchResult->Count(); ++i)
        if (k.SearchResult->GetItem(i)->FvTyp == vtyp)
            return k.SearchResult->GetItem(i);
    return nullptr;
}

// Types released with TAR whose maxAirflow >= 5000 m³/h and maxPressure >= 1000 Pa:
//   RKE 400-3EC (5641, 1518), RKN 400 (6168, 3083), RKR 500 (7946, 1188), FWR/FWE 450-3EC
//   (7103, 1368), FWN 500 (9630, 3078), RKE 500-3EC (8805, 1515).
// Not: FWA 315-4D (826 Pa), RKE 450-3EC (code DEM), RKE 355-3EC (4443 m³/h), RKN 315 (3824 m³/h)
// and the smaller types.
const QStringList kDuty5000At1000 { QStringLiteral("FWE 450-3EC"), QStringLiteral("FWN 500"),
    QStringLiteral("FWR 450-3EC"), QStringLiteral("RKE 400-3EC"), QStringLiteral("RKE 500-3EC"),
    QStringLiteral("RKN 400"), QStringLiteral("RKR 500") };

TEST(SelectionSearch, FansReachingTheDuty)
{
    TKesvan k;
    connect(k);
    TSearchFilter f;
    f.Clear();
    ASSERT_TRUE(k.SetSearchFilter(f));
    ASSERT_TRUE(k.SearchFans(5000, 1000, false)) << k.SearchError().toStdString();
    EXPECT_EQ(found(k), kDuty5000At1000);
    const TFanListItem* rkn = entry(k, QStringLiteral("RKN 400"));
    ASSERT_NE(rkn, nullptr);
    EXPECT_EQ(rkn->FMainCat, 4);
    EXPECT_EQ(rkn->FMotorID, 12);
    EXPECT_EQ(rkn->FMotortype, QStringLiteral("IEC"));
    EXPECT_EQ(rkn->FSerie, QStringLiteral("Radialventilatoren mit Normmotor"));
    EXPECT_EQ(rkn->FERPState, 99);
    EXPECT_DOUBLE_EQ(rkn->fmaxAirflow, 6168.0);
    EXPECT_FALSE(k.MyADOCom()->Connected());
    const TFanListItem* rkr = entry(k, QStringLiteral("RKR 500"));
    ASSERT_NE(rkr, nullptr);
    EXPECT_TRUE(rkr->FBeltDrive);

    // Two fans share the duty: each needs half the flow (10000 / 2 = 5000 m³/h).
    k.SetFanCount(2);
    ASSERT_TRUE(k.SearchFans(10000, 1000, false));
    EXPECT_EQ(found(k), kDuty5000At1000);
    k.SetFanCount(1);

    // The tolerance limits take the place of the duty.
    TToleranz t;
    t.used = true;
    t.minAF = 5000;
    t.mindp = 1000;
    k.SetTolerances(t);
    ASSERT_TRUE(k.SearchFans(1, 1, false));
    EXPECT_EQ(found(k), kDuty5000At1000);
    t.used = false;
    k.SetTolerances(t);

    // The same duty in cfm and inWG.
    k.SetUnitSystem(usImperial);
    ASSERT_TRUE(k.SearchFans(5000 / kM3hPerCfm, 1000 / kPaPerInWG, false));
    EXPECT_EQ(found(k), kDuty5000At1000);
}

/// What the search reads of a found type's row, one "name=value" each.
QStringList searchEntryFields(const TFanListItem& f)
{
    QStringList out;
    const auto add = [&out](const char* name, const QVariant& value) {
        out.append(QString::fromLatin1(name) + u'=' + value.toString());
    };
    add("MainCat", f.FMainCat);
    add("SubCat", f.FSubCat);
    add("SerieID", f.FSerieID);
    add("vTyp", f.FvTyp);
    add("Frequency", f.FFrequency);
    add("MotorID", f.FMotorID);
    add("ERPState", f.FERPState);
    add("vTypAnzeige", f.FvTypAnzeige);
    add("Archiv", f.FArchiv);
    add("Ex", f.FEx);
    add("BeltDrive", f.FBeltDrive);
    add("Voltage", f.FVoltage);
    add("SearchVoltage", f.FSearchVoltage);
    add("Serie", f.FSerie);
    add("PicFile", f.fPicFile);
    add("DisplayTyp", f.FDisplayTyp);
    add("Motortype", f.FMotortype);
    add("Phase", f.FPhase);
    add("Codes", f.FCodes);
    add("ShortDescription", f.FShortDescription);
    add("Description", f.FDescription);
    add("maxAirflow", f.fmaxAirflow);
    add("maxPressure", f.fmaxPressure);
    add("Strut", f.FStrut);
    add("TopRail", f.FTopRailSize);
    add("BottomRail", f.FBottomRailSize);
    add("ExtVent", f.FExtVentSize);
    add("Impeller", f.FImpellerSize);
    add("mechanicalWidth", f.FmechanicalWidth);
    add("mechanicalHeight", f.FmechanicalHeight);
    add("mechanicalLength", f.FmechanicalLength);
    add("AirSpaceWidth", f.FAirSpaceWidth);
    add("AirSpaceHeight", f.FAirSpaceHeight);
    add("AirSpaceLength", f.FAirSpaceLength);
    add("maxHorizontal", f.fmaxHorizontal);
    add("maxVertical", f.fmaxVertical);
    add("maxOversize", f.FmaxOversize);
    add("maxOversizeWidth", f.FmaxOversizeWidth);
    add("maxOversizeHeight", f.FmaxOversizeHeight);
    add("OffsetWidth", f.FOffsetWidth);
    add("OffsetHeight", f.FOffsetHeight);
    return out;
}

// The search statement selects only the columns the search reads, each under the name it is read
// by. Every found type must carry what the reader takes from its row over every column of the
// four tables, where names two tables share come back qualified.
TEST(SelectionSearch, FoundTypesCarryWhatTheirWholeRowGives)
{
    TKesvan k;
    connect(k);
    // Rails and extra ventilation are read only when they are used.
    k.SetuseTopRail(true);
    k.SetuseBottomRail(true);
    k.SetuseExtVentilation(true);
    ASSERT_TRUE(k.SearchFans(1, 1, false)) << k.SearchError().toStdString();
    ASSERT_GE(k.SearchResult->Count(), 10);

    TWKADOCom* com = k.MyADOCom();
    const TDBConnState state = com->StartConn2();
    TWKADOQuery* wide = com->NewQuery();
    wide->setSql(QStringLiteral(
        "SELECT Typdaten.*, Nenndaten.*, Kategorien.*, Platzbedarf.* FROM ((Typdaten INNER JOIN Nenndaten ON "
        "Typdaten.NomData = Nenndaten.Kennung) INNER JOIN Kategorien ON (Typdaten.MainKategorie = Kategorien.MainCat) "
        "AND (Typdaten.SubKategorie = Kategorien.SubCat) AND (Typdaten.Serie_ID = Kategorien.SerieID)) INNER JOIN "
        "Platzbedarf ON Typdaten.vtyp = Platzbedarf.vtyp ORDER BY Typdaten.vtyp"));
    wide->Open();
    int compared = 0;
    for (wide->first(); !wide->eof(); wide->next()) {
        TFanListItem whole(nullptr);
        TKesvanTestAccess::readSearchEntry(k, *wide, whole);
        const TFanListItem* found = k.SearchResult->FindFan(whole.FvTyp, whole.FFrequency, whole.FMotorID);
        if (found == nullptr)
            continue; // not released with the search's code
        EXPECT_EQ(searchEntryFields(*found), searchEntryFields(whole)) << whole.FvTyp.toStdString();
        ++compared;
    }
    com->KillQuery(wide);
    com->StopConn(state);
    EXPECT_EQ(compared, k.SearchResult->Count());
}

TEST(SelectionSearch, WithoutFilterTheReleasedCatalogue)
{
    TKesvan k;
    connect(k);
    k.SetFixedActiveCode(QString());
    // No filter and no release code: the code DEM, held only by RKE 450-3EC (7120 m³/h, 1510 Pa).
    ASSERT_TRUE(k.SearchFans(5000, 1000, false)) << k.SearchError().toStdString();
    EXPECT_EQ(found(k), QStringList({ QStringLiteral("RKE 450-3EC") }));
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    ASSERT_TRUE(k.SearchFans(5000, 1000, false));
    EXPECT_EQ(found(k), kDuty5000At1000);
}

TEST(SelectionSearch, FilterAndExcludedCategories)
{
    TKesvan k;
    connect(k);
    TSearchFilter f;
    f.Clear();
    f.Motortype = QStringLiteral("EC");
    ASSERT_TRUE(k.SetSearchFilter(f));
    ASSERT_TRUE(k.SearchFans(5000, 1000, false));
    EXPECT_EQ(found(k),
        QStringList({ QStringLiteral("FWE 450-3EC"), QStringLiteral("FWR 450-3EC"), QStringLiteral("RKE 400-3EC"),
            QStringLiteral("RKE 500-3EC") }));
    k.SetExcludedCats(QStringLiteral("9.1"));
    ASSERT_TRUE(k.SearchFans(5000, 1000, false));
    EXPECT_EQ(found(k), QStringList({ QStringLiteral("RKE 400-3EC"), QStringLiteral("RKE 500-3EC") }));
    k.SetExcludedCats(QStringLiteral("9.x"));
    EXPECT_FALSE(k.SearchFans(5000, 1000, false));
    EXPECT_EQ(k.SearchResult->Count(), 0);
    EXPECT_FALSE(k.SearchError().isEmpty());
}

// Fan grids in a free wall of 2000 × 1500 mm, no rails, no extra ventilation. Space data of the
// sample (mm): FWR/FWE 450 air space 720 × 720 (mechanical 630), strut 40, at most 6 × 5; FWN 500
// air space 800 (mechanical 700), bottom rail 60 (IEC grids always take it); FWA 315 air space 504
// (mechanical 441). need(k) = k·(space + 2·strut) + rails + max(⌈k/2⌉, 1)·2·strut:
//   FWR/FWE across: 880, 1680, 2560 -> 2; up (no strut): 720, 1440, 2160 -> 2; 2 × 2.
//   FWN across: 960, 1840, 2800 -> 2; up: 860, 1660 -> 1; 2 × 1.
//   FWA across: 664, 1248, 1912, 2496 -> 3; up: 504, 1008, 1512 -> 2; 3 × 2.
TEST(SelectionSearch, FanGridsInAFreeSpace)
{
    TKesvan k;
    connect(k);
    k.SetFreeWidth(2000);
    k.SetFreeHeight(1500);
    ASSERT_TRUE(k.SearchFans(10000, 500, true)) << k.SearchError().toStdString();
    EXPECT_EQ(found(k),
        QStringList({ QStringLiteral("FWA 315-4D"), QStringLiteral("FWE 450-3EC"), QStringLiteral("FWN 500"),
            QStringLiteral("FWR 450-3EC") }));
    const TFanListItem* fwr = entry(k, QStringLiteral("FWR 450-3EC"));
    ASSERT_NE(fwr, nullptr);
    EXPECT_EQ(fwr->fRaster, QStringLiteral("2x2"));
    EXPECT_EQ(fwr->fmaxCount, 4);
    EXPECT_DOUBLE_EQ(fwr->fminWidth, 1600.0); // (720 + 2·40) × 2
    EXPECT_DOUBLE_EQ(fwr->fminHeight, 1440.0); // 2 × 720
    EXPECT_DOUBLE_EQ(fwr->fmaxWidth, 2100.0); // retrofit: 500 more
    EXPECT_DOUBLE_EQ(fwr->fmaxHeight, 1940.0);
    const TFanListItem* fwe = entry(k, QStringLiteral("FWE 450-3EC"));
    ASSERT_NE(fwe, nullptr);
    EXPECT_DOUBLE_EQ(fwe->fmaxWidth, 1600.0);
    const TFanListItem* fwn = entry(k, QStringLiteral("FWN 500"));
    ASSERT_NE(fwn, nullptr);
    EXPECT_EQ(fwn->fRaster, QStringLiteral("2x1"));
    EXPECT_DOUBLE_EQ(fwn->fminHeight, 860.0); // 60 + 800
    const TFanListItem* fwa = entry(k, QStringLiteral("FWA 315-4D"));
    ASSERT_NE(fwa, nullptr);
    EXPECT_EQ(fwa->fRaster, QStringLiteral("3x2"));
    EXPECT_DOUBLE_EQ(fwa->fminWidth, 1752.0); // (504 + 80) × 3

    // 20000 m³/h exceed what 2 × 9630 m³/h of FWN 500 deliver.
    ASSERT_TRUE(k.SearchFans(20000, 500, true));
    EXPECT_EQ(found(k),
        QStringList({ QStringLiteral("FWA 315-4D"), QStringLiteral("FWE 450-3EC"), QStringLiteral("FWR 450-3EC") }));

    // A fixed fan count below the grid's count replaces it.
    k.SetmaxFanCount(3);
    ASSERT_TRUE(k.SearchFans(10000, 500, true));
    ASSERT_NE(entry(k, QStringLiteral("FWA 315-4D")), nullptr);
    EXPECT_EQ(entry(k, QStringLiteral("FWA 315-4D"))->fmaxCount, 3);
    EXPECT_EQ(entry(k, QStringLiteral("FWN 500"))->fmaxCount, 2);
}

// A fan grid stays in the result only when all its fans together deliver the whole duty, in m³/h
// whatever the flow unit: FWN 500 lays out 2 × 1 in 2000 mm × 1500 mm (see above), 2 × 9630 =
// 19260 m³/h. Neither the lower tolerance nor the fan count lowers the duty for this test.
struct GridDutyCase {
    const char* name;
    TUnitSystem units;
    double vol; ///< in the unit system's flow unit
    int fanCount;
    double toleranceMinAF; ///< 0: no tolerances
    bool kept;
};

class GridDuty : public ::testing::TestWithParam<GridDutyCase> { };

TEST_P(GridDuty, AllFansTogetherMustDeliverTheDuty)
{
    const GridDutyCase& c = GetParam();
    TKesvan k;
    connect(k);
    k.SetUnitSystem(c.units);
    k.SetFanCount(c.fanCount);
    k.SetFreeWidth(2000);
    k.SetFreeHeight(1500);
    if (c.toleranceMinAF > 0.0) {
        TToleranz t;
        t.used = true;
        t.minAF = c.toleranceMinAF;
        t.maxAF = c.vol * 1.1;
        t.mindp = 500;
        t.maxdp = 600;
        k.SetTolerances(t);
    }
    ASSERT_TRUE(k.SearchFans(c.vol, 500, true)) << k.SearchError().toStdString();
    EXPECT_EQ(entry(k, QStringLiteral("FWN 500")) != nullptr, c.kept);
    // FWE 450-3EC (2 × 2 × 7103 = 28412 m³/h) delivers every duty of the table.
    EXPECT_NE(entry(k, QStringLiteral("FWE 450-3EC")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SelectionSearch, GridDuty,
    ::testing::Values(GridDutyCase { "below_the_grid", usMetric, 19000, 1, 0, true },
        GridDutyCase { "above_the_grid", usMetric, 19500, 1, 0, false },
        // 19000 m³/h = 5277.8 l/s, 19500 m³/h = 5416.7 l/s
        GridDutyCase { "litres_per_second_below", uslsPA, 5277.8, 1, 0, true },
        GridDutyCase { "litres_per_second_above", uslsPA, 5416.7, 1, 0, false },
        GridDutyCase { "lower_tolerance_below_the_grid", usMetric, 19500, 1, 15000, false },
        GridDutyCase { "two_fans_per_unit", usMetric, 19500, 2, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionSearch, CustomAndRltGrids)
{
    TKesvan k;
    connect(k);
    k.SetFreeWidth(2000);
    k.SetFreeHeight(1500);
    // Only impeller size 450, one fan: 7103 m³/h cover 5000 m³/h.
    k.AddCustFG(450, 1, 1, false);
    ASSERT_TRUE(k.SearchFans(5000, 500, true));
    EXPECT_EQ(found(k), QStringList({ QStringLiteral("FWE 450-3EC"), QStringLiteral("FWR 450-3EC") }));
    EXPECT_EQ(entry(k, QStringLiteral("FWR 450-3EC"))->fRaster, QStringLiteral("1x1"));
    k.ClearCustFG();
    // Every size 3 × 2 with the mechanical check: FWN 500 needs 3 × 700 = 2100 mm > 2000 mm.
    k.AddCustFG(-1, 3, 2, true);
    ASSERT_TRUE(k.SearchFans(5000, 500, true));
    EXPECT_EQ(found(k),
        QStringList({ QStringLiteral("FWA 315-4D"), QStringLiteral("FWE 450-3EC"), QStringLiteral("FWR 450-3EC") }));
    k.ClearCustFG();

    // RLT rule, factor 0.25: cell = D + 2 · 0.25 · D unless the mechanical size is larger.
    //   FWR: 675 -> 2000/675 = 2, 1500/675 = 2; FWA: 472.5 -> 4 and 3; FWN: 750 -> 2 and 2.
    k.SetuseRLTCalculation(true);
    k.SetusedRLTFactor(0.25);
    ASSERT_TRUE(k.SearchFans(5000, 500, true));
    EXPECT_EQ(entry(k, QStringLiteral("FWR 450-3EC"))->fRaster, QStringLiteral("2x2"));
    EXPECT_EQ(entry(k, QStringLiteral("FWA 315-4D"))->fRaster, QStringLiteral("4x3"));
    EXPECT_EQ(entry(k, QStringLiteral("FWN 500"))->fRaster, QStringLiteral("2x2"));
}

TEST(SelectionSearch, InchSizes)
{
    TKesvan k;
    connect(k);
    k.SetGeoSystem(gsinch);
    k.SetFreeWidth(2000 / fs::kMmPerInch);
    k.SetFreeHeight(1500 / fs::kMmPerInch);
    ASSERT_TRUE(k.SearchFans(10000, 500, true));
    const TFanListItem* fwr = entry(k, QStringLiteral("FWR 450-3EC"));
    ASSERT_NE(fwr, nullptr);
    EXPECT_EQ(fwr->fRaster, QStringLiteral("2x2"));
    // 1600 mm = 62.99 in -> 63.0 (3 significant digits); 1440 mm = 56.69 in -> 56.7.
    EXPECT_NEAR(fwr->fminWidth, 63.0, 1e-9);
    EXPECT_NEAR(fwr->fminHeight, 56.7, 1e-9);
}

TEST(SelectionSearch, ClosedCatalogue)
{
    TKesvan k;
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(QStringLiteral("/nonexistent/"));
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    k.SearchResult->AddItem(nullptr);
    EXPECT_FALSE(k.SearchFans(5000, 1000, false));
    EXPECT_EQ(k.SearchResult->Count(), 0);
    EXPECT_FALSE(k.SearchFans(std::nan(""), 1000, false));
}

} // namespace
