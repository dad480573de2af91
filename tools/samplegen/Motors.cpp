// The IEC standard motor table (frame data, efficiencies from the IE3-like polynomial, currents and
// weights) and the smallest motor of a pole number for a power.
#include "samplegen/Motors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fs::samplegen {

namespace {

// IE3 class: the reference motor efficiency of AMCA 208 (fraction over lg P in kW), which
// follows the IE3 limits of IEC 60034-30-1 closely. IE2 lies about two points lower.
constexpr std::array<EfficiencyPolynomial, 2> kPolynomials = {{
    {"IE3", -0.003812, 0.025834, -0.072577, 0.125559, 0.850274},
    {"IE2", -0.003812, 0.025834, -0.072577, 0.125559, 0.830274},
}};

struct FrameRow {
    double power_kw;
    const char* frame2; // 2 poles
    const char* frame4; // 4 poles
    const char* frame6; // 6 poles
};

// Frame sizes of IEC standard motors after EN 50347.
constexpr FrameRow kFrames[] = {
    {0.25, "63", "71", "71"},     {0.37, "71", "71", "80"},     {0.55, "71", "80", "80"},
    {0.75, "80", "80", "90S"},    {1.1, "80", "90S", "90L"},    {1.5, "90S", "90L", "100L"},
    {2.2, "90L", "100L", "112M"}, {3.0, "100L", "100L", "132S"}, {4.0, "112M", "112M", "132M"},
    {5.5, "132S", "132S", "132M"}, {7.5, "132S", "132M", "160M"}, {11.0, "160M", "160M", "160L"},
    {15.0, "160M", "160L", "180L"}, {18.5, "160L", "180M", "200L"}, {22.0, "180M", "180L", "200L"},
    {30.0, "200L", "200L", "225M"},
};

struct FrameData {
    const char* prefix; // frame number as the frame text starts
    double weight_kg;   // typical weight of a 4-pole motor of that frame
    double shaft_mm;
};

constexpr FrameData kFrameData[] = {
    {"63", 4.5, 11}, {"71", 6.5, 14}, {"80", 10, 19}, {"90", 15, 24}, {"100", 23, 28}, {"112", 30, 28},
    {"132", 48, 38}, {"160", 105, 42}, {"180", 170, 48}, {"200", 230, 55}, {"225", 300, 60},
};

const FrameData& frameData(const char* frame)
{
    const FrameData* best = &kFrameData[0];
    for (const FrameData& f : kFrameData)
        if (std::strncmp(frame, f.prefix, std::strlen(f.prefix)) == 0)
            best = &f;
    return *best;
}

IecMotor makeMotor(double power_kw, int poles, const char* frame)
{
    const double x = std::log10(power_kw);
    // Rated slip falls from about 7 % for small motors to about 1.5 % at 30 kW.
    const double slip = std::clamp(0.045 - 0.02 * x, 0.015, 0.07);
    const double cosPhi = std::clamp(0.80 + 0.04 * x - 0.01 * (poles - 2), 0.70, 0.89);
    const double eta = kPolynomials[0].at(power_kw) - 0.005 * (poles - 4) / 2.0;
    IecMotor m{};
    m.power_kw = power_kw;
    m.poles = poles;
    m.frame = frame;
    m.speed_rpm = std::round(synchronousSpeed_rpm(poles, 50.0) * (1.0 - slip));
    m.maxSpeed_rpm = synchronousSpeed_rpm(poles, 60.0);
    m.efficiency = std::round(eta * 1000.0) / 1000.0;
    m.cosPhi = std::round(cosPhi * 100.0) / 100.0;
    m.current_a = std::round(power_kw * 1000.0 / (1.7320508075688772 * kMotorVoltage * m.cosPhi * m.efficiency) * 100.0) / 100.0;
    const FrameData& fd = frameData(frame);
    m.weight_kg = fd.weight_kg;
    m.shaft_mm = fd.shaft_mm;
    return m;
}

} // namespace

double EfficiencyPolynomial::at(double power_kw) const
{
    const double x = std::log10(power_kw);
    return (((a * x + b) * x + c) * x + d) * x + e;
}

const std::array<EfficiencyPolynomial, 2>& efficiencyPolynomials()
{
    return kPolynomials;
}

const std::vector<IecMotor>& iecMotors()
{
    static const std::vector<IecMotor> motors = [] {
        std::vector<IecMotor> v;
        for (int poles : {2, 4, 6})
            for (const FrameRow& r : kFrames)
                v.push_back(makeMotor(r.power_kw, poles, poles == 2 ? r.frame2 : poles == 4 ? r.frame4 : r.frame6));
        return v;
    }();
    return motors;
}

const IecMotor* smallestMotorFor(double power_kw, int poles)
{
    for (const IecMotor& m : iecMotors())
        if (m.poles == poles && m.power_kw >= power_kw)
            return &m;
    return nullptr;
}

} // namespace fs::samplegen
