// TypeModel: the computed data of one planned fan type: speeds, the measured curves of EC and AC
// fans or the dimensionless characteristic of IEC fans, best point, maxima, motor currents and
// the motors of its variants.
#include "samplegen/GenContext.h"

#include "samplegen/Rng.h"

#include "platform/core/Tolerance.h"

#include <algorithm>
#include <cmath>

namespace fs::samplegen {

namespace {

// Speed of an AC motor at reduced supply voltage relative to its rated speed: the slip grows as
// the torque falls with the square of the voltage; sqrt(U/Un) follows the fan load well enough.
double acSpeedFactor(double voltage, double nominalVoltage)
{
    return std::sqrt(voltage / nominalVoltage);
}

// x where psi has fallen to the given share of psi0 (bisection; psi falls monotonically).
double xWherePsiIs(const DesignCurve& c, double share)
{
    double lo = 0.0, hi = 1.0;
    const double target = share * c.base().psi0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (c.psi(mid) > target)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

double roundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

double roundSignificant(double v, int digits)
{
    if (fs::exactlyEqual(v, 0.0))
        return 0.0;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    return roundTo(v, digits - 1 - magnitude);
}

double TypeModel::currentFor(double power_kw, double voltage_v) const
{
    const double phaseFactor = plan.phases == 1 ? 1.0 : kSqrt3;
    return power_kw * 1000.0 / (phaseFactor * voltage_v * powerFactor);
}

TypeModel::TypeModel(const TypePlan& p)
    : plan(p), fam(family(p.family)), curve(design(family(p.family).design))
{
    Rng rng(p.stream);
    speed_rpm = nominalSpeed_rpm(p);
    powerFactor = fam.drive == Drive::EC ? kEcPowerFactor : kAcPowerFactor;
    bestX = curve.xBest();

    if (fam.drive == Drive::IEC) {
        minN = std::floor(0.25 * speed_rpm / 10.0) * 10.0;
        nLwa = std::round(0.8 * speed_rpm / 10.0) * 10.0;
        // The dimensionless characteristic is measured down to a fifth of the zero-flow pressure.
        xEnd = xWherePsiIs(curve, 0.2);
        dlPoints = rng.range(8, 12);
        bestX = std::min(bestX, xEnd);
        for (int i = 0; i < dlPoints; ++i) {
            const FanPoint pt = fanPoint(curve, xEnd * i / (dlPoints - 1), p.diameter_mm, speed_rpm);
            maxPower_kw = std::max(maxPower_kw, pt.power_kw);
        }
        maxAirflow_m3h = fanPoint(curve, xEnd, p.diameter_mm, speed_rpm).flow_m3h;
        maxPressure_pa = fanPoint(curve, 0.0, p.diameter_mm, speed_rpm).pressure_pa;
        best = fanPoint(curve, bestX, p.diameter_mm, speed_rpm);

        // Motors of the variants.
        auto shaftPowerAt = [&](double n) {
            double pw = 0.0;
            for (int i = 0; i <= 20; ++i)
                pw = std::max(pw, fanPoint(curve, xEnd * i / 20.0, p.diameter_mm, n).power_kw);
            return pw;
        };
        if (fam.beltDrive) {
            for (const IecMotor& m : iecMotors())
                if ((m.poles == 2 || m.poles == 4) && m.power_kw >= 0.3 * maxPower_kw && m.power_kw <= 1.3 * maxPower_kw
                    && motors.size() < 6)
                    motors.push_back(&m);
        } else {
            for (int poles : {4, 2, 6}) {
                const double n = synchronousSpeed_rpm(poles, 50.0) * 0.97;
                if (n > speed_rpm)
                    continue;
                if (const IecMotor* m = smallestMotorFor(1.05 * shaftPowerAt(n), poles))
                    motors.push_back(m);
            }
            // One more variant with the next larger motor of the first pole number.
            if (!motors.empty() && static_cast<int>(motors.size()) < p.variantCount) {
                const IecMotor* first = motors.front();
                if (const IecMotor* bigger = smallestMotorFor(first->power_kw * 1.01, first->poles))
                    motors.push_back(bigger);
            }
            if (static_cast<int>(motors.size()) > p.variantCount)
                motors.resize(static_cast<size_t>(p.variantCount));
        }
        return;
    }

    // Measured curves of EC and AC fans.
    const int pointsPerCurve = rng.range(8, 15);
    struct Setting {
        double param;
        double speed;
        double voltage;
        QString legend;
        QString connection;
    };
    std::vector<Setting> settings;
    if (fam.drive == Drive::EC) {
        // An EC motor's speed follows its 0-10 V control signal linearly, 10 V giving the nominal
        // speed (ECNomSpeed). The curve parameter is that speed, as the component reads it when it
        // turns an operating point's speed back into a control voltage; the legend names the voltage.
        const double controls[] = {10, 8, 6, 4, 3, 2};
        const int count = rng.range(3, 6);
        for (int i = 0; i < count; ++i) {
            const double n = std::round(speed_rpm * controls[i] / kEcMaxControl_v);
            settings.push_back({n, n, double(p.voltage), QStringLiteral("%1 V").arg(controls[i]), QString()});
        }
    } else if (p.phases == 1) {
        const double volts[] = {230, 200, 170, 140, 110};
        const int count = rng.range(3, 5);
        for (int i = 0; i < count; ++i)
            settings.push_back({volts[i], speed_rpm * acSpeedFactor(volts[i], 230), volts[i],
                                QStringLiteral("%1 V").arg(volts[i]), QString()});
    } else {
        const double un = p.voltage;
        const double star = std::round(un / kSqrt3);
        settings.push_back({un, speed_rpm, un, QStringLiteral("%1 V \u0394").arg(un), QStringLiteral("D")});
        settings.push_back({star, speed_rpm * 0.78, un, QStringLiteral("%1 V Y").arg(un), QStringLiteral("Y")});
        const int extra = rng.range(0, 2);
        for (int i = 0; i < extra; ++i) {
            const double u = std::round(un * (i == 0 ? 0.7 : 0.5));
            settings.push_back({u, speed_rpm * acSpeedFactor(u, un), u, QStringLiteral("%1 V").arg(u), QStringLiteral("D")});
        }
    }

    auto makeCurve = [&](int id, int cTyp, const Setting& s, bool fixed) {
        MeasuredCurve c;
        c.id = id;
        c.curveType = cTyp;
        c.param = s.param;
        c.legend = s.legend;
        c.fixedVoltage = fixed;
        c.connection = s.connection;
        c.voltage_v = s.voltage;
        c.showNoise = cTyp == 2;
        c.showLine = true;
        for (int i = 0; i < pointsPerCurve; ++i) {
            const double x = static_cast<double>(i) / (pointsPerCurve - 1);
            const double n = fam.drive == Drive::AC ? s.speed * (1.0 - kAcCurveSlip * x) : s.speed;
            FanPoint pt = fanPoint(curve, x, p.diameter_mm, n);
            c.points.push_back(pt);
            c.current_a.push_back(currentFor(pt.power_kw, s.voltage));
        }
        return c;
    };

    for (size_t i = 0; i < settings.size(); ++i) {
        MeasuredCurve c = makeCurve(static_cast<int>(i) + 1, i == 0 ? 2 : 3, settings[i], false);
        if (i == 0) {
            c.info = QStringLiteral("Nennkennlinie");
            if (p.showFlagsNull)
                c.showLine.reset();
        }
        curves.push_back(std::move(c));
    }
    if (p.withFixedCurve)
        curves.push_back(makeCurve(static_cast<int>(curves.size()) + 1, 2, settings.front(), true));
    if (p.withInfoCurve) {
        Setting s = settings.front();
        s.speed *= 0.9;
        if (fam.drive == Drive::EC)
            s.param = std::round(s.speed); // EC curves carry their speed
        s.legend = QStringLiteral("Info");
        MeasuredCurve c = makeCurve(static_cast<int>(curves.size()) + 1, 1, s, false);
        c.info = QStringLiteral("Grenzkennlinie Teillast");
        curves.push_back(std::move(c));
    }

    const MeasuredCurve& nominal = curves.front();
    maxAirflow_m3h = nominal.points.back().flow_m3h;
    maxPressure_pa = nominal.points.front().pressure_pa;
    for (size_t i = 0; i < nominal.points.size(); ++i) {
        maxPower_kw = std::max(maxPower_kw, nominal.points[i].power_kw);
        maxCurrent_a = std::max(maxCurrent_a, nominal.current_a[i]);
    }
    const double nBest = fam.drive == Drive::AC ? speed_rpm * (1.0 - kAcCurveSlip * bestX) : speed_rpm;
    best = fanPoint(curve, bestX, p.diameter_mm, nBest);
    addStallDip(*this);
}

} // namespace fs::samplegen
