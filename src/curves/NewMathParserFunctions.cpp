// The operators and functions of the formula parser, with the checks that run on their argument
// values before the computation. Every function has priority 0; a and b name the first and second
// argument. Where the arithmetic itself would fail (division by zero, a logarithm of 0, a
// negative root) the check reports a code; a result that overflows is reported by the evaluation.
#include "curves/NewMathParser.h"

#include "platform/core/Rounding.h"
#include "platform/core/Tolerance.h"
#include "platform/core/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace fs {

namespace {

using Args = std::span<const double>;

constexpr double kRadToDeg = 57.295779513082320877; // 180 / pi
constexpr double kDegToRad = 0.017453292519943295769; // pi / 180
constexpr double kHalfPi = kPi / 2.0;
/// Distance in radians from a pole of the tangent within which tan and tand report an error.
constexpr double kPoleDistance = 1e-4;
/// roundto accepts powers of ten from 10^-20 to 10^20.
constexpr int kMaxRoundDigits = 20;
/// Above 2^52 every double is a whole number already.
constexpr double kAllWhole = 4503599627370496.0;
/// ldexp exponents are clamped here; beyond it every finite non-zero value over- or underflows.
constexpr std::int64_t kMaxLdexpExponent = 100000;

int ok()
{
    return perr::None;
}

bool hasFraction(double x)
{
    return std::isfinite(x) && !exactlyEqual(x, std::trunc(x));
}

/// True when the angle in radians lies within kPoleDistance of a pole pi/2 + k*pi.
bool nearTangentPole(double radians)
{
    double m = std::fmod(radians, kPi);
    if (m < 0.0)
        m += kPi;
    return std::fabs(m - kHalfPi) < kPoleDistance;
}

int unitRange(Args v)
{
    return v[0] < -1.0 || v[0] > 1.0 ? perr::InvalidParameter : ok();
}

int atLeastTwo(Args v)
{
    return v.size() < 2 ? perr::NotEnoughArguments : ok();
}

/// Nearest whole number, halves to even, as a double; values that are whole already (also
/// infinities) are returned unchanged.
double roundHalfEvenValue(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= kAllWhole)
        return x;
    return double(*roundHalfEven(x));
}

/// The rounding digit d of roundto; empty outside -20 .. 20.
std::optional<int> roundDigits(double b)
{
    const auto d = roundHalfEven(b);
    if (!d || *d < -kMaxRoundDigits || *d > kMaxRoundDigits)
        return std::nullopt;
    return int(*d);
}

double roundTo(Args v)
{
    // a rounded to a multiple of 10^d. 10^k is exact for k <= 22, so dividing by it (d > 0) or
    // multiplying and dividing by it (d < 0) loses nothing before the rounding.
    const int d = *roundDigits(v[1]);
    const double scale = std::pow(10.0, std::abs(d));
    if (d >= 0)
        return roundHalfEvenValue(v[0] / scale) * scale;
    return roundHalfEvenValue(v[0] * scale) / scale;
}

int int32Range(double x)
{
    return x < double(std::numeric_limits<std::int32_t>::min()) || x > double(std::numeric_limits<std::int32_t>::max())
               ? perr::InvalidParameter
               : ok();
}

double ldexpRounded(Args v)
{
    const auto n = roundHalfEven(v[1]);
    const std::int64_t e = n ? std::clamp(*n, -kMaxLdexpExponent, kMaxLdexpExponent)
                             : (v[1] > 0 ? kMaxLdexpExponent : -kMaxLdexpExponent);
    return std::ldexp(v[0], int(e));
}

} // namespace

void TMathParser::AddOperatoren()
{
    auto& t = FOperations;
    t.Add({1, 2, QStringLiteral("+"), [](Args v) { return v[0] + v[1]; }});
    t.Add({1, 2, QStringLiteral("-"), [](Args v) { return v[0] - v[1]; }});
    t.Add({2, 2, QStringLiteral("*"), [](Args v) { return v[0] * v[1]; }});
    t.Add({2, 2, QStringLiteral("/"), [](Args v) { return v[0] / v[1]; },
           [](Args v) { return exactlyEqual(v[1], 0.0) ? perr::DivisionByZero : ok(); }});
    t.Add({3, 2, QStringLiteral("^"), [](Args v) { return std::pow(v[0], v[1]); },
           [](Args v) {
               if (v[0] < 0.0 && hasFraction(v[1]))
                   return perr::InvalidPower;
               // 0 to a negative power is 1/0.
               return exactlyEqual(v[0], 0.0) && v[1] < 0.0 ? perr::DivisionByZero : ok();
           }});
    // Remainder with the sign of a: 7 % 3 = 1, -7 % 3 = -1.
    t.Add({2, 2, QStringLiteral("%"), [](Args v) { return v[0] - v[1] * std::trunc(v[0] / v[1]); },
           [](Args v) { return exactlyEqual(v[1], 0.0) ? perr::DivisionByZero : ok(); }});
}

void TMathParser::AddMath()
{
    auto& t = FOperations;
    t.Add({0, 1, QStringLiteral("abs"), [](Args v) { return std::fabs(v[0]); },
           [](Args v) { return v.size() > 1 ? perr::TooManyArguments : ok(); }});
    t.Add({0, -1, QStringLiteral("max"), [](Args v) { return *std::max_element(v.begin(), v.end()); }, atLeastTwo});
    t.Add({0, -1, QStringLiteral("min"), [](Args v) { return *std::min_element(v.begin(), v.end()); }, atLeastTwo});
    t.Add({0, 2, QStringLiteral("roundto"), roundTo,
           [](Args v) { return roundDigits(v[1]) ? ok() : perr::InvalidParameter; }});
    t.Add({0, 1, QStringLiteral("sqrt"), [](Args v) { return std::sqrt(v[0]); },
           [](Args v) { return v[0] < 0.0 ? perr::InvalidParameter : ok(); }});
    t.Add({0, 1, QStringLiteral("sqr"), [](Args v) { return v[0] * v[0]; }});
    t.Add({0, -1, QStringLiteral("sum"), [](Args v) { return std::accumulate(v.begin(), v.end(), 0.0); }, atLeastTwo});
    // ceil and floor give 32-bit whole numbers; outside that range they have no result.
    t.Add({0, 1, QStringLiteral("ceil"), [](Args v) { return std::ceil(v[0]); },
           [](Args v) { return int32Range(std::ceil(v[0])); }});
    t.Add({0, 1, QStringLiteral("floor"), [](Args v) { return std::floor(v[0]); },
           [](Args v) { return int32Range(std::floor(v[0])); }});
    t.Add({0, 1, QStringLiteral("sign"), [](Args v) { return v[0] > 0.0 ? 1.0 : (v[0] < 0.0 ? -1.0 : 0.0); }});
    t.Add({0, 1, QStringLiteral("int"), [](Args v) { return std::trunc(v[0]); }});
    t.Add({0, 1, QStringLiteral("frac"), [](Args v) { return v[0] - std::trunc(v[0]); }});
}

void TMathParser::AddTrigonometry()
{
    auto& t = FOperations;
    t.Add({0, 1, QStringLiteral("sin"), [](Args v) { return std::sin(v[0]); }});
    t.Add({0, 1, QStringLiteral("cos"), [](Args v) { return std::cos(v[0]); }});
    t.Add({0, 1, QStringLiteral("tan"), [](Args v) { return std::tan(v[0]); },
           [](Args v) { return nearTangentPole(v[0]) ? perr::TangentPole : ok(); }});
    t.Add({0, 1, QStringLiteral("asin"), [](Args v) { return std::asin(v[0]); }, unitRange});
    t.Add({0, 1, QStringLiteral("acos"), [](Args v) { return std::acos(v[0]); }, unitRange});
    t.Add({0, 1, QStringLiteral("atan"), [](Args v) { return std::atan(v[0]); }});
    t.Add({0, 1, QStringLiteral("radtodeg"), [](Args v) { return v[0] * kRadToDeg; }});
    t.Add({0, 1, QStringLiteral("degtorad"), [](Args v) { return v[0] * kDegToRad; }});
}

void TMathParser::AddTrigonometryDeg()
{
    auto& t = FOperations;
    t.Add({0, 1, QStringLiteral("sind"), [](Args v) { return std::sin(v[0] * kDegToRad); }});
    t.Add({0, 1, QStringLiteral("cosd"), [](Args v) { return std::cos(v[0] * kDegToRad); }});
    t.Add({0, 1, QStringLiteral("tand"), [](Args v) { return std::tan(v[0] * kDegToRad); },
           [](Args v) { return nearTangentPole(v[0] * kDegToRad) ? perr::TangentPole : ok(); }});
    t.Add({0, 1, QStringLiteral("asind"), [](Args v) { return std::asin(v[0]) * kRadToDeg; }, unitRange});
    t.Add({0, 1, QStringLiteral("acosd"), [](Args v) { return std::acos(v[0]) * kRadToDeg; }, unitRange});
    t.Add({0, 1, QStringLiteral("atand"), [](Args v) { return std::atan(v[0]) * kRadToDeg; }});
}

void TMathParser::AddLogarithm()
{
    auto& t = FOperations;
    t.Add({0, 1, QStringLiteral("ln"), [](Args v) { return std::log(v[0]); },
           [](Args v) { return v[0] <= 0.0 ? perr::InvalidParameter : ok(); }});
    t.Add({0, 1, QStringLiteral("lnxp1"), [](Args v) { return std::log1p(v[0]); },
           [](Args v) { return v[0] <= -1.0 ? perr::InvalidParameter : ok(); }});
    t.Add({0, 2, QStringLiteral("ldexp"), ldexpRounded});
    t.Add({0, 1, QStringLiteral("log10"), [](Args v) { return std::log10(v[0]); },
           [](Args v) { return v[0] <= 0.0 ? perr::InvalidParameter : ok(); }});
    // Logarithm of b to the base a.
    t.Add({0, 2, QStringLiteral("logn"), [](Args v) { return std::log2(v[1]) / std::log2(v[0]); },
           [](Args v) {
               return v[0] > 0.0 && v[1] > 0.0 && !exactlyEqual(v[0], 1.0) ? ok() : perr::InvalidParameter;
           }});
    t.Add({0, 1, QStringLiteral("exp"), [](Args v) { return std::exp(v[0]); }});
}

} // namespace fs
