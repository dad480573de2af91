// TKeSpline: building the vertex list (interpolation system) and evaluating the curve.
//
// Vertex i of the uniform cubic B-spline sits at u = i, with u = t * (N - 1) + 1, so vertex 1
// belongs to t = 0 and vertex N to t = 1. Each point of the curve is the weighted sum of the four
// vertices around u with the basis B(e), e = |i - u|:
//   B(e) = 2/3 - e^2 + e^3/2   for 0 <= e < 1
//   B(e) = (2 - e)^3 / 6       for 1 <= e < 2
// At a knot the weights are 1/6, 2/3, 1/6; requiring the curve to pass through point r gives the
// tridiagonal system (1/6) W[r-1] + (2/3) W[r] + (1/6) W[r+1] = P[r]. With the end vertices
// W[0] = 2 W[1] - W[2] and W[N+1] = 2 W[N] - W[N-1] the curve starts at W[1], ends at W[N] and has
// zero second derivative there: the natural cubic spline over the uniform parameter.
#include "curves/KeSpline.h"

#include "curves/CurveErrors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kSixth = 1.0f / 6.0f;     // 0.16666667 (bit pattern 3E2AAAAB)
constexpr float kTwoThirds = 2.0f / 3.0f; // 0.6666667 (bit pattern 3F2AAAAB)
// Three consecutive vertices closer than this in both coordinates form a corner.
constexpr double kCornerDistance = 1e-5;

bool belowCornerDistance(float a, float b)
{
    // A NaN difference counts as below.
    return !(std::fabs(double(a) - double(b)) >= kCornerDistance);
}

bool sameVertex(const TVertex& a, const TVertex& b)
{
    return belowCornerDistance(a.X, b.X) && belowCornerDistance(a.Y, b.Y);
}

} // namespace

void TKeSpline::Discard()
{
    FBuild = false;
    FVertexList.clear();
    ClearSamples();
    FNoVertices = 0;
    FMin = TVertex{0.0f, 0.0f};
    FMax = TVertex{1.0f, 1.0f};
}

void TKeSpline::SetBuild(bool Value)
{
    if (!Value)
        Discard();
    else if (!FBuild)
        Rebuild();
}

void TKeSpline::SetInterpolated(bool Value)
{
    if (Value != FInterpolated) {
        FInterpolated = Value;
        Discard();
    }
}

int TKeSpline::NumberOfVertices() const
{
    if (!FBuild)
        Rebuild();
    return FNoVertices;
}

std::span<const TVertex> TKeSpline::VertexData() const
{
    if (!FBuild)
        Rebuild();
    if (FNoPoints < 2)
        return {};
    return { FVertexList.data(), std::size_t(FNoVertices) + 2 };
}

TVertex TKeSpline::FGetVertex(int Index) const
{
    if (!FBuild)
        Rebuild();
    if (FNoPoints < 2)
        return TVertex{};
    if (Index < 0 || Index > FNoVertices + 1)
        throw ECurveError(splineIndexErrorText(".FGetVertex. (", Index));
    return FVertexList[std::size_t(Index)];
}

void TKeSpline::FSetVertex(int Index, TVertex Vertex)
{
    if (!FBuild)
        Rebuild();
    if (FVertexList.empty() || Index < 0 || Index > FNoVertices + 1)
        throw ECurveError(splineIndexErrorText(".FSetVertex. (", Index));
    FVertexList[std::size_t(Index)] = Vertex;
    ClearSamples();
}

void TKeSpline::Rebuild() const
{
    FVertexList.clear();
    ClearSamples();
    if (FNoPoints < 2) {
        FNoVertices = 0;
        FBuild = true;
        return;
    }
    // A knuckle point is taken three times; the end points cannot make a corner.
    const auto copiesOf = [this](int i) {
        return i > 1 && i < FNoPoints && !FKnuckleList.empty() && FKnuckleList[std::size_t(i - 1)] != 0 ? 3 : 1;
    };
    int n = 0;
    for (int i = 1; i <= FNoPoints; ++i)
        n += copiesOf(i);
    FNoVertices = n;
    FVertexList.assign(std::size_t(n + 2), TVertex{});
    std::size_t v = 1;
    for (int i = 1; i <= FNoPoints; ++i) {
        const TVertex p = FPointList[std::size_t(i - 1)];
        const int copies = copiesOf(i);
        for (int c = 0; c < copies; ++c)
            FVertexList[v++] = p;
    }

    FMin = FPointList[0];
    FMax = FPointList[0];
    for (int i = 1; i < FNoPoints; ++i) {
        const TVertex& p = FPointList[std::size_t(i)];
        if (p.X < FMin.X)
            FMin.X = p.X;
        if (p.Y < FMin.Y)
            FMin.Y = p.Y;
        if (p.X > FMax.X)
            FMax.X = p.X;
        if (p.Y > FMax.Y)
            FMax.Y = p.Y;
    }

    if (FInterpolated && n >= 3) {
        // Splines are rebuilt by the thousand: the matrix keeps its storage between builds.
        thread_local TInterpolationMatrix m;
        FillMatrix(m);
        SolveInterpolation(m);
    }
    FBuild = true;
    SetPhantomPoints();
}

void TKeSpline::FillMatrix(TInterpolationMatrix& M) const
{
    const int n = FNoVertices;
    const auto rows = std::size_t(n + 1); // row r at index r, index 0 unused
    M.Lower.assign(rows, 0.0f);
    M.Diag.assign(rows, 0.0f);
    M.Upper.assign(rows, 0.0f);
    for (int r = 2; r <= n - 1; ++r) {
        M.Lower[std::size_t(r)] = kSixth;
        M.Diag[std::size_t(r)] = kTwoThirds;
        M.Upper[std::size_t(r)] = kSixth;
    }
    M.Diag[1] = 1.0f;
    M.Diag[std::size_t(n)] = 1.0f;

    // A run of three equal vertices (a knuckle point, or equal points in the data) is kept as it
    // stands: the curve passes through it and has a corner there.
    const auto& v = FVertexList;
    int k = 3;
    while (k < n - 1) {
        const auto uk = std::size_t(k);
        if (sameVertex(v[uk], v[uk - 1]) && sameVertex(v[uk + 1], v[uk])) {
            for (std::size_t r = uk - 1; r <= uk + 1; ++r) {
                M.Lower[r] = 0.0f;
                M.Diag[r] = 1.0f;
                M.Upper[r] = 0.0f;
            }
            k += 2;
        } else {
            k += 1;
        }
    }
}

void TKeSpline::SolveInterpolation(TInterpolationMatrix& M) const
{
    const int n = FNoVertices;
    auto& w = FVertexList;
    // Forward sweep: only the row below a pivot has a non-zero entry in the pivot's column. The
    // diagonal stays positive (the system is diagonally dominant), so no pivoting is needed.
    for (int c = 1; c <= n - 1; ++c) {
        const auto uc = std::size_t(c);
        const auto r = uc + 1;
        const double f = double(M.Lower[r]) / double(M.Diag[uc]);
        M.Diag[r] = float(double(M.Diag[r]) - f * double(M.Upper[uc]));
        M.Lower[r] = 0.0f;
        w[r].X = float(double(w[r].X) - f * double(w[uc].X));
        w[r].Y = float(double(w[r].Y) - f * double(w[uc].Y));
    }
    // Back substitution with the diagonal and the first superdiagonal.
    const auto un = std::size_t(n);
    w[un].X = float(double(w[un].X) / double(M.Diag[un]));
    w[un].Y = float(double(w[un].Y) / double(M.Diag[un]));
    for (int r = n - 1; r >= 1; --r) {
        const auto ur = std::size_t(r);
        const double inv = 1.0 / double(M.Diag[ur]);
        w[ur].X = float(inv * (double(w[ur].X) - double(M.Upper[ur]) * double(w[ur + 1].X)));
        w[ur].Y = float(inv * (double(w[ur].Y) - double(M.Upper[ur]) * double(w[ur + 1].Y)));
    }
}

void TKeSpline::SetPhantomPoints() const
{
    const int n = FNoVertices;
    if (n < 2)
        return;
    auto& v = FVertexList;
    const auto un = std::size_t(n);
    v[0].X = float(2.0 * double(v[1].X) - double(v[2].X));
    v[0].Y = float(2.0 * double(v[1].Y) - double(v[2].Y));
    v[un + 1].X = float(2.0 * double(v[un].X) - double(v[un - 1].X));
    v[un + 1].Y = float(2.0 * double(v[un].Y) - double(v[un - 1].Y));
}

// Inline: Value is the hottest routine of the curves, and this preamble must cost it no call.
inline bool TKeSpline::DegenerateValue(double Parameter, TVertex& Result) const
{
    if (FNoPoints < 2) {
        Result = TVertex{};
        return true;
    }
    if (std::isnan(Parameter)) {
        Result = TVertex{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
        return true;
    }
    if (!FBuild)
        Rebuild();
    return false;
}

TVertex TKeSpline::Value(double Parameter) const
{
    if (TVertex degenerate; DegenerateValue(Parameter, degenerate))
        return degenerate;
    const double t = std::clamp(Parameter, 0.0, 1.0);
    const int n = FNoVertices;
    const float u = float(t * double(n - 1) + 1.0);
    // t <= 1 keeps 1 <= u <= N, so d <= N - 1 and the four vertices d..d+3 around u lie within
    // 0..N+2; vertex d+3 has a non-zero weight only when u is not a whole number (then d+3 <= N+1).
    const int d = std::max(0, int(double(u) - 1.0));
    const double s = double(u) - double(d + 1); // 0 <= s < 1
    const double e0 = 1.0 + s;                  // |d - u|
    const double e2 = 1.0 - s;                  // |d + 2 - u|
    const double w0 = (2.0 - e0) * (2.0 - e0) * (2.0 - e0) / 6.0;
    const double w1 = 2.0 / 3.0 - s * s + s * s * s / 2.0;
    const double w2 = e2 < 1.0 ? 2.0 / 3.0 - e2 * e2 + e2 * e2 * e2 / 2.0 : 1.0 / 6.0;
    const TVertex* v = FVertexList.data() + d;
    // Summed in single precision, from the lowest vertex up.
    float sx = float(w0 * double(v[0].X));
    float sy = float(w0 * double(v[0].Y));
    sx = float(double(sx) + w1 * double(v[1].X));
    sy = float(double(sy) + w1 * double(v[1].Y));
    sx = float(double(sx) + w2 * double(v[2].X));
    sy = float(double(sy) + w2 * double(v[2].Y));
    if (s > 0.0) {
        const double w3 = s * s * s / 6.0; // (2 - |d + 3 - u|)^3 / 6
        sx = float(double(sx) + w3 * double(v[3].X));
        sy = float(double(sy) + w3 * double(v[3].Y));
    }
    return TVertex{sx, sy};
}

TVertex TKeSpline::DeriveSum(double Parameter, int order) const
{
    if (TVertex degenerate; DegenerateValue(Parameter, degenerate))
        return degenerate;
    const double t = std::clamp(Parameter, 0.0, 1.0);
    const int n = FNoVertices;
    const double scale = double(n - 1); // du/dt
    const double u = t * scale + 1.0;
    const int d = std::max(0, int(u - 1.0));
    const int last = std::min(d + 3, n + 1);
    double sx = 0.0;
    double sy = 0.0;
    for (int i = std::min(d, n + 1); i <= last; ++i) {
        // delta = i - u; the basis is B(|delta|), so dB/du = -dB/d(delta), d²B/du² = d²B/d(delta)².
        const double delta = double(i) - u;
        double w = 0.0;
        if (order == 1) {
            double dBdDelta = 0.0;
            if (delta > -2.0 && delta <= -1.0)
                dBdDelta = (delta + 2.0) * (delta + 2.0) / 2.0;
            else if (delta > -1.0 && delta <= 0.0)
                dBdDelta = -2.0 * delta - 1.5 * delta * delta;
            else if (delta > 0.0 && delta <= 1.0)
                dBdDelta = -2.0 * delta + 1.5 * delta * delta;
            else if (delta > 1.0 && delta < 2.0)
                dBdDelta = -(2.0 - delta) * (2.0 - delta) / 2.0;
            w = -dBdDelta * scale;
        } else {
            double d2 = 0.0;
            if (delta >= -2.0 && delta <= -1.0)
                d2 = delta + 2.0;
            else if (delta > -1.0 && delta <= 0.0)
                d2 = -2.0 - 3.0 * delta;
            else if (delta > 0.0 && delta < 1.0)
                d2 = 3.0 * delta - 2.0;
            else if (delta >= 1.0 && delta <= 2.0)
                d2 = 2.0 - delta;
            w = d2 * scale * scale;
        }
        const TVertex& v = FVertexList[std::size_t(i)];
        sx += w * double(v.X);
        sy += w * double(v.Y);
    }
    return TVertex{float(sx), float(sy)};
}

TVertex TKeSpline::FirstDerive(double Parameter) const
{
    return DeriveSum(Parameter, 1);
}

TVertex TKeSpline::SecondDerive(double Parameter) const
{
    return DeriveSum(Parameter, 2);
}
