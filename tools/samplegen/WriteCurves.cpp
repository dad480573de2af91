// Characteristic curves, noise data and defined operating areas of one fan type.
#include "samplegen/GenContext.h"

#include <cmath>

namespace fs::samplegen {

namespace {

// Colours of the curves, 24-bit blue-green-red.
constexpr int kCurveColours[] = {0x0000C0, 0xC00000, 0x008000, 0x0080FF, 0x800080, 0x808000, 0x404040};

// Eight octave-band labels, indexed 0 to 7 by writeNoise and joined to a source type, so band 7 of
// "OUT" becomes the column "OUT_8kHz". The order must match the index order of OctaveShape.
const char* const kBandNames[] = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};

// Used for every drive except IEC. Each measured curve gets one head row in "Kennlinien" and one
// "KennlinienPkte" row per point. Both kinds of row are keyed by the type's lineKey together with
// the curve id.
void writeMeasuredCurves(GenContext& ctx, const TypeModel& m)
{
    RowInserter& head = ctx.rows("Kennlinien");
    RowInserter& pts = ctx.rows("KennlinienPkte");
    for (const MeasuredCurve& c : m.curves) {
        // The legend sits on the point at three fifths of the list. With 10 points that is index
        // 30/5 = 6, and with 1 point it is index 0. A curve therefore needs at least one point.
        const FanPoint& label = c.points[c.points.size() * 3 / 5];
        // Colours cycle by curve id: id 1 takes the first colour, id 7 the last and id 8 the first
        // again. The legend position is rounded to whole m³/h and Pa.
        head.text("Kennung", m.plan.lineKey)
            .integer("ID", c.id)
            .boolean("Log_Scale", m.plan.logScale)
            .boolean("FestSpg", c.fixedVoltage)
            .integer("cTyp", c.curveType)
            .real("CurveParam", c.param)
            .integer("cColor", kCurveColours[(c.id - 1) % 7])
            .text("U_Typ", c.connection)
            .text("cLegende", c.legend)
            .real("cLegende_XPos", roundTo(label.flow_m3h, 0))
            .real("cLegende_YPos", roundTo(label.pressure_pa, 0))
            .textOrNull("Info", c.info)
            .boolean("ShowDB", c.showNoise)
            .booleanOrNull("ShowLine", c.showLine)
            .real("cDensity", kAirDensity)
            .insert();
        // current_a is read in step with points, so it must hold at least as many entries as there
        // are points. Pos counts from 1.
        for (size_t i = 0; i < c.points.size(); ++i) {
            const FanPoint& p = c.points[i];
            pts.text("Kennung", m.plan.lineKey)
                .integer("ID", c.id)
                .integer("Pos", static_cast<long long>(i) + 1)
                .real("Volumenstrom", roundTo(p.flow_m3h, 1))
                .real("Stat_Druck", roundTo(p.pressure_pa, 1))
                .real("Drehzahl", roundTo(p.speed_rpm, 0))
                .real("I_Ges", roundTo(c.current_a[i], 3))
                .real("P_Ges", roundTo(p.power_kw, 4))
                .real("U_Ges", c.voltage_v)
                .insert();
        }
    }
}

// Used only for IEC drives. Writes one "DL_Kennlinie" head row with the speed correction of the
// power, then dlPoints rows of flow, pressure and power coefficients plus LwA, sampled along the
// dimensionless curve.
void writeDimensionless(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    // Speed correction of the power: x = f0 + f1·n + f2·n², 1 at nLWA for the corrected type.
    const double f1 = t.speedCorrection ? 2e-5 : 0.0;
    // f0 makes f0 + f1·nLWA equal 1. With nLWA 1450, f1·n = 0.029 and f0 = 0.971. Without
    // correction the factors are 1, 0, 0, so the power stays unchanged at any speed.
    const double f0 = t.speedCorrection ? 1.0 - f1 * m.nLwa : 1.0;
    ctx.rows("DL_Kennlinie")
        .text("Kennung", t.lineKey)
        .boolean("Log_Scale", t.logScale)
        .real("cDensity", kAirDensity)
        .real("Raddurchmesser", t.diameter_mm)
        .real("minN", m.minN)
        .real("maxN", m.speed_rpm)
        .real("Pmax", roundTo(m.maxPower_kw, 3))
        .real("xfakt0", roundTo(f0, 6))
        .real("xfakt1", f1)
        .real("xfakt2", 0.0)
        .real("nLWA", m.nLwa)
        .insert();
    RowInserter& pts = ctx.rows("DL_KennlinienPkte");
    for (int i = 0; i < m.dlPoints; ++i) {
        // The points spread evenly from 0 to xEnd inclusive. With dlPoints 5 and xEnd 1.2, x takes
        // 0, 0.3, 0.6, 0.9 and 1.2. At least two points are needed, because dlPoints − 1 is the
        // divisor.
        const double x = m.xEnd * i / (m.dlPoints - 1);
        pts.text("Kennung", t.lineKey)
            .integer("Pos", i + 1)
            .real("VolZahl", roundTo(m.curve.phi(x), 5))
            .real("DruckZahl", roundTo(m.curve.psi(x), 5))
            .real("LeistZahl", roundTo(m.curve.lambda(x), 5))
            .real("LWA", roundTo(soundPowerA_db(m.curve, x, t.diameter_mm, m.nLwa), 1))
            .insert();
    }
}

} // namespace

// A type gets either the dimensionless curve (IEC drive) or its measured curves (EC and AC), never
// both.
void writeCurves(GenContext& ctx, const TypeModel& m)
{
    if (m.fam.drive == Drive::IEC)
        writeDimensionless(ctx, m);
    else
        writeMeasuredCurves(ctx, m);
}

// Writes one "Schalldaten" row and five "Schallpunkte" rows, both keyed by noiseKey. The head row
// is assembled step by step on the same inserter across the band loop and is inserted only once,
// after the deltas.
void writeNoise(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const BaseDesign& d = m.curve.base();
    RowInserter& row = ctx.rows("Schalldaten");
    row.text("Kennung", t.noiseKey)
        .text("MainType", t.mainNoiseOverride.isEmpty() ? QString::fromUtf8(d.mainNoise) : t.mainNoiseOverride);
    const char* const types[] = {"IN", "OUT", "CAS"};
    for (const char* type : types) {
        const OctaveShape s = relativeSpectrum(d, type);
        // 3 source types × 8 bands give 24 band columns, each filled from the relative spectrum of
        // its type.
        for (size_t b = 0; b < 8; ++b) {
            const std::string column = std::string(type) + "_" + kBandNames[b];
            // Missing bands as catalogues have them: -1000 for "no value", or the field left empty.
            if (t.missingBands && b == 0 && std::string(type) == "IN")
                row.real(column, -1000.0);
            else if (t.missingBands && b == 7 && std::string(type) == "OUT")
                row.realOrNull(column, std::nullopt);
            else
                row.real(column, s[b]);
        }
    }
    // The three deltas, mountings and the speed-law exponent finish the same row that the band
    // loop filled. Only then does insert write it.
    row.real("Delta_IN", d.deltaIn)
        .real("Delta_OUT", d.deltaOut)
        .real("Delta_CAS", d.deltaCas)
        .text("Mounting_IN", "A")
        .text("Mounting_OUT", "B")
        .text("Mounting_CAS", "A")
        .real("LOG", d.speedLaw)
        .insert();

    // Measuring points along the nominal characteristic: the zero-flow end (a steep parabola), three
    // points in between and the free-blowing end (parabola 0).
    const double xs[] = {0.0, 0.25, m.bestX, 0.75, 1.0};
    RowInserter& pts = ctx.rows("Schallpunkte");
    const bool iec = m.fam.drive == Drive::IEC;
    // IEC types are measured at nLWA along the scaled axis 0..xEnd. Other drives use the nominal
    // speed and the plain fractions in xs.
    const double speed = iec ? m.nLwa : m.speed_rpm;
    for (int i = 0; i < 5; ++i) {
        const double x = iec ? xs[i] * m.xEnd : xs[i];
        // For AC fans the speed drops linearly along the curve. At x = 1 it is speed·(1 −
        // kAcCurveSlip), and at x = 0 it is the full speed.
        const double n = m.fam.drive == Drive::AC ? speed * (1.0 - kAcCurveSlip * x) : speed;
        const FanPoint p = fanPoint(m.curve, x, t.diameter_mm, n);
        double parabola = 0.0; // Pa/(m³/h)²
        // The fixed 1000 is used for point 1. Points 2 to 4 take pressure/flow² of their own
        // point, for example 400 Pa at 2000 m³/h gives 400/4e6 = 1e-4. Point 5 stays 0 except for
        // IEC types, which compute it like the middle points.
        if (i == 0)
            parabola = 1000.0;
        else if (i < 4 || iec)
            parabola = p.pressure_pa / (p.flow_m3h * p.flow_m3h);
        // Point_ID runs 1 to 5. Point 4 (x 0.75) is written but flagged as not shown.
        pts.text("Kennung", t.noiseKey)
            .integer("Point_ID", i + 1)
            .real("LwA", roundTo(soundPowerA_db(m.curve, x, t.diameter_mm, n), 1))
            .boolean("show", i != 3)
            .real("m", roundSignificant(parabola, 4))
            .real("n", roundTo(n, 0))
            .insert();
    }
}

// Writes four defined areas. Each gets a head row in "Def_Bereiche" numbered 1 to 4 in list order,
// plus its corner points in "Def_BereichePkte". All limits derive from the type's maximum airflow
// and pressure, its best point and a stall point at 30 % of the curve.
void writeAreas(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const double qMax = m.maxAirflow_m3h;
    const double pMax = m.maxPressure_pa;
    const double n = m.speed_rpm;
    // On IEC types the 30 % is taken of xEnd, because their curve axis runs to xEnd rather than to
    // 1.
    const FanPoint stall = fanPoint(m.curve, m.fam.drive == Drive::IEC ? 0.3 * m.xEnd : 0.3, t.diameter_mm, n);
    struct Area {
        const char* variante;
        const char* def;
        int colour;
        const char* type;
        const char* label;
        int labelSize;
        std::vector<std::pair<double, double>> points; // m³/h, Pa
    };
    // Worked case with qMax 5000 m³/h and pMax 800 Pa: the allowed field spans (0,0) to
    // (5500,880). The forbidden corner spans (0,720) to (500,960).
    const std::vector<Area> areas = {
        // Limit parabola through the stall point: duties left of it (steeper parabolas) refused.
        {"BP", "LEFT", 0x808080, "", "Instabil", 0, {{roundTo(stall.flow_m3h, 0), roundTo(stall.pressure_pa, 0)}}},
        // The allowed field: everything below 110 % of the nominal curve's reach.
        {"FIELD", "INC", 0xE0FFE0, "", "Einsatzbereich", 8,
         {{0, 0}, {0, roundTo(1.1 * pMax, 0)}, {roundTo(1.1 * qMax, 0), roundTo(1.1 * pMax, 0)}, {roundTo(1.1 * qMax, 0), 0}}},
        // A forbidden corner at small flow and high pressure.
        {"FIELD", "EXC", 0x8080FF, "", "Nicht zulässig", 7,
         {{0, roundTo(0.9 * pMax, 0)}, {roundTo(0.1 * qMax, 0), roundTo(0.9 * pMax, 0)},
          {roundTo(0.1 * qMax, 0), roundTo(1.2 * pMax, 0)}, {0, roundTo(1.2 * pMax, 0)}}},
        // The ErP field around the best efficiency: drawn, never tested.
        {"FIELD", "FREE", 0xFFE0C0, "ErP", "ErP", 8,
         {{roundTo(0.8 * m.best.flow_m3h, 0), roundTo(0.8 * m.best.pressure_pa, 0)},
          {roundTo(1.2 * m.best.flow_m3h, 0), roundTo(0.8 * m.best.pressure_pa, 0)},
          {roundTo(1.2 * m.best.flow_m3h, 0), roundTo(1.2 * m.best.pressure_pa, 0)},
          {roundTo(0.8 * m.best.flow_m3h, 0), roundTo(1.2 * m.best.pressure_pa, 0)}}},
    };
    RowInserter& head = ctx.rows("Def_Bereiche");
    RowInserter& pts = ctx.rows("Def_BereichePkte");
    // FieldNo follows list order. Only the first area (the stall limit) gets LabelStyle 1.
    int no = 0;
    for (const Area& a : areas) {
        ++no;
        // The label sits on the first point, so every area needs at least one point. The stall
        // limit has exactly one.
        const auto& first = a.points.front();
        head.text("Kennung", t.areaKey)
            .integer("FieldNo", no)
            .text("Variante", a.variante)
            .text("FieldDef", a.def)
            .integer("FieldColor", a.colour)
            .text("FieldTyp", a.type)
            .real("FieldDensity", kAirDensity)
            .text("FieldLabel", QString::fromUtf8(a.label))
            .integer("LabelSize", a.labelSize)
            .integer("LabelColor", 0)
            .integer("LabelStyle", no == 1 ? 1 : 0)
            .real("LabelVol", first.first)
            .real("Labeldp", first.second)
            .insert();
        // PointID restarts at 1 for every area.
        int id = 0;
        for (const auto& [q, p] : a.points)
            pts.text("FKennung", t.areaKey).integer("FNo", no).integer("PointID", ++id).real("Airflow", q).real("Pressure", p).insert();
    }
}

} // namespace fs::samplegen
