// Fuzz target of the formula parser (TMathParser): formula texts with variable values, and raw
// bytes read as a saved parser stream.
//
// Input: one flag byte (bit 0: "," instead of "." as the decimal separator; bits 1-2: how many of
// the variables x, y, z get a value), then 8 bytes per variable (raw doubles: NaN, infinities and
// subnormals included), then the formula text in UTF-8. The same text is also offered to
// LoadFromStream as a saved stream.
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - a result is 0 exactly when an error stands, and finite otherwise;
// - parsing is repeatable: a second parser gives the same result and error;
// - a valid formula in brackets gives the same value (but for a trailing separator);
// - a formula with variables is evaluated anew with a changed variable value;
// - SaveToStream / LoadFromStream keeps the result and the error code;
// - a stream that is refused leaves the parser unchanged.
#include "FuzzSupport.h"

#include "curves/NewMathParser.h"
#include "platform/core/FormatSettings.h"

#include <QBuffer>

#include <cmath>

namespace {

struct Outcome {
    double result = 0.0;
    int code = 0;
};

const char* const kNames[] = {"x", "y", "z"};

Outcome evaluate(const QString& text, const double* values, int count)
{
    fs::TMathParser p;
    for (int i = 0; i < count; ++i)
        p.Variables().Add(QString::fromLatin1(kNames[i]), values[i]);
    p.SetExpression(text);
    const double r = p.ParserResult();
    return {r, p.Error().FCode};
}

void checkOutcome(const fs::TMathParser& p, double result, const char* what)
{
    if (p.Error().IsNoError())
        FS_FUZZ_CHECK(std::isfinite(result), "%s: no error but result %g for '%s'", what, result,
            fsfuzz::show(p.Expression()).constData());
    else
        FS_FUZZ_CHECK(fsfuzz::sameBits(result, 0.0), "%s: error %d but result %g for '%s'", what,
            p.Error().FCode, result, fsfuzz::show(p.Expression()).constData());
}

void checkStreamRoundTrip(fs::TMathParser& p, const double* values, int count)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FS_FUZZ_CHECK(p.SaveToStream(buffer), "SaveToStream failed");
    fs::TMathParser q;
    for (int i = 0; i < count; ++i)
        q.Variables().Add(QString::fromLatin1(kNames[i]), values[i]);
    FS_FUZZ_CHECK(q.LoadFromStream(buffer), "a stream just written is refused");
    const double a = p.ParserResult();
    const double b = q.ParserResult();
    FS_FUZZ_CHECK(q.Expression() == p.Expression(), "expression changed by the stream");
    FS_FUZZ_CHECK(q.Error().FCode == p.Error().FCode && fsfuzz::sameBits(a, b),
        "stream round trip: %g (error %d) became %g (error %d) for '%s'", a, p.Error().FCode, b, q.Error().FCode,
        fsfuzz::show(p.Expression()).constData());
}

void checkRawStream(const QByteArray& bytes)
{
    fs::TMathParser p;
    const QString known = QStringLiteral("1+2");
    p.SetExpression(known);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    if (p.LoadFromStream(buffer)) {
        checkOutcome(p, p.ParserResult(), "loaded stream");
        checkOutcome(p, p.ParserResult(), "loaded stream, second read");
    } else {
        FS_FUZZ_CHECK(p.Expression() == known && p.Error().IsNoError(), "a refused stream changed the parser");
        FS_FUZZ_CHECK(fsfuzz::sameBits(p.ParserResult(), 3.0), "a refused stream changed the result");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    fs::setFormatSettings((flags & 1) != 0 ? fs::FormatSettings::german() : fs::FormatSettings::english());
    const int defined = (flags >> 1) & 3; // 0 .. 3 variables
    double values[3] = {};
    for (int i = 0; i < defined; ++i)
        values[i] = in.rawDouble();
    const QByteArray rest = in.rest();
    const QString text = QString::fromUtf8(rest);

    fs::TMathParser p;
    for (int i = 0; i < defined; ++i)
        p.Variables().Add(QString::fromLatin1(kNames[i]), values[i]);
    p.SetExpression(text);
    const double first = p.ParserResult();
    checkOutcome(p, first, "first read");
    const double second = p.ParserResult();
    FS_FUZZ_CHECK(fsfuzz::sameBits(first, second), "second read %g differs from first %g", second, first);

    const Outcome again = evaluate(text, values, defined);
    FS_FUZZ_CHECK(again.code == p.Error().FCode && fsfuzz::sameBits(again.result, first),
        "not repeatable: %g (error %d) then %g (error %d)", first, p.Error().FCode, again.result, again.code);

    // A separator at the very end is accepted outside brackets ("21;" is 21) but not before a
    // right bracket, so such texts are left out here.
    const QString trimmed = text.trimmed();
    const bool endsInSeparator = trimmed.endsWith(QLatin1Char(';')) || trimmed.endsWith(QLatin1Char(','));
    if (p.Error().IsNoError() && !trimmed.isEmpty() && !endsInSeparator) {
        const Outcome bracketed = evaluate(QLatin1Char('(') + text + QLatin1Char(')'), values, defined);
        FS_FUZZ_CHECK(bracketed.code == 0 && fsfuzz::sameBits(bracketed.result, first),
            "'%s' gives %g but in brackets %g (error %d)", rest.constData(), first, bracketed.result, bracketed.code);
    }

    checkStreamRoundTrip(p, values, defined);

    if (defined > 0) {
        // A changed variable value is used at the next read, as a new parser would use it.
        double changed[3] = {values[0], values[1], values[2]};
        changed[0] = std::isfinite(values[0]) ? values[0] * 0.5 + 1.0 : 2.0;
        p.Variables().Add(QString::fromLatin1(kNames[0]), changed[0]);
        const double r = p.ParserResult();
        checkOutcome(p, r, "after a variable changed");
        const Outcome fresh = evaluate(text, changed, defined);
        FS_FUZZ_CHECK(fresh.code == p.Error().FCode && fsfuzz::sameBits(fresh.result, r),
            "after x changed: %g (error %d), a new parser %g (error %d) for '%s'", r, p.Error().FCode, fresh.result,
            fresh.code, rest.constData());
    }

    checkRawStream(rest);
    return 0;
}
