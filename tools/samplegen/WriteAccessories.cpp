// Accessory lists with their articles, the fan-grid kits, wiring diagrams and the IEC motors.
#include "samplegen/GenContext.h"

#include <QStringList>

#include <cmath>

namespace fs::samplegen {

namespace {

// One accessory from the table kKinds; sized kinds get one article per fan diameter, priced and
// weighed from that diameter in writeAccessoryArticle, while unsized ones keep their base values.
struct AccessoryKind {
    const char* code;      // article number: code + "-" + diameter for sized articles
    const char* accType;
    const char* de;
    const char* en;
    bool sized;
    double price_eur;      // base price
    double pricePerMm;     // EUR per mm of diameter
    double weight_kg;      // base weight
};

// The accessories of the sample catalogue (prices in EUR).
const AccessoryKind kKinds[] = {
    {"SG", "Schutzgitter", "Schutzgitter", "Guard grille", true, 18, 0.12, 0.4},
    {"ED", "Messduese", "Einströmdüse mit Messstutzen", "Inlet nozzle with pressure tap", true, 35, 0.2, 0.8},
    {"MR", "Montagerahmen", "Montagerahmen", "Mounting frame", true, 40, 0.25, 2.5},
    {"FMS", "Manschette", "Flexible Manschette", "Flexible connector", true, 25, 0.15, 0.6},
    {"MS", "Montageset", "Montageset", "Mounting kit", true, 60, 0.3, 3.0},
    {"SCH", "Kleinteile", "Schrauben M8", "Screws M8", false, 0.4, 0, 0.01},
    {"RT", "Riementrieb", "Riementrieb komplett", "Belt drive set", true, 180, 0.6, 8.0},
    {"SR", "Spannschiene", "Spannschiene", "Tensioning rail", true, 45, 0.1, 3.0},
    {"TLS-KON", "Konsole", "Wandkonsole", "Wall bracket", false, 38, 0, 1.2},
    {"TLS-TK", "Tuerkontakt", "Türkontakt", "Door contact", false, 22, 0, 0.1},
    {"TLS-RG", "Regelgeraet", "Regelgerät", "Controller", false, 145, 0, 0.8},
    {"PT", "EC_Sollwert", "Potentiometer 0-10 V", "Potentiometer 0-10 V", false, 48, 0, 0.2},
    {"RS3", "Reparaturschalter", "Reparaturschalter 3-polig", "Isolator switch 3-pole", false, 32, 0, 0.3},
    {"RS6", "Reparaturschalter", "Reparaturschalter 6-polig", "Isolator switch 6-pole", false, 44, 0, 0.4},
    {"DS1", "Drehzahlsteller", "Drehzahlsteller 1~", "Speed controller 1~", false, 96, 0, 0.9},
    {"TR3", "Drehzahlsteller", "Trafo-Drehzahlsteller 3~", "Transformer speed controller 3~", false, 310, 0, 9.0},
    {"MSS", "Motorschutz", "Motorschutzschalter", "Motor protection switch", false, 75, 0, 0.5},
    {"FU", "Frequenzumrichter", "Frequenzumrichter", "Frequency converter", false, 520, 0, 3.5},
    {"FG-RK", "FG_RailKit", "Schienensatz Ventilatorwand", "Rail kit fan grid", false, 0, 0, 0},
    {"FG-TK", "FG_TopKit", "Abdeckungssatz oben", "Top closing kit", false, 0, 0, 0},
    {"FG-SK", "FG_SideKit", "Abdeckungssatz seitlich", "Side closing kit", false, 0, 0, 0},
    {"FG-RAIL-1500", "FG_Rail", "Tragschiene 1500 mm", "Rail 1500 mm", false, 55, 0, 4.5},
    {"FG-RAIL-3000", "FG_Rail", "Tragschiene 3000 mm", "Rail 3000 mm", false, 98, 0, 9.0},
    {"FG-RAIL-6000", "FG_Rail", "Tragschiene 6000 mm", "Rail 6000 mm", false, 185, 0, 18.0},
    {"FG-FILL-50", "FG_Filler", "Füllstück 50 mm", "Filler 50 mm", false, 12, 0, 0.5},
    {"FG-CLAMP", "FG_Clamp", "Schienenklemme", "Rail clamp", false, 6, 0, 0.2},
    {"FG-PLATE-T", "FG_Plate", "Abdeckblech oben", "Top cover plate", false, 28, 0, 2.0},
    {"FG-PLATE-S", "FG_Plate", "Abdeckblech seitlich", "Side cover plate", false, 26, 0, 1.8},
    {"FG-ANGLE", "FG_Angle", "Befestigungswinkel", "Fixing angle", false, 4, 0, 0.1},
    {"FG-SCREW", "FG_Screw", "Schraubensatz", "Screw set", false, 9, 0, 0.3},
};

// Linear search of kKinds by code; an unknown code silently yields the first entry, the guard
// grille, so every code passed in must appear in the table.
const AccessoryKind& kind(const char* code)
{
    for (const AccessoryKind& k : kKinds)
        if (QLatin1String(k.code) == QLatin1String(code))
            return k;
    return kKinds[0];
}

// Per-article values beyond the kind; the constructors are not explicit, so call sites pass
// {number} or {number, shortName} directly as the argument.
struct ArticleExtras {
    ArticleExtras(QString n) : number(std::move(n)) {}
    ArticleExtras(QString n, QString shortNm) : number(std::move(n)), shortName(std::move(shortNm)) {}

    QString number;
    std::optional<QString> shortName; // KurzBezeichnung (the kind's name when empty)
    std::optional<QString> addFiles;  // ZusatzDL
    std::optional<QString> textBlocks; // ZusatzBS
    std::optional<QString> subList;
    int subListType = 0;
    // Percent; guardArticle raises it to 150.
    double maxDiscount = 40;
};

void writeAccessoryArticle(GenContext& ctx, const AccessoryKind& k, int dia, const ArticleExtras& x)
{
    if (!ctx.claim(ctx.articles, x.number))
        return;
    // The code with dashes dropped drives every derived key: TLS-KON gives $T_Acc_TLSKON, picture
    // acc_tlskon.png and the ZZ_, AT_ACC_ and KB_ACC_ keys.
    const QString upperCode = QString::fromUtf8(k.code).toUpper().remove(QLatin1Char('-'));
    const QString langId = QStringLiteral("$T_Acc_%1").arg(upperCode);
    ctx.translate(langId, QString::fromUtf8(k.de), QString::fromUtf8(k.en));
    // A diameter of zero or below marks an unsized article: a fixed 120 × 80 × 60 box, the base
    // weight, and no per-mm price share.
    const double size = dia > 0 ? dia : 0.0;
    ctx.rows("Artikel")
        .text("Artikelnummer", x.number)
        .text("KdArtNr", QStringLiteral("K-%1").arg(x.number))
        .text("LangID", langId)
        .integer("Artikeltyp", 0)
        .boolean("Rabattfaehig", true)
        .real("max_Rabatt", x.maxDiscount)
        .real("DV_Faktor", 1)
        .real("DV_xHoch", 0)
        .integer("maxOrderCount", 50)
        .real("Preis", roundTo(k.price_eur + k.pricePerMm * size, 2))
        .text("Freigabe", "TAR")
        .insert();
    // Every accessory article registers a picture named from its code, so the sized articles of
    // one kind share one picture.
    const QString picture = QStringLiteral("acc_%1.png").arg(upperCode.toLower());
    ctx.accessoryPicture(picture);
    ctx.rows("ZubDoku")
        .text("ArtNo", x.number)
        .text("AccType", k.accType)
        .text("KurzBezeichnung", x.shortName.value_or(QString::fromUtf8(k.de)))
        .text("ZeichnungsKennung", QStringLiteral("ZZ_%1").arg(upperCode))
        .text("Pic_Kennung", picture)
        .text("PDFFile", QStringLiteral("%1.pdf").arg(upperCode))
        .text("AText_Kennung", QStringLiteral("AT_ACC_%1").arg(upperCode))
        .text("KBText_Kennung", QStringLiteral("KB_ACC_%1").arg(upperCode))
        .real("Breite", size > 0 ? std::round(size * 1.1) : 120)
        .real("Hoehe", size > 0 ? std::round(size * 1.1) : 80)
        .real("Tiefe", size > 0 ? 40 : 60)
        .real("Gewicht", roundTo(k.weight_kg * (size > 0 ? size / 400.0 : 1.0), 2))
        .textOrNull("ZusatzBS", x.textBlocks)
        .textOrNull("ZusatzDL", x.addFiles)
        .textOrNull("SubAccList", x.subList)
        .integer("SubListType", x.subListType)
        .insert();
}

// Adds one row to the list key; Min_Count copies the standard count only for fixed rows and is 0
// otherwise, e.g. the fixed screw row of a mounting kit gets 8 and 8.
void listRow(GenContext& ctx, const QString& list, const QString& article, int pos, int stdCount, bool preOpt = false,
             bool progSelect = false, bool fixed = false, bool included = false)
{
    ctx.rows("Zubehoer")
        .text("AccID", list)
        .text("AccArtNr", article)
        .integer("SortPos", pos)
        .integer("Std_Count", stdCount)
        .integer("Min_Count", fixed ? stdCount : 0)
        .boolean("PreOpt", preOpt)
        .boolean("ProgSelect", progSelect)
        .boolean("Fixed", fixed)
        .boolean("AccIncluded", included)
        .insert();
}

// Article number of a sized kind, e.g. SG at 400 mm gives SG-400.
QString sized(const char* code, int dia)
{
    return QStringLiteral("%1-%2").arg(QString::fromUtf8(code)).arg(dia);
}

// A guard grille with documents under a key and a text-block pair; its discount limit lies above
// 100 % on purpose (the program caps it).
void guardArticle(GenContext& ctx, int dia)
{
    ArticleExtras x{sized("SG", dia)};
    x.addFiles = QStringLiteral("AAF_SG");
    x.textBlocks = QStringLiteral("Typ=Schutzgitter nach DIN EN ISO 13857,Tiefe=%1").arg(40);
    x.maxDiscount = 150;
    writeAccessoryArticle(ctx, kind("SG"), dia, x);
}

// Writes the articles of one list and its Zubehoer rows; pos is incremented before each row, so
// SortPos runs 1, 2, 3 in the order the case adds them.
void writeList(GenContext& ctx, const QString& key, const AccessoryListDef& def)
{
    const int dia = def.diameter_mm;
    int pos = 0;
    switch (def.kind) {
    case AccessoryListDef::Basic: {
        guardArticle(ctx, dia);
        // The guard grille is the list's program-selected row (ProgSelect true).
        listRow(ctx, key, sized("SG", dia), ++pos, 0, false, true);
        writeAccessoryArticle(ctx, kind("ED"), dia, {sized("ED", dia)});
        listRow(ctx, key, sized("ED", dia), ++pos, 0);
        ArticleExtras mr{sized("MR", dia)};
        mr.addFiles = QStringLiteral("PDF;MR_Montage.pdf;PDF_ACC/;$T_File_Montage");
        writeAccessoryArticle(ctx, kind("MR"), dia, mr);
        // The mounting frame is the only preselected row (PreOpt) of a basic list.
        listRow(ctx, key, sized("MR", dia), ++pos, 0, true);
        ArticleExtras fms{sized("FMS", dia)};
        fms.shortName = QStringLiteral("AccType"); // a value equal to a column name
        writeAccessoryArticle(ctx, kind("FMS"), dia, fms);
        listRow(ctx, key, sized("FMS", dia), ++pos, 0);
        // A composite article: a mounting kit whose parts come from a sub-list.
        const QString sub = QStringLiteral("SUB_MS_%1").arg(dia);
        ArticleExtras ms{sized("MS", dia)};
        ms.subList = sub;
        writeAccessoryArticle(ctx, kind("MS"), dia, ms);
        listRow(ctx, key, sized("MS", dia), ++pos, 0);
        // The claim on writtenKeys keeps the sub-list SUB_MS_<dia> and its screw article from
        // being written twice when another basic list uses the same diameter; it holds one
        // mounting frame of that diameter, written just above, plus eight fixed screws.
        if (ctx.claim(ctx.writtenKeys, sub)) {
            writeAccessoryArticle(ctx, kind("SCH"), 0, {QStringLiteral("SCH-M8")});
            listRow(ctx, sub, sized("MR", dia), 1, 1);
            listRow(ctx, sub, QStringLiteral("SCH-M8"), 2, 8, false, false, true);
        }
        // Article numbers holding a double quote or an apostrophe; at 400 mm the first is FS-400"
        // with short name Flexstutzen 16", since dia / 25 is integer division.
        if (def.edgeArticles) {
            const QString quote = QStringLiteral("FS-%1\"").arg(dia);
            const QString apostrophe = QStringLiteral("O'FLEX-%1").arg(dia);
            writeAccessoryArticle(ctx, kind("FMS"), dia, {quote, QStringLiteral("Flexstutzen %1\"").arg(dia / 25)});
            writeAccessoryArticle(ctx, kind("FMS"), dia, {apostrophe, QStringLiteral("O'Flex %1").arg(dia)});
            listRow(ctx, key, quote, ++pos, 0);
            listRow(ctx, key, apostrophe, ++pos, 0);
        }
        break;
    }
    case AccessoryListDef::BeltDrive:
        writeAccessoryArticle(ctx, kind("RT"), dia, {sized("RT", dia)});
        // The belt drive is standard, program-selected, fixed and included, with count 1; the
        // tensioning rail is fixed at 2.
        listRow(ctx, key, sized("RT", dia), ++pos, 1, false, true, true, true);
        writeAccessoryArticle(ctx, kind("SR"), dia, {sized("SR", dia)});
        listRow(ctx, key, sized("SR", dia), ++pos, 2, false, false, true);
        guardArticle(ctx, dia);
        listRow(ctx, key, sized("SG", dia), ++pos, 0);
        break;
    case AccessoryListDef::AirCurtain:
        for (const char* code : {"TLS-KON", "TLS-TK", "TLS-RG"}) {
            writeAccessoryArticle(ctx, kind(code), 0, {QString::fromUtf8(code)});
            ++pos;
            // Only the first article, the wall bracket, has a standard count, of 2.
            listRow(ctx, key, QString::fromUtf8(code), pos, pos == 1 ? 2 : 0);
        }
        break;
    case AccessoryListDef::FanGrid:
        for (const char* code : {"FG-RK", "FG-TK", "FG-SK"}) {
            writeAccessoryArticle(ctx, kind(code), 0, {QString::fromUtf8(code)});
            listRow(ctx, key, QString::fromUtf8(code), ++pos, 0);
        }
        guardArticle(ctx, dia);
        listRow(ctx, key, sized("SG", dia), ++pos, 0);
        break;
    case AccessoryListDef::AddOn: {
        QStringList codes;
        // The add-on name picks the controller set; any name other than EC, AC1 and AC3 gets the
        // frequency converter with a 6-pole switch.
        if (def.addOn == QLatin1String("EC"))
            codes = {QStringLiteral("PT"), QStringLiteral("RS3")};
        else if (def.addOn == QLatin1String("AC1"))
            codes = {QStringLiteral("DS1"), QStringLiteral("RS3")};
        else if (def.addOn == QLatin1String("AC3"))
            codes = {QStringLiteral("TR3"), QStringLiteral("MSS"), QStringLiteral("RS6")};
        else
            codes = {QStringLiteral("FU"), QStringLiteral("RS6")};
        for (const QString& c : codes) {
            writeAccessoryArticle(ctx, kind(c.toUtf8().constData()), 0, {c});
            ++pos;
            // Every row after the first is preselected.
            listRow(ctx, key, c, pos, 0, pos > 1);
        }
        break;
    }
    }
}

// Writes fan-grid kits only when at least one grid series exists: first the kit part articles,
// then FG_Kits rows that choose an option by size and FG_KitDefinition rows listing each option's
// parts, counts and formula.
void writeKits(GenContext& ctx)
{
    if (ctx.gridSeries.empty())
        return;
    for (const char* code : {"FG-RAIL-1500", "FG-RAIL-3000", "FG-RAIL-6000", "FG-FILL-50", "FG-CLAMP", "FG-PLATE-T",
                             "FG-PLATE-S", "FG-ANGLE", "FG-SCREW"})
        writeAccessoryArticle(ctx, kind(code), 0, {QString::fromUtf8(code)});

    RowInserter& kits = ctx.rows("FG_Kits");
    RowInserter& def = ctx.rows("FG_KitDefinition");
    // Each call inserts one part line of an option; an empty formula is written as an empty
    // string.
    auto definition = [&](const QString& option, int pos, int count, const char* art, const char* formula) {
        def.text("FG_Option", option).integer("OrderPos", pos).integer("Count", count).text("ArtNo", art).text("CalcFormel", formula).insert();
    };
    // Series kits: rails and fillers by the wall's width, mm.
    for (const QString& s : ctx.gridSeries) {
        // A series key must split on dots into at least three parts, read as main category,
        // sub-category and series id; 1.2.3 with the 2000 mm row gives option FGS_1_2_3_A.
        const QStringList parts = s.split(QLatin1Char('.'));
        const struct {
            double width;
            const char* suffix;
            const char* rail;
            int fillers;
        } rows[] = {{2000, "A", "FG-RAIL-1500", 4}, {4000, "B", "FG-RAIL-3000", 6}, {8000, "C", "FG-RAIL-6000", 8}};
        for (const auto& r : rows) {
            const QString option = QStringLiteral("FGS_%1_%2_%3_%4").arg(parts[0], parts[1], parts[2], QString::fromUtf8(r.suffix));
            kits.integer("MainCat", parts[0].toInt()).integer("SubCat", parts[1].toInt()).integer("SerieID", parts[2].toInt())
                .real("maxWidth", r.width).text("FGOption", option).insert();
            // Each series option lists two rails of the row's length and the row's number of 50 mm
            // fillers, e.g. four for the 2000 mm row.
            definition(option, 1, 2, r.rail, "");
            definition(option, 2, r.fillers, "FG-FILL-50", "");
        }
    }
    // Rail kit: rails by the wall's width.
    for (const auto& [size, rail] : {std::pair{1500.0, "FG-RAIL-1500"}, std::pair{3000.0, "FG-RAIL-3000"}, std::pair{6000.0, "FG-RAIL-6000"}}) {
        // RK_ followed by the size, e.g. RK_1500, listing one rail of that length and two clamps.
        const QString option = QStringLiteral("RK_%1").arg(size);
        kits.text("AccArtNo", "FG-RK").real("maxSize", size).text("FGOption", option).insert();
        definition(option, 1, 1, rail, "");
        definition(option, 2, 2, "FG-CLAMP", "");
    }
    // Top kit: by width and by the height the wall leaves free above the fans (oversize, mm).
    definition(QStringLiteral("TK_BASIS"), 1, 2, "FG-ANGLE", "");
    definition(QStringLiteral("TK_S"), 1, 1, "FG-PLATE-T", "C*X");
    definition(QStringLiteral("TK_L"), 1, 2, "FG-PLATE-T", "C*X");
    definition(QStringLiteral("TK_L"), 2, 1, "FG-SCREW", "C*(X+1)*(Y+1)");
    // Each width limit gets two rows split at an oversize of 150 mm: up to 150 the small option
    // TK_S, from 150 to 400 TK_L, both on the common TK_BASIS angles.
    for (double size : {3000.0, 6000.0}) {
        kits.text("AccArtNo", "FG-TK").real("maxSize", size).real("minOversize", -1).real("maxOversize", 150)
            .text("FGOption", "TK_S").text("BasicOption", "TK_BASIS").insert();
        kits.text("AccArtNo", "FG-TK").real("maxSize", size).real("minOversize", 150).real("maxOversize", 400)
            .text("FGOption", "TK_L").text("BasicOption", "TK_BASIS").insert();
    }
    // Side kit: by the number of fans stacked vertically; its top closing under "FG-TSK".
    definition(QStringLiteral("SK_BASIS"), 1, 1, "FG-ANGLE", "x/2");
    // One option per stacked fan count 1 to 5, SK_1 to SK_5, each with one side plate and two
    // screw sets by formula on top of SK_BASIS.
    for (int v = 1; v <= 5; ++v) {
        const QString option = QStringLiteral("SK_%1").arg(v);
        kits.text("AccArtNo", "FG-SK").real("maxSize", v).real("minOversize", -1).real("maxOversize", 300)
            .text("FGOption", option).text("BasicOption", "SK_BASIS").insert();
        definition(option, 1, 1, "FG-PLATE-S", "C*Y");
        definition(option, 2, 2, "FG-SCREW", "c+y");
    }
    // This kit row has no BasicOption and a maxSize of 0.
    kits.text("AccArtNo", "FG-TSK").real("maxSize", 0).real("minOversize", -1).real("maxOversize", 300)
        .text("FGOption", "TSK_A").insert();
    // "max" holds an x: replaced by the count, the formula no longer parses and counts 0.
    definition(QStringLiteral("TSK_A"), 1, 1, "FG-PLATE-T", "max(x,y)");
    definition(QStringLiteral("TSK_A"), 2, 2, "FG-ANGLE", "");
}

// Five wiring diagram articles of type 3, free and without discount, each listed in ZubDoku with
// its motor label as AccType; numbers already claimed are skipped, and all share the $T_Schaltbild
// text added once after the loop.
void writeWiringDiagrams(GenContext& ctx)
{
    const struct {
        const char* number;
        const char* motor;
    } diagrams[] = {{"SB-EC1", "EC 1~"}, {"SB-EC3", "EC 3~"}, {"SB-AC1", "AC 1~"}, {"SB-AC3", "AC 3~"}, {"SB-IEC", "IEC Y/D"}};
    for (const auto& d : diagrams) {
        const QString number = QString::fromUtf8(d.number);
        if (!ctx.claim(ctx.articles, number))
            continue;
        ctx.rows("Artikel").text("Artikelnummer", number).text("LangID", "$T_Schaltbild").integer("Artikeltyp", 3)
            .boolean("Rabattfaehig", false).real("max_Rabatt", 0).integer("maxOrderCount", 1).real("Preis", 0)
            .text("Freigabe", "TAR").insert();
        ctx.rows("ZubDoku").text("ArtNo", number).text("AccType", d.motor).text("KurzBezeichnung", QStringLiteral("Schaltbild %1").arg(QString::fromUtf8(d.motor)))
            .text("PDFFile", number + QStringLiteral(".pdf")).integer("SubListType", 0).insert();
    }
    ctx.translate(QStringLiteral("$T_Schaltbild"), QStringLiteral("Schaltbild"), QStringLiteral("Wiring diagram"));
}

// Every motor of iecMotors gets a MOTOR row under kMotorMakerJoined, even when its article number
// was already claimed; only the Artikel and ZubDoku rows depend on the claim. Rated voltage is
// 230/400 up to 3 kW and 400/690 above, and PTC protection starts at 5.5 kW.
void writeMotors(GenContext& ctx)
{
    for (const IecMotor& m : iecMotors()) {
        // The same number is used for MOTOR.ArtNr and for the article rows below.
        const QString number = motorArticleNumber(kMotorMakerJoined, m);
        // From 0.75 kW on, CalcEta is set and HtDef names IE3; smaller motors get no HtDef value.
        const bool calcEta = m.power_kw >= 0.75;
        ctx.rows("MOTOR")
            .real("Frequenz", 50)
            .text("Polzahl", QString::number(m.poles))
            .real("NennLeistung", m.power_kw)
            .text("Baugroesse", m.frame)
            .text("Bauform", "B3")
            .integer("Herst_Kennung", kMotorMakerJoined)
            .text("ArtNr", number)
            .boolean("Ex_Motor", false)
            .text("Spannung", m.power_kw <= 3.0 ? "230/400" : "400/690")
            .real("LeistungAusl", m.power_kw)
            .real("Wirkungsgrad", m.efficiency)
            .text("Hersteller", "Motorenwerk A")
            .text("ISOKlasse", "F")
            .text("Schutzart", "IP55")
            .real("NennStrom", m.current_a)
            .real("NennDrehzahl", m.speed_rpm)
            .real("maxN", m.maxSpeed_rpm)
            .real("Sicherheit", 1.15)
            .real("Gewicht", m.weight_kg)
            .real("Wellendurchmesser", m.shaft_mm)
            .text("Motorschutz", m.power_kw >= 5.5 ? "PTC" : "")
            .realOrNull("ETA_RT", std::nullopt)
            .text("Effizienzklasse", "IE3")
            .boolean("CalcEta", calcEta)
            .textOrNull("HtDef", calcEta ? std::optional<QString>(QStringLiteral("IE3")) : std::nullopt)
            .insert();
        if (!ctx.claim(ctx.articles, number))
            continue;
        // Price is 150 + 95 per kW, e.g. 1.5 kW gives 292.50; the discount limit is 120 only for a
        // 4-pole motor between 1.4 and 1.6 kW, 25 otherwise.
        ctx.rows("Artikel").text("Artikelnummer", number).text("KdArtNr", QStringLiteral("K-%1").arg(number))
            .text("LangID", "$T_Motor").integer("Artikeltyp", 2).boolean("Rabattfaehig", true)
            // One motor allows more than 100 % discount on purpose (the program caps it).
            .real("max_Rabatt", m.poles == 4 && m.power_kw > 1.4 && m.power_kw < 1.6 ? 120 : 25)
            .real("DV_Faktor", 1).real("DV_xHoch", 0).integer("maxOrderCount", 10)
            .real("Preis", roundTo(150 + 95 * m.power_kw, 2)).text("Freigabe", "TAR").insert();
        // The box size is scaled from the shaft diameter: a 24 mm shaft gives 192 × 216 × 288.
        ctx.rows("ZubDoku").text("ArtNo", number).text("AccType", "Motor")
            .text("KurzBezeichnung", QStringLiteral("%1 %2-%3").arg(QStringLiteral("Motorenwerk A"), QString::fromUtf8(m.frame)).arg(m.poles))
            .text("ZeichnungsKennung", QStringLiteral("MZ_%1").arg(QString::fromUtf8(m.frame)))
            .text("Pic_Kennung", "acc_motor.png").text("PDFFile", QStringLiteral("Motor_%1.pdf").arg(QString::fromUtf8(m.frame)))
            .text("AText_Kennung", "AT_ACC_MOTOR").text("KBText_Kennung", "KB_ACC_MOTOR")
            .real("Breite", m.shaft_mm * 8).real("Hoehe", m.shaft_mm * 9).real("Tiefe", m.shaft_mm * 12)
            .real("Gewicht", m.weight_kg).integer("SubListType", 0).insert();
    }
    ctx.accessoryPicture(QStringLiteral("acc_motor.png"));
    ctx.translate(QStringLiteral("$T_Motor"), QStringLiteral("Normmotor"), QStringLiteral("Standard motor"));

    // Three motor makers; only the first is released as the standard maker, only the third is an
    // Ex maker, and the first uses kMotorMakerJoined, the maker of every MOTOR row above.
    const struct {
        int id, maker;
        const char* name;
        const char* caption;
        bool ex, released, standard;
    } makers[] = {
        {1, kMotorMakerJoined, "Motorenwerk A", "Normmotor IE3", false, true, true},
        {2, kMotorMakerPlain, "Motorenwerk B", "Normmotor IE2", false, true, false},
        {3, 13, "Motorenwerk C", "Ex-Motor", true, false, false},
    };
    for (const auto& mk : makers)
        ctx.rows("Motor_Kennungen").integer("DS_ID", mk.id).integer("Herst_Kennung", mk.maker).text("Hersteller", mk.name)
            .integer("PowerUnit", 0).real("Frequenz", 50).text("Caption", mk.caption).boolean("Ex_Motor", mk.ex)
            .boolean("Freigabe", mk.released).boolean("StdMot", mk.standard).integer("OrderID", mk.id).insert();
    // One Motor_HtDef row per efficiency polynomial, with its five coefficients A to E.
    for (const EfficiencyPolynomial& p : efficiencyPolynomials())
        ctx.rows("Motor_HtDef").text("HtID", p.id).real("A", p.a).real("B", p.b).real("C", p.c).real("D", p.d).real("E", p.e).insert();
}

} // namespace

// Writes every list of ctx.accessoryLists, then the guard-grille documents and file texts, the
// fan-grid kits, the wiring diagrams and the motors; the lists' articles refer to AAF_SG and
// $T_File_Montage, which are only added after them.
void writeAccessories(GenContext& ctx)
{
    for (const auto& [key, def] : ctx.accessoryLists)
        writeList(ctx, key, def);
    // Documents of the guard grilles, rows out of Show_Pos order.
    RowInserter& files = ctx.rows("AccAdd_Files");
    // Both documents share the key AAF_SG set in guardArticle; Show_Pos, not insertion order,
    // gives 1 to the data sheet and 2 to the certificate.
    files.text("Kennung", "AAF_SG").integer("Show_Pos", 2).text("LangID", "$T_File_Zertifikat")
        .text("Filename", "SG_Zertifikat.pdf").text("FileType", "PDF").text("Folder", "PDF_ACC/").insert();
    files.text("Kennung", "AAF_SG").integer("Show_Pos", 1).text("LangID", "$T_File_Datenblatt")
        .text("Filename", "SG_Datenblatt.pdf").text("FileType", "PDF").text("Folder", "PDF_ACC/").insert();
    ctx.translate(QStringLiteral("$T_File_Zertifikat"), QStringLiteral("Zertifikat"), QStringLiteral("Certificate"));
    ctx.translate(QStringLiteral("$T_File_Datenblatt"), QStringLiteral("Datenblatt"), QStringLiteral("Data sheet"));
    ctx.translate(QStringLiteral("$T_File_Montage"), QStringLiteral("Montageanleitung"), QStringLiteral("Mounting instructions"));
    writeKits(ctx);
    writeWiringDiagrams(ctx);
    writeMotors(ctx);
}

} // namespace fs::samplegen
