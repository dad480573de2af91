#pragma once
// Text semantics of the catalogue as the Access engine has them, on SQLite: comparison, ORDER BY
// and LIKE ignore letter case over all of Unicode, and text sorts in the German dictionary order
// (an umlaut beside its base letter: "a" < "ä" < "b"). Every connection the engine opens, the Access
// file import and the sample data generator register them before they touch a catalogue file,
// and every text column of a catalogue file is declared with kTextColumnType, so that "=" on text
// columns and joins on text keys ignore case as well.
//
// Column types of catalogue files (SQLite has no Access types; these keep values typed):
//   kTextColumnType     text and memo            UTF-8 text
//   kIntegerColumnType  Byte, Integer, Long      64-bit integer
//   kDoubleColumnType   Single, Double           IEEE double
//   kCurrencyColumnType Currency, Decimal        number (REAL affinity); Currency has 4 decimals,
//                                                which a double holds exactly enough for prices
//   kBooleanColumnType  Yes/No                   integer -1 (yes) or 0 (no)
//   kDateTimeColumnType Date/Time                text "yyyy-MM-dd HH:mm:ss" (kDateTimeTextFormat);
//                       Date/Time Extended       the same, with ".fffffff" when it has a fraction
//   kBlobColumnType     OLE object, binary,      blob
//                       types unknown here       (the stored bytes)

#include <QLocale>
#include <QString>

struct sqlite3;

namespace fs::db {

inline constexpr const char* kAccessCollation = "ACCESSTEXT";

inline constexpr const char* kTextColumnType = "TEXT COLLATE ACCESSTEXT";
inline constexpr const char* kIntegerColumnType = "INTEGER";
inline constexpr const char* kDoubleColumnType = "DOUBLE";
inline constexpr const char* kCurrencyColumnType = "CURRENCY REAL";
inline constexpr const char* kBooleanColumnType = "BOOLEAN";
inline constexpr const char* kDateTimeColumnType = "DATETIME";
inline constexpr const char* kBlobColumnType = "BLOB";

/// Text form of Date/Time values in catalogue files (QDateTime format).
inline constexpr const char* kDateTimeTextFormat = "yyyy-MM-dd HH:mm:ss";

/// Registers the collation ACCESSTEXT and the functions like(X,Y) and like(X,Y,Z) on a connection.
/// Returns false and sets error (when given) with SQLite's message when registration fails.
bool registerAccessTextSemantics(sqlite3* db, QString* error = nullptr);

/// The locale whose collation orders the catalogue's text: German (Germany), the program's own
/// language, whatever the system's locale is. The order is fixed because SQLite keeps the indexes
/// of text columns sorted by it inside the files.
QLocale textOrderLocale();

/// Compares two UTF-8 texts in the catalogue's text order: <0, 0, >0.
/// Order: ICU's collation of textOrderLocale() at secondary strength, so case is ignored, accents
/// count after the base letters ("a" < "ä" < "ab" < "b"), digits compare one by one ("10" < "9"),
/// and blanks and punctuation come before digits and digits before letters. Texts the collation
/// finds equal are ordered by their case-folded code units. Two texts compare equal exactly when
/// their case foldings are equal, the equality that LIKE without wildcards and Locate use, and the
/// one unique indexes of text columns enforce.
/// ASCII texts are compared in one pass with each character's collation rank.
int compareTextNoCase(const char* a, int aLen, const char* b, int bLen);

/// Access LIKE over Unicode without regard to case: "%" any run, "_" one character; escape, when
/// not null, makes the following character literal.
bool likeNoCase(const QString& text, const QString& pattern, QChar escape = QChar());

} // namespace fs::db
