// Sound routines without component state: sound pressure over distance, octave list texts and the
// unweighted spectra derived from the A-weighted ones.
#include "fancomp/KesvanNoise.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Tolerance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TOctaves spectrum(const std::array<double, kOctaveBands>& bands, double total = 0.0)
{
    TOctaves o;
    const auto b = OctaveBands(o);
    for (int i = 0; i < kOctaveBands; ++i)
        *b[size_t(i)] = bands[size_t(i)];
    o.Total = total;
    return o;
}

std::array<double, kOctaveBands> filled(double v)
{
    std::array<double, kOctaveBands> a{};
    a.fill(v);
    return a;
}

TEST(NoiseSpectra, SoundPressureOverDistance)
{
    // 5 dB per doubling of the distance (5·10/3 per decade), 7 dB below the power at 1 m.
    EXPECT_DOUBLE_EQ(SoundPressureFromPower(80.0, 1.0), 73.0);
    EXPECT_NEAR(SoundPressureFromPower(80.0, 2.0), 67.982833, 1e-6);
    EXPECT_NEAR(SoundPressureAtDistance(4.0, 1.0, 73.0), 62.965667, 1e-6);
    EXPECT_DOUBLE_EQ(SoundPressureAtDistance(0.05, 1.0, 73.0), 73.0) << "below 0.1 m";
    EXPECT_DOUBLE_EQ(SoundPressureAtDistance(1.0, 1.0, 73.0), 73.0);
    EXPECT_NEAR(SoundPressureAtDistance(1.0, 4.0, 62.965667), 73.0, 1e-6) << "and back";
    // Distances that cannot be evaluated leave the value as at 1 m / unchanged, never NaN.
    EXPECT_DOUBLE_EQ(SoundPressureFromPower(80.0, 0.0), 73.0);
    EXPECT_DOUBLE_EQ(SoundPressureAtDistance(4.0, 0.0, 73.0), 73.0);
}

struct ListCase {
    const char* name;
    const char* list;
    int band;
    double expected;
};

class OctaveList : public ::testing::TestWithParam<ListCase> {};

TEST_P(OctaveList, Band)
{
    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    EXPECT_DOUBLE_EQ(OctaveValueFromList(QString::fromUtf8(GetParam().list), GetParam().band), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lists, OctaveList,
    ::testing::Values(ListCase{"seven_entries_no_63", "1;2;3;4;5;6;7", 63, 0.0},
                      ListCase{"seven_entries_125_first", "1;2;3;4;5;6;7", 125, 1.0},
                      ListCase{"seven_entries_8k_last", "1;2;3;4;5;6;7", 8000, 7.0},
                      ListCase{"eight_entries_63_first", "1;2;3;4;5;6;7;8", 63, 1.0},
                      ListCase{"eight_entries_8k", "1;2;3;4;5;6;7;8", 8000, 8.0},
                      ListCase{"decimal_comma", "1;2,5;3;4;5;6;7;8", 125, 2.5},
                      ListCase{"empty_list", "", 125, 0.0},
                      ListCase{"missing_marker", "1;-1000;3;4;5;6;7;8", 125, 0.0},
                      ListCase{"not_a_number", "1;x;3;4;5;6;7;8", 125, 0.0},
                      ListCase{"empty_entry", "1;;3;4;5;6;7;8", 125, 0.0},
                      ListCase{"not_a_band", "1;2;3;4;5;6;7;8", 100, 0.0},
                      ListCase{"entry_absent", "1;2;3", 2000, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoiseSpectra, UnweightingTheCatalogueExample)
{
    // 63 Hz without data (0), the other bands exactly the A-weighting: unweighted they are all
    // equal, 7 bands of 0 dB sum to 10·log10 7 = 8.4510 dB, which is taken off each and added to
    // the Total.
    TSoundData aw, nw;
    aw.OctIN = spectrum({0.0, -16.1, -8.6, -3.2, 0.0, 1.2, 1.0, -1.1});
    DeriveUnweightedSpectrum(aw, nw, QStringLiteral("IN"));
    EXPECT_DOUBLE_EQ(nw.OctIN.Oct63Hz, 0.0);
    const auto b = OctaveBandValues(nw.OctIN);
    for (int i = 1; i < kOctaveBands; ++i)
        EXPECT_NEAR(b[size_t(i)], -8.450980, 1e-6) << i;
    EXPECT_NEAR(nw.OctIN.Total, 8.450980, 1e-6);

    // A 63-Hz band of exactly -26.2 becomes 0 unweighted and then drops out like a missing band.
    aw.OctIN.Oct63Hz = -26.2;
    DeriveUnweightedSpectrum(aw, nw, QStringLiteral("IN"));
    EXPECT_NEAR(nw.OctIN.Oct63Hz, 0.0, 1e-12);
    EXPECT_NEAR(nw.OctIN.Total, 8.450980, 1e-6);
}

TEST(NoiseSpectra, UnweightingAFlatSpectrum)
{
    // Eight bands of -9.0309 dB (0 dB together). Unweighted: band − A(f), summed
    // L = 10·log10 Σ 10^((−9.0309 − A)/10) = 17.6973 dB, taken off every band.
    TSoundData aw, nw;
    aw.OctOUT = spectrum(filled(-9.0309), 2.0);
    DeriveUnweightedSpectrum(aw, nw, QStringLiteral("OUT"));
    const std::array<double, kOctaveBands> expected
        = {-0.528201, -10.628201, -18.128201, -23.528201, -26.728201, -27.928201, -27.728201, -25.628201};
    const auto b = OctaveBandValues(nw.OctOUT);
    for (int i = 0; i < kOctaveBands; ++i)
        EXPECT_NEAR(b[size_t(i)], expected[size_t(i)], 1e-5) << i;
    EXPECT_NEAR(nw.OctOUT.Total, 2.0 + 17.697301, 1e-5);
}

TEST(NoiseSpectra, MissingBandStaysMissingInEveryBand)
{
    for (int missing = 0; missing < kOctaveBands; ++missing) {
        SCOPED_TRACE(kOctaveBandHz[size_t(missing)]);
        // Main type IN (flat), OUT with the missing band and an offset of 3 dB against IN.
        TSoundData aw, nw;
        aw.OctIN = spectrum(filled(-9.0309));
        std::array<double, kOctaveBands> out = filled(-9.0309);
        out[size_t(missing)] = kNoOctaveData;
        aw.OctOUT = spectrum(out, 3.0);
        DeriveUnweightedSpectrum(aw, nw, QStringLiteral("IN"));
        const auto b = OctaveBandValues(nw.OctOUT);
        EXPECT_DOUBLE_EQ(b[size_t(missing)], kNoOctaveData) << "through unweighting and re-basing";
        // The other seven bands alone make up OUT's level.
        double energy = 0.0;
        for (int i = 0; i < kOctaveBands; ++i)
            if (i != missing)
                energy += std::pow(10.0, (-9.0309 - kAWeighting[size_t(i)]) / 10.0);
        const double L_out = 10.0 * std::log10(energy);
        EXPECT_NEAR(nw.OctOUT.Total, 3.0 + L_out - 17.697301, 1e-5);
        for (int i = 0; i < kOctaveBands; ++i) {
            if (i != missing) {
                EXPECT_NEAR(b[size_t(i)], -9.0309 - kAWeighting[size_t(i)] - L_out + nw.OctOUT.Total, 1e-5) << i;
            }
        }
    }
}

TEST(NoiseSpectra, OtherTypesAreRebasedOnTheMainType)
{
    // Main CAS (flat, L = 17.6973); IN is the catalogue example (L = 8.4510) 3 dB above the main
    // type: Total = 3 + 8.4510 − 17.6973 = −6.2463; its bands −8.4510 − 6.2463 = −14.6973, the
    // unweighted band level against the main type's unweighted sound power (3 − 17.6973 dB).
    TSoundData aw, nw;
    aw.OctCAS = spectrum(filled(-9.0309));
    aw.OctIN = spectrum({0.0, -16.1, -8.6, -3.2, 0.0, 1.2, 1.0, -1.1}, 3.0);
    aw.OctOUT = spectrum(filled(0.0), -2.0); // an offset, but no band data
    DeriveUnweightedSpectrum(aw, nw, QStringLiteral("cas"));
    EXPECT_NEAR(nw.OctCAS.Total, 17.697301, 1e-5);
    EXPECT_NEAR(nw.OctIN.Total, -6.246321, 1e-5);
    EXPECT_DOUBLE_EQ(nw.OctIN.Oct63Hz, 0.0) << "63 Hz without data";
    EXPECT_NEAR(nw.OctIN.Oct1kHz, -14.697301, 1e-5);
    EXPECT_NEAR(nw.OctIN.Oct8kHz, -14.697301, 1e-5);
    // A spectrum without data is copied as it is, with no bands made up from its offset.
    EXPECT_FALSE(nw.OctOUT.Loaded());
    EXPECT_DOUBLE_EQ(nw.OctOUT.Total, -2.0);

    // With an unknown main type nothing is re-based.
    DeriveUnweightedSpectrum(aw, nw, QStringLiteral("X"));
    EXPECT_NEAR(nw.OctIN.Total, 3.0 + 8.450980, 1e-5);
}

} // namespace
