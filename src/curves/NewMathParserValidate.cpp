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
    for (int i = 0; i < Count(); ++i)
        if (FItems[std::size_t(i)].FTypeStack == TTypeStack::tsFunction)
            FItems[std::size_t(i)].FArgumentsCount = ArgCount(i);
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
    for (int i = FStack.Count() - 1; i >= 0; --i) {
        TParserItem& item = FStack[i];
        if (item.FTypeStack != TTypeStack::tsOperator || !IsUnaryPosition(i))
            continue;
        if (item.FName == QLatin1String("+")) {
            // A trailing sign stays so that the placement check reports it ("2*+", "+").
            if (i != FStack.Count() - 1)
                FStack.Delete(i);
        } else if (item.FName == QLatin1String("-")) {
            item.FName = QStringLiteral("neg");
        }
    }
}

void TValidate::InsertMultiplications()
{
    for (int i = FStack.Count() - 2; i >= 0; --i) {
        const TTypeStack a = FStack[i].FTypeStack;
        const TTypeStack b = FStack[i + 1].FTypeStack;
        const bool leftOperand = a == TTypeStack::tsValue || a == TTypeStack::tsRightBracket || a == TTypeStack::tsVariable;
        const bool rightOperand = b == TTypeStack::tsValue || b == TTypeStack::tsFunction ||
                                  b == TTypeStack::tsLeftBracket || b == TTypeStack::tsVariable;
        if (leftOperand && rightOperand)
            FStack.Insert(i + 1, TParserItem(QStringLiteral("*"), FStack[i].FTextPos));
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
