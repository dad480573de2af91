// Prices of the variants: sale price of the variant's article, the sums of its fan articles and
// accessories, prices on request, and reading the prices again in another currency's column.
#include "base/WKNumbers.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"

namespace {

constexpr double kHundredPercent = 100.0;

} // namespace

double TVariante::SalePrice(double Discount) const
{
    return RoundTo2(Preis * (kHundredPercent - Discount) / kHundredPercent);
}

double TVariante::SumListPrice()
{
    fSumListPrice = Fans().SumListPrice() + Accessories().SumListPrice();
    return fSumListPrice;
}

double TVariante::SumPrice()
{
    fSumPrice = Fans().SumPrice() + Accessories().SumPrice();
    return fSumPrice;
}

bool TVariante::AnyOnRequest(bool IncAlternatives)
{
    if (SumPrice() < 0.0) {
        const TAccessory* fan = SelFan();
        if (!fan || !fan->Alternative || IncAlternatives)
            return true;
    }
    return Fans().AnyOnRequest(IncAlternatives) || Accessories().AnyOnRequest(IncAlternatives);
}

void TVarianten::ReloadPrices()
{
    const QString column = fParent ? fParent->GCC() : QString();
    TWKADOQuery* articles = fParent ? fParent->ArtQuery : nullptr;
    for (int i = 0; i < Count(); ++i) {
        TVariante* v = GetItem(i);
        v->Fans().SetDBWaehrung(column);
        v->Accessories().SetDBWaehrung(column);
        const QString& motor = v->fMotordaten.ArtNr;
        if (!motor.isEmpty() && articles && articles->isOpen()
            && articles->locate(QStringLiteral("Artikelnummer"), motor))
            v->fMotordaten.HK_Preis = column.isEmpty() ? 0.0 : articles->AsDouble(column, 0.0);
        v->fCalculated = false;
    }
}
