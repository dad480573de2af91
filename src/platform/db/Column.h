#pragma once
// Column types of catalogue files, read from a column's declared type (see AccessText.h for the
// convention that the import and the sample generator write).

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace fs::db {

enum class ColumnType {
    Unknown,  ///< no declared type (an expression); values are taken as SQLite stores them
    Integer,  ///< INTEGER, INT, ...
    Double,   ///< DOUBLE, REAL, FLOAT, NUMERIC, DECIMAL
    Currency, ///< CURRENCY REAL
    Boolean,  ///< BOOLEAN, BOOL, BIT: -1 (yes) or 0 (no)
    DateTime, ///< DATETIME, DATE, TIME: text "yyyy-MM-dd HH:mm:ss"
    Text,     ///< TEXT, CHAR(n), VARCHAR, MEMO, CLOB
    Blob,     ///< BLOB, OLE, BINARY
};

/// Type of a declared column type text ("TEXT COLLATE ACCESSTEXT", "Char(255)", "BOOLEAN", ...).
ColumnType columnTypeFromDeclared(const QString& declared);

struct ColumnInfo {
    QString name;
    QString declaredType;
    ColumnType type = ColumnType::Unknown;
};

/// A stored Date/Time text: "yyyy-MM-dd HH:mm:ss", also "yyyy-MM-dd", "yyyy-MM-dd HH:mm",
/// "yyyy-MM-ddTHH:mm:ss" and fractions of seconds of one to nine digits ("Date/Time Extended"
/// copies keep seven), rounded to the millisecond. Empty when the text is none of these.
struct DateTimeParts {
    QDate date;
    QTime time;
};
std::optional<DateTimeParts> parseStoredDateTime(QStringView text);

/// Date and time of a date-time number (days since 1899-12-30, the fraction the time of day),
/// rounded to the millisecond, without a time zone; empty outside the years 1 to 9999.
std::optional<DateTimeParts> dateTimePartsOfNumber(double days);
/// Date-time number of a date and time.
double dateTimeNumber(const DateTimeParts& parts);

/// The stored text of a date and time ("2026-03-05 14:07:09").
QString formatStoredDateTime(const QDate& date, const QTime& time);

} // namespace fs::db
