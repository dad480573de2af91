// TKesvan: an operating point between two curves of the current curve set. The point's own curve
// is built between the lower and the upper curve along the system parabolas through the upper
// curve's points, at a fraction f of the way, and f (with the curve parameter h) is corrected
// until the built curve passes through the duty. The other quantities (total pressure, power,
// current, speed, sound) are then interpolated linearly with the same fraction.
#include "base/WKNumbers.h"
#include "fancomp/KesvanOPEngine.h"
#include "fancomp/Kesvan_Comp.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>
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

double firstY(const TKeSpline& s)
{
    return s.FGetPointY(1);
}

double lastY(const TKeSpline& s)
{
    return s.FGetPointY(s.NumberOfPoints());
}

using TPartner = TBlendPartner;

const TKeSpline* blendSpline(const TKeCurve& c, int s)
{
    switch (s) {
    case 0:
        return &c.pres_Tot;
    case 1:
        return &c.pow;
    case 2:
        return &c.I;
    default:
        return &c.N;
    }
}

TKeSpline* blendSpline(TKeCurve& c, int s)
{
    return const_cast<TKeSpline*>(blendSpline(std::as_const(c), s));
}

/// Everything the partners depend on: the points, knuckles and mode of the pressure and blended
/// splines of both curves.
void appendSignature(const TKeSpline& s, std::vector<float>& key)
{
    const int n = s.NumberOfPoints();
    key.push_back(s.Interpolated() ? 1.0f : 0.0f);
    key.push_back(float(n));
    for (int i = 1; i <= n; ++i) {
        const TVertex p = s.FGetPoint(i);
        key.push_back(p.X);
        key.push_back(p.Y);
        key.push_back(s.FGetKnuckle(i) ? 1.0f : 0.0f);
    }
}

std::vector<float> pairSignature(const TKeCurve& L, const TKeCurve& U)
{
    std::vector<float> key;
    for (const TKeCurve* c : { &L, &U }) {
        appendSignature(c->pres, key);
        for (int s = 0; s < TBlendPartner::kSplines; ++s)
            appendSignature(*blendSpline(*c, s), key);
    }
    return key;
}

/// The Y of the first point of each blended spline of c at flow x; a spline that does not take x
/// keeps its value.
void readAt(const TKeCurve& c, double x, double (&values)[TBlendPartner::kSplines])
{
    std::array<const TKeSpline*, TBlendPartner::kSplines> splines{};
    for (int s = 0; s < TBlendPartner::kSplines; ++s)
        splines[std::size_t(s)] = blendSpline(c, s);
    std::array<std::optional<float>, TBlendPartner::kSplines> ys;
    TKeSpline::FirstYsAtX(float(x), splines, ys);
    for (int s = 0; s < TBlendPartner::kSplines; ++s)
        if (const std::optional<float>& y = ys[std::size_t(s)])
            values[s] = *y;
}

/// The partners of every point of U's pressure curve: the lower curve's first and last point,
/// between them where the parabola through the upper point meets it (the origin when it does
/// not); and the blended splines' values there: first and last points at the ends, between them
/// read at the partners' flows (a value that is not found keeps the previous point's).
std::vector<TPartner> findPartners(const TKeCurve& L, const TKeCurve& U)
{
    const int k = U.pres.NumberOfPoints();
    std::vector<TPartner> partners(std::size_t(k > 0 ? k : 0));
    double tS[TBlendPartner::kSplines] = {};
    double vS[TBlendPartner::kSplines] = {};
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
        if (i == 1 || i == k) {
            for (int s = 0; s < TBlendPartner::kSplines; ++s) {
                const TKeSpline& lower = *blendSpline(L, s);
                const TKeSpline& upper = *blendSpline(U, s);
                tS[s] = i == 1 ? firstY(lower) : lastY(lower);
                vS[s] = i == 1 ? firstY(upper) : lastY(upper);
            }
        } else {
            readAt(L, pt.o, tS);
            readAt(U, pt.u, vS);
        }
        for (int s = 0; s < TBlendPartner::kSplines; ++s) {
            pt.tS[s] = tS[s];
            pt.vS[s] = vS[s];
        }
    }
    return partners;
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

        // The partners depend on the two curves only: computed once for a pair and kept while
        // both curves are unchanged.
        std::vector<float> key = pairSignature(L, U);
        const std::vector<TPartner>* found = fBlendCache.Find(key);
        const std::vector<TPartner>& partners = found != nullptr ? *found : fBlendCache.Add(std::move(key), findPartners(L, U));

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
            // The built curve's pressure at the duty's flow; at its end points (a duty at zero flow,
            // or at the free-blowing flow) the end point itself, whatever the last bit of the
            // spline's value there.
            double K = 1.0;
            if (const auto y = splineYAt(my.pres, V))
                K = checkedDiv(*y, p);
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
        for (int i = 1; i <= k; ++i) {
            const TPartner& pt = partners[std::size_t(i - 1)];
            const double X = my.pres.FGetPointX(i);
            const double Y = my.pres.FGetPointY(i);
            for (int s = 0; s < TBlendPartner::kSplines; ++s)
                blendSpline(my, s)->FSetPoint(i, { float(X), float(pt.tS[s] + (pt.vS[s] - pt.tS[s]) * fBuilt) });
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
        OP.Lw = SoundPowerAtOP(OP);
        FillOPOctaves(OP);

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
        FillOPOctaves(OP);
        return popNotReached;
    }
}
