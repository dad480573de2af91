// The whole selection search on the pool of threads against the road of one component (SearchFans,
// then LoadData and CheckFans for every found type in turn): the same hits bit for bit, for several
// duties and settings, with one thread and with eight.
#include "base/WKNumbers.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/SelectionSearch.h"
#include "sample_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace {

void connect(TKesvan& k, const sampletest::CatalogueFolder& f = sampletest::smallSample())
{
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(f.source());
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
    k.SetDBPW(sampletest::samplePassword());
    k.SetFixedActiveCode(QStringLiteral("TAR"));
}

struct SearchCase {
    const char* name;
    double vol;
    double dp;
    bool checkSize;
    double dpdynFact;
    bool withMLose;
    double density;
    TUnitSystem units;
};

/// The found types of k in their order, each with the width of its space entry.
QStringList foundTypes(const TKesvan& k)
{
    QStringList found;
    for (int i = 0; i < k.SearchResult->Count(); ++i) {
        const TFanListItem& fan = *k.SearchResult->GetItem(i);
        found.append(fan.FvTyp + u'|' + fan.FFrequency + u'|' + QString::number(fan.FMotorID) + u'|'
            + QString::number(fan.FmechanicalWidth));
    }
    return found;
}

/// The road of one component, as the program takes it when it checks the found types one by one.
QString roadHits(const SearchCase& c, int* Types, const sampletest::CatalogueFolder& f = sampletest::smallSample(),
    QStringList* Found = nullptr)
{
    TKesvan k;
    connect(k, f);
    k.SetDensity(c.density);
    k.SetUnitSystem(c.units);
    if (c.checkSize) {
        k.SetFreeWidth(4000);
        k.SetFreeHeight(3000);
    }
    TCheckedFans hits;
    EXPECT_TRUE(k.SearchFans(c.vol, c.dp, c.checkSize)) << k.SearchError().toStdString();
    *Types = k.SearchResult->Count();
    if (Found)
        *Found = foundTypes(k);
    for (int i = 0; i < k.SearchResult->Count(); ++i) {
        TFanListItem& fan = *k.SearchResult->GetItem(i);
        k.LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
        EXPECT_TRUE(k.CheckFans(fan, c.vol, c.dp, c.dpdynFact, c.withMLose)) << k.SearchError().toStdString();
        for (int h = 0; h < k.CheckedFans->Count(); ++h) {
            TCheckedFan* copy = hits.AddItem();
            copy->Assign(*k.CheckedFans->GetItem(h));
            copy->VarIndex = k.CheckedFans->GetItem(h)->VarIndex;
        }
    }
    return SelectionHitsText(hits);
}

/// The settings of c on k as the road sets them.
void applySettingsForCheck(TKesvan& k, const SearchCase& c)
{
    k.SetDensity(c.density);
    k.SetUnitSystem(c.units);
    if (c.checkSize) {
        k.SetFreeWidth(4000);
        k.SetFreeHeight(3000);
    }
}

class SelectionSearchPool : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SelectionSearchPool, SameHitsAsOneComponentWithOneAndEightThreads)
{
    const SearchCase& c = GetParam();
    int types = 0;
    const QString expected = roadHits(c, &types);
    ASSERT_GT(types, 0) << "the duty must find fan types, or the comparison shows nothing";
    ASSERT_FALSE(expected.isEmpty()) << "the duty must give hits, or the comparison shows nothing";

    for (int threads : { 1, 8 }) {
        TKesvan k;
        connect(k);
        k.SetDensity(c.density);
        k.SetUnitSystem(c.units);
        if (c.checkSize) {
            k.SetFreeWidth(4000);
            k.SetFreeHeight(3000);
        }
        TCheckedFans hits;
        QString error;
        ASSERT_TRUE(RunSelectionSearch(k, { c.vol, c.dp, c.checkSize, c.dpdynFact, c.withMLose }, threads, hits, &error))
            << error.toStdString();
        EXPECT_EQ(k.SearchResult->Count(), types) << threads << " threads";
        const QString got = SelectionHitsText(hits);
        EXPECT_EQ(got.count(u'\n'), expected.count(u'\n')) << threads << " threads";
        EXPECT_TRUE(got == expected) << threads << " threads: the hits differ from those of one component";
        // Hits come in the order of the found types.
        int typeIndex = 0;
        for (int h = 0; h < hits.Count(); ++h) {
            const TCheckedFan& hit = *hits.GetItem(h);
            while (typeIndex < k.SearchResult->Count() && k.SearchResult->GetItem(typeIndex)->FvTyp != hit.FanType)
                ++typeIndex;
            EXPECT_LT(typeIndex, k.SearchResult->Count()) << "hit " << h << " of " << hit.FanType.toStdString()
                                                          << " is out of the found types' order";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Duties, SelectionSearchPool,
    ::testing::Values(SearchCase{ "mid_duty", 5000, 500, false, 0.0, false, 1.2, usMetric },
        SearchCase{ "small_duty_default_density", 800, 150, false, 0.0, false, 1.15, usMetric },
        SearchCase{ "high_pressure_with_dynamic_addition", 3000, 1000, false, 0.5, false, 1.2, usMetric },
        SearchCase{ "fan_grid_with_installation_losses", 3000, 300, true, 0.0, true, 1.2, usMetric },
        SearchCase{ "imperial_units", 3000, 2.0, false, 0.0, false, 1.2, usImperial }),
    [](const auto& info) { return std::string(info.param.name); });

// A fan type whose duty point is not reached on its curves is loaded only in part for the check;
// such a type never has a hit on the full road, and an IEC-motor or belt-drive type, whose curves
// or variants follow the duty, is always loaded whole.
TEST(SelectionSearchCheckLoad, TypeLoadedInPartOnlyWhenItCanHaveNoHit)
{
    for (const SearchCase& c : { SearchCase{ "small", 800, 150, false, 0.0, false, 1.2, usMetric },
             SearchCase{ "with_additions", 5000, 500, true, 0.5, true, 1.2, usMetric } }) {
        TKesvan k;
        connect(k);
        applySettingsForCheck(k, c);
        ASSERT_TRUE(k.SearchFans(c.vol, c.dp, c.checkSize)) << k.SearchError().toStdString();
        TKesvan check;
        connect(check);
        applySettingsForCheck(check, c);
        int inPart = 0;
        int whole = 0;
        for (int i = 0; i < k.SearchResult->Count(); ++i) {
            TFanListItem& fan = *k.SearchResult->GetItem(i);
            const bool loaded = check.LoadDataForCheckAt(fan, c.vol, c.dp, c.dpdynFact, c.withMLose);
            if (loaded) {
                ++whole;
                continue;
            }
            ++inPart;
            EXPECT_FALSE(fan.FBeltDrive || (fan.FMotorID > 0 && fan.FMotortype == QStringLiteral("IEC")))
                << c.name << ": " << fan.FvTyp.toStdString();
            k.LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
            ASSERT_TRUE(k.CheckFans(fan, c.vol, c.dp, c.dpdynFact, c.withMLose));
            EXPECT_EQ(k.CheckedFans->Count(), 0) << c.name << ": " << fan.FvTyp.toStdString()
                                                 << " was loaded in part but has hits";
        }
        EXPECT_GT(inPart, 0) << c.name << ": no type was loaded in part, the case shows nothing";
        EXPECT_GT(whole, 0) << c.name;
    }
}

// The curves kept from one search decide, in later searches with other duties and settings, that
// a fan type gives no hit without loading it. A type skipped that way never has a hit on the full
// road with those settings; both kinds of kept curves (the normal curves' points and an IEC
// motor's dimensionless characteristic) skip types.
TEST(SelectionSearchKeptCurves, TypeSkippedOnlyWhenTheFullCheckHasNoHit)
{
    const auto keyOf = [](const TFanListItem& fan) {
        return fan.FvTyp + u'|' + fan.FFrequency + u'|' + QString::number(fan.FMotorID);
    };
    // Kept from a search that finds nearly every type, with metric units and the usual density.
    std::map<QString, TKeptCurves> kept;
    {
        const SearchCase first{ "wide", 100, 10, false, 0.0, false, 1.2, usMetric };
        TKesvan k;
        connect(k);
        applySettingsForCheck(k, first);
        ASSERT_TRUE(k.SearchFans(first.vol, first.dp, false)) << k.SearchError().toStdString();
        for (int i = 0; i < k.SearchResult->Count(); ++i) {
            TFanListItem& fan = *k.SearchResult->GetItem(i);
            std::optional<TKeptCurves> read;
            if (k.LoadDataForCheckAt(fan, first.vol, first.dp, 0.0, false, &read)) {
                ASSERT_TRUE(k.CheckFans(fan, first.vol, first.dp, 0.0, false));
                if (!read)
                    read = k.CheckedCharacteristic();
            }
            if (read)
                kept.emplace(keyOf(fan), std::move(*read));
        }
    }
    ASSERT_FALSE(kept.empty());

    int skippedByCurves = 0;
    int skippedByCharacteristic = 0;
    // Settings that differ from those the curves were kept with, each over a grid of duties from
    // small to large flows and pressures (given in m³/h and Pa, converted for imperial units).
    struct KeptSettings {
        const char* name;
        double density;
        TUnitSystem units;
        int fans; ///< fans working together on the duty
        double presFact = 1.0;
    };
    for (const KeptSettings& ks : { KeptSettings{ "metric", 1.2, usMetric, 1 }, KeptSettings{ "dense_air", 1.3, usMetric, 1 },
             KeptSettings{ "imperial_units", 1.2, usImperial, 1 },
             KeptSettings{ "three_fans_pressure_factor", 1.15, usMetric, 3, 2.0 } }) {
        // road takes the full road; check answers from the kept curves, as a thread of the pool.
        TKesvan road;
        TKesvan check;
        for (TKesvan* k : { &road, &check }) {
            connect(*k);
            k->SetDensity(ks.density);
            k->SetUnitSystem(ks.units);
            k->SetFanCount(ks.fans);
            k->SetPresFact(ks.presFact);
        }
        const bool imperial = ks.units == usImperial;
        for (const double flow : { 200.0, 400.0, 800.0, 1500.0, 3000.0, 5000.0, 8000.0, 12000.0, 20000.0, 30000.0 })
            for (const double pressure : { 40.0, 100.0, 200.0, 400.0, 800.0, 1500.0 }) {
                const double vol = imperial ? flow / 1.699 : flow;       // cfm
                const double dp = imperial ? pressure / 249.089 : pressure; // inches of water
                ASSERT_TRUE(road.SearchFans(vol, dp, false)) << road.SearchError().toStdString();
                for (int i = 0; i < road.SearchResult->Count(); ++i) {
                    TFanListItem& fan = *road.SearchResult->GetItem(i);
                    const auto k = kept.find(keyOf(fan));
                    if (k == kept.end() || check.KeptCurvesAtDuty(k->second, fan, vol, dp, 0.0, false) != kdaMissed)
                        continue;
                    ++(k->second.characteristic ? skippedByCharacteristic : skippedByCurves);
                    road.LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
                    ASSERT_TRUE(road.CheckFans(fan, vol, dp, 0.0, false));
                    EXPECT_EQ(road.CheckedFans->Count(), 0) << ks.name << " at " << flow << " m3/h, " << pressure
                                                            << " Pa: " << fan.FvTyp.toStdString()
                                                            << " was skipped but has hits";
                }
            }
    }
    EXPECT_GT(skippedByCurves, 0) << "no type was skipped on its normal curves";
    EXPECT_GT(skippedByCharacteristic, 0) << "no type was skipped on its characteristic";
}

// The speed range kept for a type with an IEC motor is the one its points are computed with, also
// when no curves were built for a variant yet (a belt drive may find no motor at a duty). Each
// curve build checks the speed lines against the range: the first makes the standard lines, the
// next lowers the lowest speed to the lowest of them below it.
TEST(SelectionSearchKeptCurves, KeptSpeedRangeIsTheOneThePointsAreComputedWith)
{
    const std::unique_ptr<sampletest::CatalogueFolder> copy = sampletest::copyOfSmallSample();
    // Every lowest speed above the lowest standard line (40 % of the highest speed).
    sampletest::execute(*copy, { "UPDATE DL_Kennlinie SET minN=maxN*0.9" });
    TKesvan k;
    connect(k, *copy);
    k.LoadData(QStringLiteral("RKN 400"), QStringLiteral("50Hz"), 12);
    ASSERT_TRUE(k.DataLoaded());
    const double stored = k.DLDaten().fmaxN * 0.9;
    const std::optional<TKeptCurves> kept = k.CheckedCharacteristic();
    ASSERT_TRUE(kept && kept->characteristic);
    // The curves of a variant, as CheckFans builds them before it computes the variant's point.
    ASSERT_GT(k.fVarianten->Count(), 1);
    ASSERT_TRUE(k.SetVarIndex(1));
    const double used = k.DLDaten().fminN;
    EXPECT_LT(used, stored - 1.0) << "no build lowered the lowest speed: the case shows nothing";
    EXPECT_DOUBLE_EQ(kept->characteristic->minSpeed, used);
    EXPECT_DOUBLE_EQ(kept->characteristic->maxSpeed, k.DLDaten().fmaxN);
}

/// Sets the settings of c on k (units, density, free wall space for a fan grid).
void applySettings(TKesvan& k, const SearchCase& c)
{
    k.SetDensity(c.density);
    k.SetUnitSystem(c.units);
    k.SetFreeWidth(c.checkSize ? 4000 : 0);
    k.SetFreeHeight(c.checkSize ? 3000 : 0);
}

QString keptPoolHits(TSelectionPool& Pool, TKesvan& k, const SearchCase& c)
{
    TCheckedFans hits;
    QString error;
    EXPECT_TRUE(Pool.Run(k, { c.vol, c.dp, c.checkSize, c.dpdynFact, c.withMLose }, hits, &error))
        << c.name << ": " << error.toStdString();
    return SelectionHitsText(hits);
}

// One kept pool and one caller's component for a row of searches whose settings change from one to
// the next: every search gives the hits of a fresh component with that search's settings, so no
// setting of an earlier search stays with the pool's components, and the connections are opened
// once, not once per search.
TEST(SelectionSearchKeptPool, SearchesInARowWithChangingSettingsGiveTheHitsOfAFreshComponent)
{
    const SearchCase cases[] = {
        { "mid_duty", 5000, 500, false, 0.0, false, 1.2, usMetric },
        { "high_pressure_with_dynamic_addition", 3000, 1000, false, 0.5, false, 1.2, usMetric },
        { "imperial_units", 3000, 2.0, false, 0.0, false, 1.2, usImperial },
        { "small_duty_default_density", 800, 150, false, 0.0, false, 1.15, usMetric },
        { "fan_grid_with_installation_losses", 3000, 300, true, 0.0, true, 1.2, usMetric },
        // The first search once more, after all the others changed the settings.
        { "mid_duty_again", 5000, 500, false, 0.0, false, 1.2, usMetric },
    };
    constexpr int kThreads = 3;
    TSelectionPool pool(kThreads);
    EXPECT_EQ(pool.Threads(), kThreads);
    TKesvan k;
    connect(k);
    for (const SearchCase& c : cases) {
        int types = 0;
        const QString expected = roadHits(c, &types);
        ASSERT_GT(types, kThreads) << c.name << ": every thread must get fan types to check";
        ASSERT_FALSE(expected.isEmpty()) << c.name;
        applySettings(k, c);
        EXPECT_TRUE(keptPoolHits(pool, k, c) == expected) << c.name << ": the hits differ from those of one component";
    }
    EXPECT_EQ(pool.ConnectionsOpened(), kThreads) << "each thread opens its connection once for the same catalogue";
}

// A kept pool reads the rows of the search statement once and picks each later duty's found types
// from them. The catalogue holds what the comparison with the duty must get right as the engine
// does it: a type without maxPressure (never found), one whose maxPressure is a text (found for
// every duty), types exactly at the duty and just below it, a duty in other units whose pressure
// is no whole number, and a type met twice in the space table (two found types of one name, in
// the engine's order). Every search finds the types the statement finds, in its order, and gives
// the same hits; also when the engine has to sort the rows (no index on the type names).
TEST(SelectionSearchKeptPool, EachDutyFindsTheTypesOfTheSearchStatementInItsOrder)
{
    const double imperialPa = PressureToPa(usImperial, 2.0);
    ASSERT_NE(imperialPa, std::floor(imperialPa)) << "the duty in inches must be no whole number of Pa";
    const QByteArray atImperial
        = (QStringLiteral("UPDATE Typdaten SET maxPressure=") + FloatToDotStr(imperialPa)
              + QStringLiteral(" WHERE vtyp='RKE 400-3EC'"))
              .toUtf8();
    const SearchCase cases[] = {
        { "at_the_duty", 3000, 500, false, 0.0, false, 1.2, usMetric },
        { "imperial_units", 2000, 2.0, false, 0.0, false, 1.2, usImperial },
        { "small_duty", 800, 150, false, 0.0, false, 1.2, usMetric },
        { "fan_grid", 3000, 300, true, 0.0, true, 1.2, usMetric },
        { "at_the_duty_again", 3000, 500, false, 0.0, false, 1.2, usMetric },
    };
    for (const bool typeIndex : { true, false }) {
        const std::unique_ptr<sampletest::CatalogueFolder> copy = sampletest::copyOfSmallSample();
        sampletest::execute(*copy,
            { "UPDATE Typdaten SET maxPressure=NULL WHERE vtyp='RKE 310-3EC'",
                "UPDATE Typdaten SET maxPressure='unknown' WHERE vtyp='RKE 355-3EC'",
                "UPDATE Typdaten SET maxPressure=500, maxAirflow=3000 WHERE vtyp='RKE 250-1EC'",
                "UPDATE Typdaten SET maxPressure=499.99 WHERE vtyp='FWA 315-4D'", atImperial.constData(),
                "INSERT INTO Platzbedarf SELECT * FROM Platzbedarf WHERE vTyp='RKA 200-4E'",
                "UPDATE Platzbedarf SET FWidth=FWidth+1 WHERE rowid=(SELECT max(rowid) FROM Platzbedarf)" });
        if (!typeIndex)
            sampletest::execute(*copy, { "DROP INDEX idx_Typdaten_vtyp_Frequenz_MotorID" });
        TSelectionPool pool(2);
        TKesvan k;
        connect(k, *copy);
        for (const SearchCase& c : cases) {
            int types = 0;
            QStringList expectedFound;
            const QString expected = roadHits(c, &types, *copy, &expectedFound);
            ASSERT_FALSE(expected.isEmpty()) << c.name;
            applySettings(k, c);
            EXPECT_TRUE(keptPoolHits(pool, k, c) == expected)
                << c.name << (typeIndex ? "" : " (sorted)") << ": the hits differ from those of one component";
            EXPECT_EQ(foundTypes(k), expectedFound) << c.name << (typeIndex ? "" : " (sorted)");
            // What the case is to show must show in the statement's own found types.
            const auto found = [&](const char* type) {
                return expectedFound.filter(QString::fromUtf8(type) + u'|').size();
            };
            EXPECT_EQ(found("RKE 310-3EC"), 0) << c.name;
            if (!c.checkSize) {
                EXPECT_EQ(found("RKE 355-3EC"), 1) << c.name;
            }
            if (QLatin1String(c.name).startsWith(QLatin1String("at_the_duty"))) {
                EXPECT_EQ(found("RKE 250-1EC"), 1) << c.name;
                EXPECT_EQ(found("FWA 315-4D"), 0) << c.name;
            }
            if (c.units == usImperial) {
                EXPECT_EQ(found("RKE 400-3EC"), 1) << c.name;
            }
            if (c.units == usMetric && c.dp < 300) {
                EXPECT_EQ(found("RKA 200-4E"), 4) << c.name;
            }
        }
    }
}

// A search empties the caller's hit list before it fills it. Between two searches the caller may
// have changed the list: a hit replaced by one of its own, one removed, one added. The next search
// still gives exactly its own hits, a hit the caller took out of the list stays the caller's, and a
// third search into the list the pool filled gives its hits as well.
TEST(SelectionSearchKeptPool, SearchIntoAListTheCallerChangedGivesOnlyItsOwnHits)
{
    const SearchCase first{ "mid_duty", 5000, 500, false, 0.0, false, 1.2, usMetric };
    const SearchCase second{ "small_duty_default_density", 800, 150, false, 0.0, false, 1.15, usMetric };
    int types = 0;
    const QString expectedFirst = roadHits(first, &types);
    const QString expectedSecond = roadHits(second, &types);
    ASSERT_FALSE(expectedFirst == expectedSecond) << "the two duties must differ, or the test shows nothing";
    TSelectionPool pool(3);
    TKesvan k;
    connect(k);
    TCheckedFans hits;
    QString error;
    const auto run = [&](const SearchCase& c) {
        applySettings(k, c);
        EXPECT_TRUE(pool.Run(k, { c.vol, c.dp, c.checkSize, c.dpdynFact, c.withMLose }, hits, &error))
            << c.name << ": " << error.toStdString();
        return SelectionHitsText(hits);
    };

    EXPECT_TRUE(run(first) == expectedFirst);
    ASSERT_GE(hits.Count(), 3);
    std::unique_ptr<TCheckedFan> takenOut = hits.SetItem(1, std::make_unique<TCheckedFan>());
    const QString takenType = takenOut->FanType;
    const QString takenArticle = takenOut->ArtNr;
    hits.Remove(hits.GetItem(hits.Count() - 1));
    hits.AddItem()->FanType = QStringLiteral("added by the caller");

    EXPECT_TRUE(run(second) == expectedSecond) << "the hits differ from those of one component";
    EXPECT_EQ(takenOut->FanType, takenType);
    EXPECT_EQ(takenOut->ArtNr, takenArticle);
    EXPECT_TRUE(run(first) == expectedFirst) << "the hits differ from those of one component";
}

// The pool's components keep their connections (and the article rows read when a connection
// opens) only while the catalogue stays the same: a catalogue changed on disc, or another
// catalogue named by the caller, is read afresh.
TEST(SelectionSearchKeptPool, ChangedOrOtherCatalogueIsReadAfresh)
{
    const SearchCase c{ "mid_duty", 5000, 500, false, 0.0, false, 1.2, usMetric };
    const std::unique_ptr<sampletest::CatalogueFolder> copy = sampletest::copyOfSmallSample();
    constexpr int kThreads = 2;
    TSelectionPool pool(kThreads);
    TKesvan k;
    connect(k, *copy);
    applySettings(k, c);
    int types = 0;
    const QString before = roadHits(c, &types, *copy);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(keptPoolHits(pool, k, c) == before);
    EXPECT_EQ(pool.ConnectionsOpened(), kThreads);

    // Every article may now be ordered 77 times at most; the hits carry that number.
    sampletest::execute(*copy, { "UPDATE Artikel SET maxOrderCount=77" });
    const QString after = roadHits(c, &types, *copy);
    ASSERT_TRUE(after != before) << "the change must show in the hits, or the test shows nothing";
    EXPECT_TRUE(keptPoolHits(pool, k, c) == after) << "the pool searched the catalogue as it was before the change";
    EXPECT_EQ(pool.ConnectionsOpened(), 2 * kThreads);

    // Rows that many fan types share and that a search reads once: the motors' heating factors
    // (their efficiency follows from them) and the ErP limits.
    sampletest::execute(*copy, { "UPDATE Motor_HtDef SET A=A+0.01", "UPDATE ErP_Values SET N1=N1+1, N2=N2+1" });
    const QString shared = roadHits(c, &types, *copy);
    ASSERT_TRUE(shared != after) << "the change must show in the hits, or the test shows nothing";
    EXPECT_TRUE(keptPoolHits(pool, k, c) == shared) << "the pool kept shared rows from the search before the change";
    EXPECT_EQ(pool.ConnectionsOpened(), 3 * kThreads);

    // Curves that the pool keeps between searches: every pressure doubles, so types that missed
    // the duty before reach it now.
    sampletest::execute(*copy, { "UPDATE KennlinienPkte SET Stat_Druck=Stat_Druck*2",
                                   "UPDATE DL_KennlinienPkte SET DruckZahl=DruckZahl*2" });
    const QString higher = roadHits(c, &types, *copy);
    ASSERT_TRUE(higher != shared) << "the change must show in the hits, or the test shows nothing";
    EXPECT_TRUE(keptPoolHits(pool, k, c) == higher) << "the pool kept curves from the search before the change";
    EXPECT_EQ(pool.ConnectionsOpened(), 4 * kThreads);

    // The caller turns to the unchanged sample catalogue.
    connect(k);
    EXPECT_TRUE(keptPoolHits(pool, k, c) == before) << "the pool searched the catalogue it had before";
    EXPECT_EQ(pool.ConnectionsOpened(), 5 * kThreads);
}

TEST(SelectionSearchPoolErrors, DutyThatIsNoNumberFailsWithoutHits)
{
    TKesvan k;
    connect(k);
    TCheckedFans hits;
    hits.AddItem();
    QString error;
    EXPECT_FALSE(RunSelectionSearch(k, { std::nan(""), 500, false, 0.0, false }, 8, hits, &error));
    EXPECT_EQ(hits.Count(), 0);
    EXPECT_FALSE(error.isEmpty());
}

// The search statement fails part way, after it found the first types: the search ends with the
// engine's error, without hits and without a half list of found types, and the same pool searches
// again once the catalogue is sound.
TEST(SelectionSearchPoolErrors, SearchStatementFailingPartWayFailsWithoutHitsOrFoundTypes)
{
    const SearchCase c{ "mid_duty", 5000, 500, false, 0.0, false, 1.2, usMetric };
    const std::unique_ptr<sampletest::CatalogueFolder> copy = sampletest::copyOfSmallSample();
    int types = 0;
    const QString sound = roadHits(c, &types, *copy);
    ASSERT_GT(types, 2);

    // Typdaten becomes a view of its rows in which the maximum pressure of the type the search
    // reaches last cannot be computed (the smallest whole number has no absolute value). The
    // engine reads the rows in type order through the index of the table below the view, so the
    // earlier types are found before the failing row is met.
    QStringList columns;
    {
        TWKADOCom com;
        com.setProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
        com.setSource(copy->source());
        com.setCatalog(QStringLiteral("KFX.mdb"));
        ASSERT_TRUE(com.StartConn());
        TWKADOQuery* q = com.NewQuery();
        q->setSql(QStringLiteral("SELECT * FROM Typdaten WHERE 0=1"));
        q->Open();
        columns = q->fieldNames();
        com.StopConn(dcsNew);
    }
    ASSERT_TRUE(columns.contains(QStringLiteral("maxPressure")));
    const QString last = sampletest::rows(*copy, "SELECT vtyp FROM Typdaten ORDER BY vtyp DESC", { QStringLiteral("vtyp") })
                             .front()
                             .front();
    QStringList select;
    for (const QString& column : columns)
        select.append(column == QStringLiteral("maxPressure")
                ? QStringLiteral("maxPressure + 0 * abs(-9223372036854775807 - 1 + (vtyp <> '%1')) AS maxPressure")
                      .arg(last)
                : u'[' + column + u']');
    const QByteArray view = (QStringLiteral("CREATE VIEW Typdaten AS SELECT ") + select.join(QStringLiteral(", "))
        + QStringLiteral(" FROM TypdatenRows"))
                                .toUtf8();
    sampletest::execute(*copy, { "ALTER TABLE Typdaten RENAME TO TypdatenRows", view.constData() });

    TSelectionPool pool(3);
    TKesvan k;
    connect(k, *copy);
    applySettings(k, c);
    TCheckedFans hits;
    QString error;
    EXPECT_FALSE(pool.Run(k, { c.vol, c.dp, c.checkSize, c.dpdynFact, c.withMLose }, hits, &error));
    EXPECT_EQ(error, QStringLiteral("integer overflow"));
    EXPECT_EQ(hits.Count(), 0);
    EXPECT_EQ(k.SearchResult->Count(), 0);

    sampletest::execute(*copy, { "DROP VIEW Typdaten", "ALTER TABLE TypdatenRows RENAME TO Typdaten" });
    EXPECT_TRUE(keptPoolHits(pool, k, c) == sound);
}

TEST(SelectionSearchPoolErrors, CatalogueThatCannotBeOpenedFailsWithoutHits)
{
    TKesvan k;
    k.SetProvider(QStringLiteral("Microsoft.JET.OLEDB.4.0"));
    k.SetSource(QStringLiteral("/nonexistent-folder/"));
    k.SetCatalog(QStringLiteral("KFX.mdb"));
    k.SetDBMode(dbmRead);
    k.SetFixedActiveCode(QStringLiteral("TAR"));
    TCheckedFans hits;
    QString error;
    EXPECT_FALSE(RunSelectionSearch(k, { 5000, 500, false, 0.0, false }, 4, hits, &error));
    EXPECT_EQ(hits.Count(), 0);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
