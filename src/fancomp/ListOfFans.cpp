// The root of the catalogue tree: cursor, searches and the category exclusion clauses.
#include "fancomp/ListOfFans.h"

#include <algorithm>

TListOfFans::TListOfFans()
    : Liste(std::make_unique<TCatList>())
    , DBCom(std::make_unique<TWKADOCom>())
{
}

TListOfFans::~TListOfFans() = default;

std::unique_ptr<TCatListItem> TListOfFans::SetItem(int i, std::unique_ptr<TCatListItem> item)
{
    return Liste->SetItem(i, std::move(item));
}

void TListOfFans::SelectAll()
{
    // Walks the main categories with the list's cursor; SetSelected carries the flag to every node
    // below, and the closing First() puts the cursor back on the first main category, since the
    // loop leaves it past the end.
    for (TCatListItem* c = First(); c != nullptr; c = Next())
        c->SetSelected(true);
    First();
}

TCatListItem* TListOfFans::FindItem(int Cat) const
{
    for (int i = 0; i < Liste->Count(); ++i)
        if (Liste->GetItem(i)->FCategorie == Cat)
            return Liste->GetItem(i);
    return nullptr;
}

TCatListItem* TListOfFans::FindSerie(int MCat, int SCat, int ID) const
{
    const TCatListItem* m = FindItem(MCat);
    const TCatListItem* s = m != nullptr ? m->FindItem(SCat) : nullptr;
    return s != nullptr ? s->FindItem(ID) : nullptr;
}

// Stops at the first missing level and returns the node above it: for 5.2.7 with main 5 present
// but no sub category 2, main category 5 comes back.
TCatListItem* TListOfFans::FindNearestItem(int MCat, int SCat, int ID) const
{
    TCatListItem* m = FindItem(MCat);
    if (m == nullptr)
        return nullptr;
    TCatListItem* s = m->FindItem(SCat);
    if (s == nullptr)
        return m;
    TCatListItem* r = s->FindItem(ID);
    return r != nullptr ? r : s;
}

TFanListItem* TListOfFans::FindFan(
    int MCat, int SCat, int ID, const QString& vTyp, const QString& Freq, int MotID) const
{
    const TCatListItem* serie = FindSerie(MCat, SCat, ID);
    return serie != nullptr ? serie->FindFan(vTyp, Freq, MotID) : nullptr;
}

QString TListOfFans::GetUnselectedCats()
{
    // First and Next move the shared cursor, so its index is saved and restored; unselected mains
    // 3 and 7 give "3;7".
    const int saved = Liste->Index;
    QStringList numbers;
    for (const TCatListItem* c = First(); c != nullptr; c = Next())
        if (!c->FSelected)
            numbers.append(QString::number(c->FCategorie));
    Liste->Index = saved;
    return numbers.join(u';');
}

std::optional<std::vector<TCatExclusion>> ParseExcludedCats(const QString& ExcludedCats, QString* BadEntry)
{
    std::vector<TCatExclusion> result;
    for (const QString& entry : ExcludedCats.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(u'.');
        TCatExclusion e;
        e.Parts = int(parts.size());
        bool ok = e.Parts >= 1 && e.Parts <= 3;
        int values[3] = { 0, 0, 0 };
        for (int i = 0; ok && i < e.Parts; ++i) {
            const QString p = parts[i].trimmed();
            // Digits only: the numbers go into SQL text and must be nothing but numbers.
            ok = !p.isEmpty() && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
            // toInt also clears ok when the digits overflow an int.
            values[i] = ok ? p.toInt(&ok) : 0;
        }
        // The first bad entry rejects the whole list, so no partial exclusion is ever applied.
        if (!ok) {
            if (BadEntry != nullptr)
                *BadEntry = entry;
            return std::nullopt;
        }
        e.Main = values[0];
        e.Sub = values[1];
        e.Serie = values[2];
        result.push_back(e);
    }
    return result;
}

namespace {

/// A whole main category is left out when the entry names only the main number or sub number 0.
bool excludesMain(const TCatExclusion& e)
{
    // So "5.0.3" leaves out all of main category 5, not just a series.
    return e.Parts == 1 || e.Sub == 0;
}

} // namespace

QString MainCatExclusionClause(const std::vector<TCatExclusion>& Excluded)
{
    QStringList terms;
    // For "3;5.2" only "3" qualifies, giving "WHERE (MainCat <> 3)".
    for (const TCatExclusion& e : Excluded)
        if (excludesMain(e))
            terms.append(QStringLiteral("(MainCat <> %1)").arg(e.Main));
    if (terms.isEmpty())
        return QString();
    return QStringLiteral("WHERE ") + terms.join(QStringLiteral(" AND "));
}

QString SubCatExclusionClause(const std::vector<TCatExclusion>& Excluded, int n)
{
    if (Excluded.empty())
        return QStringLiteral("WHERE Typdaten.MainKategorie=%1 ").arg(n);
    QStringList clauses { QStringLiteral("(Typdaten.MainKategorie=%1)").arg(n) };
    for (const TCatExclusion& e : Excluded) {
        // Entries of other main categories are skipped here, and whole-main exclusions are left to
        // MainCatExclusionClause.
        if (e.Main != n || excludesMain(e))
            continue;
        // A fan type stays unless it lies in the excluded sub category (and, with a series number,
        // in that series): NOT (sub = s AND serie = r) written as (sub <> s OR serie <> r).
        QStringList terms { QStringLiteral("(Typdaten.SubKategorie <> %1)").arg(e.Sub) };
        if (e.Serie != 0)
            terms.append(QStringLiteral("(Typdaten.Serie_ID <> %1)").arg(e.Serie));
        // For "5.2.7" and n 5: "WHERE (Typdaten.MainKategorie=5) AND ((Typdaten.SubKategorie <> 2)
        // OR (Typdaten.Serie_ID <> 7))".
        clauses.append(u'(' + terms.join(QStringLiteral(" OR ")) + u')');
    }
    return QStringLiteral("WHERE ") + clauses.join(QStringLiteral(" AND "));
}
