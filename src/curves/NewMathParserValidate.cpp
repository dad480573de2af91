// The item stack and the validation step of the formula parser.
#include "curves/NewMathParser.h"

#include <algorithm>

namespace fs {

// ---- TParserStack -----------------------------------------------------------------------------

void TParserStack::Clear(TTypeStack ST)
{
    std::erase_if(FItems, [ST](const TParserItem& i) { return i.FTypeStack == ST; });
}

void TParserStack::SetArgCount()
{
    // One pass forward and one back instead of a scan per function, with the result of ArgCount
    // for every function: a function counts the bracket group that the first bracket after it
    // opens (its separators at that group's own depth, plus one when the group is closed), and 0
    // when that first bracket is a right bracket or there is none.
    const std::size_t n = FItems.size();
    std::vector<int> separators(n, 0); // per left bracket: separators directly inside its group
    std::vector<char> closed(n, 0);    // per left bracket: its group is closed
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n; ++i) {
        switch (FItems[i].FTypeStack) {
        case TTypeStack::tsLeftBracket:
            open.push_back(i);
            break;
        case TTypeStack::tsRightBracket:
            if (!open.empty()) {
                closed[open.back()] = 1;
                open.pop_back();
            }
            break;
        case TTypeStack::tsSeparator:
            if (!open.empty())
                ++separators[open.back()];
            break;
        default:
            break;
        }
    }
    std::size_t nextBracket = n; // the first bracket after the current item; n = none
    for (std::size_t i = n; i-- > 0;) {
        TParserItem& item = FItems[i];
        if (item.FTypeStack == TTypeStack::tsFunction) {
            if (nextBracket == n || FItems[nextBracket].FTypeStack == TTypeStack::tsRightBracket)
                item.FArgumentsCount = 0;
            else
                item.FArgumentsCount = separators[nextBracket] + (closed[nextBracket] ? 1 : 0);
        } else if (item.FTypeStack == TTypeStack::tsLeftBracket || item.FTypeStack == TTypeStack::tsRightBracket) {
            nextBracket = i;
        }
    }
}

int TParserStack::ArgCount(int SI) const
{
    int depth = 0;
    int count = 0;
    for (int i = SI + 1; i < Count(); ++i) {
        switch (FItems[std::size_t(i)].FTypeStack) {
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
    return int(std::count_if(FItems.begin(), FItems.end(), [ST](const TParserItem& i) { return i.FTypeStack == ST; }));
}

const TParserItem* TParserStack::First(TTypeStack ST) const
{
    for (const auto& i : FItems)
        if (i.FTypeStack == ST)
            return &i;
    return nullptr;
}

const TParserItem* TParserStack::Last(TTypeStack ST) const
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if (it->FTypeStack == ST)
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
    const TTypeStack before = FStack[Index - 1].FTypeStack;
    return before == TTypeStack::tsOperator || before == TTypeStack::tsLeftBracket || before == TTypeStack::tsSeparator;
}

void TValidate::CheckBrackets()
{
    const int left = FStack.CountType(TTypeStack::tsLeftBracket);
    const int right = FStack.CountType(TTypeStack::tsRightBracket);
    if (right < left) {
        SetError(perr::MissingRightBracket, FStack.First(TTypeStack::tsLeftBracket)->FTextPos);
        return;
    }
    if (left < right) {
        SetError(perr::MissingLeftBracket, FStack.Last(TTypeStack::tsRightBracket)->FTextPos);
        return;
    }
    // Equal counts in the wrong order, as in ")(": the first right bracket without its left one.
    int depth = 0;
    for (const auto& item : FStack) {
        if (item.FTypeStack == TTypeStack::tsLeftBracket) {
            ++depth;
        } else if (item.FTypeStack == TTypeStack::tsRightBracket && --depth < 0) {
            SetError(perr::MissingLeftBracket, item.FTextPos);
            return;
        }
    }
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
        const TTypeStack type = item.FTypeStack;
        const bool unary = before == TTypeStack::tsOperator || before == TTypeStack::tsLeftBracket ||
                           before == TTypeStack::tsSeparator;
        before = type;
        if (type == TTypeStack::tsOperator && unary) {
            if (item.FName == QLatin1String("+") && i != count - 1)
                continue;
            if (item.FName == QLatin1String("-"))
                item.FName = QStringLiteral("neg");
        }
        if (kept != i)
            FStack[kept] = std::move(item);
        ++kept;
    }
    FStack.Resize(kept);
}

void TValidate::InsertMultiplications()
{
    // A value, right bracket or variable followed by a value, function, left bracket or variable
    // gets a "*" between them, at the position of the item before it. The stack grows once and
    // is filled from its end, so that no item moves more than once.
    const auto leftOperand = [](TTypeStack t) {
        return t == TTypeStack::tsValue || t == TTypeStack::tsRightBracket || t == TTypeStack::tsVariable;
    };
    const auto rightOperand = [](TTypeStack t) {
        return t == TTypeStack::tsValue || t == TTypeStack::tsFunction || t == TTypeStack::tsLeftBracket ||
               t == TTypeStack::tsVariable;
    };
    const int count = FStack.Count();
    int inserts = 0;
    for (int i = 0; i + 1 < count; ++i)
        if (leftOperand(FStack[i].FTypeStack) && rightOperand(FStack[i + 1].FTypeStack))
            ++inserts;
    if (inserts == 0)
        return;
    FStack.Resize(count + inserts);
    const QString times = QStringLiteral("*");
    int to = count + inserts; // items below "to" are still in their places
    TTypeStack next = FStack[count - 1].FTypeStack; // the type of the item after i, before it moved
    for (int i = count - 1; to > i + 1; --i) {
        const TTypeStack type = FStack[i].FTypeStack;
        if (i + 1 < count && leftOperand(type) && rightOperand(next))
            FStack[--to] = TParserItem(times, FStack[i].FTextPos);
        FStack[--to] = std::move(FStack[i]);
        next = type;
    }
}

void TValidate::CheckPlacement()
{
    const int last = FStack.Count() - 1;
    for (int i = 0; i <= last && !HasError(); ++i) {
        const TParserItem& item = FStack[i];
        const TTypeStack before = i > 0 ? FStack[i - 1].FTypeStack : TTypeStack::tsValue;
        switch (item.FTypeStack) {
        case TTypeStack::tsOperator: {
            const QString& n = item.FName;
            const bool needsLeft = n == QLatin1String("%") || n == QLatin1String("*") || n == QLatin1String("/") ||
                                   n == QLatin1String("^");
            if (IsUnaryPosition(i) && needsLeft)
                SetError(perr::OperatorPlacement, item.FTextPos);
            else if (i == last) // also a sign with nothing after it, as in 2*-
                SetError(perr::OperatorNeedsArgument, item.FTextPos);
            break;
        }
        case TTypeStack::tsRightBracket:
            if (i > 0 && (before == TTypeStack::tsOperator || before == TTypeStack::tsFunction ||
                          before == TTypeStack::tsSeparator))
                SetError(perr::RightBracketPlacement, item.FTextPos);
            // Empty brackets hold no value unless they are a function's (reported below as too
            // few arguments): "()" and 2*() are refused here.
            else if (i > 0 && before == TTypeStack::tsLeftBracket &&
                     (i < 2 || FStack[i - 2].FTypeStack != TTypeStack::tsFunction))
                SetError(perr::RightBracketPlacement, item.FTextPos);
            break;
        case TTypeStack::tsSeparator:
            if (i == 0 || before == TTypeStack::tsOperator || before == TTypeStack::tsLeftBracket)
                SetError(perr::SeparatorPlacement, item.FTextPos);
            else if (before == TTypeStack::tsSeparator)
                SetError(perr::MissingArgument, item.FTextPos);
            break;
        default:
            break;
        }
    }
}

void TValidate::CheckArguments()
{
    for (int i = 0; i < FStack.Count(); ++i) {
        TParserItem& item = FStack[i];
        if (item.FTypeStack != TTypeStack::tsOperator && item.FTypeStack != TTypeStack::tsFunction)
            continue;
        item.FOpIndex = FOperations.IndexOfName(item.FName);
        if (item.FOpIndex < 0) { // only after a rename of a built-in operator
            SetError(perr::Unknown, item.FTextPos);
            return;
        }
        if (item.FTypeStack == TTypeStack::tsOperator)
            item.FArgumentsCount = FOperations.At(item.FOpIndex).Arguments();
    }
    for (int i = 0; i < FStack.Count(); ++i) {
        TParserItem& item = FStack[i];
        if (item.FTypeStack != TTypeStack::tsOperator && item.FTypeStack != TTypeStack::tsFunction)
            continue;
        const int declared = FOperations.At(item.FOpIndex).Arguments();
        const int counted = item.FArgumentsCount;
        if (declared >= 0 && counted > declared) {
            SetError(perr::TooManyArguments, item.FTextPos);
        } else if (counted < declared || (declared >= 0 && counted == 0)) {
            SetError(perr::NotEnoughArguments, item.FTextPos);
        } else if (i + 2 < FStack.Count() && FStack[i + 1].FTypeStack == TTypeStack::tsLeftBracket &&
                   FStack[i + 2].FTypeStack == TTypeStack::tsRightBracket) {
            item.FArgumentsCount = 0; // sin() and max() have no argument
            SetError(perr::NotEnoughArguments, item.FTextPos);
        }
        if (HasError())
            return;
    }
}

} // namespace fs
