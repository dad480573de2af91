// TMathParser: setting an expression, parsing and evaluating it, reporting an error to the
// handler, and saving and loading the parsed items to a stream.
#include "curves/NewMathParser.h"

#include "curves/NewMathParserStreamIO.h"
#include "platform/core/Units.h"

#include <QIODevice>

namespace fs {

namespace {

constexpr qint64 kMaxStreamExpression = 1 << 24; // bytes of an expression read from a stream
constexpr qint64 kMinItemRecord = 8 + 1 + 4 + 4; // bytes of an item record with an empty name
constexpr qint64 kMaxStreamItems = 1 << 20;

/// Errors that only an evaluation sets; they are worked out anew at the next evaluation.
bool isEvaluationError(int code)
{
    return code == perr::CannotParse || code == perr::Unknown ||
           (code >= perr::InvalidOperation && code <= perr::TangentPole);
}

} // namespace

TMathParser::TMathParser()
    : FCalculator(FOperations, FVariables, FError)
    , FValidate(FMainStack, FOperations, FError)
    , FParser(FOperations, FError)
    , FPriority(FMainStack, FOperations, FError)
{
    AddOperatoren();
    AddMath();
    AddTrigonometry();
    AddTrigonometryDeg();
    AddLogarithm();
    FVariables.Add(QStringLiteral("pi"), kPi);
}

TMathParser::~TMathParser() = default;

void TMathParser::SetExpression(const QString& Text)
{
    if (Text == FExpression)
        return;
    FExpression = Text;
    FResult = 0.0;
    FError.Clear();
    FErrorFromParsing = false;
    FMainStack.Clear();
    FHasVariables = false;
    // An empty text leaves nothing to evaluate (not even the previous formula).
    FIsToCalc = !Text.isEmpty();
    if (FIsToCalc)
        Parse();
}

void TMathParser::Parse()
{
    if (FExpression.size() > kMaxExpressionLength) {
        FError = TError::Create(perr::ExpressionTooLong, kMaxExpressionLength + 1);
        FErrorFromParsing = true;
        ReportError();
        return;
    }
    FMainStack = FParser.ExpressionToStack(FExpression);
    FValidate.Prozess();
    FPriority.Prozess();
    FHasVariables = FMainStack.Contains(TTypeStack::tsVariable);
    FErrorFromParsing = !FError.IsNoError();
    if (FErrorFromParsing)
        ReportError();
}

double TMathParser::ParserResult()
{
    if (FIsToCalc || FHasVariables)
        Evaluate();
    return FResult;
}

void TMathParser::Evaluate()
{
    if (FErrorFromParsing) {
        FResult = 0.0;
    } else {
        FError.Clear();
        FResult = FCalculator.calcResult(FMainStack);
    }
    FIsToCalc = false;
    if (!FError.IsNoError())
        ReportError();
}

void TMathParser::ReportError()
{
    if (FOnError) {
        const TError error = FError; // the handler may set a new expression
        FOnError(*this, error);
    }
}

void TMathParser::ResolveOperations()
{
    for (int i = 0; i < FMainStack.Count(); ++i) {
        TParserItem& item = FMainStack[i];
        if (item.HasOperation())
            item.SetOpIndex(FOperations.IndexOfName(FMainStack.Name(item)));
    }
}

bool TParserStack::Write(QIODevice& S, int Index) const
{
    using namespace streamio;
    const TParserItem& item = FItems[std::size_t(Index)];
    return writeDouble(S, item.Value()) && writeByte(S, quint8(item.Type())) && writeBytes(S, Name(item).toUtf8()) &&
           writeInt32(S, item.ArgumentsCount());
}

bool TParserStack::Read(QIODevice& S)
{
    using namespace streamio;
    const auto value = readDouble(S);
    const auto type = value ? readByte(S) : std::nullopt;
    if (!type || *type > quint8(TTypeStack::tsVariable))
        return false;
    const auto name = readBytes(S, kMaxStreamName);
    const auto args = name ? readInt32(S) : std::nullopt;
    if (!args || int(FNames.size()) + kFixedNames > TParserItem::kMaxNameId)
        return false;
    // Only what the item's type uses is kept: a number its value, an operator or function its
    // argument count.
    const TTypeStack itemType = TTypeStack(*type);
    if (itemType == TTypeStack::tsValue) {
        TParserItem item(*value, 0);
        item.SetNameId(NameId(QString::fromUtf8(*name)));
        FItems.push_back(item);
    } else {
        TParserItem item(itemType, 0, NameId(QString::fromUtf8(*name)));
        item.SetArgumentsCount(*args);
        FItems.push_back(item);
    }
    return true;
}

bool TMathParser::SaveToStream(QIODevice& S) const
{
    using namespace streamio;
    if (!writeBytes(S, FExpression.toUtf8()) || !writeInt32(S, FError.FCode) || !writeInt32(S, FMainStack.Count()))
        return false;
    for (int i = 0; i < FMainStack.Count(); ++i)
        if (!FMainStack.Write(S, i))
            return false;
    return true;
}

bool TMathParser::LoadFromStream(QIODevice& S)
{
    using namespace streamio;
    if (!S.isSequential() && !S.seek(0))
        return false;
    // Everything is read first; the parser changes only when the whole record is sound.
    const auto expression = readBytes(S, kMaxStreamExpression);
    const auto code = expression ? readInt32(S) : std::nullopt;
    const auto count = code ? readInt32(S) : std::nullopt;
    if (!count || !countFits(S, qint64(*count) * kMinItemRecord, kMaxStreamItems * kMinItemRecord))
        return false;
    TParserStack items;
    for (qint32 i = 0; i < *count; ++i)
        if (!items.Read(S))
            return false;

    const QString text = QString::fromUtf8(*expression);
    if (text != FExpression) {
        FExpression = text;
        FResult = 0.0;
        FIsToCalc = !text.isEmpty();
    }
    FError.FCode = *code; // the position stays
    FErrorFromParsing = *code != perr::None && !isEvaluationError(*code);
    FMainStack = std::move(items);
    ResolveOperations();
    FHasVariables = FMainStack.Contains(TTypeStack::tsVariable);
    return true;
}

} // namespace fs
