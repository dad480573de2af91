// The currency list, the motor list's loader and the discount rule of one article.
#include "fancomp/Prices.h"

#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"

#include <algorithm>

namespace {

constexpr double kHundredPercent = 100.0;

} // namespace

// A Discount that is not above 0, including NaN, returns Value unrounded; only the discounted
// branch rounds. For example, Discount 15 with MaxDiscount 10 on Value 200 gives d = 10 and 200 ×
// 90 / 100 = 180.00.
double ApplyDiscount(double Discount, double Value, bool Discountable, double MaxDiscount)
{
    if (!(Discount > 0.0) || !Discountable)
        return Value;
    const double d = std::min(Discount, MaxDiscount);
    return RoundTo2(Value * (kHundredPercent - d) / kHundredPercent);
}

QString SelectAllFromCatalogueTable(TWKADOCom& Com, const QString& Table)
{
    if (Table.isEmpty())
        return QString();
    QStringList names;
    Com.GetTables(names, false, QString());
    // The statement uses the catalogue's own spelling of the name, not the caller's. A name
    // containing ']' is skipped because it would end the bracketed identifier early.
    for (const QString& name : std::as_const(names))
        if (name.compare(Table, Qt::CaseInsensitive) == 0 && !name.contains(u']'))
            return QStringLiteral("SELECT * FROM [") + name + QStringLiteral("] ");
    // The trailing space in the result lets callers append "ORDER BY …" directly.
    return QString();
}

// ---- TCurrencies ------------------------------------------------------------------------------

TCurrencies::TCurrencies()
    : DBCom(std::make_unique<TWKADOCom>())
{
}

TCurrencies::~TCurrencies() = default;

TCurrency* TCurrencies::AddItem()
{
    return Append(std::make_unique<TCurrency>());
}

void TCurrencies::LoadFromDB()
{
    // Closes the connection when the method returns, including on the early returns below, which
    // leave the list as it was.
    const TWKConnScope conn(*DBCom, TWKConnScope::CloseAtEnd);
    if (!conn.IsOpen())
        return;
    const QString select = SelectAllFromCatalogueTable(*DBCom, Table());
    if (select.isEmpty())
        return;
    TWKQueryScope queries(*DBCom);
    TWKADOQuery& q = queries.Open(select + QStringLiteral("ORDER BY ID"));
    for (q.first(); !q.eof(); q.next()) {
        TCurrency* c = AddItem();
        c->ID = q.AsInteger(QStringLiteral("ID"), 0);
        c->Code = q.AsString(QStringLiteral("Code"), QString());
        c->Name = q.AsString(QStringLiteral("Bezeichnung"), QString());
        c->Release = q.AsBoolean(QStringLiteral("Freigabe"), false);
        c->Symbol = q.AsString(QStringLiteral("Symbol"), QString());
        c->DBColumn = q.AsString(QStringLiteral("DBColumn"), QString());
        c->CalcFact = q.AsDouble(QStringLiteral("CalcFact"), 0.0);
    }
}

// Linear scan: unreleased entries are skipped, and among duplicate IDs the first released one
// wins.
TCurrency* TCurrencies::FindByID(int ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ID == ID && GetItem(i)->Release)
            return GetItem(i);
    return nullptr;
}

int TCurrencies::GetEURID() const
{
    // Comparison is exact and case-sensitive, so "eur" does not match.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Code == QStringLiteral("EUR"))
            return GetItem(i)->ID;
    return -1;
}

TCurrency* TCurrencies::GetEUR() const
{
    // Gives nullptr when the EUR entry exists but is not released.
    return FindByID(GetEURID());
}

// ---- TMotorList ---------------------------------------------------------------------------------

bool TMotorList::LoadFromDB()
{
    // Returns false only when the connection does not open or the table is not in the catalogue;
    // zero rows still give true.
    const TWKConnScope conn(*DBCom, TWKConnScope::CloseAtEnd);
    if (!conn.IsOpen())
        return false;
    const QString select = SelectAllFromCatalogueTable(*DBCom, Table());
    if (select.isEmpty())
        return false;
    TWKQueryScope queries(*DBCom);
    TWKADOQuery& q = queries.Open(select + QStringLiteral("ORDER BY OrderID"));
    for (q.first(); !q.eof(); q.next()) {
        TMotorItem* m = AddItem();
        m->DS_ID = q.AsInteger(QStringLiteral("DS_ID"), 0);
        m->MotID = q.AsInteger(QStringLiteral("Herst_Kennung"), 0);
        m->Hersteller = q.AsString(QStringLiteral("Hersteller"), QString());
        // Only a stored 1 means horsepower; 0, a missing value or any other number gives
        // kilowatts.
        m->PowerUnit = q.AsInteger(QStringLiteral("PowerUnit"), 0) == 1 ? puHP : puKW;
        m->Frequenz = q.AsDouble(QStringLiteral("Frequenz"), 0.0);
        m->Caption = q.AsString(QStringLiteral("Caption"), QString());
        m->ExMotor = q.AsBoolean(QStringLiteral("Ex_Motor"), false);
        m->Release = q.AsBoolean(QStringLiteral("Freigabe"), false);
        m->StdMotor = q.AsBoolean(QStringLiteral("StdMot"), false);
    }
    return true;
}

// ---- TMotorDaten ----------------------------------------------------------------------------------

double TMotorDaten::SalePrice(double Discount) const
{
    // A zero or negative (on request) price is returned as is, so the marker is not scaled. For
    // example, -1 at 10 % would otherwise become -0.9.
    if (!(HK_Preis > 0.0))
        return HK_Preis;
    return ApplyDiscount(Discount, HK_Preis, Rabattfaehig, max_Rabatt);
}
