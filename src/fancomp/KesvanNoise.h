#pragma once
// Sound routines of the fan component that need no component state: the A-weighting of the octave
// bands, sound pressure from sound power and over distance, one band of an octave list text, and
// the unweighted spectra derived from the A-weighted ones.
//
// Spectra of the sound data are relative: the eight bands are dB values against the spectrum's
// own level, Total is the offset (dB) of the spectrum against the main sound power. A band of
// -1000 (kNoOctaveData) has no data and stays -1000 through every routine here; a 63-Hz band of 0
// also counts as "no data" where a routine says so.

#include "fancomp/KesvanRecords.h"

#include <QString>

#include <array>

/// Number of octave bands, 63 Hz .. 8 kHz.
inline constexpr int kOctaveBands = 8;
/// Centre frequencies of the octave bands, Hz.
inline constexpr std::array<int, kOctaveBands> kOctaveBandHz = {63, 125, 250, 500, 1000, 2000, 4000, 8000};
/// A-weighting at the octave centre frequencies, dB (IEC 61672-1).
inline constexpr std::array<double, kOctaveBands> kAWeighting = {-26.2, -16.1, -8.6, -3.2, 0.0, 1.2, 1.0, -1.1};

/// The eight band fields of a spectrum, 63 Hz first.
std::array<double*, kOctaveBands> OctaveBands(TOctaves& Oct);
/// The eight band values of a spectrum, 63 Hz first.
std::array<double, kOctaveBands> OctaveBandValues(const TOctaves& Oct);
/// True for the band value that marks a band without data (-1000).
bool IsMissingBand(double Value);

/// Sound pressure level (dB) at r metres from a source of sound power Lw (dB): Lw − 7 at 1 m, then
/// 5 dB less per doubling of the distance (5 · (10/3) · log10 r). A distance of 0 or less cannot
/// be evaluated and gives the value at 1 m.
double SoundPressureFromPower(double Lw, double r);
/// Sound pressure Lp (dB) at rOld metres moved to rNew metres: Lp − 5 · (10/3) · log10(rNew/rOld)
/// when rNew differs from rOld and rNew >= 0.1 m; otherwise (and for rOld <= 0) Lp unchanged.
double SoundPressureAtDistance(double rNew, double rOld, double Lp);
/// One band of an octave list text "v;v;...". Band is the centre frequency in Hz (63 .. 8000); any
/// other value gives 0. With eight or more entries they are the bands 63 .. 8000 Hz; with fewer, 63
/// Hz gives 0 and the entries are the bands 125 .. 8000 Hz (a band without entry gives 0). Entries
/// are read with the decimal separator in force; an entry that is not a number, an entry of
/// exactly -1000 and an empty list give 0.
double OctaveValueFromList(const QString& List, int Band);

/// The spectrum of Sound named by Type: "IN", "OUT" or "CAS" without regard to letter case;
/// nullptr for any other text.
const TOctaves* SpectrumByType(const TSoundData& Sound, const QString& Type);
TOctaves* SpectrumByType(TSoundData& Sound, const QString& Type);

/// The unweighted spectra of NW from the A-weighted spectra of AW. For IN, OUT and CAS in turn:
/// NW's spectrum := AW's; when it holds data, the A-weighting is taken off every band (the 63-Hz
/// band only when it is not 0), the level L of the bands is formed (energy sum over the eight
/// bands, or over 125 .. 8000 Hz when the 63-Hz band is 0) and taken off every band (63 Hz only
/// when not 0) and added to Total. Then the two spectra that are not the main type MainLWA
/// (without regard to case) are re-based on the main type's L: Total := Total − L and Total added
/// to their bands (63 Hz only when not 0). Bands of -1000 stay -1000 throughout; a spectrum
/// without data is copied unchanged. NW's noise points, MainType, LOGFact and Info are untouched.
void DeriveUnweightedSpectrum(const TSoundData& AW, TSoundData& NW, const QString& MainLWA);
