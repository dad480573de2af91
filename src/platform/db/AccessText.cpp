#include "platform/db/AccessText.h"

#include <sqlite3.h>


namespace fs::db {

namespace {

int asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

int collate(void*, int aLen, const void* a, int bLen, const void* b)
{
    return compareTextNoCase(static_cast<const char*>(a), aLen, static_cast<const char*>(b), bLen);
}

QString textArg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    sqlite3_result_int(ctx, likeNoCase(textArg(argv[1]), textArg(argv[0]), escape) ? 1 : 0);
}

} // namespace

int compareTextNoCase(const char* a, int aLen, const char* b, int bLen)
{
    // Along a run of plain ASCII both texts fold letter by letter, and a byte offset is a
    // character offset: the first difference there, or one text ending there, decides. (A text
    // whose rest is longer sorts after the other whatever that rest holds.)
    const int n = aLen < bLen ? aLen : bLen;
    bool ascii = true;
    for (int i = 0; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(a[i]);
        const auto ub = static_cast<unsigned char>(b[i]);
        if ((ua | ub) >= 0x80) {
            ascii = false;
            break;
        }
        const int ca = asciiLower(ua);
        const int cb = asciiLower(ub);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (ascii)
        return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
    const int r = QString::compare(QString::fromUtf8(a, aLen), QString::fromUtf8(b, bLen), Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool likeNoCase(const QString& text, const QString& pattern, QChar escape)
{
    // Case folding per code unit is enough here: the catalogue's texts are in the Basic
    // Multilingual Plane, and QChar::toCaseFolded maps each unit on its own.
    const QString t = text.toCaseFolded();
    const QString p = pattern.toCaseFolded();
    const QChar esc = escape.isNull() ? QChar() : escape.toCaseFolded();

    // Iterative matcher with one backtrack point for the last "%" seen.
    qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const QChar pc = p.at(pi);
            if (!esc.isNull() && pc == esc && pi + 1 < p.size()) {
                if (p.at(pi + 1) == t.at(ti)) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = pi++;
                starT = ti;
                continue;
            } else if (pc == QLatin1Char('_') || pc == t.at(ti)) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP + 1;
        ti = ++starT;
    }
    while (pi < p.size() && p.at(pi) == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

bool registerAccessTextSemantics(sqlite3* db, QString* error)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_collation(db, kAccessCollation, SQLITE_UTF8, nullptr, collate);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    return rc == SQLITE_OK;
}

} // namespace fs::db
