#pragma once
// One characteristic curve of a fan: the fan at one curve parameter (a speed or a voltage) as
// sixteen B-splines over the volume flow, its measured noise points and the operating point where
// a system parabola dp = k * vol² meets it.
//
// Units of the intersection: flow in m³/h, pressure in Pa, power in kW, efficiency in %.

#include "curves/KeSpline.h"
#include "curves/NoiseData.h"
#include "curves/OperatingPoint.h"

#include <QString>

#include <optional>

class TKeCurve {
public:
    /// Largest system parabola coefficient k (Pa per (m³/h)²) that still meets a curve; a duty with
    /// a steeper parabola, or with zero flow, lies at the start of the curve.
    static constexpr double kMaxParabola = 1e7;

    /// Sixteen empty interpolating splines, no noise points, Visible, no intersection.
    TKeCurve();
    ~TKeCurve();
    TKeCurve(const TKeCurve&) = delete;
    TKeCurve& operator=(const TKeCurve&) = delete;

    int CurveID = 0;          ///< identification within its curve set
    TKeSpline pres;           ///< static pressure over volume flow
    TKeSpline pres_Tot;       ///< total pressure
    TKeSpline pow;            ///< power input (write std::pow for the function inside members)
    TKeSpline Shaftpow;       ///< shaft power
    TKeSpline I;              ///< current
    TKeSpline I1, I2, I3;     ///< currents of the three phases
    TKeSpline N;              ///< speed
    TKeSpline U;              ///< voltage
    TKeSpline eta_stat;       ///< static efficiency in %
    TKeSpline eta_tot;        ///< total efficiency in %
    TKeSpline LwVol;          ///< sound power over volume flow
    TKeSpline LwDP;           ///< sound power over pressure (X is the pressure)
    TKeSpline veloIN, veloOUT; ///< inlet and outlet velocity
    double CurveParameter = 0.0; ///< speed or voltage; the sort key of a curve set
    int RawParameter = 0;
    QString ParameterUnit;
    TNoiseList NoiseData;                  ///< measured noise points
    TOperatingPoint IntersectionData{false}; ///< the last computed intersection (no curve of its own)
    int ConnectionType = 0;
    bool HasIntersection = false; ///< IntersectionData holds a point found on this curve
    int CurveType = 0;            ///< 1 information curve, 2 nominal curve, 3 an operating point's curve
    int CurveColor = 0;
    QString CurveLegend;
    double LegendXPos = 0.0;
    double LegendYPos = 0.0;
    QString CurveInfo;
    bool ShowNoise = false;
    bool Visible = true;
    bool FixedVoltage = false;
    QString CurveUTyp;         ///< voltage type; grouping key of the fixed-voltage sort
    double CurveDensity = 0.0; ///< air density the curve refers to

    /// Largest X of the points of pres (never below 0).
    double MaxAirflow() const;
    /// Largest Y of the points of pres (never below 0).
    double MaxPressure() const;
    /// Largest Y of the points of eta_stat (never below 0).
    double MaxStatEta() const;
    /// Largest Y of the points of eta_tot (never below 0).
    double MaxTotEta() const;
    /// Largest Y of the points of N (never below 0).
    double MaxSpeed() const;

    /// Clear(true, 0); without a source nothing else. Unless OnlyData the descriptive fields
    /// (CurveID, RawParameter, ParameterUnit, ConnectionType, CurveType, CurveColor, CurveLegend,
    /// CurveInfo, ShowNoise, Visible, CurveUTyp) are copied; always CurveParameter, CurveDensity,
    /// HasIntersection, the noise points (replacing the target's), IntersectionData and the points
    /// of the sixteen splines (CopySplinePoints). LegendXPos, LegendYPos and FixedVoltage stay.
    void Assign(const TKeCurve* Source, bool OnlyData);
    /// Clears every spline (Clear(Interpolated)) and IntersectionData (ClearData(Interpolated));
    /// with NewCount > 0 every spline gets NewCount points (0, 0). Noise points, descriptive
    /// fields and HasIntersection stay.
    void Clear(bool Interpolated, int NewCount);
    /// For a curve just made: its sixteen splines become those of Used, cleared, so that the new
    /// curve fills the storage Used had instead of growing its own point by point. The curve is
    /// otherwise the new curve it was. Used is left with splines in no defined state: it is a
    /// curve to be destroyed.
    void ReuseSplineStorage(TKeCurve& Used);

    /// Intersection with the system parabola through the duty (vol, dp): zero flow with a pressure
    /// gives the start of the curve, a flow without pressure its end; otherwise the crossing of pres
    /// with dp = k vol², k = dp / vol². When k is not in (0, 1e7] or the parabola does not cross
    /// the curve within its flow range, IntersectionData is cleared and HasIntersection is false.
    void CalcIntersectionData(double vol, double dp);
    /// The point of the curve at flow vol read on the speed spline N (Speed only selects the case:
    /// vol <= 0 < Speed gives the start, Speed <= 0 < vol the end). A flow above the curve's
    /// largest flow gives the end; a flow the curve does not take clears the point
    /// (HasIntersection false).
    void CalcIntersectionDataN(double vol, double Speed);
    /// IntersectionData := the curve at parameter t (all splines read there), set flow and
    /// pressure included; HasIntersection true. Without a pressure curve (fewer than two points)
    /// the point is cleared and HasIntersection is false.
    void SetIntersectionData(float Param);

    /// Crossing of MySpline with the parabola Y = AnlParaM * X², searched by bisection along X within
    /// the spline's own X range. k >= 1e7 (or NaN) gives t = 0 and the first point, k <= 0 gives
    /// t = 1 and the last point. Empty when the parabola does not cross the curve within its range
    /// or the spline has fewer than two points.
    static std::optional<T2DResult> GetInterSection(const TKeSpline& MySpline, double AnlParaM);
    /// The same with k := dp / vol² (0 unless both are above 0).
    static std::optional<T2DResult> GetInterSection(const TKeSpline& MySpline, double vol, double dp);
    /// The first point of MySpline at X = Vol; Vol at or above the largest X gives t = 1 and the
    /// last point; empty when the curve does not take Vol. Speed is not used.
    static std::optional<T2DResult> GetInterSection4N(const TKeSpline& MySpline, double Vol, double Speed);
    /// The crossing with Y = AnlParaM * X² by bisection along Y between Min.Y and Max.Y, for a
    /// curve that takes one flow at several pressures. Same ends and failure as GetInterSection.
    static std::optional<T2DResult> GetYIntersection(const TKeSpline& MySpline, double AnlParaM, TVertex Min,
                                                     TVertex Max);
    /// Sound power at a duty: the Y of LwVol at Vol when it has exactly one hit there, otherwise
    /// the first hit of LwDP at max(dp, 0), otherwise 0.
    double GetNoiseInterSection(double Vol, double dp) const;
    /// True when all hits' Y lie within 2e-6 of their mean (one point), false when they differ.
    static bool CheckYValues(const T2DResults& Results);

    /// Appends a noise point with these values.
    void AddNoisePoint(bool fVisible, double AnlParaM, double vol, double dp, double n, double Noise);
    /// Copies noise point Index into the variables and returns true; an index outside the noise
    /// points leaves them and returns false.
    bool GetNoisePoint(int Index, bool& show, double& ParaM, double& Airflow, double& Pressure, double& rpm,
                       double& LWA) const;
    /// CalcIntersectionData(vol, dp); with an intersection the speed there scaled to the requested
    /// flow (N * vol / Vol), otherwise 0.
    double GetOPSpeed(double vol, double dp);
    /// With both positions above 0: swaps points CurPos and NewPos in pres, pow, Shaftpow, I, I1,
    /// I2, I3, N, U, eta_stat, eta_tot and, unless IgnoreLWx, LwVol and LwDP. A spline with fewer
    /// points than either position is skipped.
    void MovePoint(int CurPos, int NewPos, bool IgnoreLWx);
    /// Bubble sort of the points driven by mySpline's X (UseXValue) or Y: SortDir 0 ascending,
    /// 1 descending, other values leave the order. Each swap is MovePoint(i, i + 1, true).
    void SortByValue(TKeSpline& mySpline, int SortDir, bool UseXValue);

private:
    void ClearIntersection();
    void SetLoadPercentage(double vol);
    /// The start (vol <= 0 < Other) or the end (Other <= 0 < vol) of the curve as the
    /// intersection, with the load percentage at the end; false for any other duty.
    bool SetIntersectionAtCurveEnd(double vol, double Other);
    /// With Vol and dp (and N) of IntersectionData set from the curve at parameter t: the parabola
    /// through that point and the other curves' values there; HasIntersection true.
    void CompleteIntersection(double t, double vol);
};
