// Postfix conversion and evaluation of the formula parser.
#include "curves/NewMathParser.h"

#include <cmath>

namespace fs {

// ---- TPriority --------------------------------------------------------------------------------

int TPriority::PriorityOf(const TParserItem& Item) const
{
    return Item.OpIndex() >= 0 ? FOperations.At(Item.OpIndex()).Priority() : 0;
}

bool TPriority::MoveDownToLeftBracket()
{
    while (!FTmpStack.empty()) {
        if (FTmpStack.back().Type() == TTypeStack::tsLeftBracket)
            return true;
        Output(FTmpStack.back());
        FTmpStack.pop_back();
    }
    return false;
}

void TPriority::Prozess()
{
    if (HasError())
        return;
    // The postfix order is written over the stack itself: no more items have been put out than
    // read, so the output never overtakes the item being read.
    FTmpStack.clear();
    FOutCount = 0;
    const int count = FStack.Count();
    // The operator stack never holds more than all items; reserved at once it is never copied
    // while it grows, and the part a formula does not use is never touched.
    FTmpStack.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const TParserItem item = FStack[i];
        switch (item.Type()) {
        case TTypeStack::tsValue:
        case TTypeStack::tsVariable:
            Output(item);
            break;
        case TTypeStack::tsFunction:
        case TTypeStack::tsLeftBracket:
            FTmpStack.push_back(item);
            break;
        case TTypeStack::tsOperator: {
            // Binary operators associate to the left: an operator of the same or a higher
            // priority on the stack is moved out first. A sign ("neg") moves nothing of its own
            // priority, so --3 is -(-3) and 2^-2 is 2^(-2); as the highest priority it is moved
            // out before any binary operator that follows, so -2^2 is (-2)^2.
            const int priority = PriorityOf(item);
            const bool unary = item.ArgumentsCount() == 1;
            while (!FTmpStack.empty() && FTmpStack.back().Type() == TTypeStack::tsOperator) {
                const int top = PriorityOf(FTmpStack.back());
                if (unary ? top <= priority : top < priority)
                    break;
                Output(FTmpStack.back());
                FTmpStack.pop_back();
            }
            FTmpStack.push_back(item);
            break;
        }
        case TTypeStack::tsSeparator:
            MoveDownToLeftBracket();
            break;
        case TTypeStack::tsRightBracket:
            if (MoveDownToLeftBracket()) {
                FTmpStack.pop_back();
                if (!FTmpStack.empty() && FTmpStack.back().Type() == TTypeStack::tsFunction) {
                    Output(FTmpStack.back());
                    FTmpStack.pop_back();
                }
            }
            break;
        }
    }
    while (!FTmpStack.empty()) {
        Output(FTmpStack.back());
        FTmpStack.pop_back();
    }
    FStack.Resize(FOutCount);
    // A long formula's operator stack is not kept for the next one.
    std::vector<TParserItem>().swap(FTmpStack);
}

// ---- TCalculator ------------------------------------------------------------------------------

TCalculator::TCalculator(const TOperatoren& AOperations, const TVariables& AVariables, TError& AError)
    : FVariables(AVariables)
    , FError(&AError)
    , FOperations(AOperations)
{
}

void TCalculator::Apply(const TParserStack& AStack, const TParserItem& Item)
{
    switch (Item.Type()) {
    case TTypeStack::tsValue:
        FResultStack.push_back(Item.Value());
        return;
    case TTypeStack::tsVariable: {
        const TVar* var = FVariables.Find(AStack.Name(Item));
        if (!var) {
            *FError = TError::Create(perr::Unknown, Item.TextPos());
            return;
        }
        const double v = var->Value();
        if (!std::isfinite(v)) { // a value source that gives no number
            *FError = TError::Create(perr::InvalidOperation, Item.TextPos());
            return;
        }
        FResultStack.push_back(v);
        return;
    }
    case TTypeStack::tsOperator:
    case TTypeStack::tsFunction:
        break;
    default:
        // Brackets and separators never reach the postfix order of a parsed formula; a stack
        // read from a stream may hold them.
        *FError = TError::Create(perr::CannotParse, -1);
        return;
    }
    const int index = Item.OpIndex();
    if (index < 0 || index >= FOperations.Count()) {
        *FError = TError::Create(perr::Unknown, Item.TextPos());
        return;
    }
    const TOperator& op = FOperations.At(index);
    const int n = Item.ArgumentsCount();
    const int declared = op.Arguments();
    // The validation guarantees these counts for a parsed formula; a stack read from a stream
    // is checked here, so that no entry reads values that are not there.
    if (declared >= 0 && n > declared) {
        *FError = TError::Create(perr::TooManyArguments, Item.TextPos());
        return;
    }
    if (n < 0 || std::size_t(n) > FResultStack.size() || (declared >= 0 && n < declared)) {
        *FError = TError::Create(perr::NotEnoughArguments, Item.TextPos());
        return;
    }
    const std::span<const double> args(FResultStack.data() + (FResultStack.size() - std::size_t(n)), std::size_t(n));
    if (const int code = op.Error(args); code != perr::None) {
        *FError = TError::Create(code, Item.TextPos());
        return;
    }
    if (!op.HasFunc()) { // an entry added without a function
        *FError = TError::Create(perr::InvalidOperation, Item.TextPos());
        return;
    }
    const double r = op.Call(args);
    // Overflow (exp(1000), 1e200*1e200) gives no number the caller could use.
    if (!std::isfinite(r)) {
        *FError = TError::Create(perr::InvalidOperation, Item.TextPos());
        return;
    }
    FResultStack.resize(FResultStack.size() - std::size_t(n));
    FResultStack.push_back(r);
}

double TCalculator::calcResult(const TParserStack& AStack)
{
    FResultStack.clear();
    for (const TParserItem& item : AStack) {
        if (!FError->IsNoError())
            break;
        Apply(AStack, item);
    }
    if (FError->IsNoError() && FResultStack.size() != 1)
        *FError = TError::Create(perr::CannotParse, -1);
    const double result = FError->IsNoError() ? FResultStack.front() : 0.0;
    FResultStack.clear();
    return result;
}

} // namespace fs
