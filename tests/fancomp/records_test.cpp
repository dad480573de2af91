// Catalogue records: cleared states, complete and independent copies, the motor comparison and
// the small copy routines.
#include "fancomp/KesvanRecords.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row: motor frequency, maximum and rated speed, and the maxF expected from f · maxN / NNenn.
struct MaxFreqCase {
    const char* name;
    double f, maxN, NNenn;
    double expected;
};

class MotorMaxFrequency : public ::testing::TestWithParam<MaxFreqCase> { };

TEST_P(MotorMaxFrequency, ScalesFrequencyWithSpeed)
{
    const MaxFreqCase& c = GetParam();
    TMotorDaten m;
    m.f = c.f;
    m.maxN = c.maxN;
    m.NNenn = c.NNenn;
    // The 999 preset makes sure each case's result is written by the call and not left over.
    m.maxF = 999.0;
    CalcMotorMaxFrequency(m);
    EXPECT_DOUBLE_EQ(m.maxF, c.expected);
}

// f · maxN / NNenn rounded half to even.
INSTANTIATE_TEST_SUITE_P(Table, MotorMaxFrequency,
    ::testing::Values(MaxFreqCase { "rounds_51_72_up", 50, 3000, 2900, 52.0 }, // 51.724
        MaxFreqCase { "no_rated_speed", 50, 3000, 0, 50.0 }, MaxFreqCase { "no_max_speed", 50, 0, 2900, 50.0 },
        MaxFreqCase { "half_to_even_down", 50, 2100, 2000, 52.0 }, // 52.5
        MaxFreqCase { "half_to_even_up", 50, 2300, 2000, 58.0 }, // 57.5
        MaxFreqCase { "no_frequency", 0, 3000, 2900, 0.0 },
        MaxFreqCase { "sixty_hertz", 60, 3600, 3450, 63.0 }), // 62.6
    [](const auto& info) { return std::string(info.param.name); });

TEST(MotorMaxFrequency, NaNSpeedLeavesNominalFrequency)
{
    TMotorDaten m;
    m.f = 50;
    // A NaN maximum speed is handled like a missing one: maxF takes the nominal frequency.
    m.maxN = std::numeric_limits<double>::quiet_NaN();
    m.NNenn = 2900;
    CalcMotorMaxFrequency(m);
    EXPECT_DOUBLE_EQ(m.maxF, 50.0);
}

TEST(NominalData, ClearGivesMarkersForMissingValues)
{
    TNominalData nd;
    nd.U = QStringLiteral("400");
    nd.I1 = 3.2;
    nd.minT1 = -20;
    nd.minT2 = -25;
    nd.ERP.State = 4;
    nd.ERP.Typ = 2;
    nd.ERP.Lot11PDF = QStringLiteral("x.pdf");
    nd.ControlTyp = ctFUFreq;
    nd.KFactor = 81;
    // After clearing, -1000 marks a missing minimum temperature, -1 a missing ERP state, and the
    // control type returns to ctVoltage.
    ClearNominalData(nd);
    EXPECT_TRUE(nd.U.isEmpty());
    EXPECT_DOUBLE_EQ(nd.I1, 0.0);
    EXPECT_DOUBLE_EQ(nd.minT1, -1000.0);
    EXPECT_DOUBLE_EQ(nd.minT2, -1000.0);
    EXPECT_EQ(nd.ERP.State, -1);
    EXPECT_EQ(nd.ERP.Typ, 0);
    EXPECT_TRUE(nd.ERP.Lot11PDF.isEmpty());
    EXPECT_EQ(nd.ControlTyp, ctVoltage);
    EXPECT_DOUBLE_EQ(nd.KFactor, 0.0);
}

// A minimum temperature is given unless it holds the -1000 mark; a mark that passed through a
// text keeps counting as missing, and a NaN (an unreadable cell) is not given either.
TEST(NominalData, HasValueTellsTheMissingMarkFromGivenTemperatures)
{
    struct Case {
        double value;
        bool given;
    };
    // Values within 1e-12 of -1000 still count as the missing mark, while ±0.01 away are given.
    // NaN counts as missing and infinity as given.
    for (const Case& c : { Case { -1000.0, false }, Case { -1000.0 + 1e-12, false }, Case { -1000.0 - 1e-12, false },
             Case { -999.99, true }, Case { -1000.01, true }, Case { 0.0, true }, Case { -20.0, true },
             Case { std::numeric_limits<double>::quiet_NaN(), false },
             Case { std::numeric_limits<double>::infinity(), true } })
        EXPECT_EQ(HasValue(c.value), c.given) << c.value;
    TNominalData cleared;
    ClearNominalData(cleared);
    EXPECT_FALSE(HasValue(cleared.minT1));
    EXPECT_FALSE(HasValue(cleared.minT2));
}

TEST(NominalData, AssignCopiesErPData)
{
    TNominalData a;
    a.P1 = 1.5;
    a.ERP.eta = 62.5;
    a.ERP.Lot11PDF = QStringLiteral("lot.pdf");
    a.EffClass = QStringLiteral("IE3");
    TNominalData b;
    // Changing a.ERP.eta after Assign leaves b's 62.5, so the ERP part is held by value in b.
    b.Assign(a);
    a.ERP.eta = 0;
    EXPECT_DOUBLE_EQ(b.P1, 1.5);
    EXPECT_DOUBLE_EQ(b.ERP.eta, 62.5);
    EXPECT_EQ(b.ERP.Lot11PDF, QStringLiteral("lot.pdf"));
    EXPECT_EQ(b.EffClass, QStringLiteral("IE3"));
}

TEST(MotorDaten, ClearGivesEfficiencyOneAndFullDiscount)
{
    TMotorDaten m;
    m.eta = 0.85;
    m.max_Rabatt = 20;
    m.PwrSystem = puHP;
    m.Baugroesse = QStringLiteral("90L");
    m.factC = 3;
    // A cleared motor has efficiency 1, so dividing by eta stays defined, plus a 100 discount
    // limit and kW as power unit.
    m.Clear();
    EXPECT_DOUBLE_EQ(m.eta, 1.0);
    EXPECT_DOUBLE_EQ(m.max_Rabatt, 100.0);
    EXPECT_EQ(m.PwrSystem, puKW);
    EXPECT_TRUE(m.Baugroesse.isEmpty());
    EXPECT_DOUBLE_EQ(m.factC, 0.0);
}

TEST(MotorDaten, DifferentIgnoresEditorFieldsOnly)
{
    TMotorDaten a;
    a.ArtNr = QStringLiteral("M-90L4");
    a.PNenn = 1.5;
    a.factE = 0.8;
    TMotorDaten b;
    b.Assign(a);
    // Different compares every data field exactly: text case, a 1e-7 change in factE and the power
    // unit all count. Only the editor fields EditingBy and DataChanged are skipped.
    EXPECT_FALSE(a.Different(b));

    b.EditingBy = QStringLiteral("someone");
    b.DataChanged = true;
    EXPECT_FALSE(a.Different(b)) << "editor fields are not data";

    TMotorDaten c = a;
    c.ArtNr = QStringLiteral("m-90l4");
    EXPECT_TRUE(a.Different(c)) << "letter case of a text counts";

    TMotorDaten d = a;
    d.factE = 0.8000001;
    EXPECT_TRUE(a.Different(d));

    TMotorDaten e = a;
    e.PwrSystem = puHP;
    EXPECT_TRUE(a.Different(e));

    TMotorDaten n1 = a;
    // Because NaN compares unequal, a record holding NaN differs even from its own copy.
    n1.NNenn = std::numeric_limits<double>::quiet_NaN();
    TMotorDaten n2 = n1;
    EXPECT_TRUE(n1.Different(n2)) << "a NaN never equals anything";
}

// Builds n noise records with rising flow, pressure and level, plus marker values in the spectra
// and texts, so that copies can be told apart.
TSoundData soundWithPoints(int n)
{
    TSoundData s;
    for (int i = 0; i < n; ++i)
        s.NoiseData.push_back(TNoiseRec { true, 0.1 * i, 1000.0 + i, 200.0 + i, 1400.0, 70.0 + i });
    s.OctIN.Oct1kHz = -3;
    s.OctOUT.Total = 78;
    s.OctCAS.Typ = QStringLiteral("CAS");
    s.MainType = QStringLiteral("OUT");
    s.LOGFact = 10;
    s.Info = QStringLiteral("measured");
    return s;
}

TEST(SoundData, AssignTakesExactlyTheSourcePoints)
{
    const TSoundData src = soundWithPoints(3);
    TSoundData dst = soundWithPoints(5);
    dst.OctIN.Oct63Hz = 12;
    // Assign replaces the point list (5 becomes 3) and the spectra, and it also takes the source's
    // texts.
    dst.Assign(src);
    ASSERT_EQ(dst.NoiseData.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(dst.NoiseData[size_t(i)].vol, 1000.0 + i);
        EXPECT_DOUBLE_EQ(dst.NoiseData[size_t(i)].Noise, 70.0 + i);
    }
    EXPECT_DOUBLE_EQ(dst.OctIN.Oct63Hz, 0.0) << "spectra are replaced, not merged";
    EXPECT_DOUBLE_EQ(dst.OctOUT.Total, 78.0);
    EXPECT_EQ(dst.MainType, QStringLiteral("OUT"));
    EXPECT_DOUBLE_EQ(dst.LOGFact, 10.0);
    EXPECT_EQ(dst.Info, QStringLiteral("measured"));
}

TEST(SoundData, CopyKeepsDestinationTextsAndClearKeepsThemToo)
{
    const TSoundData src = soundWithPoints(2);
    TSoundData dst;
    dst.MainType = QStringLiteral("IN");
    dst.LOGFact = 7;
    dst.Info = QStringLiteral("own");
    // CopySoundData takes points and spectra but keeps the destination's MainType, LOGFact and
    // Info. ClearSoundData keeps them as well, and only ClearData empties them.
    CopySoundData(src, dst);
    EXPECT_EQ(dst.NoiseData.size(), 2u);
    EXPECT_DOUBLE_EQ(dst.OctOUT.Total, 78.0);
    EXPECT_EQ(dst.MainType, QStringLiteral("IN"));
    EXPECT_DOUBLE_EQ(dst.LOGFact, 7.0);
    EXPECT_EQ(dst.Info, QStringLiteral("own"));

    ClearSoundData(dst);
    EXPECT_TRUE(dst.NoiseData.empty());
    EXPECT_DOUBLE_EQ(dst.OctOUT.Total, 0.0);
    EXPECT_EQ(dst.MainType, QStringLiteral("IN")) << "ClearSoundData keeps the texts";

    dst.ClearData();
    EXPECT_TRUE(dst.MainType.isEmpty());
    EXPECT_DOUBLE_EQ(dst.LOGFact, 0.0);
}

TEST(TLSData, CopyStepsAppendsAndCopyDataKeepsExistingSteps)
{
    TTLSSteps src { { 1, 1000, 55, 51, QStringLiteral("9"), {}, {}, {} },
        { 2, 1500, 60, 56, QStringLiteral("12"), {}, {}, {} } };
    TTLSSteps target { { 7, 300, 40, 40, {}, {}, {}, {} } };
    // CopyTLSSteps appends rather than replaces: 1 existing step plus 2 copied gives 3, with the
    // old step first.
    CopyTLSSteps(src, target);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0].Step, 7);
    EXPECT_EQ(target[1].Step, 1);
    EXPECT_EQ(target[2].HeatPower, QStringLiteral("12"));

    TTLSSteps unchanged = target;
    CopyTLSSteps(TTLSSteps(), target);
    EXPECT_EQ(target.size(), unchanged.size());

    // Source and target are the same list here, and it grows from 3 to 6.
    CopyTLSSteps(target, target);
    EXPECT_EQ(target.size(), 6u) << "a list copied onto itself doubles";

    TTLSData a;
    a.Vari = QStringLiteral("TLS 100");
    a.MyDistance = 3;
    a.RevDoor = true;
    a.TSteps = src;
    TTLSData b;
    b.TSteps = { { 9, 1, 1, 1, {}, {}, {}, {} } };
    // CopyTLSData copies the scalar fields but appends the steps to b's existing one, so b ends
    // with 3 steps and keeps step 9 first.
    CopyTLSData(a, b);
    EXPECT_EQ(b.Vari, QStringLiteral("TLS 100"));
    EXPECT_DOUBLE_EQ(b.MyDistance, 3.0);
    EXPECT_TRUE(b.RevDoor);
    ASSERT_EQ(b.TSteps.size(), 3u);
    EXPECT_EQ(b.TSteps[0].Step, 9);
    EXPECT_EQ(b.TSteps[2].Step, 2);
}

TEST(DrawDatas, AssignFromRecordWithoutItemsLeavesAnEmptyList)
{
    TDrawDatas target;
    target.List.push_back(TDrawItem { QStringLiteral("old"), 0, 8, 1, 1 });
    const TDrawDatas empty;
    // Assigning from a record without items must empty the target's list, not keep the old item.
    target.Assign(empty);
    EXPECT_TRUE(target.List.empty());

    TDrawDatas src;
    src.DrawingID = QStringLiteral("DZ-1");
    src.List = { TDrawItem { QStringLiteral("A"), 90, 10, 5, 6 }, TDrawItem { QStringLiteral("B"), 0, 12, 7, 8 } };
    target.Assign(src);
    src.List[0].Content = QStringLiteral("changed");
    ASSERT_EQ(target.List.size(), 2u);
    EXPECT_EQ(target.List[0].Content, QStringLiteral("A")) << "the copy is independent of the source";
    EXPECT_EQ(target.List[1].PositionY, 8);
    target.Clear();
    EXPECT_TRUE(target.DrawingID.isEmpty());
    EXPECT_TRUE(target.List.empty());
}

TEST(ToleranceAndSearchFilter, ClearAndAssignRules)
{
    const TToleranz fresh;
    // A default-constructed tolerance is all zero, while Clear sets minus and plus to the -1
    // marker.
    EXPECT_DOUBLE_EQ(fresh.minus, 0.0) << "a new tolerance is all zero";
    TToleranz t;
    t.used = true;
    t.maxdp = 300;
    t.Clear();
    EXPECT_FALSE(t.used);
    EXPECT_DOUBLE_EQ(t.minus, -1.0);
    EXPECT_DOUBLE_EQ(t.plus, -1.0);
    EXPECT_DOUBLE_EQ(t.maxdp, 0.0);

    TSearchFilter src;
    src.Freq = QStringLiteral("50");
    src.MotorID = 4;
    src.ERP_Status = 1;
    src.ArtNoLimit = QStringLiteral("A%");
    src.minNGrade = 60;
    TSearchFilter dst;
    dst.minNGrade = 42;
    dst.Assign(src);
    EXPECT_EQ(dst.Freq, QStringLiteral("50"));
    EXPECT_EQ(dst.MotorID, 4);
    EXPECT_EQ(dst.ArtNoLimit, QStringLiteral("A%"));
    EXPECT_DOUBLE_EQ(dst.minNGrade, 42.0) << "Assign never copies minNGrade";

    dst.Clear();
    EXPECT_TRUE(dst.Freq.isEmpty());
    EXPECT_EQ(dst.MotorID, -1);
    EXPECT_EQ(dst.ERP_Status, -1);
    EXPECT_DOUBLE_EQ(dst.minNGrade, 0.0);
}

TEST(SpaceAndNCCValues, SmallRoutines)
{
    TFGData fg;
    fg.FreeWidth = 1300;
    fg.FreeHeight = 900;
    fg.FreeLength = 700;
    // The free dimensions are saved into the *Original fields as they stand.
    KeepOriginalSpace(fg);
    EXPECT_DOUBLE_EQ(fg.FreeWOriginal, 1300.0);
    EXPECT_DOUBLE_EQ(fg.FreeHOriginal, 900.0);
    EXPECT_DOUBLE_EQ(fg.FreeLOriginal, 700.0);

    TNCCValues src { { 10, 1, 2, 3, 4 }, { 0, 5, 6, 7, 8 } };
    TNCCValues dst { { 99, 0, 0, 0, 0 } };
    // CopyNCCValues appends after the existing record, so the 99 record stays first and the list
    // grows to 3. FreeNCCValues empties it.
    CopyNCCValues(src, dst);
    ASSERT_EQ(dst.size(), 3u);
    EXPECT_DOUBLE_EQ(dst[0].minPower, 99.0);
    EXPECT_DOUBLE_EQ(dst[2].X, 8.0);
    FreeNCCValues(dst);
    EXPECT_TRUE(dst.empty());
}

} // namespace
