// The generated fans are physically plausible: pressure falls with flow to zero, power and
// current are positive, efficiencies lie between 0 and 1 with a realistic peak, the curves of one
// fan follow the fan laws, and the stored ErP figures agree with their own definition.
#include "SampleDb.h"

#include "platform/core/Tolerance.h"
#include "samplegen/FanPhysics.h"

#include <QStringList>

#include <cmath>

using sampletest::Db;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRho = 1.2; // kg/m³, the density the catalogue's curves are given at

struct CurvePoint {
    double q, p, n, i, pw;
};

std::map<std::pair<QString, long long>, std::vector<CurvePoint>> measuredCurves(const Db& db)
{
    std::map<std::pair<QString, long long>, std::vector<CurvePoint>> out;
    for (const auto& r : db.rows("SELECT Kennung, ID, Volumenstrom, Stat_Druck, Drehzahl, I_Ges, P_Ges FROM KennlinienPkte "
                                 "ORDER BY Kennung, ID, Pos"))
        out[{r[0].toString().toCaseFolded(), r[1].toLongLong()}].push_back(
            {r[2].toDouble(), r[3].toDouble(), r[4].toDouble(), r[5].toDouble(), r[6].toDouble()});
    return out;
}

class SampleGenPhysics : public ::testing::TestWithParam<int> {
protected:
    const sampletest::GeneratedSet& set() const { return GetParam() == 0 ? sampletest::smallSet() : sampletest::mediumSet(); }
};

TEST_P(SampleGenPhysics, MeasuredCurvesFallToZeroWithPositivePowerAndEfficiencyBelowOne)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    const auto curves = measuredCurves(db);
    ASSERT_GT(curves.size(), 10u);
    for (const auto& [key, pts] : curves) {
        SCOPED_TRACE(key.first.toStdString() + " curve " + std::to_string(key.second));
        ASSERT_GE(pts.size(), 8u);
        // Only the axial types with a stall dip are measured finer, to show the dip; their
        // pressure rises from shut-off, falls into the dip, rises out of it to the peak and then
        // falls to free delivery.
        const bool stallDip = pts.size() > 15u;
        if (stallDip) {
            EXPECT_TRUE(key.first.startsWith(QStringLiteral("kl_axa")));
            ASSERT_LE(pts.size(), 25u);
        }
        EXPECT_TRUE(fs::exactlyEqual(pts.front().q, 0.0));
        EXPECT_TRUE(fs::exactlyEqual(pts.back().p, 0.0)) << "pressure must fall to 0";
        int risingRuns = 0;
        for (size_t k = 0; k < pts.size(); ++k) {
            const CurvePoint& c = pts[k];
            if (k > 0) {
                EXPECT_GT(c.q, pts[k - 1].q) << "point " << k;
                const bool rises = c.p >= pts[k - 1].p;
                if (rises && (k == 1 || pts[k - 1].p < pts[k - 2].p))
                    ++risingRuns;
                if (!stallDip) {
                    EXPECT_FALSE(rises) << "pressure falls with flow, point " << k;
                }
            }
            EXPECT_GT(c.pw, 0.0);
            EXPECT_GT(c.i, 0.0);
            EXPECT_GT(c.n, 0.0);
            const double eta = c.q * c.p / (3600.0 * 1000.0 * c.pw);
            EXPECT_GE(eta, 0.0);
            EXPECT_LT(eta, 1.0) << "point " << k;
        }
        // A stall-dip curve rises from shut-off towards the dip and again out of the dip.
        if (stallDip) {
            EXPECT_GE(risingRuns, 1);
            EXPECT_LE(risingRuns, 2);
        }
    }
}

TEST_P(SampleGenPhysics, NominalCurvesPeakAtARealisticTotalEfficiency)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    const auto curves = measuredCurves(db);
    // Total pressure adds the dynamic pressure at the outlet: rho/2 · (q/A)², A = VentiAustritt.
    int checked = 0;
    for (const auto& r : db.rows("SELECT t.LineField, k.ID, t.VentiAustritt FROM Typdaten t JOIN Kennlinien k "
                                 "ON t.LineField = k.Kennung WHERE k.cTyp = 2 AND k.FestSpg = 0")) {
        const auto it = curves.find({r[0].toString().toCaseFolded(), r[1].toLongLong()});
        ASSERT_NE(it, curves.end());
        const double area = r[2].toDouble();
        ASSERT_GT(area, 0.0);
        double peak = 0.0;
        for (const CurvePoint& c : it->second) {
            const double v = c.q / 3600.0 / area;
            peak = std::max(peak, c.q / 3600.0 * (c.p + kRho / 2.0 * v * v) / (c.pw * 1000.0));
        }
        EXPECT_GE(peak, 0.45) << r[0].toString().toStdString();
        EXPECT_LE(peak, 0.80) << r[0].toString().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

TEST_P(SampleGenPhysics, CurvesOfOneEcFanFollowTheFanLaws)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    const auto curves = measuredCurves(db);
    int compared = 0;
    for (const auto& r : db.rows("SELECT DISTINCT LineField FROM Typdaten WHERE Motortyp = 'EC'")) {
        const QString key = r[0].toString().toCaseFolded();
        const auto first = curves.find({key, 1});
        ASSERT_NE(first, curves.end());
        for (long long id = 2; curves.count({key, id}); ++id) {
            const auto& a = first->second;
            const auto& b = curves.at({key, id});
            ASSERT_EQ(a.size(), b.size());
            for (size_t k = 1; k + 1 < a.size(); ++k) {
                // Same point of the characteristic at another speed: q ~ n, p ~ n², P ~ n³. The
                // tolerances cover the catalogue's rounding (0.1 m³/h, 0.1 Pa, 0.1 W, 1/min).
                const double ratio = b[k].n / a[k].n;
                EXPECT_NEAR(b[k].q, a[k].q * ratio, 0.15 + 0.002 * b[k].q);
                EXPECT_NEAR(b[k].p, a[k].p * ratio * ratio, 0.15 + 0.002 * b[k].p);
                EXPECT_NEAR(b[k].pw, a[k].pw * ratio * ratio * ratio, 1.5e-4 + 0.003 * b[k].pw);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 20);
}

TEST_P(SampleGenPhysics, EcCurvesCarryTheirSpeedAsParameterAndTheirControlVoltageInTheLegend)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    const auto curves = measuredCurves(db);
    int checked = 0, nominal = 0;
    // The fan component turns an EC point's curve parameter into the control voltage
    // ECminControl + n/ECNomSpeed · (ECmaxControl - ECminControl): the parameter must be the speed.
    for (const auto& r : db.rows("SELECT DISTINCT k.Kennung, k.ID, k.CurveParam, k.cLegende, k.cTyp, n.ECNomSpeed "
                                 "FROM Typdaten t JOIN Nenndaten n ON lower(t.NomData) = lower(n.Kennung) "
                                 "JOIN Kennlinien k ON lower(t.LineField) = lower(k.Kennung) WHERE t.Motortyp = 'EC'")) {
        const QString legend = r[3].toString();
        SCOPED_TRACE(r[0].toString().toStdString() + " curve " + legend.toStdString());
        const double param = r[2].toDouble(), nom = r[5].toDouble();
        ASSERT_GT(nom, 0.0);
        const auto it = curves.find({r[0].toString().toCaseFolded(), r[1].toLongLong()});
        ASSERT_NE(it, curves.end());
        for (const CurvePoint& c : it->second)
            EXPECT_NEAR(c.n, param, 0.5) << "every point at the curve's speed";
        EXPECT_GT(param, 0.0);
        EXPECT_LE(param, nom) << "no curve above the speed at 10 V";
        if (r[4].toLongLong() == 1)
            continue; // information curve, legend "Info"
        // Legend "8 V": the speed at 8 V of a 0-10 V signal whose 10 V give ECNomSpeed.
        ASSERT_TRUE(legend.endsWith(QStringLiteral(" V")));
        const double volts = legend.chopped(2).toDouble();
        EXPECT_NEAR(param, nom * volts / 10.0, 0.5);
        nominal += fs::exactlyEqual(volts, 10.0) ? 1 : 0;
        ++checked;
    }
    EXPECT_GT(checked, 5);
    EXPECT_GT(nominal, 2);
}

TEST_P(SampleGenPhysics, DimensionlessCharacteristicsArePlausibleAndMatchTheTypeLimits)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    int types = 0;
    for (const auto& head : db.rows("SELECT d.Kennung, d.Raddurchmesser, d.maxN, d.minN, t.maxAirflow, t.maxPressure "
                                    "FROM DL_Kennlinie d JOIN Typdaten t ON t.LineField = d.Kennung")) {
        const QString key = head[0].toString();
        SCOPED_TRACE(key.toStdString());
        const auto pts = db.rows("SELECT VolZahl, DruckZahl, LeistZahl FROM DL_KennlinienPkte WHERE Kennung = '" +
                                 key.toStdString() + "' ORDER BY Pos");
        ASSERT_GE(pts.size(), 8u);
        ASSERT_LE(pts.size(), 12u);
        double peak = 0.0;
        for (size_t k = 0; k < pts.size(); ++k) {
            const double phi = pts[k][0].toDouble(), psi = pts[k][1].toDouble(), lambda = pts[k][2].toDouble();
            if (k > 0) {
                EXPECT_GT(phi, pts[k - 1][0].toDouble());
                EXPECT_LT(psi, pts[k - 1][1].toDouble());
            }
            ASSERT_GT(lambda, 0.0);
            const double eta = phi * psi / lambda;
            EXPECT_GE(eta, 0.0);
            EXPECT_LT(eta, 1.0);
            peak = std::max(peak, eta);
        }
        EXPECT_GE(peak, 0.45);
        EXPECT_LE(peak, 0.80);
        EXPECT_GT(head[2].toDouble(), head[3].toDouble()) << "maxN above minN";
        // The type's limits are the fan laws at maxN: q = phi·pi²/4·D³·n_s·3600, p = psi·rho/2·pi²·D²·n_s².
        const double d = head[1].toDouble() / 1000.0, ns = head[2].toDouble() / 60.0;
        const double q = pts.back()[0].toDouble() * kPi * kPi / 4.0 * d * d * d * ns * 3600.0;
        const double p = pts.front()[1].toDouble() * kRho / 2.0 * kPi * kPi * d * d * ns * ns;
        EXPECT_NEAR(head[4].toDouble(), q, 0.005 * q + 1.0);
        EXPECT_NEAR(head[5].toDouble(), p, 0.005 * p + 1.0);
        ++types;
    }
    EXPECT_GE(types, 4);
}

TEST_P(SampleGenPhysics, ErpFiguresAgreeWithTheirDefinition)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    int rated = 0;
    for (const auto& r : db.rows("SELECT Kennung, ERP_Type, ERP_air_flow, ERP_pres_increase, ERP_power_input, "
                                 "ERP_overall_eff, ERP_Status FROM Nenndaten")) {
        SCOPED_TRACE(r[0].toString().toStdString());
        const long long status = r[6].toLongLong();
        EXPECT_TRUE(status == -3 || status == 0 || status == 2 || (status >= 5 && status <= 8) || status == 99) << status;
        if (r[1].toLongLong() == 0)
            continue;
        // Efficiency in % = q·dp/P: 1 m³/h = 1/3600 m³/s, P in kW.
        const double eff = r[2].toDouble() / 3600.0 * r[3].toDouble() / (r[4].toDouble() * 1000.0) * 100.0;
        EXPECT_NEAR(r[5].toDouble(), eff, 0.015 * eff + 0.1);
        EXPECT_GT(eff, 20.0);
        EXPECT_LT(eff, 85.0);
        ++rated;
    }
    EXPECT_GT(rated, 5);
}

TEST_P(SampleGenPhysics, OctaveSpectraAreRelativeAndNoiseLevelsPlausible)
{
    ASSERT_TRUE(set().ok) << set().error.toStdString();
    Db db(set().source("KFX.mdb"));
    const char* const bands[] = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};
    int complete = 0;
    for (const char* type : {"IN", "OUT", "CAS"}) {
        std::string cols;
        for (const char* b : bands)
            cols += std::string(cols.empty() ? "" : ",") + type + "_" + b;
        for (const auto& r : db.rows("SELECT " + cols + " FROM Schalldaten")) {
            double sum = 0.0;
            bool missing = false;
            for (const QVariant& v : r) {
                if (v.isNull() || fs::exactlyEqual(v.toDouble(), -1000.0)) {
                    missing = true;
                    continue;
                }
                sum += std::pow(10.0, v.toDouble() / 10.0);
            }
            if (missing)
                continue;
            // Relative spectrum: the bands add up to 0 dB (within the 0.1 dB rounding of 8 bands).
            EXPECT_NEAR(10.0 * std::log10(sum), 0.0, 0.3);
            ++complete;
        }
    }
    EXPECT_GT(complete, 10);
    for (const auto& r : db.rows("SELECT LwA, m, n FROM Schallpunkte")) {
        EXPECT_GT(r[0].toDouble(), 40.0);
        EXPECT_LT(r[0].toDouble(), 130.0);
        EXPECT_GE(r[1].toDouble(), 0.0);
        EXPECT_GT(r[2].toDouble(), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleGenPhysics, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "small" : "generated"); });

TEST(SampleGenFanLaws, DimensionalScalesMatchAHandCalculation)
{
    // Hand calculation: D = 400 mm, n = 2900 1/min, rho = 1.2 kg/m³, n_s = 48.333 1/s.
    //   flow per unit phi     pi²/4 · 0.4³ · 48.333 · 3600     = 27 476 m³/h  -> phi 0.12: 3297 m³/h
    //   pressure per unit psi 0.6 · pi² · 0.4² · 48.333²       = 2213.4 Pa    -> psi 0.82: 1815 Pa
    //   power per unit lambda 0.15 · pi⁴ · 0.4⁵ · 48.333³      = 16 894 W     -> lambda 0.125: 2.11 kW
    using namespace fs::samplegen;
    const DesignCurve c(design(DesignId::BackwardIEC));
    const double x = 0.12 / c.base().phiMax;
    const FanPoint p = fanPoint(c, x, 400.0, 2900.0);
    EXPECT_NEAR(p.flow_m3h, 3297.0, 1.0);
    EXPECT_NEAR(p.pressure_pa / c.psi(x), 2213.4, 0.5);
    EXPECT_NEAR(p.power_kw / c.lambda(x), 16.894, 0.005);
    EXPECT_NEAR(p.flow_m3h / 3600.0 * p.totalPressure_pa / (p.power_kw * 1000.0), c.etaTotal(x), 1e-9);
}

} // namespace
