#pragma once
// The dimensionless characteristic of a fan type read straight from the sample catalogue (not
// through the component's loader), for expected values computed by the fan laws.

#include "sample_catalogue.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <numbers>
#include <vector>

namespace sampletest {

/// The quoted form of a text for the Access dialect of the test queries.
inline QByteArray sqlText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + q + QLatin1Char('"')).toUtf8();
}

/// A point of the dimensionless characteristic: flow, pressure and power coefficient.
struct DLRow {
    double phi, psi, lambda;
};

/// A fan type's dimensionless characteristic as the catalogue holds it.
struct DLCharacteristic {
    double D = 0, minN = 0, maxN = 0, rho = 0, f0 = 0, f1 = 0, f2 = 0; // m, 1/min, kg/m³
    std::vector<DLRow> rows;
    /// Flow (m³/h) of coefficient phi at speed n: phi · (pi²/4) · D³ · n/60 · 3600.
    double flow(double phi, double n) const
    {
        return phi * std::numbers::pi * std::numbers::pi / 4 * D * D * D * n / 60 * 3600;
    }
    /// Static pressure (Pa) of coefficient psi at speed n and density: psi · (rho/2) · pi² · D² · (n/60)².
    double pressure(double psi, double n, double density) const
    {
        return psi * density / 2 * std::numbers::pi * std::numbers::pi * D * D * (n / 60) * (n / 60);
    }
    /// Shaft power (kW) of coefficient lambda at speed n and density, with the speed correction.
    double power(double lambda, double n, double density) const
    {
        constexpr double pi4 = std::numbers::pi * std::numbers::pi * std::numbers::pi * std::numbers::pi;
        const double x = f1 * n + f0 + n * n * f2;
        return lambda * rho / 8 * pi4 * std::pow(D, 5) * std::pow(n / 60, 3) * density / rho * (x > 0 ? x : 1) / 1000;
    }
};

inline DLCharacteristic readCharacteristic(const QString& key)
{
    const QByteArray head = "SELECT Raddurchmesser, minN, maxN, cDensity, xfakt0, xfakt1, xfakt2 FROM DL_Kennlinie "
                            "WHERE Kennung="
        + sqlText(key);
    const auto h = rows(smallSample(), head.constData(),
        { QStringLiteral("Raddurchmesser"), QStringLiteral("minN"), QStringLiteral("maxN"), QStringLiteral("cDensity"),
            QStringLiteral("xfakt0"), QStringLiteral("xfakt1"), QStringLiteral("xfakt2") });
    DLCharacteristic c;
    EXPECT_EQ(h.size(), 1u);
    if (h.size() != 1)
        return c;
    c.D = h[0][0].toDouble() / 1000;
    c.minN = h[0][1].toDouble();
    c.maxN = h[0][2].toDouble();
    c.rho = h[0][3].toDouble();
    c.f0 = h[0][4].toDouble();
    c.f1 = h[0][5].toDouble();
    c.f2 = h[0][6].toDouble();
    const QByteArray pts = "SELECT Pos, VolZahl, DruckZahl, LeistZahl FROM DL_KennlinienPkte WHERE Kennung="
        + sqlText(key) + " ORDER BY Pos";
    for (const QStringList& r : rows(smallSample(), pts.constData(),
             { QStringLiteral("Pos"), QStringLiteral("VolZahl"), QStringLiteral("DruckZahl"), QStringLiteral("LeistZahl") }))
        c.rows.push_back({ r[1].toDouble(), r[2].toDouble(), r[3].toDouble() });
    return c;
}

} // namespace sampletest
