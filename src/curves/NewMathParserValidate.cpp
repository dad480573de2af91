// The item stack and the validation step of the formula parser.
#include "curves/NewMathParser.h"

#include <algorithm>

namespace fs {

// ---- TParserStack -----------------------------------------------------------------------------

namespace {

/// The fixed names, in the order of their ids.
const QString& fixedName(int Id)
{
    static const QString names[TParserStack::kFixedNames] = {
        QString(),
        QStringLiteral("%"),
        QStringLiteral("*"),
        QStringLiteral("+"),
        QStringLiteral("-"),
        QStringLiteral("/"),
        QStringLiteral("^"),
        QStringLiteral("("),
        QStringLiteral("["),
        QStringLiteral("{"),
        QStringLiteral(")"),
        QStringLiteral("]"),
        QStringLiteral("}"),
        QStringLiteral("neg"),
    };
    return names[Id];
}

} // namespace

int TParserStack::FixedNameId(QStringView Name)
{
    if (Name.isEmpty())
        return nEmpty;
    if (Name.size() == 3 && Name == QLatin1String("neg"))
        return nNeg;
    if (Name.size() != 1)
        return -1;
    switch (Name.front().unicode()) {
    case '%': return nPercent;
    case '*': return nTimes;
    case '+': return nPlus;
    case '-': return nMinus;
    case '/': return nDivide;
    case '^': return nPower;
    case '(': return nLeftRound;
    case '[': return nLeftSquare;
    case '{': return nLeftCurly;
    case ')': return nRightRound;
    case ']': return nRightSquare;
    case '}': return nRightCurly;
    default: return -1;
    }
}

const QString& TParserStack::NameOfId(int Id) const
{
    if (Id < kFixedNames)
        return fixedName(Id);
    return FNames[std::size_t(Id - kFixedNames)];
}

int TParserStack::NameId(const QString& Name)
{
    if (const int fixed = FixedNameId(Name); fixed >= 0)
        return fixed;
    const auto it = FNameIds.constFind(Name);
    if (it != FNameIds.constEnd())
        return it.value();
    // A parsed text or a stream holds at most a few million items, far below the id range.
    Q_ASSERT(int(FNames.size()) + kFixedNames <= TParserItem::kMaxNameId);
    const int id = int(FNames.size()) + kFixedNames;
    FNames.push_back(Name);
    FNameIds.insert(Name, id);
    return id;
}

void TParserStack::Add(const QString& Name, int Pos)
{
    const int id = NameId(Name);
    TTypeStack type = TTypeStack::tsFunction;
    switch (id) {
    case nPercent:
    case nTimes:
    case nPlus:
    case nMinus:
    case nDivide:
    case nPower:
        type = TTypeStack::tsOperator;
        break;
    case nLeftRound:
    case nLeftSquare:
    case nLeftCurly:
        type = TTypeStack::tsLeftBracket;
        break;
    case nRightRound:
    case nRightSquare:
    case nRightCurly:
        type = TTypeStack::tsRightBracket;
        break;
    default:
        break;
    }
    FItems.emplace_back(type, Pos, id);
}

void TParserStack::Clear()
{
    FItems.clear();
    FNames.clear();
    FNameIds.clear();
}

void TParserStack::Clear(TTypeStack ST)
{
    std::erase_if(FItems, [ST](const TParserItem& i) { return i.Type() == ST; });
}

void TParserStack::SetArgCount()
{
    // One pass with the result of ArgCount for every function: a function counts the bracket group
    // that the first bracket after it opens (its separators at that group's own depth, plus one
    // when the group is closed), and 0 when that first bracket is a right bracket or there is
    // none. The functions waiting for a bracket are those since the bracket before, so each open
    // group remembers that stretch and gives its functions their count when it closes.
    struct Group {
        int from;       ///< the functions waiting for this group stand in [from, to)
        int to;         ///< the group's left bracket
        int separators; ///< separators directly inside the group
    };
    std::vector<Group> open;
    // Room for the deepest nesting a stack of this size can hold, so that the groups of a deeply
    // nested formula are not copied while they grow; the part not used is never touched.
    open.reserve(std::size_t(Count()) / 2 + 1);
    const auto give = [this](int from, int to, int count) {
        for (int i = from; i < to; ++i)
            if (FItems[std::size_t(i)].Type() == TTypeStack::tsFunction)
                FItems[std::size_t(i)].SetArgumentsCount(count);
    };
    const int n = Count();
    int afterBracket = 0; // the first item after the last bracket
    for (int i = 0; i < n; ++i) {
        switch (FItems[std::size_t(i)].Type()) {
        case TTypeStack::tsLeftBracket:
            open.push_back({afterBracket, i, 0});
            afterBracket = i + 1;
            break;
        case TTypeStack::tsRightBracket:
            give(afterBracket, i, 0);
            afterBracket = i + 1;
            if (!open.empty()) {
                give(open.back().from, open.back().to, open.back().separators + 1);
                open.pop_back();
            }
            break;
        case TTypeStack::tsSeparator:
            if (!open.empty())
                ++open.back().separators;
            break;
        default:
            break;
        }
    }
    give(afterBracket, n, 0);
    for (const Group& g : open)
        give(g.from, g.to, g.separators);
}

int TParserStack::ArgCount(int SI) const
{
    int depth = 0;
    int count = 0;
    for (int i = SI + 1; i < Count(); ++i) {
        switch (FItems[std::size_t(i)].Type()) {
        case TTypeStack::tsLeftBracket:
            ++depth;
            break;
        case TTypeStack::tsRightBracket:
            if (depth == 1)
                return count + 1;
            if (depth == 0)
                return count; // closes a group around the function: its arguments ended before
            --depth;
            break;
        case TTypeStack::tsSeparator:
            if (depth == 1)
                ++count;
            break;
        default:
            break;
        }
    }
    return count;
}

int TParserStack::CountType(TTypeStack ST) const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [ST](const TParserItem& i) { return i.Type() == ST; }));
}

const TParserItem* TParserStack::First(TTypeStack ST) const
{
    for (const auto& i : FItems)
        if (i.Type() == ST)
            return &i;
    return nullptr;
}

const TParserItem* TParserStack::Last(TTypeStack ST) const
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (it->Type() == ST)
            return &*it;
    return nullptr;
}

// ---- TProzessbasis / TValidate ----------------------------------------------------------------

TProzessbasis::TProzessbasis(TParserStack& AStack, const TOperatoren& AOperations, TError& AError)
    : FStack(AStack)
    , FError(&AError)
    , FOperations(AOperations)
{
}

void TValidate::Prozess()
{
    if (!HasError()) {
        CheckBrackets();
        if (!HasError())
            FStack.SetArgCount();
    }
    // Signs and implicit multiplications are normalised also after an error.
    ConvertSigns();
    InsertMultiplications();
    if (!HasError())
        CheckPlacement();
    if (!HasError())
        CheckArguments();
}

bool TValidate::IsUnaryPosition(int Index) const
{
    if (Index == 0)
        return true;
    return SignFollows(FStack[Index - 1].Type());
}

void TValidate::CheckBrackets()
{
    // One pass for the counts, the first left and last right bracket, and the first right bracket
    // without its left one.
    int left = 0;
    int right = 0;
    int firstLeft = 0;
    int lastRight = 0;
    int firstUnopened = -1;
    for (const auto& item : FStack) {
        if (item.Type() == TTypeStack::tsLeftBracket) {
            if (left++ == 0)
                firstLeft = item.TextPos();
        } else if (item.Type() == TTypeStack::tsRightBracket) {
            lastRight = item.TextPos();
            if (++right > left && firstUnopened < 0)
                firstUnopened = item.TextPos();
        }
    }
    if (right < left)
        SetError(perr::MissingRightBracket, firstLeft);
    else if (left < right)
        SetError(perr::MissingLeftBracket, lastRight);
    else if (firstUnopened >= 0) // equal counts in the wrong order, as in ")("
        SetError(perr::MissingLeftBracket, firstUnopened);
}

void TValidate::ConvertSigns()
{
    // An item in a unary position (first, or after an operator, a left bracket or a separator)
    // named "+" is dropped and one named "-" becomes "neg". The position is judged by the item
    // before it as the text has it, a dropped "+" included, so "2*+-3" is 2*(-3). A "+" that is
    // the last item stays so that the placement check reports it ("2*+", "+").
    // One pass that closes the gaps in place: dropping items one by one would move the rest of a
    // long formula each time.
    const int count = FStack.Count();
    int kept = 0;
    TTypeStack before = TTypeStack::tsOperator; // the first item is in a unary position
    for (int i = 0; i < count; ++i) {
        TParserItem& item = FStack[i];
        const TTypeStack type = item.Type();
        const bool unary = SignFollows(before);
        before = type;
        if (type == TTypeStack::tsOperator && unary) {
            if (item.NameId() == TParserStack::nPlus && i != count - 1)
                continue;
            if (item.NameId() == TParserStack::nMinus)
                item.SetNameId(TParserStack::nNeg);
        }
        if (kept != i)
            FStack[kept] = item;
        ++kept;
    }
    FStack.Resize(kept);
}

void TValidate::InsertMultiplications()
{
    // A value, right bracket or variable followed by a value, function, left bracket or variable
    // gets a "*" between them, at the position of the item before it. The stack grows once and
    // is filled from its end, so that no item moves more than once.
    const int count = FStack.Count();
    int inserts = 0;
    for (int i = 0; i + 1 < count; ++i)
        if (EndsOperand(FStack[i].Type()) && StartsOperand(FStack[i + 1].Type()))
            ++inserts;
    if (inserts == 0)
        return;
    FStack.Resize(count + inserts);
    int to = count + inserts; // items below "to" are still in their places
    TTypeStack next = FStack[count - 1].Type(); // the type of the item after i, before it moved
    for (int i = count - 1; to > i + 1; --i) {
        const TTypeStack type = FStack[i].Type();
        if (i + 1 < count && EndsOperand(type) && StartsOperand(next))
            FStack[--to] = TParserItem(TTypeStack::tsOperator, FStack[i].TextPos(), TParserStack::nTimes);
        FStack[--to] = FStack[i];
        next = type;
    }
}

void TValidate::CheckPlacement()
{
    const int last = FStack.Count() - 1;
    for (int i = 0; i <= last && !HasError(); ++i) {
        const TParserItem& item = FStack[i];
        const TTypeStack before = i > 0 ? FStack[i - 1].Type() : TTypeStack::tsValue;
        switch (item.Type()) {
        case TTypeStack::tsOperator: {
            const int n = item.NameId();
            const bool needsLeft = n == TParserStack::nPercent || n == TParserStack::nTimes ||
                                   n == TParserStack::nDivide || n == TParserStack::nPower;
            if (IsUnaryPosition(i) && needsLeft)
                SetError(perr::OperatorPlacement, item.TextPos());
            else if (i == last) // also a sign with nothing after it, as in 2*-
                SetError(perr::OperatorNeedsArgument, item.TextPos());
            break;
        }
        case TTypeStack::tsRightBracket:
            if (i > 0 && (before == TTypeStack::tsOperator || before == TTypeStack::tsFunction ||
                          before == TTypeStack::tsSeparator))
                SetError(perr::RightBracketPlacement, item.TextPos());
            // Empty brackets hold no value unless they are a function's (reported below as too
            // few arguments): "()" and 2*() are refused here.
            else if (i > 0 && before == TTypeStack::tsLeftBracket &&
                     (i < 2 || FStack[i - 2].Type() != TTypeStack::tsFunction))
                SetError(perr::RightBracketPlacement, item.TextPos());
            break;
        case TTypeStack::tsSeparator:
            if (i == 0 || before == TTypeStack::tsOperator || before == TTypeStack::tsLeftBracket)
                SetError(perr::SeparatorPlacement, item.TextPos());
            else if (before == TTypeStack::tsSeparator)
                SetError(perr::MissingArgument, item.TextPos());
            break;
        default:
            break;
        }
    }
}

void TValidate::CheckArguments()
{
    // Table indices per name id: a long formula names few operations many times.
    std::vector<int> indexOfName;
    for (int i = 0; i < FStack.Count(); ++i) {
        TParserItem& item = FStack[i];
        if (!item.HasOperation())
            continue;
        const auto id = std::size_t(item.NameId());
        if (id >= indexOfName.size())
            indexOfName.resize(id + 1, -2);
        if (indexOfName[id] == -2)
            indexOfName[id] = FOperations.IndexOfName(FStack.Name(item));
        item.SetOpIndex(indexOfName[id]);
        if (item.OpIndex() < 0) { // only after a rename of a built-in operator
            SetError(perr::Unknown, item.TextPos());
            return;
        }
        if (item.Type() == TTypeStack::tsOperator)
            item.SetArgumentsCount(FOperations.At(item.OpIndex()).Arguments());
    }
    for (int i = 0; i < FStack.Count(); ++i) {
        TParserItem& item = FStack[i];
        if (!item.HasOperation())
            continue;
        const int declared = FOperations.At(item.OpIndex()).Arguments();
        const int counted = item.ArgumentsCount();
        if (declared >= 0 && counted > declared) {
            SetError(perr::TooManyArguments, item.TextPos());
        } else if (counted < declared || (declared >= 0 && counted == 0)) {
            SetError(perr::NotEnoughArguments, item.TextPos());
        } else if (i + 2 < FStack.Count() && FStack[i + 1].Type() == TTypeStack::tsLeftBracket &&
                   FStack[i + 2].Type() == TTypeStack::tsRightBracket) {
            item.SetArgumentsCount(0); // sin() and max() have no argument
            SetError(perr::NotEnoughArguments, item.TextPos());
        }
        if (HasError())
            return;
    }
}

} // namespace fs
