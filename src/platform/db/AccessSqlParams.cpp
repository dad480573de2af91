// Literals of a statement's conditions turned into parameters, so that statements that differ only
// in the values they look for share one prepared statement.
#include "platform/db/AccessSql.h"

namespace fs::db {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of the delimited token that starts at i (its closing character included; the end of the
// text when it never closes). A doubled closing character inside stays part of the token.
qsizetype tokenEnd(const QString& s, qsizetype i, QChar close)
{
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (s.at(i) == close) {
            if (close != QLatin1Char(']') && i + 1 < n && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

// A whole number (plain digits, at most 18, so it fits a 64-bit integer; not the start of a
// decimal number) written right after a comparison operator, spaces allowed between: an operand
// whose value a parameter gives just as well.
bool isComparedInteger(const QString& before, QStringView word, QChar next)
{
    if (word.isEmpty() || word.size() > 18 || next == QLatin1Char('.'))
        return false;
    for (const QChar d : word)
        if (d < QLatin1Char('0') || d > QLatin1Char('9'))
            return false;
    qsizetype k = before.size() - 1;
    while (k >= 0 && before.at(k).isSpace())
        --k;
    if (k < 0)
        return false;
    const QChar op = before.at(k);
    return op == QLatin1Char('=') || op == QLatin1Char('<') || op == QLatin1Char('>');
}

} // namespace

QString parameterizeConditionLiterals(const QString& sql, QStringList& values)
{
    return parameterizeConditionLiterals(sql, values, nullptr);
}

QString parameterizeConditionLiterals(const QString& sql, QStringList& values, QList<bool>* integers)
{
    values.clear();
    if (integers)
        integers->clear();
    // A value of either kind becomes the next parameter.
    const auto addValue = [&](const QString& value, bool integer) {
        values.append(value);
        if (integers)
            integers->append(integer);
        return QLatin1Char('?') + QString::number(values.size());
    };
    const auto giveUp = [&] {
        values.clear();
        if (integers)
            integers->clear();
        return sql;
    };
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    bool afterWhere = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = tokenEnd(sql, i, c);
            if (end == n && sql.at(n - 1) != c)
                return giveUp(); // unterminated: left to SQLite to report
            if (!afterWhere) {
                out.append(QStringView(sql).mid(i, end - i));
            } else {
                QString value = sql.mid(i + 1, end - i - 2);
                value.replace(QLatin1String("''"), QLatin1String("'"));
                out.append(addValue(value, false));
            }
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const qsizetype end = tokenEnd(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            out.append(QStringView(sql).mid(i, end - i));
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out.append(QStringView(sql).mid(i, stop - i));
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.append(QStringView(sql).mid(i, stop - i));
            i = stop;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) {
            // Parameters of its own (or a name using these characters): left as written.
            return giveUp();
        } else if (isWordChar(c)) {
            qsizetype end = i + 1;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            if (word.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0)
                afterWhere = true;
            if (integers && afterWhere && isComparedInteger(out, word, end < n ? sql.at(end) : QChar()))
                out.append(addValue(word.toString(), true));
            else
                out.append(word);
            i = end;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

} // namespace fs::db
