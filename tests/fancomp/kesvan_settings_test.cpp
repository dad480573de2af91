// The fan component: defaults, setter clamps and the reloads they cause, variant selection, the
// nominal and motor data getters, the reset and the motor key.
#include "fancomp/kesvan_test_access.h"
#include "platform/core/DateTime.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

namespace {

using A = TKesvanTestAccess;

TEST(Kesvan, Defaults)
{
    TKesvan k;
    EXPECT_EQ(k.CurveCount(), 0);
    EXPECT_EQ(k.CurveIndex(), -1);
    // With no curves loaded, the current curve is the main operating point's own curve.
    EXPECT_EQ(k.CurCurve(), k.MainOP().MyCurve.get());
    EXPECT_EQ(k.CurveType(), ctNormal);
    EXPECT_EQ(k.CurvePoints(), 27);
    EXPECT_DOUBLE_EQ(k.NoiseDistance(), 4.0);
    EXPECT_DOUBLE_EQ(k.Density(), 1.15);
    EXPECT_EQ(k.FanCount(), 1);
    EXPECT_DOUBLE_EQ(k.VolFact(), 1.0);
    EXPECT_DOUBLE_EQ(k.PresFact(), 1.0);
    EXPECT_DOUBLE_EQ(k.VolFactor(), 1.0);
    EXPECT_DOUBLE_EQ(k.VolUFact(), 1.0);
    EXPECT_DOUBLE_EQ(k.DpUFact(), 1.0);
    EXPECT_EQ(k.VarIndex(), -1);
    EXPECT_EQ(k.SelVar(), nullptr);
    EXPECT_EQ(k.NoiseSystem(), nps_AW);
    EXPECT_EQ(k.UnitSystem(), usMetric);
    EXPECT_EQ(k.PressureMode(), pmStatic);
    EXPECT_EQ(k.PowerSystem(), puKW);
    EXPECT_EQ(k.GeoSystem(), gsmm);
    EXPECT_EQ(k.LoadOptions(), loAll);
    EXPECT_EQ(k.EffRating(), efErP);
    EXPECT_EQ(k.NCCType(), nctNR);
    EXPECT_EQ(k.Version(), QStringLiteral("10.4.79"));
    EXPECT_EQ(k.VersionDate(), QStringLiteral("01.06.2026"));
    EXPECT_FALSE(k.DataLoaded());
    EXPECT_EQ(k.MainCat(), -1);
    EXPECT_TRUE(k.SilentNotification());
    EXPECT_TRUE(k.ShowLF());
    EXPECT_TRUE(k.ShowTD());
    EXPECT_EQ(k.CurrencyID(), -1);
    EXPECT_TRUE(k.GCC().isEmpty());
    EXPECT_DOUBLE_EQ(k.Tolerances().minus, 0.0) << "the component's tolerances start all zero";
    EXPECT_DOUBLE_EQ(k.Discount(), 0.0);
    EXPECT_DOUBLE_EQ(k.BDSpeed(), 0.0);
    EXPECT_EQ(k.ListOfMotors, nullptr);
    EXPECT_FALSE(k.HasLineField());
    EXPECT_EQ(k.GetNomCurve(true), nullptr);
    EXPECT_EQ(k.GetMaxCurveIndex(), -1);
    EXPECT_DOUBLE_EQ(A::nominal(k).minT1, -1000.0) << "the nominal data start cleared";
}

TEST(Kesvan, FactorSettersClampAndReload)
{
    SpyKesvan k;
    // A count of 0 is clamped to 1; SetFanCount reloads only when the stored count changes, so
    // this call reloads nothing.
    k.SetFanCount(0);
    EXPECT_EQ(k.FanCount(), 1);
    EXPECT_EQ(k.reloads, 0) << "0 becomes 1, which is the count already set";

    k.SetVolFact(1.2);
    EXPECT_EQ(k.reloads, 1);
    k.SetFanCount(3);
    EXPECT_EQ(k.reloads, 2);
    // VolFactor is VolFact times FanCount: 1.2 × 3 = 3.6.
    EXPECT_NEAR(k.VolFactor(), 3.6, 1e-12);
    k.SetFanCount(3);
    EXPECT_EQ(k.reloads, 2) << "the same count again reloads nothing";

    // Factors that are negative, NaN or 0 become 1.0, and each factor call reloads even when the
    // value stays 1.0: the four calls below take the count from 2 to 6.
    k.SetVolFact(-2);
    EXPECT_DOUBLE_EQ(k.VolFact(), 1.0);
    // With VolFact back at 1.0, VolFactor is 1.0 × 3 = 3.0.
    EXPECT_DOUBLE_EQ(k.VolFactor(), 3.0);
    k.SetVolFact(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(k.VolFact(), 1.0);
    k.SetPresFact(0);
    EXPECT_DOUBLE_EQ(k.PresFact(), 1.0);
    k.SetPresFact(1.1);
    EXPECT_DOUBLE_EQ(k.PresFact(), 1.1);
    EXPECT_EQ(k.reloads, 6);

    // Settings that change no curve do not reload.
    k.SetDensity(1.2);
    k.SetUnitSystem(usImperial);
    EXPECT_EQ(k.reloads, 6);
}

TEST(Kesvan, DiscountAndExcludedCats)
{
    TKesvan k;
    addVariant(k, 1);
    // The discount is clamped to 100 and also passed on to the variant list.
    k.SetDiscount(150);
    EXPECT_DOUBLE_EQ(k.Discount(), 100.0);
    EXPECT_DOUBLE_EQ(k.fVarianten->Discount(), 100.0);
    k.SetDiscount(25);
    EXPECT_DOUBLE_EQ(k.Discount(), 25.0);
    k.SetDiscount(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(k.Discount(), 25.0) << "NaN is ignored";

    const struct {
        const char* in;
        const char* out;
    } cases[] = { { ";;x", ";x" }, { ";3;5.2", "3;5.2" }, { "3", "3" }, { "", "" } };
    for (const auto& c : cases) {
        k.SetExcludedCats(QString::fromUtf8(c.in));
        EXPECT_EQ(k.ExcludedCats(), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(Kesvan, UnitSystemSetsFactors)
{
    TKesvan k;
    k.SetUnitSystem(usImperial);
    EXPECT_DOUBLE_EQ(k.VolUFact(), 1.6990092);
    EXPECT_DOUBLE_EQ(k.DpUFact(), 248.84);
    EXPECT_EQ(k.VolSystem(), vs_cfm);
    EXPECT_EQ(k.DpSystem(), dp_InWG);
    EXPECT_EQ(k.VelocityUnit(), QStringLiteral("ft/s"));

    // An ordinal outside the enumeration is ignored, so the system and its factors stay as they
    // were.
    k.SetUnitSystem(static_cast<TUnitSystem>(9));
    EXPECT_EQ(k.UnitSystem(), usImperial) << "an invalid ordinal leaves the previous system";
    EXPECT_DOUBLE_EQ(k.VolUFact(), 1.6990092);

    // Volume factors per system: metric 1.0, this one 3.6 and usmsPa 3600, each with a pressure
    // factor of 1.0 outside the imperial system.
    k.SetUnitSystem(uslsPA);
    EXPECT_DOUBLE_EQ(k.VolUFact(), 3.6);
    EXPECT_DOUBLE_EQ(k.DpUFact(), 1.0);
    k.SetUnitSystem(usmsPa);
    EXPECT_DOUBLE_EQ(k.VolUFact(), 3600.0);
    EXPECT_EQ(k.VelocityUnit(), QStringLiteral("m/s"));
    k.SetUnitSystem(usMetric);
    EXPECT_DOUBLE_EQ(k.VolUFact(), 1.0);
    EXPECT_EQ(k.DpSystem(), dp_Pa);
}

TEST(Kesvan, VarIndexOnEmptyListAndOutOfRange)
{
    SpyKesvan k;
    // On an empty list an index of 5 is refused, while a negative index is accepted and deselects,
    // leaving -1.
    EXPECT_FALSE(k.SetVarIndex(5));
    EXPECT_EQ(k.VarIndex(), -1);
    EXPECT_EQ(k.SelVar(), nullptr);
    EXPECT_TRUE(k.SetVarIndex(-7));
    EXPECT_EQ(k.VarIndex(), -1);

    addVariant(k, 1);
    addVariant(k, 1);
    EXPECT_TRUE(k.SetVarIndex(1));
    EXPECT_EQ(k.SelVar(), k.fVarianten->GetItem(1));
    // An index equal to the count is refused and the earlier selection stays.
    EXPECT_FALSE(k.SetVarIndex(2)) << "beyond the list";
    EXPECT_EQ(k.VarIndex(), 1) << "nothing is stored for an index beyond the list";
    // Both variants have the component's fan count of 1, so no selection reloads.
    EXPECT_EQ(k.reloads, 0);

    // A new fan type empties the list; the old index must not name a variant of the next one.
    k.Clear();
    EXPECT_EQ(k.VarIndex(), -1);
    EXPECT_EQ(k.SelVar(), nullptr);
}

TEST(Kesvan, VarIndexTakesTheVariantsFanCount)
{
    SpyKesvan k;
    k.SetVolFact(1.5);
    k.reloads = 0;
    addVariant(k, 1);
    addVariant(k, 2);
    EXPECT_TRUE(k.SetVarIndex(0));
    EXPECT_EQ(k.reloads, 0) << "same fan count as the component";
    // The selected variant's fan count replaces the component's, so VolFactor becomes 1.5 × 2 =
    // 3.0 and one reload follows.
    EXPECT_TRUE(k.SetVarIndex(1));
    EXPECT_EQ(k.FanCount(), 2);
    EXPECT_DOUBLE_EQ(k.VolFactor(), 3.0);
    EXPECT_EQ(k.reloads, 1);
    EXPECT_TRUE(k.SetVarIndex(1));
    EXPECT_EQ(k.reloads, 1) << "selecting it again reloads nothing";
}

TEST(Kesvan, VarIndexReloadsEveryTimeForAnIECMotor)
{
    SpyKesvan k;
    addVariant(k, 1);
    // With motor type "IEC" each selection reloads, even of the same variant or a deselection;
    // with "EC" an unchanged fan count does not reload.
    A::motorTyp(k) = QStringLiteral("IEC");
    k.SetMotorID(12);
    for (int i = 1; i <= 3; ++i) {
        k.SetVarIndex(0);
        EXPECT_EQ(k.reloads, i);
    }
    k.SetVarIndex(-1);
    EXPECT_EQ(k.reloads, 4) << "also when deselecting";

    SpyKesvan ec;
    addVariant(ec, 1);
    A::motorTyp(ec) = QStringLiteral("EC");
    ec.SetMotorID(12);
    ec.SetVarIndex(0);
    EXPECT_EQ(ec.reloads, 0);
}

TEST(Kesvan, FanCountReachesTheVariantsUnlessAFanGridIsFixed)
{
    TNominalData one;
    one.I1 = 2.0;
    one.P1 = 0.5;
    one.KFactor = 60;
    one.N1 = 1400;

    TKesvan k;
    TVariante* v = addVariant(k, 1, one);
    // The count reaches the variant and scales its per-fan values: I1 2 → 6, P1 0.5 → 1.5, KFactor
    // 60 → 180, while N1 stays 1400.
    k.SetFanCount(3);
    EXPECT_EQ(v->FanCount, 3);
    EXPECT_DOUBLE_EQ(v->fNenndaten.I1, 6.0);
    EXPECT_DOUBLE_EQ(v->fNenndaten.P1, 1.5);
    EXPECT_DOUBLE_EQ(v->fNenndaten.KFactor, 180.0);
    EXPECT_DOUBLE_EQ(v->fNenndaten.N1, 1400.0) << "speeds stay those of one fan";

    TKesvan grid;
    // With a maximum fan count set, variants keep their own count of 1 while the component still
    // takes 2.
    grid.SetmaxFanCount(4);
    TVariante* g = addVariant(grid, 1, one);
    grid.SetFanCount(2);
    EXPECT_EQ(g->FanCount, 1);
    EXPECT_EQ(grid.FanCount(), 2);
}

TEST(Kesvan, NominalDataOfTheArrangementAndOfTheVariant)
{
    TKesvan k;
    TNominalData& nd = A::nominal(k);
    nd.I1 = 1.1;
    nd.I2 = 1.3;
    nd.P1 = 0.25;
    nd.P2 = 0.3;
    nd.N1 = 1380;
    nd.U = QStringLiteral("230");
    nd.FMT1 = 60;
    k.SetFanCount(2);

    // NennDaten scales currents and powers by the fan count (1.1 × 2 = 2.2, 0.25 × 2 = 0.5) and
    // passes speed, voltage and FMT1 through unchanged.
    const TNominalData g = k.NennDaten();
    EXPECT_DOUBLE_EQ(g.I1, 2.2);
    EXPECT_DOUBLE_EQ(g.I2, 2.6);
    EXPECT_DOUBLE_EQ(g.P1, 0.5);
    EXPECT_DOUBLE_EQ(g.P2, 0.6);
    EXPECT_DOUBLE_EQ(g.N1, 1380.0);
    EXPECT_EQ(g.U, QStringLiteral("230"));
    EXPECT_DOUBLE_EQ(g.FMT1, 60.0);
    EXPECT_DOUBLE_EQ(nd.I1, 1.1) << "the stored data stay those of one fan";

    TNominalData one;
    one.I1 = 5;
    TVariante* v = addVariant(k, 2, one);
    v->fMotordaten.ArtNr = QStringLiteral("M1");
    EXPECT_EQ(k.MotorDaten().ArtNr, QString()) << "no variant selected: a cleared motor";
    EXPECT_DOUBLE_EQ(k.MotorDaten().eta, 1.0);
    // Once a variant is selected, NennDaten returns its data, already scaled for its two fans (5 ×
    // 2 = 10), while GlobaleND stays the component's own scaled data.
    k.SetVarIndex(0);
    EXPECT_DOUBLE_EQ(k.NennDaten().I1, 10.0) << "the variant's data, already for two fans";
    EXPECT_EQ(k.MotorDaten().ArtNr, QStringLiteral("M1"));
    EXPECT_DOUBLE_EQ(k.GlobaleND().I1, 2.2);
}

TEST(Kesvan, ClearResetsTheFanTypeAndKeepsTheSettings)
{
    TKesvan k;
    k.SetUnitSystem(usImperial);
    k.SetVolFact(1.3);
    k.SetFanCount(2);
    k.SetDensity(1.2);
    k.SetDrawingPath(QStringLiteral("/d/"));
    k.SetMotorID(17);
    k.LineField().AddCurve();
    A::dataLoaded(k) = true;
    A::vTyp(k) = QStringLiteral("AX 450");
    A::mainCat(k) = 3;
    A::riementrieb(k) = true;
    A::silent(k) = false;
    A::showLF(k) = false;
    A::serieName(k) = QStringLiteral("AX");
    A::mainLWA(k) = QStringLiteral("OUT");
    A::nccType(k) = nctBackwAC;
    A::nccValues(k) = { { 1, 2, 3, 4, 5 } };
    A::soundAW(k).NoiseData.resize(4);
    A::nominal(k).P1 = 3;
    A::motorIDField(k) = 17;
    k.MainOP().Vol = 1000;
    k.OPList().AddItem();
    addVariant(k, 2);
    k.SetVarIndex(0);

    // Clear resets the fan-type state set above, and the checks after the reset list the settings
    // it keeps, including series name, MainLWA and the motor key.
    k.Clear();
    EXPECT_FALSE(k.DataLoaded());
    EXPECT_TRUE(k.vTyp().isEmpty());
    EXPECT_EQ(k.MainCat(), -1);
    EXPECT_EQ(k.SubCat(), -1);
    EXPECT_EQ(k.SerieID(), -1);
    EXPECT_FALSE(k.Riementrieb());
    EXPECT_TRUE(k.SilentNotification());
    EXPECT_TRUE(k.ShowLF());
    EXPECT_EQ(k.NCCType(), nctNR);
    EXPECT_TRUE(k.NCCValues().empty());
    EXPECT_TRUE(A::soundAW(k).NoiseData.empty());
    EXPECT_DOUBLE_EQ(k.GlobaleND().P1, 0.0);
    EXPECT_EQ(k.LineField().Count(), 0);
    EXPECT_DOUBLE_EQ(k.MainOP().Vol, 0.0);
    EXPECT_EQ(k.OPList().Count(), 0);
    EXPECT_EQ(k.fVarianten->Count(), 0);
    EXPECT_EQ(k.VarIndex(), -1);
    EXPECT_EQ(A::motorIDField(k), 0);

    EXPECT_EQ(k.UnitSystem(), usImperial);
    EXPECT_DOUBLE_EQ(k.VolFact(), 1.3);
    EXPECT_EQ(k.FanCount(), 2);
    EXPECT_DOUBLE_EQ(k.Density(), 1.2);
    EXPECT_EQ(k.DrawingPath(), QStringLiteral("/d/"));
    EXPECT_EQ(k.SerieName(), QStringLiteral("AX"));
    EXPECT_EQ(k.MainLWA(), QStringLiteral("OUT"));
    EXPECT_EQ(k.MotorID(), 17) << "the motor item stays until the next load sets it";
}

TEST(Kesvan, ClearKeepsACallerEditedOperatingPointList)
{
    TKesvan k;
    k.OPList().AddItem();
    // A caller-edited list survives Clear; without the flag, Clear empties it as in the test
    // above.
    k.CustomOPEdit = true;
    k.Clear();
    EXPECT_EQ(k.OPList().Count(), 1);
}

TEST(Kesvan, MotorIDWithAndWithoutMotorList)
{
    TKesvan k;
    k.SetMotorID(7);
    EXPECT_EQ(k.MotorID(), 7);

    TMotorList motors;
    TMotorItem* m = motors.AddItem();
    m->MotID = 7;
    m->PowerUnit = puHP;
    m->Hersteller = QStringLiteral("Maker");
    k.ListOfMotors = &motors;
    // A motor found in the list sets the power unit from its PowerUnit; an unlisted key is stored
    // as given and leaves the unit alone.
    k.SetMotorID(7);
    EXPECT_EQ(k.MotorID(), 7);
    EXPECT_EQ(k.PowerSystem(), puHP) << "the power unit follows the listed motor";

    k.SetPowerSystem(puKW);
    k.SetMotorID(8);
    EXPECT_EQ(k.MotorID(), 8) << "an unlisted motor keeps the key";
    EXPECT_EQ(k.PowerSystem(), puKW);
    k.SetMotorID(0);
    EXPECT_EQ(k.MotorID(), 0);
    // The motor list is destroyed before k, so k must not keep pointing at it.
    k.ListOfMotors = nullptr;
}

TEST(Kesvan, PathsReachEveryVariant)
{
    TKesvan k;
    TVariante* before = addVariant(k, 1);
    // Path setters update variants already in the list, and variants added later take the paths
    // too.
    k.SetDrawingPath(QStringLiteral("/draw/"));
    k.SetWDPath(QStringLiteral("/wd/"));
    TVariante* after = addVariant(k, 1);
    EXPECT_EQ(before->DrawingPath, QStringLiteral("/draw/"));
    EXPECT_EQ(after->DrawingPath, QStringLiteral("/draw/"));
    EXPECT_EQ(after->WDPath, QStringLiteral("/wd/"));
}

TEST(Kesvan, CurveCountFollowsTheCurveTypeAndTimeLogStaysEmpty)
{
    TKesvan k;
    k.LineField().AddCurve();
    k.LineField().AddCurve();
    k.InfoLF().AddCurve();
    // Under the normal curve type, CurveCount counts the line-field curves only, not the info
    // curves.
    EXPECT_EQ(k.CurveCount(), 2);
    EXPECT_TRUE(k.HasLineField());

    const fs::TDateTime before = fs::toDateTimeNumber(QDateTime::currentDateTime());
    // Add2TimeLog returns the current time as a date-time number within the bracket taken around
    // the call, and the log itself stays empty.
    const fs::TDateTime t = k.Add2TimeLog(QStringLiteral("phase"), 0.0);
    const fs::TDateTime after = fs::toDateTimeNumber(QDateTime::currentDateTime());
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
    EXPECT_TRUE(k.TimeLog.isEmpty());
}

} // namespace
