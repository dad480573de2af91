#pragma once
// The formula parser: evaluates a formula text such as 2*(x+1)^2 or max(a;b) to a double.
//
// The text is turned into items (TParser), checked and normalised (TValidate), converted to
// postfix order (TPriority) and evaluated with the variables (TCalculator). Nothing throws to
// the caller: a formula error is a code with a 1-based text position (TError), the result is then
// 0, and an optional handler is told.
//
// Language in short: numbers ("," and "." both stand for the decimal separator in force, see
// fs::formatSettings(); an exponent "1.5e-3" belongs to the number), the operators + - * / % ^
// (all left-associative; a leading sign binds tighter than ^, so -2^2 is 4), the functions of the
// operator table with arguments in brackets separated by ";", brackets ( [ { and implicit
// multiplication (2pi, 2(3+4), (1)(2)). Names are case-insensitive.

#include "curves/NewMathParserOper.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace fs {

/// The items of one formula, in text order after tokenizing and in postfix order after parsing,
/// with the names they refer to by id.
class TParserStack {
public:
    /// Ids of the names every stack knows without storing them.
    enum TFixedName : int {
        nEmpty, nPercent, nTimes, nPlus, nMinus, nDivide, nPower,
        nLeftRound, nLeftSquare, nLeftCurly, nRightRound, nRightSquare, nRightCurly, nNeg,
        kFixedNames
    };

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TParserItem& operator[](int i) { return FItems[std::size_t(i)]; }
    const TParserItem& operator[](int i) const { return FItems[std::size_t(i)]; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    /// Appends an item whose name id belongs to this stack.
    void Add(TParserItem Item) { FItems.push_back(Item); }
    /// Appends a number item.
    void Add(double Value, int Pos) { FItems.emplace_back(Value, Pos); }
    /// Appends an item of type ST named Name.
    void Add(TTypeStack ST, int Pos, const QString& Name) { FItems.emplace_back(ST, Pos, NameId(Name)); }
    /// Appends an item whose type follows from its name: "%", "*", "+", "-", "/", "^" are
    /// operators, "(", "[", "{" left and ")", "]", "}" right brackets, every other name a function.
    void Add(const QString& Name, int Pos);
    void Insert(int Index, TParserItem Item) { FItems.insert(FItems.begin() + Index, Item); }
    void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
    /// Drops the items from index NewCount on, or appends number items 0 up to NewCount.
    void Resize(int NewCount) { FItems.resize(std::size_t(NewCount)); }
    /// Room for Count items without moving them.
    void Reserve(int Count) { FItems.reserve(std::size_t(Count)); }
    /// Removes every item and every stored name.
    void Clear();
    /// Removes every item of type ST.
    void Clear(TTypeStack ST);

    /// The name of an item of this stack.
    const QString& Name(const TParserItem& Item) const { return NameOfId(Item.NameId()); }
    const QString& Name(int Index) const { return Name(FItems[std::size_t(Index)]); }
    const QString& NameOfId(int Id) const;
    /// The id of a name, stored when it is new: the same text always gets the same id.
    int NameId(const QString& Name);
    /// The id of a fixed name; -1 when Name is none of them.
    static int FixedNameId(QStringView Name);

    /// Gives every function item its argument count (ArgCount).
    void SetArgCount();
    /// Argument count of the function at index SI: the separators at bracket depth 1 after it,
    /// plus one when the bracket that opened depth 1 is closed; 0 for a function without
    /// brackets. A right bracket at depth 0 closes an outer group and ends the count.
    int ArgCount(int SI) const;
    int CountType(TTypeStack ST) const;
    bool Contains(TTypeStack ST) const { return First(ST) != nullptr; }
    /// The first / last item of type ST; nullptr when none.
    const TParserItem* First(TTypeStack ST) const;
    const TParserItem* Last(TTypeStack ST) const;

    /// Writes the stream record of item Index: value (IEEE double), type ordinal (1 byte), name
    /// byte count (int32), name (UTF-8), argument count (int32), all little-endian. False on a
    /// write error.
    bool Write(QIODevice& S, int Index) const;
    /// Reads a stream record and appends its item, at text position 0. Of the value and the
    /// argument count only what the item's type uses is kept. False, with the stack unchanged,
    /// for a truncated record, a type ordinal outside 0..6, a name length that is negative, larger
    /// than what is left of the stream or larger than kMaxStreamName, or no name id left.
    bool Read(QIODevice& S);

    static constexpr qint32 kMaxStreamName = 1 << 16; ///< bytes

private:
    std::vector<TParserItem> FItems;
    /// The names from id kFixedNames on, and their ids.
    std::vector<QString> FNames;
    QHash<QString, int> FNameIds;
};

/// Base of the steps that work on the parser's main stack. Every step does nothing once the
/// shared error holds a code.
class TProzessbasis {
public:
    TProzessbasis(TParserStack& AStack, const TOperatoren& AOperations, TError& AError);
    virtual ~TProzessbasis() = default;
    TProzessbasis(const TProzessbasis&) = delete;
    TProzessbasis& operator=(const TProzessbasis&) = delete;

    virtual void Prozess() = 0;

protected:
    void SetError(int Code, int Position) { *FError = TError::Create(Code, Position); }
    bool HasError() const { return !FError->IsNoError(); }

    TParserStack& FStack;
    TError* FError;
    const TOperatoren& FOperations;
};

/// Checks brackets, counts function arguments, turns leading signs into "neg", inserts implicit
/// multiplications and checks the placement and argument counts of every item.
class TValidate : public TProzessbasis {
public:
    using TProzessbasis::TProzessbasis;
    void Prozess() override;

private:
    void CheckBrackets();
    void ConvertSigns();
    void InsertMultiplications();
    void CheckPlacement();
    void CheckArguments();
    bool IsUnaryPosition(int Index) const;
};

/// Converts the validated items to postfix order.
class TPriority : public TProzessbasis {
public:
    using TProzessbasis::TProzessbasis;
    void Prozess() override;

private:
    int PriorityOf(const TParserItem& Item) const;
    /// Moves items from the operator stack to the output down to the nearest left bracket, which
    /// stays on the stack; true when a left bracket was found.
    bool MoveDownToLeftBracket();
    /// Puts an item out at the end of the postfix order, which is written over the main stack.
    void Output(const TParserItem& Item) { FStack[FOutCount++] = Item; }

    std::vector<TParserItem> FTmpStack; ///< operators, functions and left brackets
    int FOutCount = 0;                  ///< items of the postfix order written so far
};

/// The tokenizer.
class TParser {
public:
    TParser(const TOperatoren& AOperations, TError& AError);

    /// The items of the lower-cased text in text order, with the signs and implicit
    /// multiplications made as TValidate makes them. Stops at the first character it does not
    /// know (perr::InvalidChar) or number that does not convert (perr::InvalidFloat).
    TParserStack ExpressionToStack(const QString& Expression);

private:
    /// Appends an item: a "+" that is a sign is dropped (once another item follows), a "-" that
    /// is a sign becomes "neg", and a "*" is put between two operands, all as TValidate does, so
    /// that its passes over a long formula find nothing to move.
    void Put(TParserStack& Out, TParserItem Item);
    int ReadNumber(int Start, TParserStack& Out);
    int ReadName(int Start, TParserStack& Out);
    int ReadBracketExponent(int Start, TParserStack& Out);
    /// End (1-based, exclusive) of the run of digits, "," and "." from Start; a trailing "," is
    /// given back as the argument separator when "," is the decimal separator.
    int NumberRunEnd(int Start);
    /// True when an exponent "e5", "e+5" or "e-5" starts at the 1-based position Pos.
    bool ExponentAt(int Pos) const;
    QChar At(int Pos) const { return FExpression.at(Pos - 1); }
    /// The value of a number text (1-based Start, exclusive End), "," and "." both standing for
    /// the decimal separator; empty when it does not convert. With ExponentOnly the text is the
    /// exponent after a bracket ("e-1"), read as 1e-1.
    std::optional<double> NumberValue(int Start, int End, bool ExponentOnly) const;

    TError* FError;
    const TOperatoren& FOperations;
    int FParsePosition = 1;
    QString FExpression;
    QChar FDecimalSeparator;
    /// Per parse: the text (1-based start, length) and stack name id of the last function and of
    /// the last variable read, so that a name repeated many times is looked up once.
    struct TLastName {
        int Start = 0;
        int Length = 0;
        int NameId = -1;
    };
    TLastName FLastFunction;
    TLastName FLastVariable;
    /// The type of the last item as the text has it, a dropped sign included.
    TTypeStack FBefore = TTypeStack::tsOperator;
    /// The last item put is a "+" that goes when another item follows.
    bool FSignPending = false;
    /// True when the last name read stands at Start with the given length; then Id is its id.
    bool SameName(const TLastName& Last, int Start, int Length) const;
};

/// Evaluates postfix items with the variables.
class TCalculator {
public:
    TCalculator(const TOperatoren& AOperations, const TVariables& AVariables, TError& AError);

    /// The value of the postfix items; 0 with the error set when the evaluation fails.
    double calcResult(const TParserStack& AStack);

private:
    void Apply(const TParserStack& AStack, const TParserItem& Item);

    const TVariables& FVariables;
    std::vector<double> FResultStack;
    TError* FError;
    const TOperatoren& FOperations;
};

class TMathParser;
/// Told of an error after parsing and after each evaluation while an error stands.
using TNotifyError = std::function<void(TMathParser& Sender, const TError& Error)>;

class TMathParser {
public:
    /// An empty parser: no expression, no error, the full operator table, the variable "pi".
    TMathParser();
    ~TMathParser();
    TMathParser(const TMathParser&) = delete;
    TMathParser& operator=(const TMathParser&) = delete;

    /// The longest formula text parsed, in UTF-16 code units (1 MiB). Catalogue formulas are a
    /// few dozen characters; the limit keeps a damaged or hostile text from holding the program
    /// (a formula at the limit takes some 30 MB and parses in tens of milliseconds; the first one
    /// in a process also pays for the fresh memory pages).
    static constexpr int kMaxExpressionLength = 1 << 20;

    const QString& Expression() const { return FExpression; }
    /// Takes a new formula text and parses it at once. The same text (same case) keeps the
    /// stored result and error; other text clears them. An empty text leaves the parser empty:
    /// result 0, no error, nothing to evaluate. A text longer than kMaxExpressionLength is not
    /// parsed: error perr::ExpressionTooLong at the first character beyond the limit.
    void SetExpression(const QString& Text);

    /// The formula's value: evaluated at the first read after SetExpression and at every read
    /// while the formula uses variables (with their values at that moment); otherwise the stored
    /// result. 0 whenever Error() holds a code. An evaluation error (undefined variable, division
    /// by zero, ...) is worked out anew at each evaluation; a parse error stands until the next
    /// SetExpression.
    double ParserResult();

    const TError& Error() const { return FError; }
    TError GetLastError() const { return FError; }

    /// Variables are added before reading ParserResult; names are case-insensitive.
    TVariables& Variables() { return FVariables; }
    const TVariables& Variables() const { return FVariables; }
    TOperatoren& Operations() { return FOperations; }

    void SetOnError(TNotifyError Handler) { FOnError = std::move(Handler); }

    /// Writes the expression (int32 byte count, UTF-8), the error code (int32), the item count
    /// (int32) and the items of the main stack, little-endian. False on a write error.
    bool SaveToStream(QIODevice& S) const;
    /// Reads what SaveToStream wrote from the start of the stream, without parsing again. False,
    /// with the parser unchanged, for a short or inconsistent stream.
    bool LoadFromStream(QIODevice& S);

private:
    void AddOperatoren();
    void AddMath();
    void AddTrigonometry();
    void AddTrigonometryDeg();
    void AddLogarithm();

    void Parse();
    void Evaluate();
    void ReportError();
    /// Gives every operator and function item its table index.
    void ResolveOperations();

    double FResult = 0.0;
    TError FError;
    TParserStack FMainStack;
    QString FExpression;
    TNotifyError FOnError;
    TVariables FVariables;
    TOperatoren FOperations;
    TCalculator FCalculator;
    bool FIsToCalc = false;
    /// The error was set while parsing; evaluation errors are worked out anew at each evaluation.
    bool FErrorFromParsing = false;
    /// The main stack holds a variable item, so every read evaluates.
    bool FHasVariables = false;
    TValidate FValidate;
    TParser FParser;
    TPriority FPriority;
};

} // namespace fs
