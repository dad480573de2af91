#pragma once
// Import of an Access file into a new SQLite file through libmdb. Used by the cache of
// AccessFile.h; the column convention is described there and in AccessText.h.
//
// libmdb is not hardened against damaged files (it can crash or loop on them), so the cache runs
// the import in a job of the reader program (importAccessFileIsolated) and reports a clear error
// when the job fails, crashes or stops making progress.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

struct sqlite3;

namespace fs::db {

/// Imports every user table of the Access file source into a new SQLite file target (which must
/// not exist yet), in one transaction. progress, when given, is called regularly while the import
/// advances. Returns false with error (naming what failed, not the file) on failure; target may
/// then hold a partial file, which the caller deletes.
///
/// A column of a type that nothing here reads keeps its values as the bytes stored in the file
/// (BLOB), so that nothing of the file is lost; warnings, when given, then receives a line naming
/// the table, the column and its type. A table without any column is left out with a warning.
/// Calculated columns (Access 2010 and later) hold their stored results, typed by the column's
/// result type.
bool importAccessFile(const QString& source, const QString& target, QString* error,
                      const std::function<void()>& progress = {}, QStringList* warnings = nullptr);

/// importAccessFile run in a job of the reader program. Fails with a clear error when the job
/// reports an error, ends abnormally (for example on a crash inside libmdb) or reports no progress
/// for stallTimeout (a stalled job is killed), or when the reader cannot be started. target may hold a partial file after a failure.
/// warnings, when given, receives the import's warnings.
bool importAccessFileIsolated(const QString& source, const QString& target, std::chrono::milliseconds stallTimeout,
                              QString* error, QStringList* warnings = nullptr);

/// The names of the user tables of an Access file (system tables left out), read from its list
/// of tables as the import reads it. Empty optional with error when the file cannot be opened, is
/// truncated or its list of tables is damaged. Runs the reader in this process: for files from
/// outside, run it through the reader's job detail::kTablesJob (as checkCatalogueFile does).
std::optional<QStringList> accessTableNames(const QString& source, QString* error);

/// Default time without progress after which an isolated import is given up.
inline constexpr std::chrono::milliseconds kImportStallTimeout{15000};

namespace detail {

/// The reader program's jobs (platform/core/ChildProcess.h) of this layer.
inline constexpr char kImportJob[] = "access-import";
inline constexpr char kTablesJob[] = "access-tables";

/// The job kImportJob: arguments the source and the target of importAccessFile; the reply is its
/// warnings, one a line, the error its error.
bool importJob(const QStringList& arguments, const std::function<void()>& progress, QByteArray* reply);

/// The job kTablesJob: argument the Access file; the reply is accessTableNames' names, one a line.
bool tablesJob(const QStringList& arguments, QByteArray* reply);

/// Runs job of this layer in the reader program and waits for it. False with error when the job
/// fails (its error), when its process ends abnormally (a crash) or reports no progress for
/// stallTimeout (it is killed then), or when the reader cannot be started; the last line the job
/// wrote to standard error is added to the message. On success, result (when given) receives the
/// job's reply.
bool runReaderJob(const char* job, const QStringList& arguments, std::chrono::milliseconds stallTimeout,
                  QString* error, QString* result = nullptr);

/// Creates the SQLite file target for an import and starts the import's transaction: the Access
/// text semantics registered, the rollback journal kept in memory (the copy is written under a
/// temporary name and renamed only when complete, so it needs no journal on disk, but a statement
/// that fails, such as a unique index the rows break, must be undone without damaging the copy),
/// no syncs. nullptr with error on failure; the caller closes the handle.
sqlite3* openImportTarget(const QString& target, QString* error);

} // namespace detail

/// Text of an Access Date/Time value (days since 1899-12-30; the fraction is the time of day, also
/// for negative values) in the form "yyyy-MM-dd HH:mm:ss", rounded to the second. Empty outside
/// the range Access accepts (years 100 to 9999) and for non-finite values.
std::optional<QString> accessDateTimeText(double days);

/// Value of an Access Decimal field: the 17 stored bytes (sign byte, 0x80 for negative, then the
/// 128-bit magnitude as four little-endian 32-bit words, most significant word first) with the
/// column's scale, converted exactly to decimal digits and rounded once to the nearest double.
/// Empty for a scale above 28.
std::optional<double> accessDecimalValue(const QByteArray& stored17, int scale);

/// Value of an Access Currency field (8 stored bytes: a signed little-endian count of 1/10000
/// units), converted exactly to decimal digits and rounded once to the nearest double.
double accessCurrencyValue(const unsigned char* stored8);

/// Value of a Decimal result of a calculated column: the 16 stored bytes in the layout of an OLE
/// DECIMAL (2 bytes unused, the scale, the sign byte 0x80 for negative, then the 96-bit magnitude
/// as a little-endian 32-bit high word and a little-endian 64-bit low part), converted exactly and
/// rounded once to the nearest double. Empty for a scale above 28.
std::optional<double> accessCalculatedDecimalValue(const unsigned char* stored16);

/// Text of a "Date/Time Extended" value (Access 2019 and later) in the form "yyyy-MM-dd HH:mm:ss"
/// and, when the value has a fraction of a second, that fraction to the 100 ns stored as seven
/// digits after a point ("yyyy-MM-dd HH:mm:ss.fffffff", which the engine's date readers take,
/// rounded to the millisecond). The stored form
/// is ASCII text "<19 digits: days since 0001-01-01>:<19 digits: time of day in units of
/// 100 ns>:<1 digit: precision>", the proleptic Gregorian calendar. Empty when stored is not of
/// that form or out of range.
std::optional<QString> accessExtendedDateTimeText(const QByteArray& stored);

} // namespace fs::db
