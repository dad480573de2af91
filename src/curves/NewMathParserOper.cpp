// The formula parser's vocabulary: the error texts, the operator table with its look-ups and custom
// operations, and the variables.
#include "curves/NewMathParserOper.h"

namespace fs {

// ---- TError -----------------------------------------------------------------------------------

QString TError::ToString() const
{
    // Codes without a case here, among them None and TooManyArguments, fall to the default and
    // give an empty text.
    switch (FCode) {
    case perr::CannotParse:
        return QStringLiteral("Cannot parse");
    case perr::InvalidChar:
        return QStringLiteral("Invalid car");
    case perr::Unknown:
        return QStringLiteral("Unknown function or variable");
    case perr::InvalidFloat:
        return QStringLiteral("Invalid float number");
    case perr::OperatorPlacement:
        return QStringLiteral("Operator cannot be placed here");
    case perr::NotEnoughArguments:
        return QStringLiteral("Not enough arguments or operands");
    case perr::MissingArgument:
        return QStringLiteral("Missing argument after separator");
    case perr::MissingLeftBracket:
        return QStringLiteral("Missing at least one left Bracket");
    case perr::MissingRightBracket:
        return QStringLiteral("Missing at least one right Bracket");
    case perr::LeftBracketPlacement:
        return QStringLiteral("Left Bracket cannot be placed here");
    case perr::RightBracketPlacement:
        return QStringLiteral("Right Bracket cannot be placed here");
    case perr::SeparatorPlacement:
        return QStringLiteral("Separator cannot be placed here");
    case perr::OperatorNeedsArgument:
        return QStringLiteral("Operator must be followed by argument");
    case perr::ExpressionTooLong:
        return QStringLiteral("Expression too long");
    case perr::InvalidOperation:
        return QStringLiteral("Invalid operation");
    case perr::DivisionByZero:
        return QStringLiteral("Division by zero");
    case perr::InvalidPower:
        return QStringLiteral("Invalid use of power function");
    case perr::InvalidParameter:
        return QStringLiteral("Invalid parameter value for function");
    case perr::TangentPole:
        return QStringLiteral("Invalid parameter value for tangens-function");
    default:
        return QString();
    }
}

// ---- TOperator / TOperatoren ------------------------------------------------------------------

TOperator::TOperator(int aPriority, int aArguments, QString aName)
    : FPriority(aPriority)
    , FArguments(aArguments)
    , FName(std::move(aName))
{
}

TOperator::TOperator(int aPriority, int aArguments, QString aName, TOpFunc aOpF)
    : FPriority(aPriority)
    , FArguments(aArguments)
    , FName(std::move(aName))
    , FFunc(std::move(aOpF))
{
}

TOperator::TOperator(int aPriority, int aArguments, QString aName, TOpFunc aOpF, TErrorFunc aIsError)
    : FErrorFunc(std::move(aIsError))
    , FPriority(aPriority)
    , FArguments(aArguments)
    , FName(std::move(aName))
    , FFunc(std::move(aOpF))
{
}

TOperatoren::TOperatoren()
{
    // The nameless entry stands at index 0 and is never evaluated; "neg" is the unary minus
    // that the validation makes of a "-" without left operand. It binds tighter than "^".
    FItems.emplace_back(0, 0, QString());
    // Its argument count of 1 makes TPriority::Prozess treat it as unary, so -(-x) does not move
    // an earlier "neg" out, while priority 4 still puts it before any binary operator that
    // follows.
    FItems.emplace_back(4, 1, QStringLiteral("neg"), [](std::span<const double> v) { return -v[0]; });
}

// A linear scan where the first match wins; an empty aName matches the nameless entry and gives 0,
// not -1.
int TOperatoren::IndexOfName(QStringView aName) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FName.compare(aName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The pointer points into FItems, so an Add or AddCustomOperation that makes the vector grow can
// leave it dangling; use it at once.
TOperator* TOperatoren::GetOp(const QString& aName)
{
    const int i = IndexOfName(aName);
    return i < 0 ? nullptr : &FItems[std::size_t(i)];
}

namespace {

// Only lower-case a-z counts, so callers lower the name first: "Foo" passes as "foo", while a
// non-ASCII letter fails.
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

// "e" is refused even though no entry carries it. Examples: "my_op2" passes, "2x" fails on its
// first character, "a b" fails on the inner space that trimming keeps, and "sin" fails because
// Contains finds it.
bool TOperatoren::NameIsFree(const QString& LoweredTrimmed) const
{
    const QString& n = LoweredTrimmed;
    if (n.isEmpty() || n == QLatin1String("e") || Contains(n) || !isNameStart(n.front()))
        return false;
    for (QChar c : n)
        if (!isNameChar(c))
            return false;
    return true;
}

// The new name is checked before the current one is looked up, so renaming an entry to its own
// name fails: Contains finds it. The entry keeps its index, so OpIndex values already resolved in
// items still reach it.
bool TOperatoren::RenameOperation(const QString& CurrentName, const QString& NewName)
{
    if (NewName.isEmpty())
        return false;
    const QString name = NewName.toLower().trimmed();
    if (!NameIsFree(name))
        return false;
    TOperator* op = GetOp(CurrentName.toLower());
    if (!op)
        return false;
    op->FName = name;
    return true;
}

// The three-argument constructor leaves function and check empty. Arguments is stored as given,
// and -1 takes any number; Priority is limited to 0..255 by its type.
bool TOperatoren::AddCustomOperation(const QString& Name, int Arguments, quint8 Priority)
{
    const QString name = Name.toLower().trimmed();
    if (!NameIsFree(name))
        return false;
    FItems.emplace_back(int(Priority), Arguments, name);
    return true;
}

// ---- TVar / TVariables ------------------------------------------------------------------------

TVar::TVar(QString aName, double aValue)
    : FValue(aValue)
    , FName(std::move(aName))
{
}

TVar::TVar(QString aName, TValueFunc aValueFunc)
    : FValueFunc(std::move(aValueFunc))
    , FName(std::move(aName))
{
}

TVar::TVar(double aValue)
    : FValue(aValue)
{
}

TVar::TVar(TValueFunc aValueFunc)
    : FValueFunc(std::move(aValueFunc))
{
}

// Returns false, with nothing changed, while a value function is set.
bool TVar::SetValue(double aValue)
{
    if (FValueFunc)
        return false;
    FValue = aValue;
    return true;
}

// The key and the stored name are both lowered, so "X" and "x" are one variable; QHash::insert
// replaces an existing entry of that key.
void TVariables::Add(const QString& Name, double Value)
{
    const QString key = Name.toLower();
    FItems.insert(key, TVar(key, Value));
}

void TVariables::Add(const QString& Name, TValueFunc Value)
{
    const QString key = Name.toLower();
    FItems.insert(key, TVar(key, std::move(Value)));
}

// Returns a copy, which carries a copy of the value function, so later changes to the table do not
// reach it.
std::optional<TVar> TVariables::Items(const QString& Key) const
{
    const TVar* v = Find(Key);
    return v ? std::optional<TVar>(*v) : std::nullopt;
}

// The whole TVar is replaced, value function included. The name is then reset to the lowered key,
// so SetItems("X", TVar("other", 2.0)) stores the name "x".
bool TVariables::SetItems(const QString& Key, const TVar& Value)
{
    const QString key = Key.toLower();
    auto it = FItems.find(key);
    if (it == FItems.end())
        return false;
    *it = Value;
    it->SetName(key);
    return true;
}

// The first lookup uses the key as given. Only when that misses is the key lowered. If lowering
// changes nothing, a second lookup would repeat the first, so nullptr is returned at once.
// Example: "X" misses, is lowered to "x" and is looked up again.
const TVar* TVariables::Find(const QString& Key) const
{
    // Names from a parsed formula are lower case already; only other names pay for lowering.
    auto it = FItems.constFind(Key);
    if (it == FItems.constEnd()) {
        const QString lowered = Key.toLower();
        if (lowered == Key)
            return nullptr;
        it = FItems.constFind(lowered);
        if (it == FItems.constEnd())
            return nullptr;
    }
    return &it.value();
}

} // namespace fs
