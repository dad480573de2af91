// The fan-grid kit calculations: the kit option of an article or series, its parts and their count
// formulas, the extra support rails, and the series, rail, top and side kits built from them.
#include "fancomp/Kits.h"

#include "base/WKADOCom.h"
#include "base/WKADOScopes.h"
#include "base/WKNumbers.h"
#include "curves/NewMathParser.h"
#include "fancomp/Accessories.h"

#include <cmath>
#include <vector>

namespace {

/// A query of the kit calculations on the holder's connection. It has no holder of its own, so a
/// statement that fails reads as an empty result instead of reconnecting the component's
/// connection under its other queries. The connection it opens stays open for the component's
/// later reads.
class KitQuery {
public:
    explicit KitQuery(TWKADOCom& ADOCom)
        : conn(ADOCom, TWKConnScope::LeaveOpen)
    {
        q.setConnection(ADOCom.ADOConnection());
    }
    TWKADOQuery& run(const QString& sql)
    {
        q.close();
        q.setSql(sql);
        q.Open();
        return q;
    }
    QString quoted(const QString& v) const { return q.QuotedStr(v); }

private:
    TWKConnScope conn;
    TWKADOQuery q;
};

struct KitOption {
    QString option;
    QString basic;
    bool any() const { return !option.isEmpty() || !basic.isEmpty(); }
};

struct KitPart {
    int count = 0;
    QString artNo;
    QString formula;
};

QString num(double v)
{
    return FloatToDotStr(v);
}

KitOption firstOption(KitQuery& kq, const QString& sql)
{
    KitOption o;
    TWKADOQuery& q = kq.run(sql);
    if (!q.eof()) {
        o.option = q.AsString(QStringLiteral("FGOption"), QString());
        o.basic = q.AsString(QStringLiteral("BasicOption"), QString());
    }
    q.close();
    return o;
}

/// The parts of a kit option with a count above 0 and an article number, in "OrderPos" order. An
/// empty option has no parts.
std::vector<KitPart> partsOf(KitQuery& kq, const QString& option)
{
    std::vector<KitPart> parts;
    if (option.isEmpty())
        return parts;
    TWKADOQuery& q = kq.run(QStringLiteral("SELECT * FROM FG_KitDefinition WHERE FG_Option=") + kq.quoted(option)
        + QStringLiteral(" ORDER BY OrderPos"));
    for (; !q.eof(); q.next()) {
        KitPart p;
        p.count = q.AsInteger(QStringLiteral("Count"), 0);
        p.artNo = q.AsString(QStringLiteral("ArtNo"), QString());
        p.formula = q.AsString(QStringLiteral("CalcFormel"), QString());
        if (p.count > 0 && !p.artNo.isEmpty())
            parts.push_back(p);
    }
    q.close();
    return parts;
}

bool isRail(const TAccessory& a)
{
    return a.AccType.toUpper().contains(QStringLiteral("FG_RAIL"));
}

/// Rail counting: the part's count per unit once per rail used and once per support rail. With
/// fixOnAdd every addition also fixes the part.
void countRails(TAccessory& a, const TFGKitInput& In, int supportRails, bool fixOnAdd)
{
    const double n = a.Min_Count;
    const auto add = [&](double x) {
        a.SetAnzahl(a.Anzahl() + x);
        if (fixOnAdd)
            a.MustHave = true;
    };
    if (In.useTopRail)
        add(n);
    if (In.useBottomRail)
        add(n);
    if (supportRails > 0)
        add(n * supportRails);
}

/// Creates (or empties) the placeholder's sub-list on its list's holder with that list's price
/// settings.
TAccessoryList& newSubList(TWKADOCom& ADOCom, TAccessory& Acc)
{
    const TAccessoryList* owner = Acc.Parent;
    Acc.CreateSubList(owner && owner->ADOCom() ? owner->ADOCom() : &ADOCom);
    TAccessoryList& sub = *Acc.SubAccessories;
    if (owner) {
        sub.SetPreiseAnzeigen(owner->PreiseAnzeigen());
        sub.SetDiscount(owner->Discount());
        sub.SetDBWaehrung(owner->DBWaehrung());
    }
    return sub;
}

/// The placeholder counts 1 when its sub-list holds a part, else 0.
void setPlaceholderCount(TAccessory& Acc)
{
    Acc.SetAnzahl(Acc.SubAccessories && Acc.SubAccessories->Count() > 0 ? 1.0 : 0.0);
}

/// The parts of the basic option and then of the option, loaded into the sub-list with the counts
/// of their formulas; all fixed.
void loadFormulaParts(KitQuery& kq, const TFGKitInput& In, const KitOption& o, TAccessoryList& sub)
{
    for (const QString& option : { o.basic, o.option }) {
        for (const KitPart& p : partsOf(kq, option)) {
            TAccessory* a = sub.LoadSingleAcc(p.artNo);
            if (!a)
                continue;
            const int n = EvalKitFormula(p.formula, p.count, In.RHoriCount, In.RVertCount);
            a->Min_Count = n;
            a->MustHave = true;
            a->SetAnzahl(n);
        }
    }
}

} // namespace

int EvalKitFormula(const QString& Formula, int C, int X, int Y)
{
    if (Formula.isEmpty())
        return C;
    QString text = Formula;
    text.replace(QLatin1Char('C'), QString::number(C), Qt::CaseInsensitive);
    text.replace(QLatin1Char('X'), QString::number(X), Qt::CaseInsensitive);
    text.replace(QLatin1Char('Y'), QString::number(Y), Qt::CaseInsensitive);
    fs::TMathParser parser;
    parser.SetExpression(text);
    const double value = parser.ParserResult();
    if (!parser.Error().IsNoError())
        return 0;
    return SafeCeil(value);
}

int KitSupportRails(TWKADOCom& ADOCom, const TFGKitInput& In)
{
    KitQuery kq(ADOCom);
    // Of the rows up to the grid's vertical count the one for the most fans applies.
    TWKADOQuery& q = kq.run(QStringLiteral("SELECT * FROM FG_KitNeedSupport WHERE vtyp=") + kq.quoted(In.vTyp)
        + QStringLiteral(" AND MotorID=") + QString::number(In.MotorID) + QStringLiteral(" AND VertCount<=")
        + QString::number(In.RVertCount) + QStringLiteral(" ORDER BY VertCount DESC"));
    const int rails = q.eof() ? 0 : q.AsInteger(QStringLiteral("Rails"), 0);
    q.close();
    return rails;
}

void CalcFGSeriesKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessoryList& Accessories)
{
    const double W = In.FreeWidth;
    if (!(W > 0.0))
        return;
    KitQuery kq(ADOCom);
    const KitOption o = firstOption(kq,
        QStringLiteral("SELECT * FROM FG_Kits WHERE MainCat=") + QString::number(In.MainCat)
            + QStringLiteral(" AND SubCat=") + QString::number(In.SubCat) + QStringLiteral(" AND SerieID=")
            + QString::number(In.SerieID) + QStringLiteral(" AND maxWidth>=") + num(W)
            + QStringLiteral(" ORDER BY maxWidth"));
    if (o.option.isEmpty())
        return;
    const int rails = KitSupportRails(ADOCom, In);
    for (const KitPart& p : partsOf(kq, o.option)) {
        TAccessory* a = Accessories.LoadSingleAcc(p.artNo);
        if (!a)
            continue;
        a->Min_Count = p.count;
        a->MustHave = false;
        a->SetAnzahl(0.0);
        if (isRail(*a))
            countRails(*a, In, rails, true);
        if (a->AccType.toUpper().contains(QStringLiteral("FG_FILLER"))) {
            a->SetAnzahl(p.count);
            a->MustHave = true;
        }
    }
}

void CalcFGRailKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessory* Acc)
{
    if (!Acc)
        return;
    const double W = In.FreeWidth;
    // A width that is not a number selects no kit (its statement could not run).
    if (W > 0.0) {
        KitQuery kq(ADOCom);
        const KitOption o = firstOption(kq,
            QStringLiteral("SELECT * FROM FG_Kits WHERE AccArtNo=") + kq.quoted(Acc->ArtNo)
                + QStringLiteral(" AND maxSize>=") + num(W) + QStringLiteral(" ORDER BY maxSize"));
        if (!o.option.isEmpty()) {
            TAccessoryList& sub = newSubList(ADOCom, *Acc);
            const int rails = KitSupportRails(ADOCom, In);
            for (const KitPart& p : partsOf(kq, o.option)) {
                TAccessory* a = sub.LoadSingleAcc(p.artNo);
                if (!a)
                    continue;
                a->Min_Count = p.count;
                a->MustHave = false;
                a->SetAnzahl(0.0);
                if (isRail(*a)) {
                    a->MustHave = true;
                    countRails(*a, In, rails, false);
                }
            }
        }
    }
    setPlaceholderCount(*Acc);
}

void CalcFGTopKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessory* Acc)
{
    if (!Acc)
        return;
    const double W = In.FreeWidth;
    const double O = In.FreeHeight - In.minHeight; // height oversize
    if (W > 0.0 && !std::isnan(O)) {
        KitQuery kq(ADOCom);
        const KitOption o = firstOption(kq,
            QStringLiteral("SELECT * FROM FG_Kits WHERE AccArtNo=") + kq.quoted(Acc->ArtNo)
                + QStringLiteral(" AND maxSize>=") + num(W) + QStringLiteral(" AND minOversize < ") + num(O)
                + QStringLiteral(" AND maxOversize >= ") + num(O) + QStringLiteral(" ORDER BY maxSize"));
        if (o.any())
            loadFormulaParts(kq, In, o, newSubList(ADOCom, *Acc));
    }
    setPlaceholderCount(*Acc);
}

void CalcFGSideKit(TWKADOCom& ADOCom, const TFGKitInput& In, TAccessory* Acc)
{
    if (!Acc)
        return;
    const double Ow = In.FreeWidth - In.minWidth; // width oversize
    const double Oh = In.FreeHeight - In.minHeight; // height oversize
    KitQuery kq(ADOCom);
    if (Ow > 0.0) {
        const KitOption o = firstOption(kq,
            QStringLiteral("SELECT * FROM FG_Kits WHERE AccArtNo=") + kq.quoted(Acc->ArtNo)
                + QStringLiteral(" AND maxSize=") + QString::number(In.RVertCount)
                + QStringLiteral(" AND minOversize < ") + num(Ow) + QStringLiteral(" AND maxOversize >= ") + num(Ow)
                + QStringLiteral(" ORDER BY maxSize"));
        if (o.any())
            loadFormulaParts(kq, In, o, newSubList(ADOCom, *Acc));
    }
    setPlaceholderCount(*Acc);

    // The top closing of the side kit: the article number with "TS" in place of its first "S".
    if (!Acc->SubAccessories || std::isnan(Ow) || std::isnan(Oh))
        return;
    QString key = Acc->ArtNo;
    const qsizetype s = key.indexOf(QLatin1Char('S'), 0, Qt::CaseInsensitive);
    if (s >= 0)
        key.replace(s, 1, QStringLiteral("TS"));
    const KitOption top = firstOption(kq,
        QStringLiteral("SELECT * FROM FG_Kits WHERE AccArtNo=") + kq.quoted(key) + QStringLiteral(" AND minOversize < ")
            + num(Oh) + QStringLiteral(" AND maxOversize >= ") + num(Oh) + QStringLiteral(" AND minOversize < ")
            + num(Ow) + QStringLiteral(" AND maxOversize >= ") + num(Ow) + QStringLiteral(" ORDER BY maxSize"));
    if (top.any())
        loadFormulaParts(kq, In, top, *Acc->SubAccessories);
}
