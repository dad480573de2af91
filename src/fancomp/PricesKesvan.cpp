// TKesvan: the currency list, the current currency and the two list prices of the selection
// search (belt-drive set, fan list).
#include "base/WKADOScopes.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"

namespace {

constexpr int kFirstCurrencyID = 1;

// The price that Read takes from the rows of "SELECT <the fields of Tables> <FromAndWhere>",
// read on the component's scratch query while the catalogue connection is open; 0 when the
// connection does not open.
template <class ReadFn>
double readListPrice(const TKesvan& Kesvan, const QString& Tables, const QString& FromAndWhere, ReadFn Read)
{
    TWKConnScope conn(*Kesvan.MyADOCom());
    if (!conn.IsOpen())
        return 0.0;
    TWKADOQuery& query = *Kesvan.TempQuery();
    ClosingQuery q(query);
    query.setSql(QStringLiteral("SELECT ") + BuildSelectFieldList(Kesvan.MyConnection(), Tables) + FromAndWhere);
    query.Open();
    return Read(query);
}

} // namespace

void TKesvan::CreateCurrencies()
{
    if (Currencies)
        return;
    fOwnCurrencies = true;
    fOwnedCurrencies = std::make_unique<TCurrencies>();
    Currencies = fOwnedCurrencies.get();
    Currencies->SetProvider(Provider());
    Currencies->SetSource(Source());
    Currencies->SetCatalog(Catalog());
    Currencies->SetDBMode(dbmRead);
    Currencies->SetDBUser(DBUser());
    Currencies->SetDBPW(DBPW());
    Currencies->SetTable(QStringLiteral("Currency_Data"));
    Currencies->LoadFromDB();
    SetCurrencyID(kFirstCurrencyID);
}

bool TKesvan::SetCurrencyID(int Value)
{
    if (!Currencies)
        return false;
    // Without a released currency of that ID the current one stays: a price column is needed.
    const TCurrency* found = Currencies->FindByID(Value);
    if (!found)
        return false;
    fCurrency.Assign(*found);
    fVarianten->ReloadPrices();
    return true;
}

double TKesvan::GetRTPrice(const QString& AccLists)
{
    QStringList terms;
    for (const QString& key : AccLists.split(u';'))
        if (!key.isEmpty())
            terms.append(QStringLiteral("AccID=") + KesvanDBCom->QuotedStr(key));
    if (terms.isEmpty())
        return 0.0;
    return readListPrice(*this, QStringLiteral("Zubehoer,ZubDoku,Artikel"),
        QStringLiteral("FROM  (Zubehoer INNER JOIN ZubDoku ON Zubehoer.AccArtNr = ZubDoku.ArtNo) ")
            + QStringLiteral("INNER JOIN Artikel ON ZubDoku.ArtNo = Artikel.Artikelnummer ") + QStringLiteral(" WHERE (")
            + terms.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ZubDoku.AccType=")
            + KesvanDBCom->QuotedStr(QStringLiteral("Riementrieb")),
        [](TWKADOQuery& query) { return query.eof() ? 0.0 : query.AsDouble(QStringLiteral("Preis"), 0.0); });
}

double TKesvan::GetVentListPrice(const QString& VentID)
{
    if (VentID.isEmpty())
        return 0.0;
    return readListPrice(*this, QStringLiteral("Ventilatoren,Artikel"),
        QStringLiteral("FROM (Ventilatoren INNER JOIN Artikel ON Ventilatoren.VentArtnr = Artikel.Artikelnummer) ")
            + QStringLiteral(" WHERE VentID=") + KesvanDBCom->QuotedStr(VentID),
        [](TWKADOQuery& query) {
            double price = 0.0;
            bool first = true;
            for (query.first(); !query.eof(); query.next()) {
                if (first || query.AsBoolean(QStringLiteral("Standard"), false))
                    price = query.AsDouble(QStringLiteral("Preis"), 0.0);
                first = false;
            }
            return price;
        });
}
