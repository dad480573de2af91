#pragma once
// Data of the energy ratings: one row of the catalogue's ErP rating table "ErP_Values" and the
// coefficients of the fan energy index after AMCA 208.

/// One row of "ErP_Values": the rating of one ErP category for input powers below UpTo_KW.
/// Targets are (ln Pi)·Y − Z + N in % with the input power Pi in kW; tier 1 uses N1, Y1, Z1,
/// tier 2 N2, Y2, Z2. A row with N1 = 0 rates nothing (below the regulation's power range).
struct TErPValue {
    double UpTo_KW = 0.0;
    double N1 = 0.0, N2 = 0.0;
    double Y1 = 0.0, Y2 = 0.0;
    double Z1 = 0.0, Z2 = 0.0;
};

/// ErP categories rated with the total pressure (all others use the static pressure).
inline bool ErPRatedWithTotalPressure(int Typ)
{
    return Typ == 2 || Typ == 4 || Typ == 7;
}

/// ErP state of a fan type that is rated at every operating point (set in the catalogue).
inline constexpr int kErPRateAtOperatingPoint = 99;

namespace fei {
/// AMCA 208: flow added to the duty's flow (m³/h; 250 cfm) and pressure added to its pressure
/// (Pa; 0.4 inWG at 1.2 kg/m³, scaled with the density) for the reference fan.
inline constexpr double kFlowOffset_m3h = 424.8;
inline constexpr double kPressureOffset_Pa = 100.0;
inline constexpr double kReferenceDensity = 1.2;
/// Reference fan efficiency: 66 % for total-pressure ratings, 60 % for static-pressure ratings.
inline constexpr double kEtaRefTotal = 0.66;
inline constexpr double kEtaRefStatic = 0.60;
/// Reference belt transmission: η = 0.96·(H/(H + 1.64))^0.05 with H in kW.
inline constexpr double kBeltEtaMax = 0.96;
inline constexpr double kBeltPowerConst_kW = 1.64;
inline constexpr double kBeltExponent = 0.05;
/// Reference motor efficiency: polynomial in x = log10(H_t) below 185 kW, 0.962 above.
inline constexpr double kMotorPolyLimit_kW = 185.0;
inline constexpr double kMotorEtaHigh = 0.962;
inline constexpr double kMotorPoly[5] = { -0.003812, 0.025834, -0.072577, 0.125559, 0.850274 };
} // namespace fei
