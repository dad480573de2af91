// Catalogue tree nodes and the lists that hold them; release-code and comma-text helpers.
#include "fancomp/ListOfFans.h"
#include "base/WKQuotedText.h"

namespace {

/// The codes of a blank-separated list; empty pieces (double blanks) are no codes.
QStringList splitCodes(const QString& Codes)
{
    // Example: "A  B " gives ["A", "B"], and an empty or all-blank string gives no codes.
    return Codes.split(u' ', Qt::SkipEmptyParts);
}

/// A comma-text item must be quoted when it holds a separator, the quote or a control character.
bool needsQuotes(const QString& s)
{
    // An empty item is quoted so that it still appears in the joined text. Blanks must be quoted
    // because DelimitedTextToList ends an unquoted item at any character up to the blank.
    if (s.isEmpty())
        return true;
    for (const QChar c : s)
        if (c.unicode() <= u' ' || c == u',' || c == u'"')
            return true;
    return false;
}

} // namespace

// True when at least one code occurs in both lists, compared with letter case. "A B" and "b C"
// share none, and an empty list shares nothing.
bool CodeListsShareCode(const QString& A, const QString& B)
{
    const QStringList a = splitCodes(A);
    const QStringList b = splitCodes(B);
    for (const QString& x : a)
        if (b.contains(x, Qt::CaseSensitive))
            return true;
    return false;
}

// Appends the codes of New that are missing from Existing, compared without letter case, and keeps
// Existing as it stands. "A B" merged with "b C" gives "A B C". Duplicates inside New are added
// once, because each added code joins the have list.
QString MergeReleaseCodes(const QString& Existing, const QString& New)
{
    if (Existing.isEmpty())
        return New;
    if (New.isEmpty() || Existing == New)
        return Existing;
    QStringList have = splitCodes(Existing);
    QString result = Existing;
    for (const QString& code : splitCodes(New)) {
        if (have.contains(code, Qt::CaseInsensitive))
            continue;
        result += u' ' + code;
        have.append(code);
    }
    return result;
}

// Reads comma text: blanks around items are skipped, an unquoted item ends at a blank or comma,
// and a quoted one is read by ReadQuotedItem. Example: " a , b" and "a b" both give ["a", "b"].
// "a,,b" gives ["a", "", "b"], and a trailing comma adds no item.
QStringList DelimitedTextToList(const QString& Text)
{
    QStringList items;
    const qsizetype n = Text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && Text[i].unicode() <= u' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (Text[i] == u'"') {
            item = ReadQuotedItem(Text, i);
        } else {
            while (i < n && Text[i].unicode() > u' ' && Text[i] != u',')
                item += Text[i++];
        }
        items.append(item);
        skipBlanks();
        if (i < n && Text[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// Writes the items comma separated, quoting only those that needsQuotes flags. An empty list gives
// an empty string.
QString ListToDelimitedText(const QStringList& Items)
{
    QStringList parts;
    parts.reserve(Items.size());
    for (const QString& s : Items) {
        if (needsQuotes(s))
            parts.append(QuoteItem(s));
        else
            parts.append(s);
    }
    return parts.join(u',');
}

// The new node gets Parent as its parent; Append takes the owning pointer and returns the node.
TCatListItem* TCatList::AddItem(TCatListItem* Parent)
{
    return Append(std::make_unique<TCatListItem>(Parent));
}

// Each node creates its own fan list and sub-node list at construction, so both can be used right
// away.
TCatListItem::TCatListItem(TCatListItem* Parent)
    : FParent(Parent)
    , FanList(std::make_unique<TFanList>())
    , SubItems(std::make_unique<TCatList>())
{
}

// Sets the flag on this node and, recursively, on every node below it.
void TCatListItem::SetAllowed(bool Value)
{
    FAllowed = Value;
    for (int i = 0; i < SubItems->Count(); ++i)
        SubItems->GetItem(i)->SetAllowed(Value);
}

void TCatListItem::SetSelected(bool Value)
{
    FSelected = Value;
    for (int i = 0; i < SubItems->Count(); ++i)
        SubItems->GetItem(i)->SetSelected(Value);
}

// Resets the node's data: selected, not allowed, all show flags off, texts and codes empty. Its
// fans and sub nodes are emptied, while the parent link stays.
void TCatListItem::ClearData()
{
    FCategorie = 0;
    FAllowedIEC.clear();
    FCatText.clear();
    FSelected = true;
    FShowBoxSize = FShowRail = FShowExtVent = FShowRTPos = false;
    FAllowed = false;
    FPicFile.clear();
    FCodes.clear();
    FApps.clear();
    FFrequenz.clear();
    FMotor.clear();
    FPhase.clear();
    FMainVoltage.clear();
    FanList->ClearData();
    SubItems->ClearData();
}

// Copies the node's own fields. With cmAll it also replaces its fans and sub nodes by deep copies
// of Source's, and each copied sub node gets this node as its parent. Other modes leave the
// current fans and sub nodes in place. Assigning a node to itself does nothing.
void TCatListItem::Assign(const TCatListItem& Source, TCopyMode CopyMode)
{
    if (&Source == this)
        return;
    FCategorie = Source.FCategorie;
    FAllowedIEC = Source.FAllowedIEC;
    FCatText = Source.FCatText;
    FSeriesName = Source.FSeriesName;
    FSelected = Source.FSelected;
    FShowBoxSize = Source.FShowBoxSize;
    FShowRail = Source.FShowRail;
    FShowExtVent = Source.FShowExtVent;
    FShowRTPos = Source.FShowRTPos;
    FAllowed = Source.FAllowed;
    FPicFile = Source.FPicFile;
    FCodes = Source.FCodes;
    FApps = Source.FApps;
    FFrequenz = Source.FFrequenz;
    FMotor = Source.FMotor;
    FPhase = Source.FPhase;
    FMainVoltage = Source.FMainVoltage;
    if (CopyMode != cmAll)
        return;
    FanList->ClearData();
    FanList->Assign(*Source.FanList, this);
    SubItems->ClearData();
    for (int i = 0; i < Source.SubItems->Count(); ++i)
        SubItems->AddItem(this)->Assign(*Source.SubItems->GetItem(i), cmAll);
}

// Searches direct children only and returns the first with the category, or nullptr.
TCatListItem* TCatListItem::FindItem(int Cat) const
{
    for (int i = 0; i < SubItems->Count(); ++i)
        if (SubItems->GetItem(i)->FCategorie == Cat)
            return SubItems->GetItem(i);
    return nullptr;
}

TFanListItem* TCatListItem::FindFan(const QString& vTyp, const QString& Freq, int MotID) const
{
    return FanList->FindFan(vTyp, Freq, MotID);
}

bool TCatListItem::CheckCodes(const QString& CodesToCheck) const
{
    return CodeListsShareCode(FCodes, CodesToCheck);
}

namespace {

/// True when pred holds for a fan of node or of any node below.
template<class Pred> bool anyFanBelow(const TCatListItem& node, Pred pred)
{
    // Depth first: the node's own fans are tested before its sub nodes, and the walk stops at the
    // first match.
    for (int i = 0; i < node.FanList->Count(); ++i)
        if (pred(*node.FanList->GetItem(i)))
            return true;
    for (int i = 0; i < node.SubItems->Count(); ++i)
        if (anyFanBelow(*node.SubItems->GetItem(i), pred))
            return true;
    return false;
}

/// ErP state of a fan without an ErP rating row.
constexpr int kErPStateNoData = 2;

} // namespace

bool TCatListItem::HasErPReadyFans() const
{
    // A fan counts unless its state is kErPStateNoData, so state 0 also counts as ready.
    return anyFanBelow(*this, [](const TFanListItem& f) { return f.FERPState != kErPStateNoData; });
}

bool TCatListItem::HasOnlyarchivFans() const
{
    // True when no fan below is unarchived; a node with no fans anywhere in its subtree also gives
    // true.
    return !anyFanBelow(*this, [](const TFanListItem& f) { return !f.FArchiv; });
}

bool TCatListItem::HasExFans() const
{
    return anyFanBelow(*this, [](const TFanListItem& f) { return f.FEx; });
}

bool TCatListItem::HasAmcas() const
{
    return anyFanBelow(*this, [](const TFanListItem& f) { return f.FAmca; });
}

// Sub nodes are checked before the node's own fans. A fan passes with state 0 or a state of at
// least minState. With minState 3, states 1 and 2 give false, while 0 or 4 give true.
bool TCatListItem::CheckErPState(int minState) const
{
    for (int i = 0; i < SubItems->Count(); ++i)
        if (SubItems->GetItem(i)->CheckErPState(minState))
            return true;
    for (int i = 0; i < FanList->Count(); ++i) {
        const int s = FanList->GetItem(i)->FERPState;
        if (s == 0 || s >= minState)
            return true;
    }
    return false;
}
