// Formula parser: variables, when a formula is evaluated, the error handler, the decimal
// separator and the stream record.
#include "mathparser_support.h"

#include "platform/core/FormatSettings.h"

#include <QBuffer>
#include <QtEndian>

#include <cstring>

namespace {

namespace perr = fs::perr;
using fs::exactlyEqual;
using fs::nearlyEqual;

// The parser keeps one parsed formula and evaluates it at each ParserResult call, with variable
// values as they are at that moment. So "x+1" first gives 0 with Unknown at position 1, and the
// same parser later gives 3. Names ignore case: "X" serves the "x" of the text.
TEST(MathParserVariables, FormulaIsEvaluatedWithCurrentValuesAtEveryRead)
{
    fs::TMathParser p;
    p.SetExpression(QStringLiteral("x+1"));
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::Unknown);
    EXPECT_EQ(p.Error().FPosition, 1);

    // Once the variable exists the same parser gives its value: the error was an evaluation's.
    p.Variables().Add(QStringLiteral("X"), 2.0);
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 3.0));
    EXPECT_TRUE(p.Error().IsNoError());
    // SetItems changes an existing variable and reports success, and the next read gives 5+1 = 6
    // without the text being set again.
    ASSERT_TRUE(p.Variables().SetItems(QStringLiteral("x"), fs::TVar(5.0)));
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 6.0));
    // Add on a name that already exists replaces its value instead of failing, so with x = 0,
    // "1/x" gives 0 and DivisionByZero.
    p.Variables().Add(QStringLiteral("x"), 0.0);
    p.SetExpression(QStringLiteral("1/x"));
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::DivisionByZero);
    // The next good evaluation clears the stored error: 1/4 = 0.25.
    p.Variables().Add(QStringLiteral("x"), 4.0);
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 0.25));
    EXPECT_TRUE(p.Error().IsNoError());
}

TEST(MathParserVariables, ValueFunctionIsCalledAtEachEvaluation)
{
    fs::TMathParser p;
    int calls = 0;
    // Each read of the formula calls the variable's function once, so t is 1 and then 2, giving 10
    // and 20.
    p.Variables().Add(QStringLiteral("t"), [&calls] { return double(++calls); });
    p.SetExpression(QStringLiteral("10*t"));
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 10.0));
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 20.0));
    EXPECT_EQ(calls, 2);

    // Items finds "t" under the name "T". Converting the entry to double calls the function a
    // third time, so the value is 3.
    auto t = p.Variables().Items(QStringLiteral("T"));
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(t->IsFunction());
    EXPECT_FALSE(t->SetValue(1.0)); // the value comes from the function
    EXPECT_TRUE(nearlyEqual(double(*t), 3.0));
    // An unknown name is absent to each kind of access: Items is empty, SetItems reports failure
    // and Contains is false.
    EXPECT_FALSE(p.Variables().Items(QStringLiteral("nope")).has_value());
    EXPECT_FALSE(p.Variables().SetItems(QStringLiteral("nope"), fs::TVar(1.0)));
    EXPECT_FALSE(p.Variables().Contains(QStringLiteral("nope")));
}

TEST(MathParserVariables, ValueSourceWithoutNumberIsAnError)
{
    fs::TMathParser p;
    // A source that gives NaN makes the evaluation fail with InvalidOperation at position 3, where
    // "v" stands in "1+v", and the result is 0.
    p.Variables().Add(QStringLiteral("v"), [] { return std::numeric_limits<double>::quiet_NaN(); });
    p.SetExpression(QStringLiteral("1+v"));
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::InvalidOperation);
    EXPECT_EQ(p.Error().FPosition, 3);
}

TEST(MathParserVariables, RepeatedAndAlikeNamesKeepTheirOwnValues)
{
    // A name read again is not looked up again: names that share their beginning, a variable
    // beside a function of a similar name, and a name after a renamed operation must each still
    // be read for what they are. Values by hand.
    struct Case {
        const char* text;
        double value;
    };
    // "x*xy+x" is 2*3+2 = 8 only if "xy" is read whole and not as x then y. "X*x+Xy" is 2*2+3 = 7
    // because names ignore case. "sinus" stays the variable 5 beside sin(0) = 0.
    const Case cases[] = {
        {"x*xy+x", 2.0 * 3.0 + 2.0},
        {"xy+x+xy", 3.0 + 2.0 + 3.0},
        {"ab+a+ab+b", 10.0 + 1.0 + 10.0 + 2.0},
        {"sin(0)+sinus+sin(0)+sinus", 5.0 + 5.0},
        {"max(a;b)+max(b;a)+min(a;b)+a", 2.0 + 2.0 + 1.0 + 1.0},
        {"X*x+Xy", 2.0 * 2.0 + 3.0},
    };
    for (const Case& c : cases) {
        fs::TMathParser p;
        p.Variables().Add(QStringLiteral("x"), 2.0);
        p.Variables().Add(QStringLiteral("xy"), 3.0);
        p.Variables().Add(QStringLiteral("a"), 1.0);
        p.Variables().Add(QStringLiteral("b"), 2.0);
        p.Variables().Add(QStringLiteral("ab"), 10.0);
        p.Variables().Add(QStringLiteral("sinus"), 5.0);
        p.SetExpression(QString::fromLatin1(c.text));
        EXPECT_TRUE(nearlyEqual(p.ParserResult(), c.value)) << c.text << " = " << p.ParserResult();
        EXPECT_TRUE(p.Error().IsNoError()) << c.text;
    }
    // After sin is renamed, "sin" is a variable and "sinus" the function, in the same text.
    fs::TMathParser p;
    // After the rename, "sinus(0)" calls the function (0) and "sin" reads the variable 4, so the
    // text gives 0+4+0+4 = 8.
    ASSERT_TRUE(p.Operations().RenameOperation(QStringLiteral("sin"), QStringLiteral("sinus")));
    p.Variables().Add(QStringLiteral("sin"), 4.0);
    p.SetExpression(QStringLiteral("sinus(0)+sin+sinus(0)+sin"));
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 8.0));
    EXPECT_TRUE(p.Error().IsNoError());
}

TEST(MathParserNumbers, WholeAndDecimalNumberTexts)
{
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    struct Case {
        const char* text;
        double value;
    };
    // 15 digits are read exactly, more digits round to the nearest double; leading zeros, both
    // decimal marks and a mark at either end of the digits.
    const Case cases[] = {
        {"007", 7.0},
        {"999999999999999", 999999999999999.0},
        {"999999999999999+1", 1000000000000000.0},
        {"12345678901234567890", 12345678901234567890.0},
        {"0.5+,25+2.+.5", 0.5 + 0.25 + 2.0 + 0.5},
        {"1,5e1", 15.0},
        {"0", 0.0},
    };
    // Under English settings both '.' and ',' are decimal marks, before or after the digits.
    // "0.5+,25+2.+.5" is 3.25 and "1,5e1" is 15. The comparison is exact, so "999999999999999+1"
    // must give 1e15.
    for (const Case& c : cases) {
        fs::TMathParser p;
        p.SetExpression(QString::fromLatin1(c.text));
        EXPECT_TRUE(exactlyEqual(p.ParserResult(), c.value)) << c.text << " = " << p.ParserResult();
        EXPECT_TRUE(p.Error().IsNoError()) << c.text;
    }
}

TEST(MathParserLifecycle, ConstantFormulaIsEvaluatedOnceAndSameTextKeepsIt)
{
    fs::TMathParser p;
    int reports = 0;
    fs::TError last;
    // The handler counts each report and keeps the last error, which shows whether parsing or
    // evaluation raised it.
    p.SetOnError([&](fs::TMathParser&, const fs::TError& e) {
        ++reports;
        last = e;
    });
    p.SetExpression(QStringLiteral("sqrt(-1)"));
    EXPECT_EQ(reports, 0); // parsing found nothing wrong
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(last.FCode, perr::InvalidParameter);
    // The text has no variables, so a second read gives the stored result without evaluating
    // again, and the count stays 1.
    p.ParserResult();
    EXPECT_EQ(reports, 1); // the stored result: no second evaluation

    p.SetExpression(QStringLiteral("sqrt(-1)")); // same text: nothing changes
    p.ParserResult();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(p.Error().FCode, perr::InvalidParameter);

    p.SetExpression(QStringLiteral("SQRT(-1)")); // other case: parsed and evaluated again
    p.ParserResult();
    EXPECT_EQ(reports, 2);

    p.SetExpression(QStringLiteral("2+"));
    EXPECT_EQ(reports, 3); // a parse error is reported at once
    EXPECT_EQ(last.FCode, perr::OperatorNeedsArgument);
    // Position 2 is the 1-based place of the "+" that lacks its right operand.
    EXPECT_EQ(last.FPosition, 2);
}

TEST(MathParserLifecycle, EmptyExpressionNeverEvaluatesThePreviousFormula)
{
    fs::TMathParser p;
    // A new parser with no expression gives 0 and no error.
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_TRUE(p.Error().IsNoError());

    int calls = 0;
    p.Variables().Add(QStringLiteral("n"), [&calls] {
        ++calls;
        return 7.0;
    });
    p.SetExpression(QStringLiteral("n*2"));
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 14.0));
    // An empty text drops the previous formula: both reads give 0 with no error. The function of n
    // ran only for the first read of "n*2" (7*2 = 14), so calls stays 1.
    p.SetExpression(QString());
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_TRUE(p.Error().IsNoError());
    EXPECT_EQ(calls, 1);
}

TEST(MathParserLifecycle, ParseErrorStandsUntilNewExpression)
{
    fs::TMathParser p;
    p.SetExpression(QStringLiteral("y+"));
    // Adding y after a parse error changes nothing, because the error belongs to the text. The
    // read still gives 0 with OperatorNeedsArgument at position 2, which GetLastError reports too.
    // Only the new text "y+1" = 2 clears it.
    p.Variables().Add(QStringLiteral("y"), 1.0);
    EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
    EXPECT_EQ(p.Error().FCode, perr::OperatorNeedsArgument);
    EXPECT_EQ(p.GetLastError().FPosition, 2);
    p.SetExpression(QStringLiteral("y+1"));
    EXPECT_TRUE(nearlyEqual(p.ParserResult(), 2.0));
}

TEST(MathParserDecimalSeparator, CommaLocaleReadsTrailingCommaAsSeparator)
{
    // With German settings ',' is the decimal mark, but a comma followed by a blank separates
    // arguments. So "max(2, 3)" is 3, ",5*2" is 0.5*2 = 1 and "max(1e2, 3)" is 100, and '.' is
    // read as a decimal mark too.
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    mathparser_test::expectCase({"comma_decimal", "1,5+1", 2.5});
    mathparser_test::expectCase({"point_decimal", "1.5+1", 2.5});
    mathparser_test::expectCase({"comma_then_blank", "max(2, 3)", 3});
    mathparser_test::expectCase({"leading_comma", ",5*2", 1});
    mathparser_test::expectCase({"exponent_then_comma", "max(1e2, 3)", 100});
    // "2,3" is one number, so max gets one value
    mathparser_test::expectCase({"comma_inside_number", "max(2,3)", 0, perr::NotEnoughArguments, 1});
}

TEST(MathParserDecimalSeparator, PointLocaleReadsCommaAsDecimal)
{
    // With English settings ',' is a decimal mark even before a blank, so only ';' separates
    // arguments: "max(2;3)" gives 3.
    fs::ScopedFormatSettings english(fs::FormatSettings::english());
    mathparser_test::expectCase({"comma_decimal", "1,5+1", 2.5});
    mathparser_test::expectCase({"point_decimal", "1.5+1", 2.5});
    mathparser_test::expectCase({"semicolon", "max(2;3)", 3});
    // "2," is 2, then 2 3 multiply: max gets the one value 6
    mathparser_test::expectCase({"comma_then_blank", "max(2, 3)", 0, perr::NotEnoughArguments, 1});
}

// ---- stream record -----------------------------------------------------------------------------

QByteArray le32(qint32 v)
{
    // Puts the value in little-endian byte order before taking its four bytes, so the expected
    // records match on any host.
    const qint32 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 4);
}

TEST(MathParserStream, ItemRecordLayout)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    fs::TParserStack written;
    // Item 0 is the value 2.5 at text position 3 and item 1 the operator "+" at position 4.
    written.Add(2.5, 3);
    written.Add(QStringLiteral("+"), 4);
    written[1].SetArgumentsCount(2);
    // Write(buf, i) writes the one item at index i, so the two calls append the records in list
    // order. Each record is an 8-byte little-endian double, a 1-byte type, a 32-bit name length,
    // the name bytes and a 32-bit argument count.
    ASSERT_TRUE(written.Write(buf, 0));
    ASSERT_TRUE(written.Write(buf, 1));
    // 2.5 = 0x4004000000000000; type 0; empty name; no arguments
    const QByteArray value = QByteArray::fromHex("0000000000000440") + QByteArray(1, '\0') + le32(0) + le32(0);
    // 0.0; type 1 (operator); name "+" of 1 byte; 2 arguments
    const QByteArray op = QByteArray(8, '\0') + QByteArray(1, '\1') + le32(1) + QByteArray("+") + le32(2);
    EXPECT_EQ(buf.data(), value + op);

    buf.close();
    buf.open(QIODevice::ReadOnly);
    fs::TParserStack read;
    // Each Read appends one record as a new item.
    ASSERT_TRUE(read.Read(buf));
    ASSERT_TRUE(read.Read(buf));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_TRUE(exactlyEqual(read[0].Value(), 2.5));
    EXPECT_EQ(read[0].TextPos(), 0); // positions are not stored
    EXPECT_EQ(read[1].Type(), fs::TTypeStack::tsOperator);
    EXPECT_EQ(read.Name(1), QStringLiteral("+"));
    EXPECT_EQ(read[1].ArgumentsCount(), 2);
    EXPECT_FALSE(read.Read(buf)); // nothing left
    EXPECT_EQ(read.Count(), 2);
}

TEST(MathParserStream, SavedFormulaEvaluatesAfterLoadWithoutParsing)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    {
        // The formula is saved while x is still unknown, since saving needs only the parsed items.
        fs::TMathParser a;
        a.SetExpression(QStringLiteral("2*(x+1)^2"));
        ASSERT_TRUE(a.SaveToStream(buf));
    }
    fs::TMathParser b;
    b.SetExpression(QStringLiteral("1"));
    ASSERT_TRUE(b.LoadFromStream(buf)); // reads from the start
    EXPECT_EQ(b.Expression(), QStringLiteral("2*(x+1)^2"));
    b.Variables().Add(QStringLiteral("x"), 3.0);
    EXPECT_TRUE(nearlyEqual(b.ParserResult(), 32.0)); // 2*(3+1)^2
    b.Variables().Add(QStringLiteral("x"), -1.0);
    // With x = -1 the value is 2*0^2 = 0 with no error, because the loaded items take the
    // variable's value at each read.
    EXPECT_TRUE(exactlyEqual(b.ParserResult(), 0.0));
    EXPECT_TRUE(b.Error().IsNoError());
}

TEST(MathParserStream, DamagedStreamLeavesParserUnchanged)
{
    QBuffer good;
    good.open(QIODevice::ReadWrite);
    {
        fs::TMathParser a;
        a.SetExpression(QStringLiteral("max(1;2)+3"));
        ASSERT_TRUE(a.SaveToStream(good));
    }
    const QByteArray bytes = good.data();
    // 22 = 4 bytes of text length + the 10 bytes of "max(1;2)+3" + 4 bytes of error + 4 bytes of
    // item count, so the first item record starts here.
    const qsizetype itemsStart = 4 + 10 + 4 + 4; // expression count and text, error, item count
    QByteArray badType = bytes;
    // Byte 8 of the record, after the 8-byte value, is the type.
    badType[itemsStart + 8] = 7; // type ordinal beyond tsVariable
    QByteArray hugeName = bytes;
    const QByteArray huge = le32(0x7fffffff);
    // Bytes 9 to 12 of the record are the name length, set far beyond what the stream holds.
    std::memcpy(hugeName.data() + itemsStart + 9, huge.constData(), 4);
    QByteArray hugeCount = bytes;
    // Offset 18 is the item count, set to the same huge value.
    std::memcpy(hugeCount.data() + 4 + 10 + 4, huge.constData(), 4);

    const std::pair<const char*, QByteArray> damaged[] = {
        {"truncated", bytes.left(bytes.size() - 1)},
        {"empty", QByteArray()},
        {"bad_type", badType},
        {"huge_name", hugeName},
        {"huge_count", hugeCount},
        {"negative_text_length", le32(-5) + bytes.mid(4)},
    };
    for (const auto& [name, data] : damaged) {
        fs::TMathParser p;
        // Each parser first holds a good formula, so a failed load can be seen to keep it: text
        // "4/2" and result 2.
        p.SetExpression(QStringLiteral("4/2"));
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        EXPECT_FALSE(p.LoadFromStream(buf)) << name;
        EXPECT_EQ(p.Expression(), QStringLiteral("4/2")) << name;
        EXPECT_TRUE(nearlyEqual(p.ParserResult(), 2.0)) << name;
    }
}

TEST(MathParserStream, LoadedItemsWithoutValuesGiveAnError)
{
    // A postfix record "+" with two arguments but no values, and one naming no operation.
    for (const char* opName : {"+", "nosuch"}) {
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        const QByteArray name(opName);
        // A hand-made header: text length 1, text "?", error field 0 and item count 1, followed by
        // the one record written below.
        buf.write(le32(1) + QByteArray("?") + le32(0) + le32(1));
        fs::TParserStack items;
        items.Add(name == "+" ? fs::TTypeStack::tsOperator : fs::TTypeStack::tsFunction, 0, QString::fromUtf8(name));
        items[0].SetArgumentsCount(2);
        ASSERT_TRUE(items.Write(buf, 0));
        fs::TMathParser p;
        // The record is well formed, so loading succeeds. The missing values show only at
        // evaluation, which gives 0 with NotEnoughArguments for "+" and Unknown for a name that is
        // no operation.
        ASSERT_TRUE(p.LoadFromStream(buf));
        EXPECT_TRUE(exactlyEqual(p.ParserResult(), 0.0));
        EXPECT_EQ(p.Error().FCode, name == "+" ? perr::NotEnoughArguments : perr::Unknown) << opName;
    }
}

} // namespace
