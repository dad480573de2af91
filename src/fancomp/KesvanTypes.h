#pragma once
// The enumerations of the fan component. Ordinal values follow the order given; several are
// stored in the catalogue as these numbers (TControlType, TNCCType, TArtType, TSubListType), so
// the order must not change.

/// Unit system of flows and pressures: m³/h and Pa, cfm and inWG, l/s and Pa, m³/s and Pa.
enum TUnitSystem { usMetric, usImperial, uslsPA, usmsPa };
/// Flow unit selected with the unit system.
enum TVolSystem { vs_m3h, vs_cfm, vs_lps, vs_m3s };
/// Pressure unit selected with the unit system.
enum TdpSystem { dp_Pa, dp_InWG };
/// Sound data unweighted (NW) or A-weighted (AW).
enum TNoisePowerSystem { nps_NW, nps_AW };
/// Whether requested pressures are static or total.
enum TPressureMode { pmStatic, pmTotal };
/// Power unit: kW or hp (hp = kW × 1.341).
enum TPowerSystem { puKW, puHP };
/// Length unit: mm or inch.
enum TGeoSystem { gsmm, gsinch };
/// How the speed of a fan is controlled.
enum TControlType { ctUnknown, ctVoltage, ctConVolt, ctFrequenz, ctFUFreq };
/// The efficiency rating a caller chooses.
enum TEffRating { efErP, efFEI, efNCC };
/// NCC category of a fan type (0 = not rated).
enum TNCCType { nctNR, nctAxialAC, nctAxialBD, nctBackwAC, nctBackwBD, nctForwardAC, nctForwardBD };
/// Article type of an accessory entry.
enum TArtType { atAcc, atFan, atMot, atWD, atSAcc, atSFan, atSMot, atCAcc };
/// Rails of a fan grid.
enum TRailSystem { rasNone, rasOnlyTop, rasBoth, rasOnlyBottom };
/// Kind of a fan-grid fan type.
enum TFanGridType { fgtNone, fgtEC, fgtIEC, fgtAC };
/// Copy a catalogue node with its sub items and fans (cmAll) or its own data only.
enum TCopyMode { cmAll, cmOnlyData };
/// How an accessory's sub-list is counted.
enum TSubListType { sltList, sltAddList, sltSingle };
/// Which curve set of the component is current: normal, fixed voltage, info.
enum TCurveType { ctNormal, ctFixedVoltage, ctInfo };
/// Outcome of an operating-point calculation.
enum TProcessOPResult { popNotReached, popReached, popInTolerance, popNotAllowed };
/// What a fan-type load reads: everything, or the variants only.
enum TLoadOptions { loAll, loVariants };
