// The variants of one fan type with their articles, motors, air-curtain data, drawing texts and
// fan lists. Accessory lists are only named here; writeAccessories fills them.
#include "samplegen/GenContext.h"

#include <cmath>

namespace fs::samplegen {

namespace {

// Strips every space and apostrophe from the type name so it can serve as a code in file names,
// list keys and article numbers; for example "AB 400'2" becomes "AB4002".
QString compact(const QString& vtyp)
{
    QString s = vtyp;
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\''));
    return s;
}

// Picks the wiring picture from the drive and the phase count: one phase gives the "1" picture and
// any other count the "3" picture. IEC drives ignore the phases, and any drive value the switch
// does not list also falls through to the IEC picture.
QString wiringDiagram(const TypeModel& m)
{
    switch (m.fam.drive) {
    case Drive::EC: return m.plan.phases == 1 ? QStringLiteral("SB-EC1.png") : QStringLiteral("SB-EC3.png");
    case Drive::AC: return m.plan.phases == 1 ? QStringLiteral("SB-AC1.png") : QStringLiteral("SB-AC3.png");
    case Drive::IEC: break;
    }
    return QStringLiteral("SB-IEC.png");
}

// Weight of one fan without an IEC motor, kg: grows with D^2.5 from about 20 kg at 400 mm.
double fanWeight(const TypeModel& m)
{
    // The scale is 0.7 for IEC, 0.8 for AC and 1.0 otherwise. For example, an EC fan of 800 mm
    // weighs 20 × 2^2.5 ≈ 113.1 kg, and an IEC fan of 400 mm weighs 14.0 kg.
    const double scale = m.fam.drive == Drive::IEC ? 0.7 : m.fam.drive == Drive::AC ? 0.8 : 1.0;
    return roundTo(20.0 * scale * std::pow(m.plan.diameter_mm / 400.0, 2.5), 1);
}

// List price of a fan, EUR: a base, the motor power and the size.
double fanPrice(const TypeModel& m)
{
    // For example, 1.5 kW and 500 mm give 180 + 630 + 450 = 1260.00.
    return roundTo(180.0 + 420.0 * m.maxPower_kw + 0.9 * m.plan.diameter_mm, 2);
}

// Writes the Artikel row and the ZubDoku row of one fan article, or nothing when ctx.claim refuses
// the number. Both fan-grid variants call writeFanList with the same module numbers, so this check
// decides whether the second call writes anything. Width and height are 1.3·D and depth is 0.6·D
// (500 mm gives 650, 650 and 300), the same factors the variant row and the drawing texts use, so
// keep them in step.
void writeFanArticle(GenContext& ctx, const TypeModel& m, const QString& number, const QString& langId,
                     const QString& shortName, const QString& drawing, const QString& tenderText, double price,
                     std::optional<QString> customerNumber)
{
    if (!ctx.claim(ctx.articles, number))
        return;
    const double dia = m.plan.diameter_mm;
    ctx.rows("Artikel")
        .text("Artikelnummer", number)
        .textOrNull("KdArtNr", customerNumber)
        .text("LangID", langId)
        .integer("Artikeltyp", 1)
        .boolean("Rabattfaehig", true)
        .real("max_Rabatt", 35)
        .real("DV_Faktor", 1)
        .real("DV_xHoch", 0)
        .integer("maxOrderCount", 20)
        .real("Preis", price)
        .text("Freigabe", "TAR")
        .insert();
    ctx.rows("ZubDoku")
        .text("ArtNo", number)
        .text("AccType", "Ventilator")
        .text("KurzBezeichnung", shortName)
        .text("ZeichnungsKennung", drawing)
        .text("Pic_Kennung", QString::fromUtf8(m.fam.picName))
        .text("PDFFile", QStringLiteral("DB_%1.pdf").arg(compact(m.plan.vtyp)))
        .text("AText_Kennung", tenderText)
        .text("KBText_Kennung", m.plan.shortTextRef)
        .real("Breite", std::round(1.3 * dia))
        .real("Hoehe", std::round(1.3 * dia))
        .real("Tiefe", std::round(0.6 * dia))
        .real("Gewicht", fanWeight(m))
        .integer("SubListType", 0)
        .insert();
    ctx.accessoryPicture(QString::fromUtf8(m.fam.picName));
}

void writeAirCurtain(GenContext& ctx, const TypeModel& m, const QString& tlsType, bool water)
{
    const TypePlan& t = m.plan;
    // Used both as the stored NoiseDistance and in the sound formula below, so the two always
    // agree.
    const double distance = 3.0; // m, distance of the catalogue's sound pressure values
    ctx.rows("TLS_TechData")
        .text("Typ", tlsType)
        .text("Voltage", QString::number(t.voltage))
        .text("Frequency", QString::number(t.supplyHz))
        .real("NoiseDistance", distance)
        .real("Fan_Power", roundTo(m.maxPower_kw, 3))
        .real("Fan_Current", roundTo(m.maxCurrent_a, 2))
        .integer("DataType", water ? 2 : 1)
        .textOrNull("Heat_Conn", water ? std::optional<QString>(QStringLiteral("DN 20")) : std::nullopt)
        .text("InletTemp", "18")
        .text("PreTemp", water ? "70" : "-")
        .text("ReturnTemp", water ? "50" : "-")
        .boolean("Horizontal", true)
        .boolean("Vertical", water)
        .boolean("RevDoor", false)
        .real("min_MountingHeight", 2000)
        .real("max_MountingHeight", 3000)
        .real("max_Length", 2500)
        .real("max_OutletHeight", 3500)
        .real("Length", std::round(t.diameter_mm * 8.0 / 100.0) * 100.0)
        .insert();
    // Three fan steps: 60 %, 80 % and 100 % speed, working at 80 % of the free-blowing flow.
    const double shares[] = {0.6, 0.8, 1.0};
    for (int i = 0; i < 3; ++i) {
        // Each step runs the fan at a share of its speed; 1400 rpm gives 840, 1120 and 1400 rpm.
        const double n = m.speed_rpm * shares[i];
        const FanPoint p = fanPoint(m.curve, 0.8, t.diameter_mm, n);
        // Sound pressure at the distance: LwA − 7 dB at 1 m, then 5 dB less per doubling.
        const double lp = soundPowerA_db(m.curve, 0.8, t.diameter_mm, n) - 7.0 - 5.0 * (10.0 / 3.0) * std::log10(distance);
        // 5·(10/3)·log10(d) is 5 dB per doubling, because log10 2 · 10/3 ≈ 1.003; at 3 m it takes
        // about 7.95 dB, so Lp ≈ LwA − 14.95. A water unit's heat power is 6 + 4·share (8.4, 9.2,
        // 10.0); an electric unit's is 3, 6 or 9.
        ctx.rows("TLS_Steps")
            .text("Typ", tlsType)
            .integer("Step", i + 1)
            .real("Airflow", roundTo(p.flow_m3h, 0))
            .real("NoisePressure", roundTo(lp, 1))
            .text("HeatPower", water ? QString::number(roundTo(6.0 + 4.0 * shares[i], 1)) : QString::number(3 * (i + 1)))
            .text("DataSet1", water ? QStringLiteral("%1").arg(30 + 3 * i) : QStringLiteral("%1").arg(26 + 4 * i))
            .text("DataSet2", water ? QStringLiteral("%1").arg(380 + 60 * i) : QStringLiteral("-"))
            .text("DataSet3", water ? QStringLiteral("%1").arg(2200 + 400 * i) : QStringLiteral("-"))
            .insert();
    }
}

void writeDrawingTexts(GenContext& ctx, const TypeModel& m, const QString& drawingId)
{
    // Drawings made of data have a PNG base picture; the first such drawing of the catalogue is an
    // EMF metafile instead, so that the metafile route is shown.
    const QString picture = drawingId + (ctx.dataDrawingPictures.empty() ? QStringLiteral(".emf") : QStringLiteral(".png"));
    // The emptiness test above must run before this insert: only the catalogue's first data
    // drawing gets ".emf", and each later one gets ".png".
    ctx.dataDrawingPictures.insert(picture);
    const double dia = m.plan.diameter_mm;
    struct Item {
        QString content;
        int orientation, size, x, y;
    };
    // Diameter label, width, depth turned 90°, then the display name in a larger font. A diameter
    // of 500 gives "Ø 500", "650 mm" and "300 mm".
    const Item items[] = {
        {QStringLiteral("\u00d8 %1").arg(dia), 0, 8, 120, 40},
        {QStringLiteral("%1 mm").arg(std::round(1.3 * dia)), 0, 8, 180, 300},
        {QStringLiteral("%1 mm").arg(std::round(0.6 * dia)), 90, 8, 20, 160},
        {m.plan.typAnzeige, 0, 10, 60, 360},
    };
    // Writes one DrawingData row per item, all under the same drawing id and picture.
    for (const Item& it : items) {
        ctx.rows("DrawingData")
            .text("Drawing_ID", drawingId)
            .text("Picture", picture)
            .text("Content", it.content)
            .integer("Orientation", it.orientation)
            .integer("FontSize", it.size)
            .integer("PositionX", it.x)
            .integer("PositionY", it.y)
            .insert();
    }
}

// Writes the normal and the quiet fan module as articles and lists both under listId.
void writeFanList(GenContext& ctx, const TypeModel& m, const QString& listId, bool withStandard)
{
    const QString code = compact(m.plan.vtyp);
    // The code "AB400" gives "FM-AB400" and "FM-AB400-L".
    const QString modules[] = {QStringLiteral("FM-%1").arg(code), QStringLiteral("FM-%1-L").arg(code)};
    const char* const names[] = {"Ventilatormodul", "Ventilatormodul leise"};
    for (int i = 0; i < 2; ++i) {
        // The quiet module costs 15 % more (1260.00 becomes 1449.00), and its customer number is
        // "K" plus the module number.
        writeFanArticle(ctx, m, modules[i], QStringLiteral("$T_Modul"), QString::fromUtf8(names[i]),
                        QStringLiteral("MB_%1.png").arg(code), QStringLiteral("AT_%1").arg(QString::fromUtf8(m.fam.prefix)),
                        roundTo(fanPrice(m) * (i == 0 ? 1.0 : 1.15), 2), QStringLiteral("K%1").arg(modules[i]));
        // Only the first module can be the standard, and only when withStandard is set; the quiet
        // module is the pre-selected option.
        ctx.rows("Ventilatoren")
            .text("VentID", listId)
            .text("VentArtNr", modules[i])
            .integer("SortPos", i + 1)
            .boolean("Standard", withStandard && i == 0)
            .integer("Std_Count", i == 0 ? 1 : 0)
            .integer("Min_Count", 0)
            .boolean("PreOpt", i == 1)
            .boolean("Fixed", false)
            .boolean("AccIncluded", false)
            .insert();
    }
    ctx.translate(QStringLiteral("$T_Modul"), QStringLiteral("Ventilatormodul"), QStringLiteral("Fan module"));
}

} // namespace

// Maker 3, frame "90L", 4 poles and 1.5 kW give "M3-90L-4P-1.5".
QString motorArticleNumber(int maker, const IecMotor& m)
{
    return QStringLiteral("M%1-%2-%3P-%4").arg(maker).arg(QString::fromUtf8(m.frame)).arg(m.poles).arg(m.power_kw);
}

// Registers the accessory lists and files the variants refer to, then writes each variant row with
// its article, air-curtain steps or fan list.
void writeVariants(GenContext& ctx, const TypeModel& m)
{
    const TypePlan& t = m.plan;
    const FamilyDef& f = m.fam;
    const QString prefix = QString::fromUtf8(f.prefix);
    const QString code = compact(t.vtyp);
    const int dia = static_cast<int>(std::lround(t.diameter_mm));
    const bool iec = f.drive == Drive::IEC;

    // The plan's count is replaced by the motor count for IEC drives, and then by 2 for air
    // curtains and fan grids, because that assignment comes last.
    int count = t.variantCount;
    if (iec)
        count = static_cast<int>(m.motors.size());
    if (f.airCurtain || f.fanGrid)
        count = 2;

    // Accessory lists the variants name.
    QString basicRef = QStringLiteral("ZB_%1_%2").arg(prefix).arg(dia);
    AccessoryListDef basic{AccessoryListDef::Basic, dia, QString(), t.edgeAccessories};
    // Belt-drive variants name the list with "PREFIX_", while the list itself is stored under the
    // "LG90_" key the component substitutes.
    if (f.beltDrive) {
        basicRef = QStringLiteral("PREFIX_%1_%2").arg(prefix).arg(dia);
        basic.kind = AccessoryListDef::BeltDrive;
        ctx.accessoryLists.emplace(QStringLiteral("LG90_%1_%2").arg(prefix).arg(dia), basic);
    } else {
        if (f.airCurtain)
            basic.kind = AccessoryListDef::AirCurtain;
        // When both flags are set, the fan-grid kind wins because it is assigned second.
        if (f.fanGrid)
            basic.kind = AccessoryListDef::FanGrid;
        ctx.accessoryLists.emplace(basicRef, basic);
    }
    // The list stays stored under its original spelling, but the variants name it in lower case,
    // e.g. "ZB_AB_400" becomes "zb_ab_400".
    if (t.edgeAccessories)
        basicRef = basicRef.toLower();
    // The add-on list is keyed by drive alone ("EC", "IEC") or by AC plus the phase count ("AC3"),
    // so fan types with the same drive share it.
    const QString addOn = f.drive == Drive::EC ? QStringLiteral("EC")
                          : f.drive == Drive::IEC ? QStringLiteral("IEC")
                                                  : QStringLiteral("AC%1").arg(t.phases);
    const QString addRef = QStringLiteral("ZA_%1").arg(addOn);
    ctx.accessoryLists.emplace(addRef, AccessoryListDef{AccessoryListDef::AddOn, 0, addOn, false});

    const QString langId = QStringLiteral("$T_Var_%1").arg(prefix);
    ctx.translate(langId, QString::fromUtf8(f.seriesText), QStringLiteral("%1 fans").arg(prefix));
    const QString variantFiles = QStringLiteral("AFV_%1").arg(prefix);
    // The Add_Files row and its translation are written only when the key is claimed.
    if (ctx.claim(ctx.writtenKeys, variantFiles)) {
        ctx.rows("Add_Files").text("Kennung", variantFiles).integer("Show_Pos", 1).text("LangID", "$T_File_Anleitung")
            .text("Filename", QStringLiteral("BA_%1.pdf").arg(prefix)).text("FileType", "PDF").text("Folder", "PDF/").insert();
        ctx.translate(QStringLiteral("$T_File_Anleitung"), QStringLiteral("Betriebsanleitung"), QStringLiteral("Operating manual"));
    }

    const QString drawingId = QStringLiteral("MB_%1").arg(code);
    if (t.drawingTexts)
        writeDrawingTexts(ctx, m, drawingId);

    // Keeps the first variant's id so that later variants can link to it through LinkedID.
    int firstVarId = 0;
    for (int i = 0; i < count; ++i) {
        const IecMotor* motor = iec ? m.motors[static_cast<size_t>(i)] : nullptr;
        const int varId = ctx.nextVarId();
        if (i == 0)
            firstVarId = varId;

        // An IEC variant of "AB 400" with a 1.5 kW four-pole motor becomes "AB 400 1.5 kW
        // 4-polig".
        QString name = t.typAnzeige;
        if (motor)
            name += QStringLiteral(" %1 kW %2-polig").arg(motor->power_kw).arg(motor->poles);
        else if (f.airCurtain)
            name += i == 0 ? QStringLiteral(" E") : QStringLiteral(" W");
        else if (f.fanGrid)
            name += i == 0 ? QStringLiteral(" Modulwand") : QStringLiteral(" Modulwand leise");
        else if (i == 1)
            name += QStringLiteral(" mit Reparaturschalter");
        else if (i == 2)
            name += QStringLiteral(" Sonderausführung");
        // With valueIsColumnName set, the first variant's name becomes the column's own name.
        if (t.valueIsColumnName && i == 0)
            name = QStringLiteral("Bezeichnung");

        // A fan grid's second variant has no article number of its own: its fans are its articles.
        const bool noArticle = f.fanGrid && i == 1;
        // Only variants with an article draw a number, so a fan grid's second variant does not use
        // one up.
        const QString article = noArticle ? QString() : ctx.nextArticleNumber();
        QString drawing = t.drawingTexts ? drawingId : QStringLiteral("MB_%1.png").arg(code);
        if (f.beltDrive) {
            drawing = QStringLiteral("PREFIX_MB_%1.png").arg(code);
            // The component puts the data prefix of belt drives ("LG90") in place of "PREFIX".
            ctx.drawingFiles.insert(QStringLiteral("LG90_MB_%1.png").arg(code));
        } else if (!t.drawingTexts)
            ctx.drawingFiles.insert(drawing);
        ctx.wiringFiles.insert(wiringDiagram(m));
        const QString tender = t.longTenderText && i == 1 ? QStringLiteral("AT_LANG") : QStringLiteral("AT_%1").arg(prefix);
        const QString variantLangId = t.showFlagsNull && i == 1 ? QStringLiteral("noid") : langId;
        // Unlike fanWeight, this weight has no drive scale: 400 mm always gives 20.0 kg.
        const double weight = roundTo(20.0 * std::pow(t.diameter_mm / 400.0, 2.5), 1);

        // The row is built over several statements, with optional columns added by the flags, and
        // is inserted only at the Var_FreigabeCodes step.
        RowInserter& r = ctx.rows("Varianten");
        r.integer("VarID", varId)
            .text("vtyp", t.vtyp)
            .text("Frequenz", t.frequenz)
            .integer("Pos", i + 1)
            .textOrNull("Artikel_Nr", noArticle ? std::nullopt : std::optional<QString>(article))
            .text("LangID", variantLangId)
            .text("Bezeichnung", name)
            .text("DrawingFile", drawing)
            .text("StepFile", code + QStringLiteral(".stp"))
            .text("DXFFile", code + QStringLiteral(".dxf"))
            .text("IFCFile", code + QStringLiteral(".ifc"))
            .text("IFC_ID", QStringLiteral("IFC-%1").arg(code))
            .text("CatPicture", QString::fromUtf8(f.picName))
            .text("Schaltbild", wiringDiagram(m))
            .text("AText", tender)
            .integer("FestSpg", 0)
            .real("Gewicht", weight)
            .text("AccID_Basic", basicRef)
            .textOrNull("AccID_Add", i == 1 ? std::nullopt : std::optional<QString>(addRef));
        // Names the same list id that writeFanList receives below.
        if (f.fanGrid)
            r.text("Ventilatoren", QStringLiteral("%1_%2").arg(i == 0 ? QStringLiteral("VL") : QStringLiteral("VL2"), code));
        if (f.airCurtain)
            r.text("TLSType", QStringLiteral("TLS_%1_%2").arg(code, i == 0 ? QStringLiteral("E") : QStringLiteral("W")));
        if (i == 0)
            r.text("ZusatzDL_V", variantFiles);
        // LinkedID is set only for later variants of a fan type with drawing texts, and points to
        // the first variant.
        r.real("Laenge", std::round(0.6 * t.diameter_mm))
            .real("Breite", std::round(1.3 * t.diameter_mm))
            .real("Hoehe", std::round(1.3 * t.diameter_mm))
            .integerOrNull("LinkedID", t.drawingTexts && i > 0 ? std::optional<long long>(firstVarId) : std::nullopt)
            .boolean("MotInArtNo", iec && i == 0);
        if (motor) {
            r.integer("MotHst", t.motorId)
                .text("MotBG", QString::fromUtf8(motor->frame))
                .text("MotPol", QString::number(motor->poles))
                .text("MotBF", "B3")
                .real("MotPow", motor->power_kw)
                .real("MotFreq", 50);
        } else {
            // Variants without an IEC motor carry maker 0, the key of their fan type's motor
            // (the article search joins Typdaten.MotorID = Varianten.MotHst).
            r.integer("MotHst", 0);
        }
        // Only the third variant of a type with edge accessories gets the release code "DEM".
        r.text("Var_FreigabeCodes", t.edgeAccessories && i == 2 ? "DEM" : "TAR").insert();

        if (!noArticle) {
            // With showFlagsNull set, the customer number stays null; otherwise it is "K-" plus
            // the article number.
            const std::optional<QString> customer =
                t.showFlagsNull ? std::nullopt : std::optional<QString>(QStringLiteral("K-%1").arg(article));
            writeFanArticle(ctx, m, article, variantLangId, t.typAnzeige, drawing, tender, fanPrice(m), customer);
        }
        // The first variant is the "E" unit and the second the "W" unit with water heating.
        if (f.airCurtain)
            writeAirCurtain(ctx, m, QStringLiteral("TLS_%1_%2").arg(code, i == 0 ? QStringLiteral("E") : QStringLiteral("W")), i == 1);
        if (f.fanGrid)
            writeFanList(ctx, m, QStringLiteral("%1_%2").arg(i == 0 ? QStringLiteral("VL") : QStringLiteral("VL2"), code), i == 0);
    }

    if (f.fanGrid) {
        // Extra support rails from three and from five fans stacked vertically.
        for (const auto& [vert, rails] : {std::pair{3, 1}, std::pair{5, 2}})
            ctx.rows("FG_KitNeedSupport").text("vtyp", t.vtyp).integer("MotorID", t.motorId)
                .integer("VertCount", vert).integer("Rails", rails).insert();
    }
}

} // namespace fs::samplegen
