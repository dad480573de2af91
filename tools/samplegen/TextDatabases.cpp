// Writing the language strings, short descriptions, tender texts and text modules of the sample,
// as RTF documents with formatted parts, a picture and every kind of placeholder.
#include "samplegen/TextDatabases.h"

#include "samplegen/CatalogueSchema.h"
#include "samplegen/CataloguePlan.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace fs::samplegen {

namespace {

// Written into the date column of every row that fills the matching language, so all German texts
// share one stamp and all English texts another.
const char* const kDeDate = "2024-04-22 08:30";
const char* const kEnDate = "2024-04-29 16:05";

QString rtfEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 0x80) {
            out += c;
        } else if (u < 0x100) {
            out += QStringLiteral("\\'%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
        }
    }
    return out;
}

// Writes one text-block row: ZubText is stored -1 or 0 from accessory, Version is 1 unless given,
// and std::nullopt leaves it NULL.
void block(SqliteFile& f, const char* table, const QString& key, const QString& description, const char* type,
           const QString& de, const QString& en, bool accessory, std::optional<long long> version = 1)
{
    RowInserter r(f, schema::table(table));
    r.text("Kennung", key)
        .text("Beschreibung", description)
        .boolean("dontTranslate", false)
        .boolean("ZubText", accessory)
        .integerOrNull("Version", version)
        .text("TextType", type);
    // An empty text leaves both the text and its date column NULL, as AT_NUR_EN does for German.
    if (!de.isEmpty())
        r.text("de", de).text("de_Date", kDeDate);
    if (!en.isEmpty())
        r.text("en", en).text("en_Date", kEnDate);
    r.insert();
}

// One product family: the article prefix its text keys are built from and the first paragraph of
// its texts in each language.
struct FamilyText {
    const char* prefix;
    const char* de;
    const char* en;
};

const FamilyText kFamilyTexts[] = {
    {"RKE", "Radialventilator mit rückwärts gekrümmten Schaufeln und EC-Außenläufermotor.",
     "Centrifugal fan with backward-curved blades and EC external-rotor motor."},
    {"RKA", "Radialventilator mit vorwärts gekrümmten Schaufeln im Spiralgehäuse, AC-Motor.",
     "Centrifugal fan with forward-curved blades in a scroll housing, AC motor."},
    {"AXA", "Axialventilator im Wandring mit AC-Außenläufermotor.", "Axial fan in a wall ring with AC external-rotor motor."},
    {"RKN", "Radialventilator mit Normmotor, freilaufendes Laufrad.", "Centrifugal fan with IEC motor, free-running impeller."},
    {"RKR", "Doppelseitig saugender Radialventilator mit Riementrieb.", "Double-inlet centrifugal fan with belt drive."},
    {"TLS", "Torluftschleier mit Querstromgebläse, Elektro- oder Warmwasserheizung.",
     "Air curtain with tangential fan, electric or hot-water heating."},
    {"FWR", "Ventilatorwand zur Nachrüstung bestehender Geräte.", "Fan grid for retrofitting existing units."},
    {"FWE", "Ventilatorwand aus EC-Modulen.", "Fan grid of EC modules."},
    {"FWN", "Ventilatorwand mit Normmotoren.", "Fan grid with IEC motors."},
    {"FWA", "Ventilatorwand aus AC-Modulen.", "Fan grid of AC modules."},
};

// Accessory text keys (codes as the articles use them, without "-").
const char* const kAccessoryCodes[] = {"SG", "ED", "MR", "FMS", "MS", "SCH", "RT", "SR", "TLSKON", "TLSTK", "TLSRG",
                                       "PT", "RS3", "RS6", "DS1", "TR3", "MSS", "FU", "FGRK", "FGTK", "FGSK",
                                       "FGRAIL1500", "FGRAIL3000", "FGRAIL6000", "FGFILL50", "FGCLAMP", "FGPLATET",
                                       "FGPLATES", "FGANGLE", "FGSCREW", "MOTOR"};

/// A small product picture (64 x 48 pixels, PNG) as RTF picture data.
QString pictureHex()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0xF0, 0xF4, 0xF8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x00, 0x46, 0x8C), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(32, 24), 20, 20);
    p.drawEllipse(QPoint(32, 24), 6, 6);
    // Six spokes from the centre: i % 3 - 1 gives x offsets -16, 0 and 16, and i < 3 picks 14 up
    // or down, so they end at (16, 10), (32, 10), (48, 10), (16, 38), (32, 38) and (48, 38).
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPoint(32, 24), QPoint(32 + (i % 3 - 1) * 16, 24 + (i < 3 ? -14 : 14)));
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // RTF \pict data is the image bytes as hex; toHex writes two lowercase digits per PNG byte, so
    // the text is twice the PNG's size.
    return QString::fromLatin1(png.toHex());
}

/// The formatted part of a family's tender text: a coloured heading, a bulleted list, a tab line
/// with tab stops, a table, an italic red note and a centred picture; German umlauts, "≤", "η"
/// and "³" as \'hh and \u escapes.
QString formattedPart(bool german)
{
    // These strings are appended as they stand, without rtfEscape, so every non-ASCII character is
    // already written as an RTF escape, e.g. ä as \'e4 and ß as \'df.
    const QString heading = german ? QStringLiteral("Technische Merkmale") : QStringLiteral("Technical features");
    const QString item1 = german ? QStringLiteral("Geh\\'e4use aus verzinktem Stahlblech")
                                 : QStringLiteral("Housing of galvanised sheet steel");
    const QString item2 = german ? QStringLiteral("Wirkungsgrad \\u951? bis 68 %") : QStringLiteral("Efficiency \\u951? up to 68 %");
    const QString flow = german ? QStringLiteral("Volumenstrom") : QStringLiteral("Airflow");
    const QString size = german ? QStringLiteral("Gr\\'f6\\'dfe") : QStringLiteral("Quantity");
    const QString value = german ? QStringLiteral("Wert") : QStringLiteral("Value");
    const QString unit = german ? QStringLiteral("Einheit") : QStringLiteral("Unit");
    const QString noise = german ? QStringLiteral("Schalldruck") : QStringLiteral("Sound pressure");
    const QString note = german ? QStringLiteral("Hinweis: Ma\\'dfe siehe Zeichnung.")
                                : QStringLiteral("Note: dimensions see drawing.");
    // Each table row repeats its definition: three cells whose right edges lie at 2835, 5670 and
    // 8505 twips, that is 5, 10 and 15 cm at 1440 twips per inch.
    const QString row = QStringLiteral("\\trowd\\trgaph70\\cellx2835\\cellx5670\\cellx8505\\intbl ");
    // \fi-360\li360 gives the list items a hanging indent; the tab line has a left stop at 2835
    // and a right-aligned stop at 6804; \cf1 and \cf2 pick colours from the table
    // formattedRtfDocument writes; \picw64\pich48 are the picture's pixels and
    // \picwgoal960\pichgoal720 its size in twips, 15 twips per pixel.
    return QStringLiteral("\\pard\\sb120\\sa60{\\b\\fs24\\cf1 ") + heading + QStringLiteral("}\\par\n")
        + QStringLiteral("\\pard\\fi-360\\li360{\\pntext\\f1\\'b7\\tab}") + item1 + QStringLiteral("\\par\n")
        + QStringLiteral("{\\pntext\\f1\\'b7\\tab}") + item2 + QStringLiteral("\\par\n")
        + QStringLiteral("\\pard\\tx2835\\tqr\\tx6804 ") + flow
        + QStringLiteral("\\tab q{\\sub V}\\tab 1.250 m\\'b3/h\\par\n")
        + row + QStringLiteral("{\\b ") + size + QStringLiteral("}\\cell{\\b ") + value + QStringLiteral("}\\cell{\\b ")
        + unit + QStringLiteral("}\\cell\\row\n")
        + row + noise + QStringLiteral("\\cell\\u8804? 45\\cell dB(A)\\cell\\row\n")
        + QStringLiteral("\\pard{\\cf2\\i ") + note + QStringLiteral("}\\par\n")
        + QStringLiteral("\\pard\\qc{\\pict\\pngblip\\picw64\\pich48\\picwgoal960\\pichgoal720\n") + pictureHex()
        + QStringLiteral("}\\par\n");
}

/// A tender text: the first paragraph plain, then the formatted part, then the other paragraphs.
QString formattedRtfDocument(const QStringList& paragraphs, bool german)
{
    // The header adds font f1 and a colour table to what rtfDocument writes, because only the
    // formatted part uses them; the colour table begins with an empty entry, so \cf1 is 0/70/140
    // and \cf2 is 200/0/0.
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Segoe UI;}"
                                 "{\\f1\\fnil\\fcharset2 Symbol;}}\n"
                                 "{\\colortbl;\\red0\\green70\\blue140;\\red200\\green0\\blue0;}\n"
                                 "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString& p = paragraphs[i];
        // Only the exact prefixes "\qc " and "\qr " count as alignment: left(3) keeps the control
        // word, mid(4) drops its space, and the rest is escaped like any paragraph, so a backslash
        // anywhere else is written literally.
        if (p.startsWith(QLatin1String("\\qc ")) || p.startsWith(QLatin1String("\\qr ")))
            out += QStringLiteral("\\pard") + p.left(3) + QLatin1Char(' ') + rtfEscape(p.mid(4));
        else
            out += QStringLiteral("\\pard ") + rtfEscape(p);
        out += QStringLiteral("\\par\n");
        // The formatted part follows the first paragraph only; an empty list never gets it.
        if (i == 0)
            out += formattedPart(german);
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace

// Handles paragraphs the same way as formattedRtfDocument, under a header with one font and no
// colour table; an empty list gives only the header and the closing brace.
QString rtfDocument(const QStringList& paragraphs)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Segoe UI;}}\n"
                                 "\\viewkind4\\uc1\\pard\\f0\\fs20 ");
    for (const QString& p : paragraphs) {
        if (p.startsWith(QLatin1String("\\qc ")) || p.startsWith(QLatin1String("\\qr ")))
            out += QStringLiteral("\\pard") + p.left(3) + QLatin1Char(' ') + rtfEscape(p.mid(4));
        else
            out += QStringLiteral("\\pard ") + rtfEscape(p);
        out += QStringLiteral("\\par\n");
    }
    out += QLatin1Char('}');
    return out;
}

void writeLanguageStrings(SqliteFile& f)
{
    const struct {
        const char* id;
        const char* de;
        const char* en;
    } rows[] = {
        // The same key as a category text of KFX.mdb in other letter case: KFX.mdb is loaded
        // first, so its text wins.
        {"$t_cat_9", "Ventilatorwände (Sprachdatei)", "Fan grids (language file)"},
        {"UI_0001", "Ventilator wählen", "Select fan"},
        {"UI_0002", "Ventilatortyp wählen", "Select fan type"},
        {"UI_0003", "1x230V", "1-ph 230 V"},
        {"UI_0004", "3x400V", "3-ph 400 V"},
        {"UI_0005", "3x460V", "3-ph 460 V"},
        {"UI_0006", "U/min", "rpm"},
        {"UI_0007", "kW", "kW"},
        {"UI_0008", "BHP", "BHP"},
        {"UI_0009", "A", "A"},
        {"UI_0010", "V", "V"},
        {"UI_0011", "Hz", "Hz"},
        {"UI_0012", "kg", "kg"},
        {"UI_0013", "mm", "mm"},
        {"UI_0014", "°C", "°C"},
        {"UI_0015", "Lw", "Lw"},
        {"UI_0016", "LwA", "LwA"},
        {"UI_0017", "Lw(A)", "Lw(A)"},
        {"UI_0018", "dB", "dB"},
        {"UI_0019", "dB(A)", "dB(A)"},
        {"UI_0020", "Spannung [U]", "Voltage [U]"},
        {"UI_0021", "Steuerspannung [Uc]", "Control voltage [Uc]"},
        {"UI_0022", "Frequenz [f]", "Frequency [f]"},
        {"UI_0023", "FU - Frequenz [fFU]", "VFD frequency [fVFD]"},
        {"UI_0024", "IEC Motor", "IEC motor"},
        {"UI_0025", "max. U/min", "max. rpm"},
        {"UI_0026", "Ausschreibungstext", "Tender text"},
    };
    // One inserter serves every row, because insert() clears the values; each row sets all five
    // columns again.
    RowInserter r(f, schema::table("Translations"));
    for (const auto& row : rows)
        r.text("ID", row.id).text("de", row.de).text("de_Date", kDeDate).text("en", row.en).text("en_Date", kEnDate).insert();
}

void writeShortTexts(SqliteFile& f)
{
    // Ten families give two rows each, KB_ and BS_; with the umlaut key, SieheDoku and the 31
    // accessory keys, the table gets 53 rows.
    for (const FamilyText& t : kFamilyTexts) {
        const QString prefix = QString::fromUtf8(t.prefix);
        block(f, "TexteKB", QStringLiteral("KB_%1").arg(prefix), QStringLiteral("Kurzbeschreibung %1").arg(prefix), "KBText",
              rtfDocument({QString::fromUtf8(t.de), QStringLiteral("Gehäuse aus verzinktem Stahlblech.")}),
              rtfDocument({QString::fromUtf8(t.en), QStringLiteral("Casing of galvanised sheet steel.")}), false);
        block(f, "TexteKB", QStringLiteral("BS_%1").arg(prefix), QStringLiteral("Beschreibung %1").arg(prefix), "BText",
              rtfDocument({QString::fromUtf8(t.de), QStringLiteral("$B$NZ_PROG_1$E$"),
                           QStringLiteral("Einsatz: Lüftung und Klimatechnik.")}),
              rtfDocument({QString::fromUtf8(t.en), QStringLiteral("$B$NZ_PROG_1$E$"), QStringLiteral("Use: ventilation.")}),
              false);
    }
    // A key with an umlaut, stored in capitals; the fan type names it in small letters.
    block(f, "TexteKB", QStringLiteral("KB_LÜFTER_RKE"), QStringLiteral("Kurzbeschreibung Lüfter"), "KBText",
          rtfDocument({QStringLiteral("Kompakter Lüfter für Wohnräume – geräuscharm, \"leise\" und sparsam."),
                       QStringLiteral("$B$NZ_PRINT_2$E$ Maße siehe Zeichnung.")}),
          rtfDocument({QStringLiteral("Compact fan for living spaces, quiet and economical.")}), false);
    // The short description every fan article shows.
    block(f, "TexteKB", QStringLiteral("SieheDoku"), QStringLiteral("Siehe Dokumentation"), "KBText",
          rtfDocument({QStringLiteral("Siehe Dokumentation.")}), rtfDocument({QStringLiteral("See documentation.")}), false);
    // Accessory rows pass accessory = true, so ZubText is stored as -1; the code goes into the key
    // as written, e.g. KB_ACC_FGRAIL1500.
    for (const char* code : kAccessoryCodes) {
        const QString c = QString::fromUtf8(code);
        block(f, "TexteKB", QStringLiteral("KB_ACC_%1").arg(c), QStringLiteral("Zubehör %1").arg(c), "KBText",
              rtfDocument({QStringLiteral("Zubehör $B_AD$KurzTyp$E_AD$ (%1).").arg(c)}),
              rtfDocument({QStringLiteral("Accessory $B_AD$KurzTyp$E_AD$ (%1).").arg(c)}), true);
    }
}

void writeTenderTexts(SqliteFile& f)
{
    // Every placeholder kind: a text module, nominal-data modules, values, the operating-point
    // module, an operating-point placeholder, line breaks alone in a paragraph and followed by text.
    const QStringList body = {
        QStringLiteral("$B$Gehaeuse$E$"),
        QStringLiteral("Typ: $B_TD$Typ$E_TD$, Artikelnummer $B_TD$ArtNummer$E_TD$."),
        QStringLiteral("$B$ND_Spannung$E$"),
        QStringLiteral("$B$ND_Frequenz$E$"),
        QStringLiteral("$B$ND_Strom$E$"),
        QStringLiteral("$B$ND_Leistung$E$"),
        QStringLiteral("$B$ND_Drehzahl$E$"),
        QStringLiteral("$B$ND_Schutzart$E$"),
        QStringLiteral("$B$ND_EffClass$E$"),
        QStringLiteral("$B$ND_KFaktor$E$"),
        QStringLiteral("$B$ND_FMT$E$"),
        QStringLiteral("$B$ND_Gewicht$E$"),
        QStringLiteral("$B$ND_Abmessungen$E$"),
        QStringLiteral("$B$NZ_PROG_2$E$"),
        QStringLiteral("$B$Betriebspunktdaten$E$"),
        QStringLiteral("$B$BP_Info$E$"),
        QStringLiteral("$B$NZ_PRINT_1$E$ Hersteller: $B_TD$HS_Name$E_TD$, $B_TD$HS_City$E_TD$"),
        QStringLiteral("\\qc $B$Motor$E$"),
    };
    // Each family's tender text is its description, the formatted part, then the 18 shared body
    // paragraphs in order; TLS appends nine air-curtain placeholders after them, 27 in all.
    for (const FamilyText& t : kFamilyTexts) {
        const QString prefix = QString::fromUtf8(t.prefix);
        QStringList de = {QString::fromUtf8(t.de)};
        QStringList en = {QString::fromUtf8(t.en)};
        de += body;
        en += body;
        if (prefix == QLatin1String("TLS")) {
            for (const char* p : {"$B$ND_TLS_Spannung$E$", "$B$ND_TLS_Frequenz$E$", "$B$ND_TLS_Leistung$E$",
                                  "$B$ND_TLS_Strom$E$", "$B$ND_TLS_RegAnschluss$E$", "$B$ND_TLS_AnsaugTemp$E$",
                                  "$B$ND_TLS_VorlaufTemp$E$", "$B$ND_TLS_RuecklaufTemp$E$", "$B$ND_TLS_Stufen$E$"}) {
                de << QString::fromUtf8(p);
                en << QString::fromUtf8(p);
            }
        }
        // Both languages get the same body and placeholders; only the first paragraph and the
        // formatted part's wording differ.
        block(f, "TexteA", QStringLiteral("AT_%1").arg(prefix), QStringLiteral("Ausschreibung %1").arg(prefix), "AText",
              formattedRtfDocument(de, true), formattedRtfDocument(en, false), false);
    }
    // A memo over 16 KB.
    QStringList longText;
    int size = 0;
    // Paragraphs are added until their summed length first reaches 20000 characters, counted
    // before escaping; escaping only lengthens the text, since each umlaut becomes four
    // characters.
    for (int i = 1; size < 20000; ++i) {
        const QString p = QStringLiteral("Absatz %1: Das Gehäuse besteht aus verzinktem Stahlblech, die Schaufeln sind "
                                         "strömungsgünstig geformt; Laufrad statisch und dynamisch gewuchtet nach "
                                         "DIN ISO 21940 Gütestufe G 6.3. Übliche Einbaulage beliebig.").arg(i);
        longText << p;
        size += static_cast<int>(p.size());
    }
    // The long memo goes through rtfDocument, so it has no formatted part.
    block(f, "TexteA", QStringLiteral("AT_LANG"), QStringLiteral("Langer Ausschreibungstext"), "AText", rtfDocument(longText),
          rtfDocument({QStringLiteral("Long tender text (German only in full).")}), false);
    // German column empty, English filled; and a row without Version (NULL).
    block(f, "TexteA", QStringLiteral("AT_NUR_EN"), QStringLiteral("Nur englisch"), "AText", QString(),
          rtfDocument({QStringLiteral("English only.")}), false, std::nullopt);
    for (const char* code : kAccessoryCodes) {
        const QString c = QString::fromUtf8(code);
        // One value line per paragraph: a value that is missing removes only its own line.
        const QStringList p = {QStringLiteral("$B_AD$Typ$E_AD$ ($B_AD$KurzTyp$E_AD$)"),
                               QStringLiteral("Art.-Nr. $B_AD$ArtNummer$E_AD$"),
                               QStringLiteral("Abmessungen $B_AD$Breite$E_AD$ x $B_AD$Hoehe$E_AD$ x $B_AD$Tiefe$E_AD$ mm, "
                                              "Gewicht $B_AD$Gewicht$E_AD$ kg")};
        // The same paragraphs fill both language columns.
        block(f, "TexteA", QStringLiteral("AT_ACC_%1").arg(c), QStringLiteral("Zubehör %1").arg(c), "AText", rtfDocument(p),
              rtfDocument(p), true);
    }

    // Pictures of the tender texts, stored out of PicLvl order; in the current table they stand to
    // the right of the text (the preview paints them over it).
    const struct {
        const char* key;
        int level;
        const char* file;
        // h comes before w: {80, 120} is 120 wide and 80 high, the size TenderPictures.cpp draws
        // rke_detail.png at.
        int h, w, shadowSize, shadowOffset, shadowLength, shadowType;
        const char* shadows;
        int top, left;
        const char* legacyPos;
    } pics[] = {
        {"AT_RKE", 3, "rke_detail.png", 80, 120, 0, 0, 0, 0, nullptr, 20, 1160, "10/200"},
        {"AT_RKE", 1, "LNG_rke_schnitt.png", 150, 200, 6, 3, 2, 1, "spBottom spRight", 20, 940, "300/20"},
        {"AT_RKE", 2, "rke_foto.png", 120, 160, 4, 2, 0, 4, "spRight,spBottom,SPTOP", 200, 940, "120/35"},
        {"AT_TLS", 1, "tls_einbau.png", 100, 180, 5, 2, 1, 2, "spLeft spTop", 40, 620, "abc"},
        {"AT_FWE", 1, "fwe_wand.png", 140, 140, 3, 1, 0, 3, "spBottom", 30, 940, "40"},
    };
    // Both inserters stay open together on the same file, so each picture row is written once to
    // the current table and once to the legacy table.
    RowInserter modern(f, schema::table("PicContainer"));
    RowInserter legacy(f, schema::table("PicContainerOld"));
    for (const auto& p : pics) {
        // The columns both tables share are set on each inserter in turn, with a null shadows
        // pointer stored as NULL; then each gets its own position column and inserts.
        for (RowInserter* r : {&modern, &legacy}) {
            r->text("Kennung", p.key)
                .integer("PicLvl", p.level)
                .text("PicFile", p.file)
                .integer("PicHeight", p.h)
                .integer("PicWidth", p.w)
                .integer("ShdwSize", p.shadowSize)
                .integer("ShdwOffset", p.shadowOffset)
                .integer("ShdwLengthOffset", p.shadowLength)
                .integer("ShdwColor", 0)
                .integer("ShdwType", p.shadowType)
                .textOrNull("Shadows", p.shadows ? std::optional<QString>(QString::fromUtf8(p.shadows)) : std::nullopt);
        }
        // The current table stores the position as separate top and left numbers.
        modern.integer("PicTop", p.top).integer("PicLeft", p.left).insert();
        // The legacy table stores the position as one text per row, written as given.
        legacy.text("PicPos_de", p.legacyPos).insert();
    }
}

void writeTextModules(SqliteFile& f)
{
    // The module keys are the placeholders themselves, "$B$…$E$", the same strings the tender-text
    // paragraphs contain.
    RowInserter r(f, schema::table("TextBausteine"));
    // German and its date are always written; English and its date only when en is non-empty, so
    // the TLS step module leaves English NULL.
    auto module = [&](const QString& key, const QString& description, const QString& de, const QString& en) {
        r.text("Kennung", key).text("Beschreibung", description).text("de", de).text("de_Date", kDeDate);
        if (!en.isEmpty())
            r.text("en", en).text("en_Date", kEnDate);
        r.insert();
    };
    module(QStringLiteral("$B$Gehaeuse$E$"), QStringLiteral("Gehäuse"),
           rtfDocument({QStringLiteral("Gehäuse aus verzinktem Stahlblech, pulverbeschichtet.")}),
           rtfDocument({QStringLiteral("Housing of galvanised sheet steel, powder-coated.")}));
    // A module that ends with "\par }" and one shorter than 11 characters.
    module(QStringLiteral("$B$Motor$E$"), QStringLiteral("Motor"),
           QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Segoe UI;}}\\f0\\fs20 Motor wartungsfrei, Kugellager.\\par }"),
           QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Segoe UI;}}\\f0\\fs20 Maintenance-free motor.\\par }"));
    module(QStringLiteral("$B$Kurz$E$"), QStringLiteral("kurz"), QStringLiteral("{\\rtf1 x}"), QStringLiteral("{\\rtf1 y}"));
    // Nominal-data modules with their values.
    const struct {
        const char* key;
        const char* de;
        const char* en;
    } nominal[] = {
        {"Abmessungen", "Abmessungen: $B_TD$ABLänge$E_TD$ x $B_TD$ABBreite$E_TD$ x $B_TD$ABHöhe$E_TD$", "Dimensions: $B_TD$ABLänge$E_TD$ x $B_TD$ABBreite$E_TD$ x $B_TD$ABHöhe$E_TD$"},
        {"Drehzahl", "Nenndrehzahl: $B_TD$ND_Drehzahl$E_TD$", "Rated speed: $B_TD$ND_Drehzahl$E_TD$"},
        {"FMT", "Max. Fördermitteltemperatur: $B_TD$ND_FMT$E_TD$", "Max. medium temperature: $B_TD$ND_FMT$E_TD$"},
        {"Frequenz", "Frequenz: $B_TD$ND_Frequenz$E_TD$", "Frequency: $B_TD$ND_Frequenz$E_TD$"},
        {"Gewicht", "Gewicht: $B_TD$ND_Gewicht$E_TD$", "Weight: $B_TD$ND_Gewicht$E_TD$"},
        {"EffClass", "Effizienzklasse: $B_TD$ND_EffClass$E_TD$", "Efficiency class: $B_TD$ND_EffClass$E_TD$"},
        {"KFaktor", "K-Faktor: $B_TD$ND_KFaktor$E_TD$", "K factor: $B_TD$ND_KFaktor$E_TD$"},
        {"Leistung", "Leistungsaufnahme: $B_TD$ND_Leistung$E_TD$", "Power input: $B_TD$ND_Leistung$E_TD$"},
        {"Schutzart", "Schutzart: $B_TD$ND_IP$E_TD$", "Protection: $B_TD$ND_IP$E_TD$"},
        {"Spannung", "Spannung: $B_TD$ND_Spannung$E_TD$", "Voltage: $B_TD$ND_Spannung$E_TD$"},
        {"Strom", "Stromaufnahme: $B_TD$ND_Strom$E_TD$", "Current: $B_TD$ND_Strom$E_TD$"},
        {"TLS_AnsaugTemp", "Ansaugtemperatur: $B_TD$TLS_AnsaugTemp$E_TD$", "Inlet temperature: $B_TD$TLS_AnsaugTemp$E_TD$"},
        {"TLS_Frequenz", "Frequenz: $B_TD$TLS_Frequenz$E_TD$", "Frequency: $B_TD$TLS_Frequenz$E_TD$"},
        {"TLS_Leistung", "Ventilatorleistung: $B_TD$TLS_Leistung$E_TD$", "Fan power: $B_TD$TLS_Leistung$E_TD$"},
        {"TLS_RegAnschluss", "Anschluss Heizregister: $B_TD$TLS_Anschluss$E_TD$", "Heating coil connection: $B_TD$TLS_Anschluss$E_TD$"},
        {"TLS_RuecklaufTemp", "Rücklauf: $B_TD$TLS_Ruecklauf$E_TD$", "Return: $B_TD$TLS_Ruecklauf$E_TD$"},
        {"TLS_Spannung", "Spannung: $B_TD$TLS_Spannung$E_TD$", "Voltage: $B_TD$TLS_Spannung$E_TD$"},
        {"TLS_Strom", "Strom: $B_TD$TLS_Strom$E_TD$", "Current: $B_TD$TLS_Strom$E_TD$"},
        {"TLS_VorlaufTemp", "Vorlauf: $B_TD$TLS_Vorlauf$E_TD$", "Flow: $B_TD$TLS_Vorlauf$E_TD$"},
    };
    // Keys are built as $B$ND_<key>$E$: "Spannung" becomes "$B$ND_Spannung$E$", and "TLS_Spannung"
    // becomes "$B$ND_TLS_Spannung$E$", the placeholder writeTenderTexts appends for TLS; the
    // description is the bare key.
    for (const auto& n : nominal)
        module(QStringLiteral("$B$ND_%1$E$").arg(QString::fromUtf8(n.key)), QString::fromUtf8(n.key),
               rtfDocument({QString::fromUtf8(n.de)}), rtfDocument({QString::fromUtf8(n.en)}));
    // The air-curtain steps: the viewer numbers TLS_Step and the other step names per step.
    module(QStringLiteral("$B$ND_TLS_Stufen$E$"), QStringLiteral("Stufen"),
           // The data sets in a paragraph of their own: a data set without value ("-") removes its
           // line, and the step line stays.
           rtfDocument({QStringLiteral("Stufe $B_TD$TLS_Step$E_TD$: $B_TD$TLS_Volstrom$E_TD$, $B_TD$TLS_Schalldruck$E_TD$, "
                                       "Heizleistung $B_TD$TLS_Leistungen$E_TD$"),
                        QStringLiteral("Daten: $B_TD$TLS_DataSet1$E_TD$ / $B_TD$TLS_DataSet2$E_TD$ / $B_TD$TLS_DataSet3$E_TD$")}),
           QString());
    // The operating point's values as a maker writes them, several to a paragraph. A value the
    // engine does not compute for a fan (the shaft power of an AC fan), or any result of a point
    // without one, is left out with the words that name it; the values beside it stay.
    module(QStringLiteral("$B$Betriebspunktdaten$E$"), QStringLiteral("Betriebspunkt"),
           rtfDocument({QStringLiteral("Betriebspunkt: $B_TD$BP_VolStr$E_TD$ bei $B_TD$BP_Druck$E_TD$"),
                        QStringLiteral("Leistung $B_TD$BP_Power$E_TD$ (Welle $B_TD$BP_Wellenleistung$E_TD$), Strom "
                                       "$B_TD$BP_Strom$E_TD$, Drehzahl $B_TD$BP_Drehzahl$E_TD$"),
                        QStringLiteral("$B_TD$BP_SchallTyp$E_TD$: $B_TD$BP_Schall$E_TD$; $B_TD$BP_ControlTitle$E_TD$ "
                                       "$B_TD$BP_Control$E_TD$; Fördermitteltemperatur $B_TD$BP_FMT$E_TD$")}),
           rtfDocument({QStringLiteral("Operating point: $B_TD$BP_VolStr$E_TD$ at $B_TD$BP_Druck$E_TD$")}));
    // Several paragraphs with other alignments.
    module(QStringLiteral("$B$Mehrabsatz$E$"), QStringLiteral("Mehrere Absätze"),
           rtfDocument({QStringLiteral("Linksbündiger Absatz."), QStringLiteral("\\qc Zentrierter Absatz."),
                        QStringLiteral("\\qr Rechtsbündiger Absatz.")}),
           rtfDocument({QStringLiteral("Left paragraph."), QStringLiteral("\\qc Centred paragraph.")}));
}

} // namespace fs::samplegen
