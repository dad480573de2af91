// TKeCurves: sorting by curve parameter and the curve for an intermediate parameter.
#include "curves/KeCurves.h"

#include "platform/core/Tolerance.h"

#include <algorithm>

namespace {

// Stable sort by moving each smaller (Direction 0) or larger (Direction 1) entry in front of the
// current position, the rest moving one place back. A comparison with a NaN counts as out of
// order, so a NaN parameter is moved as soon as it meets another entry.
template <class T, class Key>
void rotationSort(std::vector<T>& v, Key key, int Direction)
{
    if (Direction != 0 && Direction != 1)
        return;
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (std::size_t j = i + 1; j < v.size(); ++j) {
            const double a = key(v[i]);
            const double b = key(v[j]);
            const bool outOfOrder = Direction == 0 ? !(a <= b) : !(a >= b);
            if (outOfOrder)
                std::rotate(v.begin() + long(i), v.begin() + long(j), v.begin() + long(j) + 1);
        }
    }
}

} // namespace

void TKeCurves::SortByParam(int Direction)
{
    auto curveParam = [](const std::unique_ptr<TKeCurve>& c) { return c ? c->CurveParameter : 0.0; };
    if (FestSpg) {
        for (auto it = FCurves.rbegin(); it != FCurves.rend(); ++it)
            if (!*it || (*it)->CurveUTyp.isEmpty()) {
                FestSpg = false;
                break;
            }
    }
    if (!FestSpg || FCurves.empty()) {
        rotationSort(FCurves, curveParam, Direction);
        return;
    }

    // Grouped by voltage type: the last curve's type first. The groups are filled from the last
    // curve to the first, so equal parameters end up in reverse set order.
    struct Entry {
        int id;
        double param;
    };
    const QString reference = FCurves.back()->CurveUTyp;
    std::vector<Entry> first, second;
    for (auto it = FCurves.rbegin(); it != FCurves.rend(); ++it)
        ((*it)->CurveUTyp == reference ? first : second).push_back(Entry{(*it)->CurveID, (*it)->CurveParameter});
    auto entryParam = [](const Entry& e) { return e.param; };
    rotationSort(first, entryParam, Direction);
    rotationSort(second, entryParam, Direction);
    first.insert(first.end(), second.begin(), second.end());

    // Apply the order through the curve numbers (the loader numbers the curves of a set uniquely).
    for (std::size_t k = 0; k < first.size() && k < FCurves.size(); ++k) {
        for (std::size_t j = k; j < FCurves.size(); ++j) {
            if (FCurves[j]->CurveID == first[k].id)
                std::rotate(FCurves.begin() + long(k), FCurves.begin() + long(j), FCurves.begin() + long(j) + 1);
        }
    }
}

namespace {

// The power of a curve at its point i of n: the first and the last point are taken as they stand,
// the others read at flow x (0 when the power curve does not take that flow).
double powerAt(const TKeSpline& pow, int i, int n, double x)
{
    if (pow.NumberOfPoints() == 0)
        return 0.0;
    if (i == 1)
        return pow.FGetPointY(1);
    if (i == n)
        return pow.FGetPointY(pow.NumberOfPoints());
    T2DResults hits;
    return pow.KnownX(float(x), hits) ? double(hits.Point[0].Y) : 0.0;
}

} // namespace

std::unique_ptr<TKeCurve> TKeCurves::CreateParamCurve(double Param) const
{
    // L: the curve of the largest parameter below Param (the smallest curve when none lies below);
    // H: the curve of the smallest parameter above Param (the largest when none lies above).
    const TKeCurve* L = GetMaxCurve(true);
    while (L && !(L->CurveParameter < Param)) {
        const TKeCurve* prev = GetPrevCurve(L, true);
        if (!prev)
            break;
        L = prev;
    }
    const TKeCurve* H = GetMinCurve(true);
    while (H && !(H->CurveParameter > Param)) {
        const TKeCurve* next = GetNextCurve(H, true);
        if (!next)
            break;
        H = next;
    }
    if (!L || !H || L->pres.NumberOfPoints() < 2 || H->pres.NumberOfPoints() < 2)
        return nullptr;

    const int n = L->pres.NumberOfPoints();
    // f is the share of L: 1 at L's parameter, 0 at H's.
    const double span = L->CurveParameter - H->CurveParameter;
    const double f = fs::exactlyEqual(span, 0.0) ? 1.0 : (Param - H->CurveParameter) / span;
    auto curve = std::make_unique<TKeCurve>();
    curve->Clear(true, n);
    curve->CurveParameter = Param;
    for (int i = 1; i <= n; ++i) {
        const TVertex lp = L->pres.FGetPoint(i);
        const double x = fs::exactlyEqual(lp.X, 0.0) ? 1e-5 : double(lp.X);
        const double y = lp.Y;
        // The partner point on H: its ends for the ends, otherwise where the system parabola
        // through (x, y) meets H.
        TVertex hp;
        if (i == 1) {
            hp = H->pres.FGetPoint(1);
        } else if (i == n) {
            hp = H->pres.FGetPoint(H->pres.NumberOfPoints());
        } else {
            const std::optional<T2DResult> r = TKeCurve::GetInterSection(H->pres, x, y);
            if (!r)
                return nullptr;
            hp = r->Point;
        }
        const double xh = hp.X;
        const double yh = hp.Y;
        const double newX = (x - xh) * f + xh;
        double newY;
        if (i == 1) {
            newY = (y - yh) * f + yh;
        } else {
            // Along the system parabola through the nearer curve's point.
            const double rx = f <= 0.5 ? xh : x;
            const double ry = f <= 0.5 ? yh : y;
            newY = fs::exactlyEqual(rx, 0.0) ? ry : ry / (rx * rx) * newX * newX;
        }
        curve->pres.FSetPoint(i, TVertex{float(newX), float(newY)});
        const double lPow = powerAt(L->pow, i, n, x);
        const double hPow = powerAt(H->pow, i, n, xh);
        curve->pow.FSetPoint(i, TVertex{float(newX), float((lPow - hPow) * f + hPow)});
    }
    return curve;
}
