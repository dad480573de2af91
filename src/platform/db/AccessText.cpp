// The Access text semantics registered on an SQLite connection: the case-blind German dictionary
// collation, the case-blind LIKE over all of Unicode, and the comparisons behind them.
#include "platform/db/AccessText.h"

#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fs::db {

namespace {

int asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

int sign(int r)
{
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

/// The collator of the catalogue's text order. ICU collators are not shared between threads, so
/// each thread that compares text gets its own.
const QCollator& textCollator()
{
    thread_local const QCollator collator = [] {
        QCollator c(textOrderLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

/// Rank of each ASCII character in the text order, for the one-pass comparison of ASCII texts.
/// Upper- and lower-case letters share a rank; 0 marks a control character that the collation
/// ignores, which the full comparison has to see.
struct AsciiRanks {
    std::array<std::uint8_t, 128> rank{};
    bool usable = false;
    /// Every ASCII character the collation ignores is a control character (below a blank, or
    /// DEL): eight bytes at a time are then known to carry ranks without a look-up.
    bool onlyControlsIgnored = false;
};

AsciiRanks buildAsciiRanks()
{
    AsciiRanks r;
    const QCollator& c = textCollator();
    const QString ab = QStringLiteral("ab");
    std::vector<char16_t> chars;
    for (char16_t ch = 0; ch < 128; ++ch) {
        const QString one(QChar{ch});
        if (c.compare(QLatin1Char('a') + one + QLatin1Char('b'), ab) == 0)
            continue; // ignorable: rank stays 0
        chars.push_back(ch);
    }
    std::stable_sort(chars.begin(), chars.end(),
                     [&c](char16_t x, char16_t y) { return c.compare(QString(QChar{x}), QString(QChar{y})) < 0; });
    int rank = 0;
    r.usable = true;
    for (size_t i = 0; i < chars.size(); ++i) {
        const bool tied = i > 0 && c.compare(QString(QChar{chars[i - 1]}), QString(QChar{chars[i]})) == 0;
        // Two different characters the collation finds equal (other than a letter's two cases)
        // would need the tie-break over whole texts: the one-pass comparison then stays unused.
        if (tied && asciiLower(static_cast<unsigned char>(chars[i - 1])) != asciiLower(static_cast<unsigned char>(chars[i])))
            r.usable = false;
        if (!tied)
            ++rank;
        r.rank[chars[i]] = static_cast<std::uint8_t>(rank);
    }
    r.onlyControlsIgnored = true;
    for (int ch = 0x20; ch < 0x7F; ++ch)
        if (r.rank[std::size_t(ch)] == 0)
            r.onlyControlsIgnored = false;
    return r;
}

/// The eight bytes are ASCII characters between a blank and a tilde (none is a control character
/// or beyond ASCII).
bool plainWord(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    if ((w & highs) != 0)
        return false;
    if (((w - 0x20 * ones) & ~w & highs) != 0) // a byte below a blank
        return false;
    const std::uint64_t del = w ^ (0x7F * ones);
    return ((del - ones) & ~del & highs) == 0; // no DEL byte
}

const AsciiRanks& asciiRanks()
{
    static const AsciiRanks ranks = buildAsciiRanks();
    return ranks;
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

QLocale textOrderLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

namespace {

/// Decodes UTF-8 into UTF-16 and case-folds it code point by code point, as QString::toCaseFolded
/// does (simple folding, which keeps every code point in its plane). An invalid byte becomes
/// U+FFFD. Writes at most len code units to out (a byte never gives more than one) and returns the
/// number written. One pass without allocation: sorting calls this for every comparison.
qsizetype foldUtf8(const unsigned char* s, int len, char16_t* out)
{
    char16_t* o = out;
    int i = 0;
    auto continuation = [&](int k) { return i + k < len && (s[i + k] & 0xC0) == 0x80; };
    while (i < len) {
        const unsigned c = s[i];
        if (c < 0x80) {
            *o++ = char16_t(asciiLower(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        char32_t cp = QChar::ReplacementCharacter;
        int used = 1;
        if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            used = 2;
        } else if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2) &&
                   !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] > 0x9F)) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            used = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && continuation(1) && continuation(2) && continuation(3) &&
                   !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] > 0x8F)) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            used = 4;
        }
        i += used;
        const char32_t f = QChar::toCaseFolded(cp);
        if (QChar::requiresSurrogates(f)) {
            *o++ = QChar::highSurrogate(f);
            *o++ = QChar::lowSurrogate(f);
        } else {
            *o++ = char16_t(f);
        }
    }
    return o - out;
}

int compareTextFull(const char* a, int aLen, const char* b, int bLen)
{
    // The collator sees the case-folded texts, so texts equal after folding are equal to it as
    // well; the folded code units then break the collator's remaining ties.
    thread_local std::vector<char16_t> bufferA, bufferB;
    bufferA.resize(size_t(aLen));
    bufferB.resize(size_t(bLen));
    const QStringView fa(bufferA.data(), foldUtf8(reinterpret_cast<const unsigned char*>(a), aLen, bufferA.data()));
    const QStringView fb(bufferB.data(), foldUtf8(reinterpret_cast<const unsigned char*>(b), bLen, bufferB.data()));
    const int r = textCollator().compare(fa, fb);
    return r != 0 ? sign(r) : sign(fa.compare(fb, Qt::CaseSensitive));
}

} // namespace

int compareTextNoCase(const char* a, int aLen, const char* b, int bLen)
{
    // One pass over a common run of ASCII: each character has one collation weight, so the first
    // character whose rank differs decides, and a text that ends where the other goes on sorts
    // first (the rest adds weights, accents or only ignorable characters, each of which sorts
    // the longer text after). Anything else goes to the collator.
    const AsciiRanks& ranks = asciiRanks();
    if (!ranks.usable)
        return compareTextFull(a, aLen, b, bLen);
    const int n = aLen < bLen ? aLen : bLen;
    int i = 0;
    // Equal runs of eight plain characters have equal ranks: they are passed over at once.
    if (ranks.onlyControlsIgnored) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t wa = 0;
            std::uint64_t wb = 0;
            std::memcpy(&wa, a + i, 8);
            std::memcpy(&wb, b + i, 8);
            if (wa != wb || !plainWord(wa))
                break;
        }
    }
    for (; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(a[i]);
        const auto ub = static_cast<unsigned char>(b[i]);
        if ((ua | ub) >= 0x80)
            return compareTextFull(a, aLen, b, bLen);
        const int ra = ranks.rank[ua];
        const int rb = ranks.rank[ub];
        if (ra == 0 || rb == 0)
            return compareTextFull(a, aLen, b, bLen);
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
    return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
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
