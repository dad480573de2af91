#pragma once
// A computed operating point with every derived value, and the list of operating points.
// Units as the fan component computes them: flow in m³/h, pressures in Pa, powers in kW,
// efficiencies and percentages in %.

#include "curves/ObjectList.h"
#include "curves/Octaves.h"

#include <QString>

#include <memory>

class TKeCurve;

/// How the point is requested: as a percentage of the main point (psLFP) or by flow and pressure.
enum TPointSet { psLFP, psPoint };

class TOperatingPoint {
public:
    /// All values 0, caption empty, PointSet psLFP, CustomCap false; with WithCurve the point gets
    /// its own characteristic curve (MyCurve, CurveType 3), otherwise none.
    explicit TOperatingPoint(bool WithCurve);
    ~TOperatingPoint();
    TOperatingPoint(const TOperatingPoint&) = delete;
    TOperatingPoint& operator=(const TOperatingPoint&) = delete;

    /// Copies every field except sSpeed (caption, CustomCap, PointSet, sLFP, sVol, sdp, all
    /// results, the three spectra); when both points have a curve, MyCurve takes Source's curve
    /// with all its data.
    void Assign(const TOperatingPoint& Source);
    /// Clears every result (dp_tot and etaNCC included), the spectra and the curve's points; with
    /// WithSetPoints also sLFP, sVol, sdp, sSpeed, the caption text and PointSet (psLFP).
    /// CustomCap keeps its value.
    void ClearData(bool WithSetPoints);
    /// True when every result ClearData clears is a number (neither NaN nor infinite); a
    /// calculation on catalogue values beyond reason (a coefficient of 1e276, which no float holds)
    /// leaves some that are not.
    bool ResultsFinite() const;

    /// With CustomCap the stored text. Otherwise for psLFP "<LFP> %" when LFP > 0 (or NaN), else
    /// "<sLFP> %"; for psPoint empty. Numbers in the general number text of the format settings.
    QString Caption() const;
    /// A non-empty text is stored and marks the caption as custom; an empty text clears the mark
    /// and stores "<sLFP> %".
    void SetCaption(const QString& Value);
    /// The requested load percentage sLFP.
    double MyLFP() const { return sLFP; }
    /// When Value differs from sLFP (a NaN always does): sLFP := Value and, unless the caption is
    /// custom, the stored caption := "<Value> %".
    void SetMyLFP(double Value);

    QString fCaption;
    bool CustomCap = false;
    double sLFP = 0.0;
    TPointSet PointSet = psLFP;
    double sVol = 0.0;
    double sdp = 0.0;
    int sSpeed = 0; ///< requested speed, 0 = none
    double Vol = 0.0;
    double dp = 0.0;
    double dp_dyn = 0.0;
    double dp_Install = 0.0;
    double dp_Inlet = 0.0;
    double dp_add = 0.0;
    double dp_tot = 0.0;
    double AnlParabel = 0.0; ///< system parabola coefficient k = dp / Vol²
    double Param = 0.0;
    double P = 0.0;
    double PShaft = 0.0;
    double PShaftVent = 0.0;
    double I = 0.0;
    double N = 0.0;
    double eta_stat = 0.0;
    double eta_tot = 0.0;
    double eta_Mot = 0.0;
    double eta_BD = 0.0;
    double eta_FU = 0.0;
    double Lw = 0.0;
    double LoadFactor = 0.0;
    double LFP = 0.0;
    double SFP = 0.0;
    double FEI = 0.0;
    double FEPact = 0.0;
    double FEPref = 0.0;
    double etaNCC = 0.0;
    double Velocity = 0.0;
    double Velocity_out = 0.0;
    TOctaves OctavesIN;
    TOctaves OctavesOUT;
    TOctaves OctavesCAS;
    std::unique_ptr<TKeCurve> MyCurve; ///< the point's own curve (CurveType 3); may be absent
    double FMT = 0.0;     ///< permissible medium temperature
    double Control = 0.0; ///< control value at the point
};

/// Whether a computed point holds a result (flow and pressure as the point gives them): a
/// calculation that fails leaves the point's results cleared, and a point of neither airflow nor
/// pressure is no operating point. A point on a curve's pressure or flow axis is one.
inline bool IsOperatingPointResult(double Vol, double dp) { return Vol > 0.0 || dp > 0.0; }

class TOperatingPoints : public TOwningCursorList<TOperatingPoint> {
public:
    /// Creates a point with its own curve, appends and returns it.
    TOperatingPoint* AddItem();
    /// The list becomes a copy of Source's points.
    void Assign(const TOperatingPoints& Source);
};
