// Tables that do not belong to one fan type: the category tree, ErP and NCC coefficients, ErP
// states, currencies, the data version, the picture table and the languages with the catalogue's
// translations.
#include "samplegen/GenContext.h"

#include "samplegen/CatalogueSchema.h"
#include "samplegen/Pictures.h"

#include <map>

namespace fs::samplegen {

namespace {

// Looked up by the pair (main, sub). Sub 0 stands for the main category itself.
struct CategoryText {
    int main, sub;
    const char* de;
    const char* en;
};

// Texts of the main categories (sub 0) and sub categories.
const CategoryText kCategoryTexts[] = {
    {1, 0, "Radialventilatoren EC", "Centrifugal fans EC"},
    {1, 1, "Rückwärts gekrümmt", "Backward curved"},
    {2, 0, "Radialventilatoren AC", "Centrifugal fans AC"},
    {2, 1, "Vorwärts gekrümmt", "Forward curved"},
    {3, 0, "Axialventilatoren", "Axial fans"},
    {3, 1, "Wandringventilatoren", "Wall-mounted fans"},
    {4, 0, "Radialventilatoren mit Normmotor", "Centrifugal fans with IEC motor"},
    {4, 1, "Direktantrieb", "Direct drive"},
    {4, 2, "Riementrieb", "Belt drive"},
    {5, 0, "Torluftschleier", "Air curtains"},
    {5, 1, "Elektro- und Warmwasserheizung", "Electric and hot-water heating"},
    {9, 0, "Ventilatorwände", "Fan grids"},
    {9, 1, "EC-Ventilatorwände", "EC fan grids"},
    {9, 2, "Ventilatorwände mit Normmotor", "Fan grids with IEC motor"},
    {9, 3, "AC-Ventilatorwände", "AC fan grids"},
};

// Linear search. A pair missing from the table falls back to "main.sub", so (7, 3) becomes "7.3"
// in both languages.
QString categoryText(int main, int sub, bool english)
{
    for (const CategoryText& c : kCategoryTexts)
        if (c.main == main && c.sub == sub)
            return QString::fromUtf8(english ? c.en : c.de);
    return QStringLiteral("%1.%2").arg(main).arg(sub);
}

void categoryRow(GenContext& ctx, int main, int sub, int serie, const QString& text, const QString& textEn,
                 std::optional<QString> seriesName, const QString& picture)
{
    // Zero parts are left out of the code: (4,0,0) gives "4", (4,2,0) gives "4.2" and (4,2,5)
    // gives "4.2.5". A series under sub 0 would give "4.5".
    QString code = QStringLiteral("%1").arg(main);
    if (sub)
        code += QStringLiteral(".%1").arg(sub);
    if (serie)
        code += QStringLiteral(".%1").arg(serie);
    const QString key = QStringLiteral("$T_Cat_") + code;
    // Each row registers its own translation key, for example "$T_Cat_4.2". Cat_Text holds that
    // key, not the text.
    ctx.translate(key, text, textEn);
    const bool grid = main == 9;
    // Unlike the translation code, Cat_ID always has three parts, so (4,2,0) gives "4.2.0". Main 9
    // is treated as fan grids, and only main 4 and grid sub 2 list allowed motor makers.
    ctx.rows("Kategorien")
        .text("Cat_ID", QStringLiteral("%1.%2.%3").arg(main).arg(sub).arg(serie))
        .integer("MainCat", main)
        .integer("SubCat", sub)
        .integer("SerieID", serie)
        .textOrNull("AllowedIEC", main == 4 || (main == 9 && sub == 2)
                                       ? std::optional<QString>(QStringLiteral("%1;%2").arg(kMotorMakerJoined).arg(kMotorMakerPlain))
                                       : std::nullopt)
        .textOrNull("SerieName", seriesName)
        .text("Cat_Text", key)
        .boolean("ShowBoxSize", grid)
        .boolean("ShowRTPos", main == 4 && sub == 2)
        .boolean("ShowRail", grid)
        .boolean("ShowExtVent", grid)
        .text("PicName", picture)
        .text("AppIDs", grid ? "2;3" : "1;2")
        .text("MainVoltage", main == 4 || main == 9 ? "400V" : "230V")
        .insert();
}

// Only categories that at least one planned series uses are written.
void writeCategories(GenContext& ctx)
{
    // Main categories, then their sub categories, then the series, in number order.
    std::map<int, std::map<int, std::vector<const SeriesPlan*>>> tree;
    for (const SeriesPlan& s : ctx.plan.series)
        tree[s.mainCat][s.subCat].push_back(&s);
    for (const auto& [main, subs] : tree) {
        // The main row's picture comes from the family of the first series, in plan order, of its
        // lowest-numbered sub category.
        const QString mainPic = QString::fromUtf8(family(subs.begin()->second.front()->family).picName);
        categoryRow(ctx, main, 0, 0, categoryText(main, 0, false), categoryText(main, 0, true), std::nullopt, mainPic);
        for (const auto& [sub, series] : subs) {
            const QString subPic = QString::fromUtf8(family(series.front()->family).picName);
            categoryRow(ctx, main, sub, 0, categoryText(main, sub, false), categoryText(main, sub, true), std::nullopt, subPic);
            std::vector<const SeriesPlan*> ordered = series;
            // Series are written by ascending serieId. The name serves as German text, English
            // text and SerieName alike.
            std::sort(ordered.begin(), ordered.end(), [](const SeriesPlan* a, const SeriesPlan* b) { return a->serieId < b->serieId; });
            for (const SeriesPlan* s : ordered)
                categoryRow(ctx, main, sub, s->serieId, s->name, s->name, s->name, QString::fromUtf8(family(s->family).picName));
        }
    }
}

// Each ErP category gets three rows: a zero row up to 0.125 kW, then its low and high band. 1 and
// 2 of each coefficient carry the same band value.
void writeEnergyTables(GenContext& ctx)
{
    for (const ErpCategory& c : erpCategories()) {
        // Below 0.125 kW the regulation asks nothing: a row with grade 0, which the program skips.
        ctx.rows("ErP_Values").integer("ErP_Type", c.type).real("UpTo_KW", 0.125).real("N1", 0).real("N2", 0)
            .real("Y1", 0).real("Y2", 0).real("Z1", 0).real("Z2", 0).insert();
        for (const ErpBand& b : {c.low, c.high})
            ctx.rows("ErP_Values").integer("ErP_Type", c.type).real("UpTo_KW", b.upTo_kw).real("N1", c.n1).real("N2", c.n2)
                .real("Y1", b.y).real("Y2", b.y).real("Z1", b.z).real("Z2", b.z).insert();
    }
    const struct {
        int state;
        const char* text;
    } states[] = {{-3, "ausgeblendet"}, {0, "nicht bewertet"}, {2, "ErP-Anforderung nicht erfüllt"}, {5, "ErP 2013"},
                  {6, "ErP 2013"}, {7, "ErP 2015"}, {8, "ErP 2015"}, {99, "Bewertung am Betriebspunkt"}};
    // The state numbers are written as they stand, in list order.
    for (const auto& s : states)
        ctx.rows("ERP_States").integer("ERPState", s.state).text("ERP_String", QString::fromUtf8(s.text)).insert();

    // NCC targets eta = (A·ln P − B + N)·X in %: coefficients of the ErP formulas, one row from
    // 10 kW up and one below; belt drives (types 2, 4, 6) four points lower.
    const struct {
        int type;
        double n, aLow, bLow, aHigh, bHigh;
    } ncc[] = {{1, 40, 2.74, 6.33, 0.78, 1.88}, {2, 36, 2.74, 6.33, 0.78, 1.88}, {3, 62, 4.56, 10.5, 1.1, 2.6},
               {4, 58, 4.56, 10.5, 1.1, 2.6},   {5, 44, 2.74, 6.33, 0.78, 1.88}, {6, 40, 2.74, 6.33, 0.78, 1.88}};
    // Each of the six types gets two rows, 12 in all. The row from 10 kW, with the high
    // coefficients, comes before the row from 0 kW.
    for (const auto& c : ncc) {
        ctx.rows("NCC_Values").integer("NCC_Type", c.type).real("minPower", 10).real("N", c.n).real("A", c.aHigh)
            .real("B", c.bHigh).real("X", 1).insert();
        ctx.rows("NCC_Values").integer("NCC_Type", c.type).real("minPower", 0).real("N", c.n).real("A", c.aLow)
            .real("B", c.bLow).real("X", 1).insert();
    }
}

// Currencies, data versions, the single logo picture and the two released languages, each inserted
// as a fixed row.
void writeMisc(GenContext& ctx)
{
    ctx.rows("Currency_Data").integer("ID", 1).text("Code", "EUR").text("Bezeichnung", "Euro").boolean("Freigabe", true)
        .text("Symbol", "€").text("DBColumn", "Preis").real("CalcFact", 1).insert();
    // CHF shares the Preis column with EUR and scales it by 0.96. It is not released (Freigabe
    // false).
    ctx.rows("Currency_Data").integer("ID", 2).text("Code", "CHF").text("Bezeichnung", "Schweizer Franken")
        .boolean("Freigabe", false).text("Symbol", "CHF").text("DBColumn", "Preis").real("CalcFact", 0.96).insert();

    // Data versions: the highest OrderPos is the current one.
    ctx.rows("Version").integer("OrderPos", 1).text("Version", "2023.1").dateTime("Datum", "2023-02-01 00:00:00").insert();
    ctx.rows("Version").integer("OrderPos", 2).text("Version", "2024.2").dateTime("Datum", "2024-06-14 00:00:00").insert();

    ctx.rows("Pics").integer("PicID", 1).text("PicFile", "logo.png").blob("PicData", fanPicture(QStringLiteral("logo.png"), 32)).insert();

    ctx.rows("Releases").integer("IDPos", 1).integer("LangID", 1031).boolean("Released", true).boolean("CanEdit", true)
        .text("LangName", "Deutsch").text("ShortCut", schema::kGermanColumn).insert();
    // Only the first language is editable (CanEdit true).
    ctx.rows("Releases").integer("IDPos", 2).integer("LangID", 1033).boolean("Released", true).boolean("CanEdit", false)
        .text("LangName", "English").text("ShortCut", schema::kEnglishColumn).insert();
}

} // namespace

// The translation table is written last. The earlier writers, categoryRow among them, add keys to
// ctx.translations that the loop below must already find.
void writeReferenceTables(GenContext& ctx)
{
    writeCategories(ctx);
    writeEnergyTables(ctx);
    writeMisc(ctx);
    // The catalogue's translations, sorted by key (std::map); the English text of one key is
    // left empty on purpose (the program then shows the key's German source).
    ctx.translate(QStringLiteral("$T_Ohne_Englisch"), QStringLiteral("Nur deutsch"), QString());
    RowInserter& r = ctx.rows("Translations");
    // Rows follow the map's key order. The English text and its date are set only for non-empty
    // English, so rows such as "$T_Ohne_Englisch" leave those columns unset.
    for (const auto& [id, t] : ctx.translations) {
        r.text("ID", id).text("de", t.de).text("de_Date", "2024-05-02 09:15");
        if (!t.en.isEmpty())
            r.text("en", t.en).text("en_Date", "2024-05-03 14:40");
        r.insert();
    }
}

} // namespace fs::samplegen
