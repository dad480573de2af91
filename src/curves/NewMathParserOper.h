#pragma once
// Vocabulary of the formula parser (TMathParser): the table of operators and functions with their
// evaluation and argument checks, the items the parser passes between its steps, the variables
// and the error record with its messages.
//
// Nothing here throws: lookups that find nothing give an empty result, the error record carries
// a code and a 1-based text position.

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QIODevice;

namespace fs {

/// Error codes of the formula parser; TError::ToString gives their texts.
namespace perr {
inline constexpr int None = 0;
inline constexpr int CannotParse = 1;         ///< evaluation does not end with exactly one value
inline constexpr int InvalidChar = 2;         ///< a character the tokenizer does not know
inline constexpr int Unknown = 3;             ///< undefined variable or unknown operation
inline constexpr int InvalidFloat = 4;        ///< a number text that does not convert
inline constexpr int OperatorPlacement = 5;   ///< "%", "*", "/", "^" without a left operand
inline constexpr int NotEnoughArguments = 7;  ///< too few arguments or operands
inline constexpr int MissingArgument = 8;     ///< a separator directly after a separator
inline constexpr int MissingLeftBracket = 9;  ///< a right bracket without its left bracket
inline constexpr int MissingRightBracket = 10;
inline constexpr int LeftBracketPlacement = 11;
inline constexpr int RightBracketPlacement = 12;
inline constexpr int SeparatorPlacement = 13;
inline constexpr int OperatorNeedsArgument = 14; ///< an operator with nothing after it
inline constexpr int TooManyArguments = 15;
inline constexpr int ExpressionTooLong = 17;  ///< a text longer than TMathParser::kMaxExpressionLength (16 stays unused)
inline constexpr int InvalidOperation = 100;  ///< result not representable, or an entry without function
inline constexpr int DivisionByZero = 101;
inline constexpr int InvalidPower = 102;      ///< negative base with a non-integral exponent
inline constexpr int InvalidParameter = 103;  ///< argument outside a function's domain
inline constexpr int TangentPole = 104;
} // namespace perr

/// The current error of a parser: a code (0 = none) and a 1-based text position (-1 = none).
struct TError {
    int FCode = perr::None;
    int FPosition = -1;

    static TError Create(int ACode, int APosition) { return TError{ACode, APosition}; }
    void Clear()
    {
        FCode = perr::None;
        FPosition = -1;
    }
    bool IsNoError() const { return FCode == perr::None; }
    /// The message of the code; empty for 0, 6, 15, 16 and every code without a text.
    QString ToString() const;
};

/// Computes an entry's result from its argument values, given in argument order.
using TOpFunc = std::function<double(std::span<const double>)>;
/// Checks an entry's argument values before the computation; returns an error code, 0 = none.
using TErrorFunc = std::function<int(std::span<const double>)>;
/// The value source of a variable, called at every evaluation.
using TValueFunc = std::function<double()>;

/// One operator or function of the table.
class TOperator {
public:
    TOperator(int aPriority, int aArguments, QString aName);
    TOperator(int aPriority, int aArguments, QString aName, TOpFunc aOpF);
    TOperator(int aPriority, int aArguments, QString aName, TOpFunc aOpF, TErrorFunc aIsError);

    /// The check's error code for these argument values; 0 when the entry has no check.
    int Error(std::span<const double> Values) const { return FErrorFunc ? FErrorFunc(Values) : perr::None; }

    int Priority() const { return FPriority; }
    /// Number of arguments; -1 takes any number.
    int Arguments() const { return FArguments; }
    const QString& Name() const { return FName; }
    /// Entries added by AddCustomOperation have no function.
    bool HasFunc() const { return static_cast<bool>(FFunc); }
    /// The result for these values; only valid when HasFunc() and Error(Values) is 0.
    double Call(std::span<const double> Values) const { return FFunc(Values); }

private:
    friend class TOperatoren;
    TErrorFunc FErrorFunc;
    int FPriority;
    int FArguments;
    QString FName;
    TOpFunc FFunc;
};

/// The operator table. Entries are never removed, so an index stays valid for the table's life.
class TOperatoren {
public:
    /// The table with the nameless entry and "neg" (unary minus, priority 4).
    TOperatoren();

    /// Index of the first entry whose name equals aName ignoring case; -1 when none.
    int IndexOfName(const QString& aName) const { return IndexOfName(QStringView(aName)); }
    int IndexOfName(QStringView aName) const;
    bool Contains(const QString& Name) const { return IndexOfName(Name) != -1; }
    int Count() const { return int(FItems.size()); }
    const TOperator& At(int Index) const { return FItems[std::size_t(Index)]; }

    /// Appends an entry (used to fill the table).
    void Add(TOperator Op) { FItems.push_back(std::move(Op)); }

    /// Gives the entry found by the lower-cased CurrentName the lower-cased NewName. False for an
    /// empty new name, a new name that fails the name check, or no entry of the current name.
    bool RenameOperation(const QString& CurrentName, const QString& NewName);
    /// Appends an entry without function or check. False when the name fails the name check.
    /// Evaluating such an entry reports perr::InvalidOperation.
    bool AddCustomOperation(const QString& Name, int Arguments, quint8 Priority);

private:
    /// The first entry whose name equals aName ignoring case; nullptr when none.
    TOperator* GetOp(const QString& aName);
    /// A new name passes when, lower-cased and trimmed, it is not empty, not "e", not yet in the
    /// table, and is a letter a-z or "_" followed by letters a-z, digits or "_".
    bool NameIsFree(const QString& LoweredTrimmed) const;

    std::vector<TOperator> FItems;
};

/// Kinds of parser items, in the order of their stream ordinals.
enum class TTypeStack : quint8 {
    tsValue,
    tsOperator,
    tsFunction,
    tsLeftBracket,
    tsRightBracket,
    tsSeparator,
    tsVariable,
};

/// An operand ends with an item of this type: a number, a right bracket or a variable.
constexpr bool EndsOperand(TTypeStack T)
{
    return T == TTypeStack::tsValue || T == TTypeStack::tsRightBracket || T == TTypeStack::tsVariable;
}

/// An operand starts with an item of this type: a number, a function, a left bracket or a variable.
/// Between the end of one operand and the start of the next the validation puts a "*".
constexpr bool StartsOperand(TTypeStack T)
{
    return T == TTypeStack::tsValue || T == TTypeStack::tsFunction || T == TTypeStack::tsLeftBracket ||
           T == TTypeStack::tsVariable;
}

/// An operator right after an item of this type (an operator, a left bracket or a separator), or
/// first in the formula, is a sign.
constexpr bool SignFollows(TTypeStack T)
{
    return T == TTypeStack::tsOperator || T == TTypeStack::tsLeftBracket || T == TTypeStack::tsSeparator;
}

/// One item of a formula: a number, operator, function, bracket, separator or variable.
///
/// An item takes 16 bytes: a long formula holds about one item per character, and every byte of an
/// item is touched several times while a formula is parsed. A number keeps its value; an operator
/// or function keeps its table index and argument count in the same place; every item keeps its
/// text position and its type. The name is an id given by the item stack that holds the item
/// (TParserStack::Name), so a million items of "sin" or "x" share one text.
class TParserItem {
public:
    /// A number 0 at no position.
    TParserItem()
        : FValue(0.0)
    {
    }
    /// A number item (empty name).
    TParserItem(double aValue, int APos)
        : FValue(aValue)
        , FTextPos(APos)
        , FTypeAndName(quint32(TTypeStack::tsValue))
    {
    }
    /// An item of another type with a name id of its stack; for an operator or function the table
    /// index is -1 (not resolved) and the argument count 0.
    TParserItem(TTypeStack aTypeStack, int APos, int ANameId)
        : FOp{-1, 0}
        , FTextPos(APos)
        , FTypeAndName(quint32(aTypeStack) | (quint32(ANameId) << 8))
    {
        if (aTypeStack == TTypeStack::tsValue)
            FValue = 0.0;
    }

    TTypeStack Type() const { return TTypeStack(FTypeAndName & 0xffu); }
    /// 1-based position in the parsed text; 0 for an item read from a stream.
    int TextPos() const { return FTextPos; }
    /// The id of the name in the item's stack.
    int NameId() const { return int(FTypeAndName >> 8); }
    void SetNameId(int Id) { FTypeAndName = (FTypeAndName & 0xffu) | (quint32(Id) << 8); }
    /// The number of a value item; 0 for every other type.
    double Value() const { return Type() == TTypeStack::tsValue ? FValue : 0.0; }
    /// Operators and functions carry a table index and an argument count; other items none.
    bool HasOperation() const { return Type() == TTypeStack::tsOperator || Type() == TTypeStack::tsFunction; }
    /// The argument count of an operator or function; 0 for every other type.
    int ArgumentsCount() const { return HasOperation() ? FOp.ArgumentsCount : 0; }
    /// Sets the argument count of an operator or function; ignored for other types.
    void SetArgumentsCount(int Count)
    {
        if (HasOperation())
            FOp.ArgumentsCount = Count;
    }
    /// Index of the operator-table entry of an operator or function, resolved before evaluation;
    /// -1 when not resolved and for every other type. Not part of the stream record.
    int OpIndex() const { return HasOperation() ? FOp.Index : -1; }
    void SetOpIndex(int Index)
    {
        if (HasOperation())
            FOp.Index = Index;
    }

    /// The largest name id an item can hold.
    static constexpr int kMaxNameId = (1 << 24) - 1;

private:
    struct TOp {
        qint32 Index;
        qint32 ArgumentsCount;
    };
    union {
        double FValue; ///< tsValue
        TOp FOp;       ///< tsOperator, tsFunction
    };
    qint32 FTextPos = 0;
    quint32 FTypeAndName = 0; ///< the type in the low byte, the name id above it
};
static_assert(sizeof(TParserItem) == 16);

/// A named variable: a fixed value or a value function called at every read.
class TVar {
public:
    TVar() = default;
    TVar(QString aName, double aValue);
    TVar(QString aName, TValueFunc aValueFunc);
    TVar(double aValue); // NOLINT: a number is a variable value
    TVar(TValueFunc aValueFunc); // NOLINT: so is a value function

    /// The value function's result when one is set, else the stored value.
    double Value() const { return FValueFunc ? FValueFunc() : FValue; }
    /// Stores a value. Refused (false, nothing changed) while a value function is set: the
    /// variable's value then comes from the function ("Fehler: Value is a function").
    bool SetValue(double aValue);
    bool IsFunction() const { return static_cast<bool>(FValueFunc); }
    const QString& Name() const { return FName; }
    void SetName(const QString& aName) { FName = aName; }

    operator double() const { return Value(); } // NOLINT: a variable reads as its value

private:
    double FValue = 0.0;
    TValueFunc FValueFunc;
    QString FName;
};

/// The variables of a parser. Every name is lower-cased before use.
class TVariables {
public:
    /// Adds the variable or replaces the one of the same name.
    void Add(const QString& Name, double Value);
    void Add(const QString& Name, TValueFunc Value);
    /// The variable of that name; empty when none is defined.
    std::optional<TVar> Items(const QString& Key) const;
    /// Replaces a defined variable; false (nothing added) when no variable of that name exists.
    bool SetItems(const QString& Key, const TVar& Value);
    bool Contains(const QString& Key) const { return Find(Key) != nullptr; }
    int Count() const { return int(FItems.size()); }
    /// The variable of that name or nullptr; does not copy it. Used at every evaluation.
    const TVar* Find(const QString& Key) const;

private:
    QHash<QString, TVar> FItems;
};

} // namespace fs
