// Per-variant loaders read at a variant's first selection: its accessories with the fan-grid
// kits and its fan articles; and the completion of a custom-motor variant.
#include "base/WKADOCom.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"

namespace {

/// Price settings of a variant's article list (prices read 0 while the price column is empty).
void priceSettings(TAccessoryList& list, const TVariantLoadContext& Ctx)
{
    // Prices are turned on, with the discount and price column taken from the context.
    list.SetPreiseAnzeigen(true);
    list.SetDiscount(Ctx.Discount);
    list.SetDBWaehrung(Ctx.GCC);
}

/// The designation of the motor accessory: maker, frame size and poles ("Motorenwerk A 80-4").
QString motorDesignation(const TMotorDaten& m)
{
    return m.Hersteller + QLatin1Char(' ') + m.Baugroesse + QLatin1Char('-') + m.Polzahl;
}

void makeMotorAccessory(TAccessory& a, const TVariante& v)
{
    // The motor line counts one motor per fan (FanCount), and it is marked included when the fan's
    // article number contains the motor.
    a.AccType = QStringLiteral("MUSTFANCOUNT");
    a.ArtType = atMot;
    a.LangID = QStringLiteral("IEC Motor");
    a.Bezeichnung = motorDesignation(v.fMotordaten);
    a.SetAnzahl(v.FanCount);
    a.AccIncluded = v.MotInArtNo;
}

} // namespace

void TVarianten::LoadAccessorie(TVariante& VarItem, const TVariantLoadContext& Ctx)
{
    TAccessoryList& acc = *VarItem.fAccessories;
    // Cleared first, so with loVariants the variant ends up with no accessories at all.
    acc.ClearData();
    if (Ctx.LoadOptions == loVariants)
        return;
    // The connection is replaced only when it differs; if Ctx.ADOCom is null, the list keeps its
    // own connection.
    if (Ctx.ADOCom && acc.ADOCom() != Ctx.ADOCom)
        acc.SetADOCom(Ctx.ADOCom);
    priceSettings(acc, Ctx);

    const TMotorDaten& m = VarItem.fMotordaten;
    // A motor line needs both a frame size and an article number, and it is added only when
    // LoadSingleAcc returns an item.
    if (!m.Baugroesse.isEmpty() && !m.ArtNr.isEmpty())
        if (TAccessory* motor = acc.LoadSingleAcc(m.ArtNr))
            makeMotorAccessory(*motor, VarItem);

    CalcFGSeriesKit(VarItem, Ctx);

    if (VarItem.AccBasic.isEmpty() && VarItem.AccAdd.isEmpty())
        return;
    // Keys run from most to least specific. For example, AccBasic B, AccAdd A, raster R and 4 fans
    // give B_R, A_R, B_4, A_4, B, A.
    QStringList keys;
    const auto addKeys = [&](const QString& suffix) {
        for (const QString& base : { VarItem.AccBasic, VarItem.AccAdd })
            if (!base.isEmpty())
                keys.append(base + suffix);
    };
    if (!Ctx.Raster.isEmpty())
        addKeys(QLatin1Char('_') + Ctx.Raster);
    addKeys(QLatin1Char('_') + QString::number(VarItem.FanCount));
    addKeys(QString());
    acc.LoadFromDB(keys);

    // The kits are computed on the first accessory of each type found by LoadFromDB; the pointer
    // may be null when none was loaded.
    CalcFGRailKit(acc.FindByAccType(QStringLiteral("FG_RailKit"), 0), Ctx);
    CalcFGTopKit(acc.FindByAccType(QStringLiteral("FG_TopKit"), 0), Ctx);
    CalcFGSideKit(acc.FindByAccType(QStringLiteral("FG_SideKit"), 0), Ctx);
}

void TVarianten::LoadFans(TVariante& VarItem, const TVariantLoadContext& Ctx)
{
    TAccessoryList& fans = *VarItem.fFans;
    fans.ClearData();
    if (Ctx.LoadOptions == loVariants)
        return;
    if (Ctx.ADOCom && fans.ADOCom() != Ctx.ADOCom)
        fans.SetADOCom(Ctx.ADOCom);
    // VentID selects a fan list; without it, only the variant's own article is loaded, and with
    // neither the list stays empty.
    if (!VarItem.VentID.isEmpty()) {
        priceSettings(fans, Ctx);
        if (fans.LoadVentiList(VarItem.VentID) == -1) {
            // No row marked standard: the fan article of the variant's own number is the standard.
            for (int i = 0; i < fans.Count(); ++i)
                fans.GetItem(i)->Standard = fans.GetItem(i)->ArtNo == VarItem.ArtNr;
        }
    } else if (!VarItem.ArtNr.isEmpty()) {
        priceSettings(fans, Ctx);
        fans.LoadSingleFan(VarItem.ArtNr);
    }
    // Only standard fans get the variant's fan count; other articles keep the count they were
    // loaded with.
    for (int i = 0; i < fans.Count(); ++i)
        if (fans.GetItem(i)->Standard)
            fans.GetItem(i)->SetAnzahl(VarItem.FanCount);
}

void TVarianten::CalcFGSeriesKit(TVariante& VarItem, const TVariantLoadContext& Ctx)
{
    // Each kit wrapper does nothing when the context has no connection.
    if (Ctx.ADOCom)
        ::CalcFGSeriesKit(*Ctx.ADOCom, Ctx.Grid, *VarItem.fAccessories);
}

void TVarianten::CalcFGRailKit(TAccessory* Acc, const TVariantLoadContext& Ctx)
{
    if (Ctx.ADOCom)
        ::CalcFGRailKit(*Ctx.ADOCom, Ctx.Grid, Acc);
}

void TVarianten::CalcFGTopKit(TAccessory* Acc, const TVariantLoadContext& Ctx)
{
    if (Ctx.ADOCom)
        ::CalcFGTopKit(*Ctx.ADOCom, Ctx.Grid, Acc);
}

void TVarianten::CalcFGSideKit(TAccessory* Acc, const TVariantLoadContext& Ctx)
{
    if (Ctx.ADOCom)
        ::CalcFGSideKit(*Ctx.ADOCom, Ctx.Grid, Acc);
}

bool TVarianten::LoadCMVar(TVariante& CMVar)
{
    const TVariantLoadContext ctx = Context();
    // Starts from the global nominal data, then overwrites the motor values the same way
    // nominalFromMotor does.
    CMVar.FanCount = ctx.FanCount;
    CMVar.fND_DB = ctx.GlobaleND;
    CMVar.unloaded = false;
    const TMotorDaten& cm = CMVar.fMotordaten;
    CMVar.fND_DB.U = cm.U;
    CMVar.fND_DB.f = fs::floatToStr(cm.f);
    CMVar.fND_DB.IP = cm.IP;
    CMVar.fND_DB.N1 = cm.NNenn;
    CMVar.fND_DB.I1 = cm.INenn;
    CMVar.fND_DB.P1 = cm.PNenn;
    CMVar.fND_DB.N2 = CMVar.fND_DB.I2 = CMVar.fND_DB.P2 = 0.0;

    bool found = false;
    // The first catalogue variant that is not a custom motor and matches Ex flag, frame size and
    // exact frequency supplies the designation, article, price and weight; found ends the loop.
    for (int i = 0; i < Count() && !found; ++i) {
        const TVariante* v = GetItem(i);
        const TMotorDaten& vm = v->fMotordaten;
        // Frequencies must be exactly equal, so 50 and 50.0000001 do not match.
        if (v->CustomMotor || vm.ExMot != cm.ExMot || vm.Baugroesse != cm.Baugroesse || !fs::exactlyEqual(vm.f, cm.f))
            continue;
        CMVar.LangID = v->LangID;
        CMVar.Bezeichnung = v->Bezeichnung;
        CMVar.ArtNr = v->ArtNr;
        CMVar.Preis = v->Preis;
        CMVar.FanWeightDB = v->FanWeightDB;
        CMVar.CalcFanCountData();
        if (fParent)
            CMVar.CalcNominalErP(*fParent);
        found = true;
    }
    // Accessories load even when no variant matched; the function then still returns false.
    LoadAccessorie(CMVar, ctx);
    // The custom motor is added only if LoadAccessorie did not already list its article, and it is
    // priced at its own HK_Preis.
    if (!cm.ArtNr.isEmpty() && !CMVar.fAccessories->FindByArtNo(cm.ArtNr)) {
        TAccessory* motor = CMVar.fAccessories->AddItem();
        motor->ArtNo = cm.ArtNr;
        makeMotorAccessory(*motor, CMVar);
        motor->SetMyPrice(cm.HK_Preis);
    }
    return found;
}
