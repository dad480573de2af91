#pragma once
// Unit conversions of the fan component and two small engineering routines (chart colour of a
// curve, synchronous speed of a motor). Internal units are m³/h, Pa and mm; none of these
// routines holds state.

#include "fancomp/KesvanTypes.h"

#include <QString>

// Conversion factors from the component's units to the internal units. 1 cfm is given as
// 1.6990092 m³/h (the exact value is 1.6990108 m³/h); the catalogue and the program's earlier
// results use this figure, so it is kept.
inline constexpr double kM3hPerCfm = 1.6990092;
inline constexpr double kM3hPerLps = 3.6;
inline constexpr double kM3hPerM3s = 3600.0;
inline constexpr double kPaPerInWG = 248.84;
inline constexpr double kHPPerKW = 1.341;

/// Flow V of the unit system in m³/h: V for usMetric, × 1.6990092 (cfm), × 3.6 (l/s),
/// × 3600 (m³/s); any other value gives V.
double VolumeFlowToM3h(TUnitSystem UnitSystem, double V);
/// Pressure p of the unit system in Pa: × 248.84 for usImperial (inWG), p for every other system.
double PressureToPa(TUnitSystem UnitSystem, double p);
/// Length L of the geometry system in mm: L × 25.4 for gsinch (not rounded), else L.
double LengthToMM(TGeoSystem GeoSystem, double L);
/// L inch in mm; with Digits >= 0 rounded to Digits significant digits (halves to even).
double InchToMM(int Digits, double L);
/// L mm in inch, rounded like InchToMM.
double MMToInch(int Digits, double L);
/// Chart colour (0x00BBGGRR) of the curve with that index: blue, red, green, olive, teal, purple,
/// maroon, aqua, fuchsia for 0..8; black (0) for any other index.
int CurveColorByIndex(int Index);
/// Synchronous speed in 1/min of a motor with the pole text Poles at f Hz: 0 when f is 0;
/// otherwise factor × f with the factor 60 when the text contains "2" but not "12", else 30 when
/// it contains "4", 20 for "6", 15 for "8", 10 for "12", else 0. The rule reads the text by
/// substring (a text holding "4" and "6" counts as four poles; "24" counts as two, "10" gives 0),
/// as the catalogue's pole texts are written ("2", "4", "4/6", ...).
double SynchronousSpeed(const QString& Poles, double f);
