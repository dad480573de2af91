// Per-variant loaders read while the variant list is loaded: the variant's IEC motor, its linked
// drawing with the drawing texts, and its additional files.
#include "base/WKADOCom.h"
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/KeptTables.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/KesvanVariants.h"
#include "platform/core/FloatText.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound, in percent, for an article's maximum discount; it is also the default for
// max_Rabatt when no article row is found.
constexpr double kMaxDiscount = 100.0; // percent

/// Efficiency of the motor at its rated power from its own polynomial factors in log10(P / kW);
/// 0 when the power is 0 or less or the polynomial gives no finite value.
double ownMotorEfficiency(const TMotorDaten& m, TPowerSystem PowerSystem)
{
    // In the HP power system PNenn is divided by kHPPerKW, so the polynomial always sees the power
    // in kW.
    const double kW = PowerSystem == puHP ? m.PNenn / kHPPerKW : m.PNenn;
    // The negated test also returns 0 for a NaN power, which a plain kW <= 0.0 would let through.
    if (!(kW > 0.0))
        return 0.0;
    const double x = std::log10(kW);
    // Horner form of A·x⁴ + B·x³ + C·x² + D·x + E; for example, 10 kW gives x = 1, so eta = A + B
    // + C + D + E.
    const double eta = (((m.factA * x + m.factB) * x + m.factC) * x + m.factD) * x + m.factE;
    return std::isfinite(eta) ? eta : 0.0;
}

/// The nominal data of one fan follow the motor.
void nominalFromMotor(TVariante& v)
{
    // The motor's rated values fill the first nominal set, and the frequency is stored as text
    // through floatToStr.
    const TMotorDaten& m = v.fMotordaten;
    TNominalData& nd = v.fND_DB;
    nd.U = m.U;
    nd.f = fs::floatToStr(m.f);
    nd.IP = m.IP;
    nd.N1 = m.NNenn;
    nd.I1 = m.INenn;
    nd.P1 = m.PNenn;
    // The second nominal set is zeroed, so values from a motor loaded earlier into this variant
    // cannot remain.
    nd.N2 = nd.I2 = nd.P2 = 0.0;
}

QString singleQuoted(QString text)
{
    // Each embedded quote is doubled before the text is wrapped in quotes, so AB'C becomes
    // 'AB''C'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

TKeptTables::THeatFactors TVarianten::heatFactors(const QString& HtID, TKeptTables* Kept)
{
    // The lambda queries Motor_HtDef only when KeptOrRead does not take the factors from Kept's
    // motorHeat table; if no row is found, found stays false and A to E stay 0.
    return KeptOrRead(Kept ? &Kept->motorHeat : nullptr, HtID, [&] {
        TKeptTables::THeatFactors heat;
        TWKADOQuery& t = *ADOTemp;
        // ADOTemp is shared by every loader here, so it is closed before its SQL is replaced and
        // again after reading.
        t.close();
        t.setSql(QStringLiteral("SELECT * FROM Motor_HtDef WHERE HtID=") + t.QuotedStr(HtID));
        t.Open();
        if (!t.eof()) {
            heat.found = true;
            heat.A = t.AsDouble(QStringLiteral("A"), 0.0);
            heat.B = t.AsDouble(QStringLiteral("B"), 0.0);
            heat.C = t.AsDouble(QStringLiteral("C"), 0.0);
            heat.D = t.AsDouble(QStringLiteral("D"), 0.0);
            heat.E = t.AsDouble(QStringLiteral("E"), 0.0);
        }
        t.close();
        return heat;
    });
}

TKeptTables::TMotorDoc TVarianten::motorDoc(const QString& ArtNr, TKeptTables* Kept)
{
    return KeptOrRead(Kept ? &Kept->motorDocs : nullptr, ArtNr, [&] {
        TKeptTables::TMotorDoc doc;
        TWKADOQuery& t = *ADOTemp;
        t.close();
        t.setSql(QStringLiteral("SELECT * FROM ZubDoku WHERE ArtNo=") + singleQuoted(ArtNr));
        t.Open();
        // If no ZubDoku row is found, found stays false, and the caller then leaves the motor's
        // drawing and document fields as they are.
        if (!t.eof()) {
            doc.found = true;
            doc.drawingID = t.AsString(QStringLiteral("ZeichnungsKennung"), QString());
            doc.shortCut = t.AsString(QStringLiteral("KurzBezeichnung"), QString());
            doc.picture = t.AsString(QStringLiteral("Pic_Kennung"), QString());
            doc.pdfFile = t.AsString(QStringLiteral("PDFFile"), QString());
            doc.aText = t.AsString(QStringLiteral("AText_Kennung"), QString());
            doc.kbText = t.AsString(QStringLiteral("KBText_Kennung"), QString());
            doc.width = t.AsDouble(QStringLiteral("Breite"), 0.0);
            doc.height = t.AsDouble(QStringLiteral("Hoehe"), 0.0);
            doc.depth = t.AsDouble(QStringLiteral("Tiefe"), 0.0);
        }
        t.close();
        return doc;
    });
}

// Reads from the current row of VarQuery, so that query must already be positioned on the
// variant's joined row.
void TVarianten::LoadMotorDaten(TVariante& VarItem, const TVariantLoadContext& Ctx)
{
    TWKADOQuery& q = *VarQuery;
    const auto text = [&q](const QString& field) { return q.AsString(field, QString()); };
    const auto real = [&q](const QString& field) { return q.AsDouble(field, 0.0); };
    TMotorDaten& m = VarItem.fMotordaten;
    m.Clear();
    m.Baugroesse = text(u"MotBG"_s);
    m.ID = q.AsInteger(QStringLiteral("MotHst"), 0);
    m.Bauform = text(u"MotBF"_s);
    if (text(u"ArtNr"_s).isEmpty())
        return; // no joined motor row: size, maker and mounting form only

    m.ExMot = q.AsBoolean(QStringLiteral("Ex_Motor"), false);
    m.ArtNr = text(u"ArtNr"_s);
    m.Polzahl = text(u"Polzahl"_s);
    m.U = text(u"Spannung"_s);
    m.f = real(u"MOTOR.Frequenz"_s);
    m.PAusl = real(u"LeistungAusl"_s);
    m.eta = real(u"Wirkungsgrad"_s);
    m.Hersteller = text(u"Hersteller"_s);
    m.ISOKlasse = text(u"ISOKlasse"_s);
    m.IP = text(u"Schutzart"_s);
    m.PNenn = real(u"NennLeistung"_s);
    m.INenn = real(u"NennStrom"_s);
    m.NNenn = real(u"NennDrehzahl"_s);
    m.maxN = real(u"maxN"_s);
    m.SF = real(u"Sicherheit"_s);
    m.Gewicht = real(u"Motor.Gewicht"_s);
    m.DWelle = real(u"Wellendurchmesser"_s);
    m.MotSchutz = text(u"Motorschutz"_s);
    m.etaRT = real(u"ETA_RT"_s);
    m.EffKlasse = text(u"Effizienzklasse"_s);
    m.CalcEta = q.AsBoolean(QStringLiteral("CalcEta"), false);
    m.HtID = text(u"HtDef"_s);

    // These defaults hold when there is no ArtQuery or the article number is not found in it: no
    // price, a 100 percent discount limit, and not discountable.
    m.HK_Preis = 0.0;
    m.max_Rabatt = kMaxDiscount;
    m.Rabattfaehig = false;
    TWKADOQuery* art = Ctx.ArtQuery;
    if (art && art->locate(QStringLiteral("Artikelnummer"), m.ArtNr)) {
        // Ctx.GCC names the price column; an empty name gives price 0, and otherwise the price is
        // rounded to two decimals.
        m.HK_Preis = Ctx.GCC.isEmpty() ? 0.0 : RoundTo2(art->AsDouble(Ctx.GCC, 0.0));
        m.Rabattfaehig = art->AsBoolean(QStringLiteral("Rabattfaehig"), false);
        // The article's limit is clamped to 100, so 120 becomes 100; a missing value reads as 0.
        m.max_Rabatt = std::min(art->AsDouble(QStringLiteral("max_Rabatt"), 0.0), kMaxDiscount);
    }

    // If HtID is empty or has no row, factA to factE keep the values Clear() gave them.
    if (!m.HtID.isEmpty()) {
        const TKeptTables::THeatFactors heat = heatFactors(m.HtID, Ctx.Kept);
        if (heat.found) {
            m.factA = heat.A;
            m.factB = heat.B;
            m.factC = heat.C;
            m.factD = heat.D;
            m.factE = heat.E;
        }
    }
    const TKeptTables::TMotorDoc doc = motorDoc(m.ArtNr, Ctx.Kept);
    if (doc.found) {
        m.Zeichnungs_ID = doc.drawingID;
        m.ShortCut = doc.shortCut;
        // The picture name gets the AccPicFolder prefix only when a document row was found.
        m.PicID = AccPicFolder + doc.picture;
        m.PDFFile = doc.pdfFile;
        m.AText = doc.aText;
        m.KBText = doc.kbText;
        m.Width = doc.width;
        m.Height = doc.height;
        m.Depth = doc.depth;
    }

    // The efficiency of a motor given by its polynomial, from this motor's own factors.
    if (m.CalcEta)
        m.eta = ownMotorEfficiency(m, Ctx.PowerSystem);
    // Runs after every motor field is set, including eta when CalcEta is on.
    CalcMotorMaxFrequency(m);
    // The nominal data are filled last, from the complete motor.
    nominalFromMotor(VarItem);
}

// Uses the given motor instead of a query row; Clear then Assign replaces every motor field.
void TVarianten::LoadMotorDaten(TVariante& VarItem, const TMotorDaten& myMot, const TVariantLoadContext& Ctx)
{
    VarItem.fMotordaten.Clear();
    VarItem.fMotordaten.Assign(myMot);
    nominalFromMotor(VarItem);
    // When Ctx.Riementrieb is false, the control type is set to ctFUFreq, overriding whatever the
    // nominal data had.
    if (!Ctx.Riementrieb)
        VarItem.fND_DB.ControlTyp = ctFUFreq;
}

void TVarianten::LoadLinkedData(TVariante& VarItem, int LinkedID, const TVariantLoadContext& Ctx)
{
    // The loVariants option and a non-positive link id skip both the linked row and the drawing
    // texts.
    if (Ctx.LoadOptions == loVariants || LinkedID <= 0)
        return;
    TWKADOQuery& t = *ADOTemp;
    t.close();
    t.setSql(QStringLiteral("SELECT * FROM Varianten WHERE VarID=") + QString::number(LinkedID));
    t.Open();
    // If the linked row is missing, DrawingFile keeps its value, and LoadDrawingDatas still runs
    // with it.
    if (!t.eof())
        VarItem.DrawingFile = t.AsString(QStringLiteral("DrawingFile"), QString());
    t.close();
    LoadDrawingDatas(VarItem, Ctx);
}

void TVarianten::LoadDrawingDatas(TVariante& VarItem, const TVariantLoadContext& Ctx)
{
    // The test is case-insensitive through toUpper, so "a.png" is skipped too.
    if (Ctx.LoadOptions == loVariants || Ctx.ForCheck || VarItem.DrawingFile.isEmpty()
        || VarItem.DrawingFile.toUpper().contains(QStringLiteral(".PNG")))
        return;
    // The texts of a drawing are read once: a variant with a linked row has them from the list load.
    if (VarItem.DrawDatas.DrawingID == VarItem.DrawingFile)
        return;
    if (!Ctx.ADOCom)
        return;
    // LeaveOpen keeps the connection open after this scope ends; if it cannot be opened, the texts
    // are left unread.
    const TWKConnScope conn(*Ctx.ADOCom, TWKConnScope::LeaveOpen);
    if (!conn.IsOpen())
        return;
    // The queries, including ADOTemp, are bound to Ctx.ADOCom before ADOTemp is used.
    bindQueries(Ctx.ADOCom);
    TDrawDatas& d = VarItem.DrawDatas;
    // DrawingID is set before reading, so a repeat call for the same file returns early even when
    // the drawing has no rows.
    d.List.clear();
    d.DrawingID = VarItem.DrawingFile;
    TWKADOQuery& t = *ADOTemp;
    t.close();
    const ReadOnceQuery once(t);
    t.setSql(QStringLiteral("SELECT * FROM DrawingData WHERE Drawing_ID=") + t.QuotedStr(d.DrawingID));
    t.Open();
    // The picture comes from the first row only; the loop below starts on that same row, so it is
    // also in List.
    if (!t.eof())
        d.Picture = VarItem.DrawingPath + t.AsString(QStringLiteral("Picture"), QString());
    for (; !t.eof(); t.next()) {
        TDrawItem item;
        item.Content = t.AsString(QStringLiteral("Content"), QString());
        item.Orientation = t.AsInteger(QStringLiteral("Orientation"), 0);
        item.FontSize = t.AsInteger(QStringLiteral("FontSize"), 0);
        item.PositionX = t.AsInteger(QStringLiteral("PositionX"), 0);
        item.PositionY = t.AsInteger(QStringLiteral("PositionY"), 0);
        d.List.push_back(item);
    }
    t.close();
}

void TVarianten::LoadVariantAddFiles(TVariante& VarItem, const QString& Key, const TVariantLoadContext& Ctx)
{
    // The list is cleared first, so every early return leaves it empty.
    VarItem.AddFiles.ClearData();
    if (Key.isEmpty() || !Ctx.ADOCom || Ctx.ForCheck)
        return;
    bindQueries(Ctx.ADOCom);
    TWKADOQuery& t = *ADOTemp;
    t.close();
    const ReadOnceQuery once(t);
    // Show_Pos orders the files as they are to be shown.
    t.setSql(QStringLiteral("SELECT * FROM Add_Files WHERE Kennung=") + t.QuotedStr(Key)
        + QStringLiteral(" ORDER BY Show_Pos"));
    t.Open();
    AddFilesFromRows(VarItem.AddFiles, t);
    t.close();
}
