// Fuzz target of the search-filter texts: the clauses of the selection search's WHERE text built
// from a filter's texts (type names, voltages, frequencies, phases, motors, categories, lists of
// texts, whole numbers and numbers, Boolean texts).
//
// Input: one selector byte, one byte for the provider and the flags, then UTF-8 text split at zero
// bytes into the filter's texts (missing texts are empty).
//
// The property besides "no crash, no undefined behaviour, no leak": a filter text reaches the
// clause only inside closed literals. Outside the provider's literals a clause holds nothing but
// the program's field names, numbers it formatted, brackets, "=", blanks and the words of SQL:
// no quote, no ";", no comment, no bracketed name, no character of the filter text's own.
#include "FuzzSupport.h"

#include "fancomp/FanSearchFilter.h"

#include <QStringList>

namespace {

/// The clause with every literal of the quote character removed; empty optional when a literal
/// is not closed.
std::optional<QString> outsideLiterals(const QString& clause, QChar quote)
{
    QString out;
    bool inside = false;
    for (qsizetype i = 0; i < clause.size(); ++i) {
        const QChar c = clause[i];
        if (!inside) {
            if (c == quote)
                inside = true;
            else
                out += c;
        } else if (c == quote) {
            if (i + 1 < clause.size() && clause[i + 1] == quote)
                ++i; // a doubled quote inside the literal
            else
                inside = false;
        }
    }
    if (inside)
        return std::nullopt;
    return out;
}

void checkClause(const QString& clause, QChar quote, const char* what, const QStringList& texts)
{
    const std::optional<QString> outside = outsideLiterals(clause, quote);
    FS_FUZZ_CHECK(outside.has_value(), "%s: a literal is not closed in '%s' (texts '%s')", what,
        fsfuzz::show(clause).constData(), fsfuzz::show(texts.join(QLatin1Char('|'))).constData());
    for (const QChar c : *outside) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                             c == u'_' || c == u' ' || c == u'(' || c == u')' || c == u'=' || c == u'.' ||
                             c == u'-' || c == u'+';
        FS_FUZZ_CHECK(allowed, "%s: '%s' outside the literals of '%s' (texts '%s')", what,
            fsfuzz::show(QString(c)).constData(), fsfuzz::show(clause).constData(),
            fsfuzz::show(texts.join(QLatin1Char('|'))).constData());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t selector = in.byte();
    const std::uint8_t flags = in.byte();
    QStringList t;
    for (const QByteArray& part : in.rest().split('\0'))
        t.append(QString::fromUtf8(part));
    const QString provider = (flags & 1) != 0 ? QStringLiteral("SQLOLEDB") : QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    const QChar quote = (flags & 1) != 0 ? QLatin1Char('\'') : QLatin1Char('"');
    const bool allowZero = (flags & 2) != 0;
    const QString a = t.value(0);

    switch (selector % 9) {
    case 0:
        checkClause(TypeNameFilter(a, provider), quote, "type names", t);
        break;
    case 1:
        checkClause(VoltageFilter(a, provider), quote, "voltage", t);
        break;
    case 2:
        checkClause(FrequencyFilter(a, provider), quote, "frequency", t);
        checkClause(PhaseFilter(a, provider), quote, "phase", t);
        break;
    case 3: {
        const int motorId = int(flags >> 2) - 1;
        checkClause(MotorFilter(a, motorId, provider), quote, "motor", t);
        break;
    }
    case 4: {
        QString bad;
        if (const auto clause = CategoryFilter(a, t.value(1), t.value(2), &bad))
            checkClause(*clause, quote, "categories", t);
        break;
    }
    case 5:
    case 6:
    case 7: {
        const TListFilterKind kind = selector % 9 == 5 ? TListFilterKind::Text
                                     : selector % 9 == 6 ? TListFilterKind::Integer
                                                         : TListFilterKind::Number;
        checkClause(ListFilter(kind, QStringLiteral("Feld"), a, allowZero, provider), quote, "list", t);
        for (const QString& item : FilterListItems(a, kind != TListFilterKind::Number))
            FS_FUZZ_CHECK(item == item.trimmed(), "untrimmed item '%s'",
                fsfuzz::show(item).constData());
        break;
    }
    default: {
        const std::optional<bool> b = FilterTextToBoolean(a);
        const QString lower = a.toLower();
        if (lower == QLatin1String("true"))
            FS_FUZZ_CHECK(b && *b, "'%s' is not true", fsfuzz::show(a).constData());
        if (lower == QLatin1String("false"))
            FS_FUZZ_CHECK(b && !*b, "'%s' is not false", fsfuzz::show(a).constData());
        break;
    }
    }
    return 0;
}
