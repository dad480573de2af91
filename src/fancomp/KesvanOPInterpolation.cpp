// TKesvan: an operating point between two curves of the current curve set. The point's own curve
// is built between the lower and the upper curve along the system parabolas through the upper
// curve's points, at a fraction f of the way, and f (with the curve parameter h) is corrected
// until the built curve passes through the duty. The other quantities (total pressure, power,
// current, speed, sound) are then interpolated linearly with the same fraction.
#include "base/WKNumbers.h"
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/Kesvan_Comp.h"

#include <cmath>
#include <vector>

using namespace fs::opengine;

namespace {

/// Largest number of passes that correct the fraction.
constexpr int kMaxPasses = 11;
/// The built curve passes through the duty when its pressure at the duty's flow is within this
/// relative error.
constexpr double kQualityLimit = 0.0005;
/// Errors below this are corrected proportionally, larger ones by a 1 % step of the parameter.
constexpr double kProportionalLimit = 0.01;
/// Flow that stands for a zero flow on the upper curve (a parabola through it must be finite).
constexpr double kZeroFlowStandIn = 0.00001;

/// A point of the upper curve and its partner on the lower curve on the same system parabola.
struct TPartner {
    double u = 0.0, v = 0.0; // upper curve: flow, pressure
    double o = 0.0, t = 0.0; // lower curve: flow, pressure
};

/// Y of the first point of s at flow x; unchanged value when s does not take x.
void readAt(const TKeSpline& s, double x, double& value)
{
    T2DResults hits;
    if (s.KnownX(float(x), hits))
        value = hits.Point[0].Y;
}

double firstY(const TKeSpline& s)
{
    return s.FGetPointY(1);
}

double lastY(const TKeSpline& s)
{
    return s.FGetPointY(s.NumberOfPoints());
}

/// Target := Lower's point j + (Upper's point j - Lower's point j) · f for j = 1 .. Upper's count,
/// in both coordinates. A lower spline with fewer points raises ECurveError.
void blendPoints(const TKeSpline& Lower, const TKeSpline& Upper, double f, TKeSpline& Target)
{
    for (int j = 1; j <= Upper.NumberOfPoints(); ++j) {
        const TVertex l = Lower.FGetPoint(j);
        const TVertex u = Upper.FGetPoint(j);
        const double x = l.X + (double(u.X) - l.X) * f;
        const double y = l.Y + (double(u.Y) - l.Y) * f;
        Target.FSetPoint(j, { float(x), float(y) });
    }
}

} // namespace

TProcessOPResult TKesvan::CalcOPBetweenCurves(TOperatingPoint& OP, int below, int above, double V, double p)
{
    if (!OP.MyCurve)
        return popNotReached;
    try {
        const TKeCurve& L = *Curves->Items(below);
        const TKeCurve& U = *Curves->Items(above);
        TKeCurve& my = *OP.MyCurve;
        const double paramL = L.CurveParameter;
        const double paramU = U.CurveParameter;

        // Start fraction from the two curves' flows on the duty's system parabola.
        const double volL = L.IntersectionData.Vol;
        const double volU = U.IntersectionData.Vol;
        double f = fs::exactlyEqual(volU, volL) ? 1.0 : checkedDiv(V - volL, volU - volL);
        double h = paramL + (paramU - paramL) * f;

        const int k = U.pres.NumberOfPoints();
        my.Clear(true, k);
        CopySplinePoints(U.LwVol, my.LwVol);
        CopySplinePoints(U.LwDP, my.LwDP);

        // Partners on the lower curve: its first and last point, between them where the parabola
        // through the upper curve's point meets it (the origin when it does not).
        std::vector<TPartner> partners(std::size_t(k > 0 ? k : 0));
        for (int i = 1; i <= k; ++i) {
            TPartner& pt = partners[std::size_t(i - 1)];
            const TVertex up = U.pres.FGetPoint(i);
            pt.u = fs::exactlyEqual(up.X, 0.0) ? kZeroFlowStandIn : double(up.X);
            pt.v = up.Y;
            TVertex low;
            if (i == 1) {
                low = L.pres.FGetPoint(1);
            } else if (i == k) {
                low = L.pres.FGetPoint(L.pres.NumberOfPoints());
            } else if (const auto r = TKeCurve::GetInterSection(L.pres, pt.v / (pt.u * pt.u))) {
                low = r->Point;
            }
            pt.o = low.X;
            pt.t = low.Y;
        }

        // Correct the fraction until the built curve passes through the duty. A pass that is worse
        // than the one before ends the search; the curve of that last pass is the one kept, with
        // the fraction it was built with, and the parameter h as corrected after it.
        double q = 1000.0;
        double fBuilt = f;
        for (int pass = 1;; ++pass) {
            fBuilt = f;
            for (int i = 1; i <= k; ++i) {
                const TPartner& pt = partners[std::size_t(i - 1)];
                const double X = pt.o + (pt.u - pt.o) * f;
                double Y;
                if (i == 1)
                    Y = pt.t + f * (pt.v - pt.t);
                else if (f <= 0.5)
                    Y = checkedDiv(X * X * pt.t, pt.o * pt.o);
                else
                    Y = checkedDiv(X * X * pt.v, pt.u * pt.u);
                my.pres.FSetPoint(i, { float(X), float(Y) });
            }
            double K = 1.0;
            T2DResults hits;
            if (my.pres.KnownX(float(V), hits))
                K = checkedDiv(hits.Point[0].Y, p);
            if (std::fabs(K - 1.0) >= kQualityLimit) {
                double Vx = 0.0, px = 0.0;
                if (const auto r = TKeCurve::GetInterSection(my.pres, OP.AnlParabel)) {
                    Vx = r->Point.X;
                    px = r->Point.Y;
                }
                const double a = checkedDiv(Vx, V) - 1.0;
                const double b = checkedDiv(px, p) - 1.0;
                const double e = std::fabs(a) > std::fabs(b) ? a : b;
                if (std::fabs(e) < kProportionalLimit)
                    h = h - e * h;
                else if (e > 0.0)
                    h = h * 0.99;
                else if (e < 0.0)
                    h = h * 1.01;
                if (h < paramL)
                    h = paramL;
                f = checkedDiv(h - paramL, paramU - paramL);
            }
            if (std::fabs(K - 1.0) > std::fabs(q - 1.0))
                K = 1.0;
            q = K;
            if (!(std::fabs(K - 1.0) >= kQualityLimit && pass < kMaxPasses))
                break;
        }

        // Total pressure, power, current and speed between the partners' values.
        TKeSpline* targets[] = { &my.pres_Tot, &my.pow, &my.I, &my.N };
        const TKeSpline* lowers[] = { &L.pres_Tot, &L.pow, &L.I, &L.N };
        const TKeSpline* uppers[] = { &U.pres_Tot, &U.pow, &U.I, &U.N };
        double tS[4] = {};
        double vS[4] = {};
        for (int i = 1; i <= k; ++i) {
            const TPartner& pt = partners[std::size_t(i - 1)];
            const double X = my.pres.FGetPointX(i);
            const double Y = my.pres.FGetPointY(i);
            for (int s = 0; s < 4; ++s) {
                if (i == 1) {
                    tS[s] = firstY(*lowers[s]);
                    vS[s] = firstY(*uppers[s]);
                } else if (i == k) {
                    tS[s] = lastY(*lowers[s]);
                    vS[s] = lastY(*uppers[s]);
                } else {
                    readAt(*lowers[s], pt.o, tS[s]);
                    readAt(*uppers[s], pt.u, vS[s]);
                }
                targets[s]->FSetPoint(i, { float(X), float(tS[s] + (vS[s] - tS[s]) * fBuilt) });
            }
            const double P = my.pow.FGetPointY(i);
            my.eta_stat.FSetPoint(i, { float(X), float(FanEfficiency(X, Y, P)) });
            my.eta_tot.FSetPoint(i, { float(X), float(FanEfficiency(X, Y + DynPressure(X), P)) });
        }
        blendPoints(L.LwVol, U.LwVol, fBuilt, my.LwVol);
        blendPoints(L.LwDP, U.LwDP, fBuilt, my.LwDP);

        // The point on the built curve.
        my.CalcIntersectionData(V, p);
        OP.Vol = V;
        OP.dp = p;
        OP.P = my.IntersectionData.P;
        OP.I = my.IntersectionData.I;
        OP.N = my.IntersectionData.N;
        OP.PShaft = 0.0;
        OP.PShaftVent = 0.0;
        OP.Param = h;
        FillDerivedOPValues(OP);

        // Load factor against the maximum curve, whose intersection with this parabola the curve
        // set has computed already.
        const TKeCurve* maxCurve = Curves->GetMaxCurve(false);
        OP.LoadFactor = maxCurve != nullptr ? checkedRatioOr(OP.Vol, maxCurve->IntersectionData.Vol, 0.0) * 100.0 : 0.0;
        CalcNCCEfficiency(OP);

        if (fTolerance.used)
            return ToleranceResult(OP, popReached);
        return popReached;
    } catch (const std::exception&) {
        // The curves do not allow an interpolation at this duty: a cleared point with its set
        // point and system parabola.
        const double k = OP.AnlParabel;
        OP.ClearData(false);
        OP.AnlParabel = k;
        return popNotReached;
    }
}
