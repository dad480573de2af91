// The fan types: type rows, nominal data, space data and additional files; then, per type, its
// curves, noise data, defined areas and variants.
#include "samplegen/GenContext.h"

#include <cmath>

namespace fs::samplegen {

namespace {

// EC and AC map to themselves. Any other drive yields "IEC".
QString motorTypeText(Drive d)
{
    return d == Drive::EC ? QStringLiteral("EC") : d == Drive::AC ? QStringLiteral("AC") : QStringLiteral("IEC");
}

// Strips spaces and apostrophes, so "RKA 250 E'2" becomes "RKA250E2". The result forms TypCode and
// the per-type file names.
QString compact(const QString& vtyp)
{
    QString s = vtyp;
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\''));
    return s;
}

// Only these three designs get a KFactor in the nominal data.
bool isBackward(DesignId id)
{
    return id == DesignId::BackwardEC || id == DesignId::BackwardIEC || id == DesignId::GridEC;
}

// Inlet-nozzle factor k of q = k·sqrt(dp) in m³/h per sqrt(Pa): nozzle throat 0.72·D, flow
// coefficient 0.9, dp the nozzle pressure difference.
double nozzleFactor(double diameter_mm)
{
    const double throat = 0.72 * diameter_mm / 1000.0;
    // Worked case for D = 500 mm: the throat is 0.36 m and its area 0.1018 m², or 0.0916 m² after
    // the 0.9. With a density of 1.2 kg/m³ this gives 0.0916·1.291·3600 ≈ 426 m³/h per √Pa.
    return 0.9 * kPi / 4.0 * throat * throat * std::sqrt(2.0 / kAirDensity) * kSecondsPerHour;
}

// The mounting scheme of a series: a language name ("LNG_") in its current version, 1 to 3 by the
// prefix's letters. The server holds it under the German name ("DE_").
QString mountingScheme(GenContext& ctx, const QString& prefix)
{
    int letters = 0;
    for (const QChar c : prefix)
        letters += c.unicode();
    // The version comes from the sum of the prefix's character codes modulo 3. For "AB", 65 + 66 =
    // 131, 131 % 3 = 2 and the version is 3, giving "AS_AB_Vers3.png".
    const int version = 1 + letters % 3;
    const QString name = QStringLiteral("AS_%1_Vers%2.png").arg(prefix).arg(version);
    // Each call records the German server name in ctx.mountingSchemes, while the type row gets the
    // LNG_ name.
    ctx.mountingSchemes.insert(QStringLiteral("DE_") + name);
    return QStringLiteral("LNG_") + name;
}

// Writes one "Typdaten" row per type. The row is built in three stretches because the Connect
// columns are added only for linked types. An ErP type override of 0 or more beats the base
// design's type, and ErPField follows that result.
void writeTypeRow(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const FamilyDef& f = m.fam;
    const QString prefix = QString::fromUtf8(f.prefix);
    const QString code = compact(t.vtyp);
    const int erpType = t.erpTypeOverride >= 0 ? t.erpTypeOverride : m.curve.base().erpType;
    RowInserter& r = ctx.rows("Typdaten");
    r.text("vtyp", t.vtyp)
        .text("Frequenz", t.frequenz)
        .integer("MotorID", t.motorId)
        .text("NomData", t.nomRef)
        .integer("MainKategorie", t.mainCat)
        .integer("SubKategorie", t.subCat)
        .integer("Serie_ID", t.serieId)
        .integer("SortPos", t.sortPos)
        .text("LineField", t.lineRef)
        .textOrNull("DefinedArea", t.definedAreas ? std::optional<QString>(t.areaRef) : std::nullopt)
        .text("NoiseData", t.noiseRef)
        .text("vTypAnzeige", t.vTypAnzeige)
        .text("Typanzeige", t.typAnzeige)
        .text("Spg_Variante", t.spgVariante)
        .text("SuchSpg", t.suchSpg)
        .text("FreigabeCodes", t.codes)
        .boolean("archiviert", t.archived)
        .boolean("EX_Ventilator", t.ex)
        .boolean("AMCA_Fan", t.amca)
        .boolean("ErPField", erpType != 0)
        .real("VentiAustritt", roundTo(outletArea_m2(m.curve.base(), t.diameter_mm), 4))
        .text("Phase", QString::number(t.phases))
        .text("Motortyp", motorTypeText(f.drive))
        .text("KurzBeschreibung", t.shortTextRef)
        .text("Beschreibung", QStringLiteral("BS_%1").arg(prefix))
        .text("PDFFile", QStringLiteral("DB_%1.pdf").arg(code))
        .text("TypCode", code)
        .text("Betriebsanleitung", QStringLiteral("BA_%1.pdf").arg(prefix))
        .text("KE_PDF", QStringLiteral("KE_%1.pdf").arg(motorTypeText(f.drive)))
        .textOrNull("Notification", t.ex ? std::optional<QString>(QStringLiteral("$T_Hinweis_Ex")) : std::nullopt)
        .textOrNull("Notification_PDF", t.ex ? std::optional<QString>(QStringLiteral("ATEX_Hinweis.pdf")) : std::nullopt)
        .boolean("Notification_Silent", false)
        .text("Aufbauschema", mountingScheme(ctx, prefix))
        .text("AufbauPDF", QStringLiteral("AS_%1.pdf").arg(prefix))
        .text("ProduktInfo", QStringLiteral("PI_%1").arg(prefix))
        .boolean("Riementrieb", f.beltDrive)
        .text("LogoFile", QStringLiteral("logo_%1.png").arg(motorTypeText(f.drive).toLower()))
        .booleanOrNull("ShowLF", t.showFlagsNull ? std::nullopt : std::optional<bool>(true))
        .booleanOrNull("ShowTD", t.showFlagsNull ? std::nullopt : std::optional<bool>(true));
    // The link's MotorID becomes NULL when the linked type has none.
    if (t.connect) {
        r.text("Connect_vTyp", t.connect->vtyp)
            .text("Connect_Frequenz", t.connect->frequenz)
            .integerOrNull("Connect_MotorID", t.connect->motorId ? std::optional<long long>(*t.connect->motorId) : std::nullopt);
    }
    r.integer("NCC_Type", m.curve.base().nccType)
        .text("ZusatzDL", t.zusatzDL)
        .textOrNull("ZusatzDL2", t.zusatzDL2.isEmpty() ? std::nullopt : std::optional<QString>(t.zusatzDL2))
        .real("maxAirflow", roundTo(m.maxAirflow_m3h, 0))
        .real("maxPressure", roundTo(m.maxPressure_pa, 0))
        .insert();
}

// Rates the type at the best point and writes one "Nenndaten" row. The rated set differs by drive:
// IEC types take their first motor, EC and AC types the curve maxima. AC three-phase types with a
// second curve add a star set.
void writeNominalData(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const FamilyDef& f = m.fam;
    const BaseDesign& d = m.curve.base();
    const int erpType = t.erpTypeOverride >= 0 ? t.erpTypeOverride : d.erpType;
    // ErP types 2, 4 and 7 are rated on total pressure, all others on static pressure.
    const bool totalRated = erpType == 2 || erpType == 4 || erpType == 7;
    const IecMotor* motor = m.motors.empty() ? nullptr : m.motors.front();
    const QString freq = t.frequenz == QLatin1String("50/60Hz") ? QStringLiteral("50/60") : QString::number(t.supplyHz);

    // ErP rating at the best efficiency point of the nominal curve; a direct-driven IEC-motor fan
    // at the speed of its first variant's motor.
    const double motorEta = f.drive == Drive::IEC ? (motor ? motor->efficiency : 0.9) : 1.0;
    // A direct-driven IEC type with a motor is re-evaluated at the motor speed. Belt drives and
    // types without a motor keep the nominal best point.
    const FanPoint best = motor && !f.beltDrive ? fanPoint(m.curve, m.bestX, t.diameter_mm, motor->speed_rpm) : m.best;
    const double inputPower = best.power_kw / motorEta;
    const double pressure = totalRated ? best.totalPressure_pa : best.pressure_pa;
    // Overall efficiency in %: 3600 m³/h is 1 m³/s, and at 500 Pa that gives 500 W of air power.
    // With 1.0 kW input this is 500/1000·100 = 50 %.
    const double eff = best.flow_m3h / kSecondsPerHour * pressure / (inputPower * 1000.0) * 100.0;
    const ErpRating rating = rateErp(erpType, inputPower, eff);
    // Precedence of the status: 0 for unrated types, then the computed state, then 99 for rated
    // IEC types. A plan override wins over all three.
    int status = erpType == 0 ? 0 : rating.state;
    if (f.drive == Drive::IEC && erpType != 0)
        status = 99; // rated by the program at the operating point with the variant's motor
    if (t.erpStatusOverride)
        status = *t.erpStatusOverride;

    RowInserter& r = ctx.rows("Nenndaten");
    r.text("Kennung", t.nomKey);
    if (f.drive == Drive::IEC) {
        r.text("NennSpg1", "400").text("NennFreq1", freq);
        if (motor)
            r.real("NennStrom1", motor->current_a).real("NennLeist1", motor->power_kw).real("NennDreh1", motor->speed_rpm);
        r.real("NennTemp1", 40).text("VoltAtIN1", "400").text("MinTemp1", "-20");
    } else {
        r.text("NennSpg1", QString::number(t.voltage))
            .text("NennFreq1", freq)
            .real("NennStrom1", roundTo(m.maxCurrent_a, 2))
            .real("NennLeist1", roundTo(m.maxPower_kw, 3))
            .real("NennDreh1", roundTo(f.drive == Drive::AC ? m.curves.front().points.back().speed_rpm : m.speed_rpm, 0))
            .real("NennTemp1", f.drive == Drive::EC ? 60 : 40)
            .text("VoltAtIN1", QString::number(t.voltage))
            .text("MinTemp1", f.drive == Drive::EC ? "-25" : "-20");
        if (f.drive == Drive::AC && t.phases == 3 && m.curves.size() > 1) {
            // Second rated set: star connection.
            const MeasuredCurve& star = m.curves[1];
            double pw = 0, cur = 0;
            // The star set takes the largest power and the largest current over all points of the
            // second curve. Both lists are read in step.
            for (size_t i = 0; i < star.points.size(); ++i) {
                pw = std::max(pw, star.points[i].power_kw);
                cur = std::max(cur, star.current_a[i]);
            }
            r.text("NennSpg2", QString::number(t.voltage))
                .text("NennFreq2", freq)
                .real("NennStrom2", roundTo(cur, 2))
                .real("NennLeist2", roundTo(pw, 3))
                .real("NennDreh2", roundTo(star.points.back().speed_rpm, 0))
                .real("NennTemp2", 40)
                .text("VoltAtIN2", QString::number(t.voltage))
                .text("MinTemp2", "-20");
        } else if (t.showFlagsNull) {
            r.text("MinTemp2", ""); // empty text: no value, as NULL
        }
        if (f.drive == Drive::AC && t.phases == 1)
            r.real("Kondensator1", roundTo(4.0 + 20.0 * m.maxPower_kw, 1));
        if (t.family == FamilyId::RKA || t.family == FamilyId::FWA) {
            // Forward-curved fans overload their motor when blowing freely: a least static pressure.
            r.real("minPressure1", roundTo(fanPoint(m.curve, 0.8, t.diameter_mm, m.speed_rpm).pressure_pa, 0));
        }
    }
    if (isBackward(f.design))
        r.real("KFactor", roundTo(nozzleFactor(t.diameter_mm), 0));
    r.text("Schutzart", f.drive == Drive::EC ? "IP54" : f.drive == Drive::AC ? "IP44" : "IP55")
        .real("DeltaStrom", 10)
        .real("IA_IN", f.drive == Drive::EC ? 1.2 : f.drive == Drive::AC ? 2.5 : 6.5)
        .textOrNull("Kommentar", t.valueIsColumnName ? std::optional<QString>(QStringLiteral("Kommentar")) : std::nullopt)
        .integer("ERP_Type", erpType);
    // The ErP operating values are written only for rated types, but ERP_Status always is.
    if (erpType != 0) {
        r.real("ERP_air_flow", roundTo(best.flow_m3h, 0))
            .real("ERP_pres_increase", roundTo(pressure, 0))
            .integer("ERP_speed", std::lround(best.speed_rpm))
            .integer("ERP_grade_n", rating.grade)
            .real("ERP_overall_eff", roundTo(eff, 1))
            .real("ERP_power_input", roundSignificant(inputPower, 4));
    }
    r.integer("ERP_Status", status);
    if (f.drive == Drive::IEC) {
        r.real("ERP_eff_Lot11", roundTo(motorEta * 100.0, 1)).text("ERP_Lot11_PDF", "Lot11_IE3.pdf");
    }
    r.real("max_tR", f.drive == Drive::EC ? 60 : 40);
    if (f.drive == Drive::EC)
        r.real("max_tR_derate", 40);
    r.real("Dichte", kAirDensity);
    if (f.drive != Drive::AC)
        r.text("Eff_Klasse", f.drive == Drive::EC ? "IE4" : "IE3");
    r.integer("ControlType", f.drive == Drive::EC ? 2 : f.drive == Drive::AC ? 1 : 4);
    if (f.drive == Drive::EC)
        r.real("ECminControl", 0).real("ECmaxControl", t.ecMaxControlZero ? 0 : kEcMaxControl_v).real("ECNomSpeed", m.speed_rpm);
    r.insert();
}

// Writes one "Platzbedarf" row per type when the plan asks for it. Fan-grid families get module
// and air-space sizes scaling with the impeller diameter, for example 1.4·D wide. Every other type
// gets zeros and a 1×1 grid.
void writeSpace(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const double dia = t.diameter_mm;
    RowInserter& r = ctx.rows("Platzbedarf");
    r.text("vTyp", t.vtyp).integer("MainCat", t.mainCat).integer("SubCat", t.subCat).integer("BG_Laufrad", std::lround(dia));
    if (m.fam.fanGrid) {
        // Space of one fan in a wall, mm: the module frame and the free air space around it.
        r.real("MStrut", 40)
            .real("MTopRail", 60)
            .real("MBottomRail", 60)
            .real("MExtVentilation", 150)
            .real("FWidth", std::round(1.4 * dia))
            .real("FHeight", std::round(1.4 * dia))
            .real("FLength", std::round(0.9 * dia))
            .real("FAirWidth", std::round(1.6 * dia))
            .real("FAirHeight", std::round(1.6 * dia))
            .real("FAirLength", std::round(1.2 * dia))
            .integer("maxHorizontal", 6)
            .integer("maxVertikal", 5)
            .real("maxOversize", t.family == FamilyId::FWR ? 500 : 300)
            .real("maxWidthOversize", 250)
            .real("maxHeightOversize", 250)
            .real("OffsetWidth", 20)
            .real("OffsetHeight", 20);
    } else {
        // Other fans are found by the selection search too, which joins this table: no grid sizes.
        r.real("MStrut", 0).real("MTopRail", 0).real("MBottomRail", 0).real("MExtVentilation", 0)
            .real("FWidth", 0).real("FHeight", 0).real("FLength", 0)
            .real("FAirWidth", 0).real("FAirHeight", 0).real("FAirLength", 0)
            .integer("maxHorizontal", 1).integer("maxVertikal", 1)
            .real("maxOversize", 0).real("maxWidthOversize", 0).real("maxHeightOversize", 0)
            .real("OffsetWidth", 0).real("OffsetHeight", 0);
    }
    r.insert();
}

// Family files go under "AF_<prefix>". Their two rows and translations are written only when
// ctx.claim on ctx.writtenKeys returns true for that key.
void writeAddFiles(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const QString prefix = QString::fromUtf8(m.fam.prefix);
    RowInserter& r = ctx.rows("Add_Files");
    const QString familyKey = QStringLiteral("AF_%1").arg(prefix);
    if (ctx.claim(ctx.writtenKeys, familyKey)) {
        r.text("Kennung", familyKey).integer("Show_Pos", 1).text("LangID", "$T_File_Datenblatt")
            .text("Filename", QStringLiteral("DB_%1.pdf").arg(prefix)).text("FileType", "PDF").text("Folder", "PDF/").insert();
        r.text("Kennung", familyKey).integer("Show_Pos", 2).text("LangID", "$T_File_CAD")
            .text("Filename", QStringLiteral("%1.dxf").arg(prefix)).text("FileType", "DXF").text("Folder", "CAD/").insert();
        ctx.translate(QStringLiteral("$T_File_Datenblatt"), QStringLiteral("Datenblatt"), QStringLiteral("Data sheet"));
        ctx.translate(QStringLiteral("$T_File_CAD"), QStringLiteral("CAD-Zeichnung"), QStringLiteral("CAD drawing"));
    }
    // A key of its own, stored in capitals while the type row names it in small letters.
    if (!t.zusatzDL.isEmpty() && !t.zusatzDL.contains(QLatin1Char(';')) && t.zusatzDL != familyKey) {
        const QString key = t.zusatzDL.toUpper();
        if (ctx.claim(ctx.writtenKeys, key)) {
            // Rows stored out of order: the program sorts by Show_Pos.
            r.text("Kennung", key).integer("Show_Pos", 2).text("LangID", "$T_File_Zertifikat")
                .text("Filename", "Zertifikat_Lüftung.pdf").text("FileType", "PDF").text("Folder", "PDF/").insert();
            r.text("Kennung", key).integer("Show_Pos", 1).text("LangID", "$T_File_Montage")
                .text("Filename", QStringLiteral("%1_Montage.pdf").arg(compact(t.vtyp))).text("FileType", "PDF").text("Folder", "PDF/").insert();
            r.text("Kennung", key).integer("Show_Pos", 3).text("LangID", "$T_File_STEP")
                .text("Filename", QStringLiteral("%1.stp").arg(compact(t.vtyp))).text("FileType", "STP").text("Folder", "CAD/").insert();
            ctx.translate(QStringLiteral("$T_File_Zertifikat"), QStringLiteral("Zertifikat"), QStringLiteral("Certificate"));
            ctx.translate(QStringLiteral("$T_File_STEP"), QStringLiteral("3D-Modell"), QStringLiteral("3D model"));
        }
    }
    // This key is registered on every call, also when the claim fails or the type has no file key
    // of its own.
    ctx.translate(QStringLiteral("$T_File_Montage"), QStringLiteral("Montageanleitung"), QStringLiteral("Mounting instructions"));
}

} // namespace

// Types are written in plan order. Each runs through the same sequence: type row, nominal data and
// curves, then noise, areas and space as its plan asks, then files and variants.
void writeFanTypes(GenContext& ctx)
{
    for (const TypePlan& t : ctx.plan.types) {
        // Each type's model is built from its plan and shared by all writers below.
        const TypeModel m(t);
        writeTypeRow(ctx, m);
        writeNominalData(ctx, m);
        writeCurves(ctx, m);
        if (t.writeNoise)
            writeNoise(ctx, m);
        if (t.definedAreas)
            writeAreas(ctx, m);
        if (t.writeSpace)
            writeSpace(ctx, m);
        writeAddFiles(ctx, m);
        if (m.fam.fanGrid)
            ctx.gridSeries.insert(QStringLiteral("%1.%2.%3").arg(t.mainCat).arg(t.subCat).arg(t.serieId));
        ctx.categoryPicture(QString::fromUtf8(m.fam.picName));
        if (t.ex)
            ctx.translate(QStringLiteral("$T_Hinweis_Ex"), QStringLiteral("Ex-Schutz: Hinweise beachten"),
                          QStringLiteral("Explosion protection: observe the notes"));
        if (!t.noVariants)
            writeVariants(ctx, m);
        // The loop stops after the current type once ctx.kfx.ok() is false. The remaining types
        // are not written.
        if (!ctx.kfx.ok())
            return;
    }
}

} // namespace fs::samplegen
