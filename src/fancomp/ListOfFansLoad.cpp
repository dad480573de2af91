// Building the catalogue tree from the catalogue tables "Kategorien", "Typdaten", "Nenndaten" and
// "Platzbedarf".
//
// The three lookup tables are read once, in the order of their statements, into hashes keyed by
// the case-folded key text; a lookup then gives the first row of that key in the statement's order,
// as a search along the rows would, without walking thousands of rows for every fan type.
#include "fancomp/ListOfFans.h"

#include "base/WKDBConn.h"

#include <QHash>
#include <charconv>
#include <functional>

namespace {

/// ErP state of a fan type that has no nominal-data row.
constexpr int kErPStateNoData = 2;

/// The texts and flags a node takes from its "Kategorien" row.
struct KatRow {
    QString AllowedIEC, SerieName, CatText, PicName, AppIDs, MainVoltage;
    bool ShowBoxSize = false, ShowRTPos = false, ShowRail = false, ShowExtVent = false;
};

/// The space data of a fan type ("Platzbedarf").
struct SpaceRow {
    double MStrut = 0, MTopRail = 0, MBottomRail = 0, MExtVentilation = 0;
    int BG_Laufrad = 0;
    double FWidth = 0, FHeight = 0, FLength = 0, FAirWidth = 0, FAirHeight = 0, FAirLength = 0;
    int maxHorizontal = 0, maxVertikal = 0;
    double maxOversize = 0, maxWidthOversize = 0, maxHeightOversize = 0, OffsetWidth = 0, OffsetHeight = 0;
};

QString keyOf(const QString& text)
{
    return text.toCaseFolded();
}

/// Frees the queries of a load however it ends.
class QueryScope {
public:
    explicit QueryScope(TWKADOCom& com)
        : com_(com)
    {
    }
    ~QueryScope()
    {
        for (TWKADOQuery* q : queries_)
            com_.KillQuery(q);
    }
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;

    /// A new query of the holder with the statement, opened (with the holder's reconnect).
    TWKADOQuery& open(const QString& sql)
    {
        TWKADOQuery* q = com_.NewQuery();
        queries_.push_back(q);
        q->setSql(sql);
        q->Open();
        return *q;
    }

private:
    TWKADOCom& com_;
    std::vector<TWKADOQuery*> queries_;
};

/// The select list "Table.[a], Table.[b] " of the wanted columns that the table has, in the
/// table's order, so that a statement over thousands of rows copies only the columns its reader
/// reads. A wanted column the table lacks is left out: its reader falls back to its default, as it
/// does on "Table.*", which stands when none of them is there (or a name needs quoting).
QString selectColumns(TADOConnection* connection, const QString& table, const QStringList& wanted)
{
    QStringList present;
    if (connection != nullptr)
        for (const QString& column : connection->columnNames(table)) {
            if (column.contains(QLatin1Char(']')))
                return table + QStringLiteral(".* ");
            if (wanted.contains(column, Qt::CaseInsensitive))
                present.append(table + QStringLiteral(".[") + column + QLatin1Char(']'));
        }
    if (present.isEmpty())
        return table + QStringLiteral(".* ");
    return present.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

/// The columns of "Nenndaten" that readErPStates reads.
const QStringList& erpColumns()
{
    static const QStringList columns{ QStringLiteral("Kennung"), QStringLiteral("ERP_Status") };
    return columns;
}

/// The columns of "Typdaten" that the fan loop and readFan read.
const QStringList& fanColumns()
{
    static const QStringList columns{ QStringLiteral("MainKategorie"), QStringLiteral("SubKategorie"),
        QStringLiteral("Serie_ID"), QStringLiteral("FreigabeCodes"), QStringLiteral("vtyp"), QStringLiteral("Frequenz"),
        QStringLiteral("MotorID"), QStringLiteral("NomData"), QStringLiteral("vTypAnzeige"), QStringLiteral("archiviert"),
        QStringLiteral("EX_Ventilator"), QStringLiteral("AMCA_Fan"), QStringLiteral("Riementrieb"),
        QStringLiteral("Spg_Variante"), QStringLiteral("SuchSpg"), QStringLiteral("Typanzeige"), QStringLiteral("Motortyp"),
        QStringLiteral("Phase"), QStringLiteral("KurzBeschreibung"), QStringLiteral("Beschreibung"),
        QStringLiteral("maxAirflow"), QStringLiteral("maxPressure") };
    return columns;
}

/// Calls read for every row of the open query, from the first.
void forEachRow(TWKADOQuery& q, const std::function<void(TWKADOQuery&)>& read)
{
    for (q.first(); !q.eof(); q.next())
        read(q);
}

QHash<QString, KatRow> readCategories(TWKADOQuery& q)
{
    QHash<QString, KatRow> rows;
    forEachRow(q, [&](TWKADOQuery& r) {
        if (r.EmptyField(QStringLiteral("Cat_ID")))
            return;
        const QString key = keyOf(r.AsString(QStringLiteral("Cat_ID"), QString()));
        if (rows.contains(key))
            return;
        KatRow k;
        k.AllowedIEC = r.AsString(QStringLiteral("AllowedIEC"), QString());
        k.SerieName = r.AsString(QStringLiteral("SerieName"), QString());
        k.CatText = r.AsString(QStringLiteral("Cat_Text"), QString());
        k.ShowBoxSize = r.AsBoolean(QStringLiteral("ShowBoxSize"), false);
        k.ShowRTPos = r.AsBoolean(QStringLiteral("ShowRTPos"), false);
        k.ShowRail = r.AsBoolean(QStringLiteral("ShowRail"), false);
        k.ShowExtVent = r.AsBoolean(QStringLiteral("ShowExtVent"), false);
        k.PicName = r.AsString(QStringLiteral("PicName"), QString());
        k.AppIDs = r.AsString(QStringLiteral("AppIDs"), QString());
        k.MainVoltage = r.AsString(QStringLiteral("MainVoltage"), QString());
        rows.insert(key, k);
    });
    return rows;
}

QHash<QString, int> readErPStates(TWKADOQuery& q)
{
    QHash<QString, int> rows;
    forEachRow(q, [&](TWKADOQuery& r) {
        if (r.EmptyField(QStringLiteral("Kennung")))
            return;
        const QString key = keyOf(r.AsString(QStringLiteral("Kennung"), QString()));
        if (!rows.contains(key))
            rows.insert(key, r.AsInteger(QStringLiteral("ERP_Status"), 0));
    });
    return rows;
}

QHash<QString, SpaceRow> readSpaces(TWKADOQuery& q)
{
    QHash<QString, SpaceRow> rows;
    forEachRow(q, [&](TWKADOQuery& r) {
        if (r.EmptyField(QStringLiteral("vTyp")))
            return;
        const QString key = keyOf(r.AsString(QStringLiteral("vTyp"), QString()));
        if (rows.contains(key))
            return;
        SpaceRow s;
        s.MStrut = r.AsDouble(QStringLiteral("MStrut"), 0);
        s.MTopRail = r.AsDouble(QStringLiteral("MTopRail"), 0);
        s.MBottomRail = r.AsDouble(QStringLiteral("MBottomRail"), 0);
        s.MExtVentilation = r.AsDouble(QStringLiteral("MExtVentilation"), 0);
        s.BG_Laufrad = r.AsInteger(QStringLiteral("BG_Laufrad"), 0);
        s.FWidth = r.AsDouble(QStringLiteral("FWidth"), 0);
        s.FHeight = r.AsDouble(QStringLiteral("FHeight"), 0);
        s.FLength = r.AsDouble(QStringLiteral("FLength"), 0);
        s.FAirWidth = r.AsDouble(QStringLiteral("FAirWidth"), 0);
        s.FAirHeight = r.AsDouble(QStringLiteral("FAirHeight"), 0);
        s.FAirLength = r.AsDouble(QStringLiteral("FAirLength"), 0);
        s.maxHorizontal = r.AsInteger(QStringLiteral("maxHorizontal"), 0);
        s.maxVertikal = r.AsInteger(QStringLiteral("maxVertikal"), 0);
        s.maxOversize = r.AsDouble(QStringLiteral("maxOversize"), 0);
        s.maxWidthOversize = r.AsDouble(QStringLiteral("maxWidthOversize"), 0);
        s.maxHeightOversize = r.AsDouble(QStringLiteral("maxHeightOversize"), 0);
        s.OffsetWidth = r.AsDouble(QStringLiteral("OffsetWidth"), 0);
        s.OffsetHeight = r.AsDouble(QStringLiteral("OffsetHeight"), 0);
        rows.insert(key, s);
    });
    return rows;
}

void fillNode(TCatListItem& node, const QHash<QString, KatRow>& cats, const QString& catID)
{
    const auto it = cats.constFind(keyOf(catID));
    if (it == cats.constEnd())
        return; // no row: the node keeps empty texts
    const KatRow& k = *it;
    node.FAllowedIEC = k.AllowedIEC;
    node.FSeriesName = k.SerieName;
    node.FCatText = k.CatText;
    node.FShowBoxSize = k.ShowBoxSize;
    node.FShowRTPos = k.ShowRTPos;
    node.FShowRail = k.ShowRail;
    node.FShowExtVent = k.ShowExtVent;
    node.FPicFile = k.PicName;
    node.FApps = k.AppIDs;
    node.FMainVoltage = k.MainVoltage;
}

QString catID(int m, int s, int r)
{
    // Written into one buffer and converted once: QString::arg (or appending) allocates several
    // times per key, and the tree builds three of these keys for every fan type.
    constexpr int kDigits = 11; // "-2147483648"
    char text[3 * (kDigits + 1)];
    char* p = std::to_chars(text, text + kDigits, m).ptr;
    *p = '.';
    p = std::to_chars(p + 1, p + 1 + kDigits, s).ptr;
    *p = '.';
    p = std::to_chars(p + 1, p + 1 + kDigits, r).ptr;
    return QString::fromLatin1(text, p - text);
}

/// The child node with that number, appended (and filled from its "Kategorien" row) when missing.
TCatListItem* childNode(TCatListItem& parent, int number, const QHash<QString, KatRow>& cats, const QString& id)
{
    if (TCatListItem* found = parent.FindItem(number))
        return found;
    TCatListItem* node = parent.SubItems->AddItem(&parent);
    node->FCategorie = number;
    fillNode(*node, cats, id);
    return node;
}

void readFan(TFanListItem& fan, TWKADOQuery& r, const QHash<QString, KatRow>& cats, const QHash<QString, int>& erp,
    const QHash<QString, SpaceRow>& spaces, int m, int s, int serie)
{
    fan.ClearData();
    fan.FMainCat = m;
    fan.FSubCat = s;
    fan.FSerieID = serie;
    fan.FvTyp = r.AsString(QStringLiteral("vtyp"), QString());
    fan.FFrequency = r.AsString(QStringLiteral("Frequenz"), QString());
    fan.FMotorID = r.AsInteger(QStringLiteral("MotorID"), 0);
    fan.FERPState = erp.value(keyOf(r.AsString(QStringLiteral("NomData"), QString())), kErPStateNoData);
    fan.FvTypAnzeige = r.AsString(QStringLiteral("vTypAnzeige"), QString());
    fan.FArchiv = r.AsBoolean(QStringLiteral("archiviert"), false);
    fan.FEx = r.AsBoolean(QStringLiteral("EX_Ventilator"), false);
    fan.FAmca = r.AsBoolean(QStringLiteral("AMCA_Fan"), false);
    fan.FBeltDrive = r.AsBoolean(QStringLiteral("Riementrieb"), false);
    fan.FVoltage = r.AsString(QStringLiteral("Spg_Variante"), QString());
    fan.FSearchVoltage = r.AsString(QStringLiteral("SuchSpg"), QString());
    const auto cat = cats.constFind(keyOf(catID(m, s, serie)));
    if (cat != cats.constEnd()) {
        fan.FSerie = cat->SerieName;
        fan.fPicFile = cat->PicName;
    }
    fan.FDisplayTyp = r.AsString(QStringLiteral("Typanzeige"), QString());
    fan.FMotortype = r.AsString(QStringLiteral("Motortyp"), QString());
    fan.FPhase = r.AsString(QStringLiteral("Phase"), QString());
    fan.FCodes = r.AsString(QStringLiteral("FreigabeCodes"), QString());
    fan.FShortDescription = r.AsString(QStringLiteral("KurzBeschreibung"), QString());
    fan.FDescription = r.AsString(QStringLiteral("Beschreibung"), QString());
    fan.fmaxAirflow = r.AsDouble(QStringLiteral("maxAirflow"), 0);
    fan.fmaxPressure = r.AsDouble(QStringLiteral("maxPressure"), 0);

    const auto sp = spaces.constFind(keyOf(fan.FvTyp));
    if (sp == spaces.constEnd())
        return;
    fan.FStrut = sp->MStrut;
    fan.FTopRailSize = sp->MTopRail;
    fan.FBottomRailSize = sp->MBottomRail;
    fan.FExtVentSize = sp->MExtVentilation;
    fan.FImpellerSize = sp->BG_Laufrad;
    fan.FmechanicalWidth = sp->FWidth;
    fan.FmechanicalHeight = sp->FHeight;
    fan.FmechanicalLength = sp->FLength;
    fan.FAirSpaceWidth = sp->FAirWidth;
    fan.FAirSpaceHeight = sp->FAirHeight;
    fan.FAirSpaceLength = sp->FAirLength;
    fan.fmaxHorizontal = sp->maxHorizontal;
    fan.fmaxVertical = sp->maxVertikal;
    fan.FmaxOversize = sp->maxOversize;
    fan.FmaxOversizeWidth = sp->maxWidthOversize;
    fan.FmaxOversizeHeight = sp->maxHeightOversize;
    fan.FOffsetWidth = sp->OffsetWidth;
    fan.FOffsetHeight = sp->OffsetHeight;
}

/// The gathered lists of one node while the tree is walked.
struct Gathered {
    QStringList freq, motor, phase;
};

void addUnique(QStringList& list, const QString& value)
{
    // An empty value names no frequency, motor type or phase.
    if (!value.isEmpty() && !list.contains(value, Qt::CaseInsensitive))
        list.append(value);
}

void gatherFan(Gathered& g, const TFanListItem& f)
{
    addUnique(g.freq, f.FFrequency);
    addUnique(g.motor, f.FMotortype);
    addUnique(g.phase, f.FPhase);
}

void store(TCatListItem& node, const Gathered& g)
{
    node.FFrequenz = ListToDelimitedText(g.freq);
    node.FMotor = ListToDelimitedText(g.motor);
    node.FPhase = ListToDelimitedText(g.phase);
}

/// Adds the frequency, motor type and phase of every fan to its series, sub and main category.
void gatherUpward(TCatList& mains)
{
    for (int mi = 0; mi < mains.Count(); ++mi) {
        TCatListItem* main = mains.GetItem(mi);
        Gathered gm;
        for (int si = 0; si < main->SubItems->Count(); ++si) {
            TCatListItem* sub = main->SubItems->GetItem(si);
            Gathered gs;
            for (int ri = 0; ri < sub->SubItems->Count(); ++ri) {
                TCatListItem* serie = sub->SubItems->GetItem(ri);
                Gathered gr;
                for (int fi = 0; fi < serie->FanList->Count(); ++fi) {
                    const TFanListItem* f = serie->FanList->GetItem(fi);
                    gatherFan(gr, *f);
                    gatherFan(gs, *f);
                    gatherFan(gm, *f);
                }
                store(*serie, gr);
            }
            store(*sub, gs);
        }
        store(*main, gm);
    }
}

} // namespace

bool TListOfFans::LoadFanList()
{
    fLastError.clear();
    Liste->ClearData();
    QString bad;
    const auto excluded = ParseExcludedCats(ExcludedCats, &bad);
    if (!excluded) {
        fLastError = QStringLiteral("Invalid category exclusion \"%1\": expected main[.sub[.series]] numbers").arg(bad);
        return false;
    }
    if (!DBCom->StartConn()) {
        fLastError = QStringLiteral("The catalogue could not be opened");
        return false;
    }

    QueryScope queries(*DBCom);
    const QHash<QString, int> erp
        = readErPStates(queries.open(QStringLiteral("SELECT ")
            + selectColumns(DBCom->ADOConnection(), QStringLiteral("Nenndaten"), erpColumns())
            + QStringLiteral("FROM Nenndaten ORDER BY Kennung")));
    const QHash<QString, KatRow> cats
        = readCategories(queries.open(QStringLiteral("SELECT * FROM Kategorien ORDER By Cat_ID")));
    const QHash<QString, SpaceRow> spaces
        = readSpaces(queries.open(QStringLiteral("SELECT * FROM Platzbedarf ORDER By MainCat,SubCat,BG_Laufrad")));
    TWKADOQuery& mainQuery = queries.open(QStringLiteral("SELECT DISTINCT MainCat FROM Kategorien ")
        + MainCatExclusionClause(*excluded) + QStringLiteral("ORDER BY MainCat"));

    const QString fanSelect = selectColumns(DBCom->ADOConnection(), QStringLiteral("Typdaten"), fanColumns());
    auto tree = std::make_unique<TCatList>();
    for (mainQuery.first(); !mainQuery.eof(); mainQuery.next()) {
        const int m = mainQuery.AsInteger(QStringLiteral("MainCat"), 0);
        TCatListItem* main = tree->AddItem(nullptr);
        main->FCategorie = m;
        fillNode(*main, cats, catID(m, 0, 0));

        TWKADOQuery& fans = queries.open(QStringLiteral("SELECT ") + fanSelect
            + QStringLiteral(
                "FROM Typdaten LEFT JOIN Kategorien ON (Typdaten.Serie_ID = Kategorien.SerieID) AND "
                "(Typdaten.SubKategorie = Kategorien.SubCat) AND (Typdaten.MainKategorie = Kategorien.MainCat) ")
            + SubCatExclusionClause(*excluded, m)
            + QStringLiteral("ORDER BY MainKategorie, SubKategorie, SortPos, EX_Ventilator DESC, archiviert, "
                             "Spg_Variante, Typanzeige"));
        for (fans.first(); !fans.eof(); fans.next()) {
            const int rm = fans.AsInteger(QStringLiteral("MainKategorie"), 0);
            const int rs = fans.AsInteger(QStringLiteral("SubKategorie"), 0);
            const int rr = fans.AsInteger(QStringLiteral("Serie_ID"), 0);
            const QString codes = fans.AsString(QStringLiteral("FreigabeCodes"), QString());
            main->FCodes = MergeReleaseCodes(main->FCodes, codes);
            TCatListItem* sub = childNode(*main, rs, cats, catID(rm, rs, 0));
            sub->FCodes = MergeReleaseCodes(sub->FCodes, codes);
            TCatListItem* serie = childNode(*sub, rr, cats, catID(rm, rs, rr));
            serie->FCodes = MergeReleaseCodes(serie->FCodes, codes);
            readFan(*serie->FanList->AddItem(serie), fans, cats, erp, spaces, rm, rs, rr);
        }
        fans.close();
    }

    gatherUpward(*tree);
    Liste = std::move(tree);
    return true;
}
