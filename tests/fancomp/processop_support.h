#pragma once
// Curve sets with known duty points for the operating-point engine's tests.
//
// The reference fan at 1000 1/min: p(V) = 500 - 1.25e-4 V² Pa for V = 0 .. 2000 m³/h (shut-off
// 500 Pa, free blowing at 2000 m³/h), power P0 and current 1 A along the whole curve. At speed n
// the fan laws give flow × r, pressure × r², power × r³, current × r with r = n / 1000: every
// point of one curve lies on the system parabola through the same point of every other curve,
// and the curve at n is p_n(V) = 500 r² - 1.25e-4 V². A duty (V, p) with k = p / V² meets it at
// V_n² = 500 r² / (k + 1.25e-4).

#include "curves/KeCurve.h"
#include "curves/KeCurves.h"

#include <cmath>
#include <memory>

namespace optest {

constexpr double kShutOff = 500.0;
constexpr double kSlope = 1.25e-4;
constexpr double kMaxFlow = 2000.0;
constexpr double kRefSpeed = 1000.0;

/// Pressure of the reference fan at speed n and flow V.
inline double fanPressure(double n, double V)
{
    const double r = n / kRefSpeed;
    return kShutOff * r * r - kSlope * V * V;
}

/// Flow where the curve at speed n meets the parabola p = k V².
inline double parabolaFlow(double n, double k)
{
    const double r = n / kRefSpeed;
    return std::sqrt(kShutOff * r * r / (k + kSlope));
}

/// The reference fan's curve at speed n with `points` points; the sound power over flow rises
/// from 70 to 74 dB (+ 50 log10 r) in lwPoints points.
inline std::unique_ptr<TKeCurve> fanCurve(double n, double P0 = 0.1, int points = 21, int lwPoints = 3)
{
    auto c = std::make_unique<TKeCurve>();
    const double r = n / kRefSpeed;
    for (int i = 0; i < points; ++i) {
        const double V = kMaxFlow * i / (points - 1);
        const double p = kShutOff - kSlope * V * V;
        const float X = float(V * r);
        c->pres.AddPoint({ X, float(p * r * r) });
        c->pres_Tot.AddPoint({ X, float(p * r * r + 10.0 * r * r) });
        c->pow.AddPoint({ X, float(P0 * r * r * r) });
        c->I.AddPoint({ X, float(r) });
        c->N.AddPoint({ X, float(n) });
    }
    const double lwShift = 50.0 * std::log10(r);
    for (int j = 0; j < lwPoints; ++j) {
        const double V = kMaxFlow * j / (lwPoints - 1);
        const double Lw = 70.0 + 4.0 * j / (lwPoints - 1) + lwShift;
        c->LwVol.AddPoint({ float(V * r), float(Lw) });
        c->LwDP.AddPoint({ float((kShutOff - kSlope * V * V) * r * r), float(Lw) });
    }
    c->CurveParameter = n;
    return c;
}

} // namespace optest
