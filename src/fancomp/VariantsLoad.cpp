// Reading the variant list of a fan type: the release-code and motor conditions, the join with
// the motor table, the belt-drive motor choice, the fan-count expansion of fan grids and the
// mapping of one "Varianten" row.
#include "base/WKADOCom.h"
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "fancomp/FanGrid.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/KesvanUnits.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/VariantsRules.h"
#include "platform/core/Tolerance.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPrefixWord = QStringLiteral("PREFIX");

QString withPrefix(QString text, const QString& prefix)
{
    return text.replace(kPrefixWord, prefix, Qt::CaseSensitive);
}

/// Power limits of the belt-drive motor choice for the pole numbers A and B: per pole number the
/// second-smallest power above BDPower in the (descending) row order, the smallest when there is
/// only one.
struct BeltLimits {
    int polesA = 0, polesB = 0;
    double limitA = 0.0, limitB = 0.0;
};

BeltLimits beltLimits(TWKADOQuery& q, const TVariantLoadContext& Ctx)
{
    BeltLimits b;
    if (Ctx.Frequenz.contains(QLatin1Char('5'))) {
        b.polesA = MotorPolesForSpeed(50, Ctx.BDSpeed);
        b.polesB = MotorPolesAboveSpeed(50, Ctx.BDSpeed);
    }
    if (Ctx.Frequenz.contains(QLatin1Char('6'))) {
        b.polesA = MotorPolesForSpeed(60, Ctx.BDSpeed);
        b.polesB = MotorPolesAboveSpeed(60, Ctx.BDSpeed);
    }
    q.first();
    const double first = q.eof() ? 0.0 : q.AsDouble(QStringLiteral("MotPow"), 0.0);
    double currentA = first, currentB = first;
    for (; !q.eof(); q.next()) {
        const int poles = q.AsInteger(QStringLiteral("MotPol"), 0);
        const double power = q.AsDouble(QStringLiteral("MotPow"), 0.0);
        if (!(power > Ctx.BDPower))
            continue;
        if (poles == b.polesA && !fs::exactlyEqual(power, currentA)) {
            b.limitA = currentA;
            currentA = power;
        }
        if (poles == b.polesB && !fs::exactlyEqual(power, currentB)) {
            b.limitB = currentB;
            currentB = power;
        }
    }
    if (fs::exactlyEqual(b.limitA, 0.0))
        b.limitA = currentA;
    if (fs::exactlyEqual(b.limitB, 0.0))
        b.limitB = currentB;
    q.first();
    return b;
}

} // namespace

TVariantLoadContext TVarianten::Context() const
{
    TVariantLoadContext c;
    if (!fParent)
        return c;
    const TKesvan& k = *fParent;
    c.ADOCom = k.MyADOCom();
    c.ArtQuery = k.ArtQuery;
    c.vTyp = k.vTyp();
    c.Frequenz = k.Frequenz();
    c.MotorID = k.MotorID();
    c.MotorTyp = k.MotorTyp();
    c.ActiveCode = k.ActiveCode();
    c.Riementrieb = k.Riementrieb();
    c.BDSpeed = k.BDSpeed();
    c.BDPower = k.BDPower();
    c.MotSize = k.MotSize();
    c.MotPoles = k.MotPoles();
    c.MotBauform = k.MotBauform();
    c.MotProt = k.MotProt();
    c.MotPower = k.MotPower();
    c.maxFanCount = k.maxFanCount();
    c.FanCount = k.FanCount();
    c.DataPrefix = k.DataPrefix();
    c.GeoSystem = k.GeoSystem();
    c.PowerSystem = k.PowerSystem();
    c.LoadOptions = k.LoadOptions();
    c.GlobaleND = k.GlobaleND();
    c.GCC = k.GCC();
    c.Discount = k.Discount();
    c.Raster = k.Raster();
    c.ForCheck = k.LoadingForCheck();
    c.Kept = k.KeptTables();
    TFGKitInput& g = c.Grid;
    g.FreeWidth = LengthToMM(k.GeoSystem(), k.FreeWidth());
    g.FreeHeight = LengthToMM(k.GeoSystem(), k.FreeHeight());
    g.minWidth = LengthToMM(k.GeoSystem(), k.minWidth());
    g.minHeight = LengthToMM(k.GeoSystem(), k.minHeight());
    g.useTopRail = k.useTopRail();
    g.useBottomRail = k.useBottomRail();
    g.MainCat = k.MainCat();
    g.SubCat = k.SubCat();
    g.SerieID = k.SerieID();
    g.vTyp = k.vTyp();
    g.MotorID = k.MotorID();
    g.RHoriCount = RasterHoriCount(k.Raster());
    g.RVertCount = RasterVertCount(k.Raster());
    return c;
}

bool TVarianten::LoadFromDB()
{
    return LoadFromDB(Context());
}

bool TVarianten::LoadFromDB(const TVariantLoadContext& Ctx)
{
    ClearData();
    if (Ctx.Riementrieb && (fs::exactlyEqual(Ctx.BDSpeed, 0.0) || fs::exactlyEqual(Ctx.BDPower, 0.0)))
        return true;
    if (!Ctx.ADOCom)
        return true;
    // The variants' queries read on after the load: the connection stays open.
    const TWKConnScope conn(*Ctx.ADOCom, TWKConnScope::LeaveOpen);
    if (!conn.IsOpen())
        return true;
    bindQueries(Ctx.ADOCom);
    const QString provider = VarQuery->connection()->provider();

    bool polesNumber = false;
    const int wantedPoles = Ctx.MotPoles.toInt(&polesNumber);
    const int wanted = polesNumber ? wantedPoles : -1;

    QString condition = QStringLiteral(" WHERE ");
    if (Ctx.ADOCom->FieldExists(QStringLiteral("Varianten"), QStringLiteral("Var_FreigabeCodes"))) {
        const std::optional<QString> release
            = ReleaseCodeFilter(Ctx.ActiveCode, provider, QStringLiteral("Var_FreigabeCodes"));
        if (!release)
            return false;
        condition += *release;
    }
    // The keys are bound values, so that the statement text stays the same from type to type.
    condition += QStringLiteral("vtyp=? AND Frequenz=?");
    QVariantList values{Ctx.vTyp, Ctx.Frequenz};
    QString head = QStringLiteral("SELECT * FROM Varianten");
    QString order = QStringLiteral(" ORDER By Pos");
    bool joined = false;
    if (Ctx.IsIEC()) {
        condition += QStringLiteral(" AND MotHst=?");
        values.append(Ctx.MotorID);
        if (!Ctx.MotSize.isEmpty()) {
            condition += QStringLiteral(" AND MotBG=?");
            values.append(Ctx.MotSize);
        }
        if (!Ctx.MotPoles.isEmpty()) {
            condition += QStringLiteral(" AND MotPol=?");
            values.append(Ctx.MotPoles);
        }
        if (!Ctx.MotBauform.isEmpty()) {
            condition += QStringLiteral(" AND MotBF=?");
            values.append(Ctx.MotBauform);
        }
        if (Ctx.MotPower > 0.0)
            condition += QStringLiteral(" AND MotPow=") + FloatToDotStr(Ctx.MotPower);
        // Motor makers 100 to 109 keep the plain statement; the others are joined with their motors.
        if (Ctx.MotorID < 100 || Ctx.MotorID > 109) {
            const qsizetype f = condition.indexOf(QStringLiteral("Frequenz="), 0, Qt::CaseInsensitive);
            if (f >= 0)
                condition.insert(f, QStringLiteral("Varianten."));
            head = QStringLiteral("SELECT ")
                + BuildSelectFieldList(Ctx.ADOCom->ADOConnection(), QStringLiteral("Varianten,MOTOR"))
                + QStringLiteral(" FROM Varianten INNER JOIN MOTOR ON (Varianten.MotFreq = MOTOR.Frequenz) AND "
                                 "(Varianten.MotPol = MOTOR.Polzahl) AND (Varianten.MotPow = MOTOR.NennLeistung) AND "
                                 "(Varianten.MotBG = MOTOR.Baugroesse) AND (Varianten.MotBF = MOTOR.Bauform) AND "
                                 "(Varianten.MotHst = MOTOR.Herst_Kennung)");
            order = QStringLiteral(" ORDER By MotPow DESC");
            joined = true;
        }
    }

    const bool beltChoice = Ctx.Riementrieb && Ctx.BDSpeed > 0.0 && Ctx.BDPower > 0.0;
    TWKADOQuery& q = *VarQuery;
    q.close();
    // The variants are read once, front to back, each on its own row; the belt-drive motor choice
    // walks the rows twice.
    std::optional<ReadOnceQuery> once;
    if (!beltChoice)
        once.emplace(q);
    q.setSql(head + condition + order);
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.Open();
    // The query has no holder: a statement that fails (a table or column missing) leaves it
    // closed, which reads as no variants.
    if (!q.isOpen())
        return true;

    const bool beltFirstOnly = Ctx.Riementrieb && !beltChoice;
    const BeltLimits belt = beltChoice ? beltLimits(q, Ctx) : BeltLimits();
    const bool expand = Ctx.maxFanCount >= 1 && !Ctx.Riementrieb;

    for (q.first(); !q.eof(); q.next()) {
        if (beltChoice) {
            const int poles = q.AsInteger(QStringLiteral("MotPol"), 0);
            const double power = q.AsDouble(QStringLiteral("MotPow"), 0.0);
            if (Ctx.BDPower > power || (poles == belt.polesA && power > belt.limitA)
                || (poles == belt.polesB && power > belt.limitB) || (poles != belt.polesA && poles != belt.polesB)
                || (wanted != -1 && wanted != poles))
                continue;
        } else if (beltFirstOnly && Count() > 0) {
            break;
        }
        if (!expand) {
            readVariant(Ctx, joined, Ctx.FanCount, true);
            continue;
        }
        // A fan grid with a fixed fan count: maxFanCount variants, N fans down to 1.
        TVariante* before = readVariant(Ctx, joined, Ctx.maxFanCount, false);
        const bool motInArtNo = q.AsBoolean(QStringLiteral("MotInArtNo"), false);
        for (int n = Ctx.maxFanCount - 1; n >= 1; --n) {
            TVariante* copy = AddItem();
            copy->Assign(*before);
            copy->FanCount = n;
            copy->fND_DB = Ctx.GlobaleND;
            if (Ctx.IsIEC()) {
                copy->MotInArtNo = motInArtNo;
                LoadMotorDaten(*copy, before->fMotordaten, Ctx);
            }
            copy->CalcFanCountData();
            rateAndReadAirCurtain(*copy, Ctx);
            before = copy;
        }
    }
    q.close();
    return true;
}

TVariante* TVarianten::readVariant(const TVariantLoadContext& Ctx, bool joined, int fanCount, bool oneVariant)
{
    TWKADOQuery& q = *VarQuery;
    const auto text = [&q](const QString& field) { return q.AsString(field, QString()); };
    const auto real = [&q](const QString& field) { return q.AsDouble(field, 0.0); };

    TVariante* v = AddItem();
    const int index = Count() - 1;
    v->FanCount = fanCount;
    v->ArtNr = text(u"Artikel_Nr"_s);
    v->maxOrderCount = 3;
    TWKADOQuery* art = Ctx.ArtQuery;
    if (art && !v->ArtNr.isEmpty() && art->locate(QStringLiteral("Artikelnummer"), v->ArtNr)) {
        v->maxOrderCount = art->AsInteger(QStringLiteral("maxOrderCount"), 0);
        v->KdArtNr = art->AsString(QStringLiteral("KdArtNr"), QString());
        v->Preis = Ctx.GCC.isEmpty() ? 0.0 : art->AsDouble(Ctx.GCC, 0.0);
    }
    v->Position = q.AsInteger(QStringLiteral("Pos"), 0);
    v->LangID = CatalogueLangID(text(u"LangID"_s));
    v->Bezeichnung = text(u"Bezeichnung"_s);
    v->DrawingFile = withPrefix(text(u"DrawingFile"_s), Ctx.DataPrefix);
    v->StepFile = text(u"StepFile"_s);
    v->DXFFile = text(u"DXFFile"_s);
    v->IFCFile = text(u"IFCFile"_s);
    v->IFC_ID = text(u"IFC_ID"_s);
    v->CatPicture = text(u"CatPicture"_s);
    v->SchaltBild = text(u"Schaltbild"_s);
    v->AText = text(u"AText"_s);
    v->FestSpgTyp = q.AsInteger(QStringLiteral("FestSpg"), 0);
    v->FanWeightDB = real(joined ? u"Varianten.Gewicht"_s : u"Gewicht"_s);
    v->AccBasic = withPrefix(text(u"AccID_Basic"_s), Ctx.DataPrefix);
    v->AccAdd = withPrefix(text(u"AccID_Add"_s), Ctx.DataPrefix);
    v->VentID = withPrefix(text(u"Ventilatoren"_s), Ctx.DataPrefix);
    v->TLSType = text(u"TLSType"_s);
    LoadVariantAddFiles(*v, text(u"ZusatzDL_V"_s), Ctx);
    const double laenge = real(u"Laenge"_s), breite = real(u"Breite"_s), hoehe = real(u"Hoehe"_s);
    const bool inch = Ctx.GeoSystem == gsinch;
    v->Laenge = inch ? MMToInch(3, laenge) : laenge;
    v->Breite = inch ? MMToInch(3, breite) : breite;
    v->Hoehe = inch ? MMToInch(3, hoehe) : hoehe;
    LoadLinkedData(*v, q.AsInteger(QStringLiteral("LinkedID"), 0), Ctx);
    v->fND_DB = Ctx.GlobaleND;
    if (Ctx.IsIEC()) {
        v->MotInArtNo = q.AsBoolean(QStringLiteral("MotInArtNo"), false);
        LoadMotorDaten(*v, Ctx);
        if (oneVariant)
            v->fMotordaten.PwrSystem = Ctx.PowerSystem;
        const TMotorDaten& m = v->fMotordaten;
        const bool motorWanted = m.Baugroesse == Ctx.MotSize && m.Polzahl == Ctx.MotPoles && m.Bauform == Ctx.MotBauform
            && fs::exactlyEqual(m.PNenn, Ctx.MotPower) && (m.MotSchutz == Ctx.MotProt || Ctx.MotProt.isEmpty());
        // The variant of the wanted motor is selected at once (which reads its per-variant data).
        if (motorWanted && fParent)
            fParent->SetVarIndex(index);
    }
    v->CalcFanCountData();
    rateAndReadAirCurtain(*v, Ctx);
    return v;
}

void TVarianten::rateAndReadAirCurtain(TVariante& v, const TVariantLoadContext& Ctx)
{
    // Both need the component: the ErP curve is built on its dimensionless data and units.
    if (!fParent)
        return;
    // A load for the check leaves the rating to CheckFans, which rates every variant it makes a
    // hit of on the curves of that variant; a rating here would be overwritten unread.
    if (!Ctx.ForCheck)
        v.CalcNominalErP(*fParent);
    fParent->LoadTLSData(*ADOTemp, Ctx.LoadOptions == loVariants, v);
}
