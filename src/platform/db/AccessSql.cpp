// The rewrite of an Access SQL text into SQLite's: double-quoted string literals into single-quoted
// ones, and "SELECT TOP n" into "LIMIT n".
#include "platform/db/AccessSql.h"

namespace fs::db {

namespace {

// Copies text[i] up to and including the closing character `close`; returns the index after it
// (or the end of the text when it never closes).
qsizetype copyDelimited(const QString& text, qsizetype i, QChar close, QString& out)
{
    // The opening character at i is copied before the scan starts, so a backquote does not close
    // on itself; an unclosed token takes the rest of the text.
    const qsizetype n = text.size();
    out.append(text.at(i++));
    while (i < n) {
        const QChar c = text.at(i++);
        out.append(c);
        if (c == close)
            break;
    }
    return i;
}

qsizetype skipSpaceAndComments(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    while (i < n) {
        if (s.at(i).isSpace()) {
            ++i;
        } else if (s.at(i) == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (s.at(i) == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Matches the keyword at i (case-insensitive) followed by a non-word character.
bool keywordAt(const QString& s, qsizetype i, QLatin1String word)
{
    // Only the character after the word is checked: "SELECTED" does not match "SELECT", and "TOP("
    // does.
    if (i + word.size() > s.size() || QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = i + word.size();
    return after == s.size() || !(s.at(after).isLetterOrNumber() || s.at(after) == QLatin1Char('_'));
}

// "SELECT [DISTINCT|ALL] TOP n rest" -> "SELECT [DISTINCT|ALL] rest LIMIT n".
QString rewriteTop(const QString& s)
{
    // Comments and blanks may come before SELECT; a statement that does not start with it is
    // returned unchanged.
    qsizetype i = skipSpaceAndComments(s, 0);
    if (!keywordAt(s, i, QLatin1String("SELECT")))
        return s;
    i = skipSpaceAndComments(s, i + 6);
    if (keywordAt(s, i, QLatin1String("DISTINCT")))
        i = skipSpaceAndComments(s, i + 8);
    else if (keywordAt(s, i, QLatin1String("ALL")))
        i = skipSpaceAndComments(s, i + 3);
    if (!keywordAt(s, i, QLatin1String("TOP")))
        return s;
    // Where TOP starts, so that both the keyword and its count are cut out of the text.
    const qsizetype topStart = i;
    i += 3;
    const qsizetype digitsStart = skipSpaceAndComments(s, i);
    // The count must be separated from TOP by a blank or a comment; "TOP(5)" stays as written.
    if (digitsStart == i)
        return s;
    qsizetype j = digitsStart;
    while (j < s.size() && s.at(j).isDigit())
        ++j;
    // The digits must end the text or be followed by a blank: "TOP 5," and "TOP 5.5" are left
    // unchanged.
    if (j == digitsStart || (j < s.size() && !s.at(j).isSpace()))
        return s;
    // SQLite's LIMIT has no percentage form, so "TOP n PERCENT" stays as written.
    if (keywordAt(s, skipSpaceAndComments(s, j), QLatin1String("PERCENT")))
        return s;
    const QString count = s.mid(digitsStart, j - digitsStart);
    // For "SELECT TOP 5 a FROM t;" this gives "SELECT a FROM t;", and the insertion below makes it
    // "SELECT a FROM t LIMIT 5;".
    QString out = s.left(topStart) + s.mid(skipSpaceAndComments(s, j));
    // Put the limit before a trailing ";" and blanks.
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1).isSpace() || out.at(end - 1) == QLatin1Char(';')))
        --end;
    out.insert(end, QLatin1String(" LIMIT ") + count);
    return out;
}

} // namespace

QString rewriteAccessSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Single-quoted literals are already in SQLite's form and are copied unchanged.
        if (c == QLatin1Char('\'')) {
            // '...' with '' inside: copy up to the quote that is not doubled.
            out.append(c);
            ++i;
            while (i < n) {
                const QChar d = sql.at(i++);
                out.append(d);
                if (d == QLatin1Char('\'')) {
                    // A doubled quote is an escaped quote: both are copied and the literal goes
                    // on.
                    if (i < n && sql.at(i) == QLatin1Char('\'')) {
                        out.append(sql.at(i++));
                        continue;
                    }
                    break;
                }
            }
        } else if (c == QLatin1Char('"')) {
            // "..." with "" inside: an Access string literal.
            QString value;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                const QChar d = sql.at(j++);
                if (d == QLatin1Char('"')) {
                    if (j < n && sql.at(j) == QLatin1Char('"')) {
                        value.append(d);
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value.append(d);
            }
            // When the literal never closes, the rest of the text is copied from its opening quote
            // and the scan ends.
            if (!closed) {
                out.append(QStringView(sql).mid(i));
                break;
            }
            out.append(QLatin1Char('\''));
            // For "it's ""x""" the value is it's "x", which is written as 'it''s "x"'.
            out.append(value.replace(QLatin1String("'"), QLatin1String("''")));
            out.append(QLatin1Char('\''));
            i = j;
        } else if (c == QLatin1Char('[')) {
            // Names are copied whole, so quotes inside them are never read as literals.
            i = copyDelimited(sql, i, QLatin1Char(']'), out);
        } else if (c == QLatin1Char('`')) {
            i = copyDelimited(sql, i, QLatin1Char('`'), out);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // The newline that ends the comment is copied by the last branch on the next pass.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out.append(QStringView(sql).mid(i, stop - i));
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.append(QStringView(sql).mid(i, stop - i));
            i = stop;
        } else {
            out.append(c);
            ++i;
        }
    }
    // The TOP rewrite runs on the converted text, so it only ever sees single-quoted literals.
    return rewriteTop(out);
}

} // namespace fs::db
