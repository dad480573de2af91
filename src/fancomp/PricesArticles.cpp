// Prices of the article lists: unit prices, totals and discounted totals of one article, the sums
// of a list, prices on request, and reading the prices of a currency's column.
#include "base/WKADOCom.h"
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Prices.h"
#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"

#include <algorithm>

// ---- TAccessory ---------------------------------------------------------------------------------

double TAccessory::Price() const
{
    double p = fPrice;
    // The guard on fAnzahl keeps the division below from dividing by zero; with no quantity the
    // article's own price is used. For example, sltAddList with fAnzahl 2, fPrice 50 and a
    // sub-list sum of 30 gives (100 + 30) / 2 = 65 per unit.
    if (SubAccessories && fAnzahl > 0.0) {
        if (SubListType == sltList)
            p = SubAccessories->SumListPrice();
        else if (SubListType == sltAddList)
            // The total without its factor: the factor is applied once, below.
            p = (fAnzahl * fPrice + SubAccessories->SumListPrice()) / fAnzahl;
    }
    return p * PriceFact;
}

double TAccessory::SumPrice() const
{
    // With a sub-list of another type the article contributes 0.
    if (!SubAccessories || SubListType == sltList || SubListType == sltSingle)
        return fAnzahl * Price();
    // The same total as fAnzahl × Price() when fAnzahl > 0: 2 × 50 + 30 = 130, times PriceFact.
    // With fAnzahl 0 it still yields the sub-list's sum.
    if (SubListType == sltAddList)
        return (fAnzahl * fPrice + SubAccessories->SumListPrice()) * PriceFact;
    return 0.0;
}

double TAccessory::SalePrice(double Discount) const
{
    return ApplyDiscount(Discount, Price(), Rabattfaehig, max_Rabatt);
}

// Applies the rule to fPrice alone, without the sub-list and PriceFact.
double TAccessory::GetMySalePrice(double Discount) const
{
    return ApplyDiscount(Discount, fPrice, Rabattfaehig, max_Rabatt);
}

double TAccessory::GetSumSalePrice(double Discount) const
{
    if (!SubAccessories || SubListType == sltList || SubListType == sltSingle)
        return ApplyDiscount(Discount, fAnzahl * Price(), Rabattfaehig, max_Rabatt);
    // The sub-list part is its own sale sum, already discounted with the sub-list's discount,
    // scaled by PriceFact. The article's own part gets this article's rule.
    if (SubListType == sltAddList)
        return SubAccessories->SumPrice() * PriceFact
            + ApplyDiscount(Discount, fAnzahl * fPrice, Rabattfaehig, max_Rabatt);
    return 0.0;
}

QString TAccessory::DiscountRange() const
{
    if (!SubAccessories)
        return QString();
    // The range runs from the smallest item limit up to the list's discount. For example, discount
    // 15 with limits 10 and 20 gives "10-15". When every limit is at least 15, or the sub-list is
    // empty, it gives "15".
    const double d = SubAccessories->Discount();
    double m = d;
    for (int i = 0; i < SubAccessories->Count(); ++i)
        m = std::min(m, SubAccessories->GetItem(i)->max_Rabatt);
    if (fs::exactlyEqual(m, d))
        return fs::floatToStr(m);
    return fs::floatToStr(m) + u'-' + fs::floatToStr(d);
}

// ---- TAccessoryList -------------------------------------------------------------------------------

void TAccessoryList::SetDBWaehrung(const QString& Value)
{
    // The column is stored even when prices are not reloaded. While prices are hidden or the list
    // is empty, sub-lists are not visited either.
    fDBWaehrung = Value;
    if (!fShowPrice || fItems.empty())
        return;
    if (fADOCom) {
        TWKConnScope conn(*fADOCom);
        if (conn.IsOpen()) {
            ClosingQuery closing(*ADOTemp);
            ADOTemp->setSql(QStringLiteral("SELECT * FROM Artikel Order by Artikelnummer"));
            ADOTemp->Open();
            // Articles with an empty number, or not found in the table, keep their previous price.
            // An empty column name sets 0.
            for (const auto& acc : fItems)
                if (!acc->ArtNo.isEmpty() && ADOTemp->locate(QStringLiteral("Artikelnummer"), acc->ArtNo))
                    acc->fPrice = Value.isEmpty() ? 0.0 : RoundTo2(ADOTemp->AsDouble(Value, 0.0));
        }
    }
    // Sub-lists are switched even when this list has no connection or it did not open.
    for (const auto& acc : fItems)
        if (acc->SubAccessories)
            acc->SubAccessories->SetDBWaehrung(Value);
}

void TAccessoryList::SetPreiseAnzeigen(bool Value)
{
    // Sub-lists are updated only on a real change, and before the list's own flag.
    if (Value == fShowPrice)
        return;
    for (const auto& acc : fItems)
        if (acc->SubAccessories)
            acc->SubAccessories->SetPreiseAnzeigen(Value);
    fShowPrice = Value;
}

void TAccessoryList::SetDiscount(double Value)
{
    if (fs::exactlyEqual(Value, fDiscount))
        return;
    for (const auto& acc : fItems)
        if (acc->SubAccessories)
            acc->SubAccessories->SetDiscount(Value);
    fDiscount = Value;
}

double TAccessoryList::SumListPrice() const
{
    if (!fShowPrice)
        return 0.0;
    double sum = 0.0;
    // Each item total is rounded before adding, so the sum equals the sum of the rounded line
    // totals. Alternatives, included items, zero or on-request prices and non-positive quantities
    // are left out.
    for (const auto& acc : fItems)
        if (!acc->Alternative && !acc->AccIncluded && acc->Price() > 0.0 && acc->fAnzahl > 0.0)
            sum += RoundTo2(acc->SumPrice());
    return sum;
}

double TAccessoryList::SumPrice() const
{
    if (!fShowPrice)
        return 0.0;
    double sum = 0.0;
    for (const auto& acc : fItems)
        if (!acc->Alternative && !acc->AccIncluded && acc->Price() > 0.0 && acc->fAnzahl > 0.0)
            sum += RoundTo2(acc->GetSumSalePrice(fDiscount));
    return sum;
}

bool TAccessoryList::AnyOnRequest(bool IncAlternatives) const
{
    // A negative price counts only with a positive quantity. Alternatives count only when
    // IncAlternatives is set.
    for (const auto& acc : fItems)
        if (acc->fAnzahl > 0.0 && acc->Price() < 0.0 && (!acc->Alternative || IncAlternatives))
            return true;
    return false;
}
