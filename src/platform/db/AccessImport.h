#pragma once
// Import of an Access file into a new SQLite file through libmdb. Used by the cache of
// AccessFile.h; the column convention is described there and in AccessText.h.
//
// libmdb is not hardened against damaged files (it can crash or loop on them), so the cache runs
// the import in a child process (importAccessFileIsolated) and reports a clear error when the
// child fails, crashes or stops making progress.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace fs::db {

/// Imports every user table of the Access file source into a new SQLite file target (which must
/// not exist yet), in one transaction. progress, when given, is called regularly while the import
/// advances. Returns false with error (naming what failed, not the file) on failure; target may
/// then hold a partial file, which the caller deletes.
bool importAccessFile(const QString& source, const QString& target, QString* error,
                      const std::function<void()>& progress = {});

/// importAccessFile run in a child process. Fails with a clear error when the child reports an
/// error, ends abnormally (for example on a crash inside libmdb) or reports no progress for
/// stallTimeout; a stalled child is killed. target may hold a partial file after a failure.
bool importAccessFileIsolated(const QString& source, const QString& target, std::chrono::milliseconds stallTimeout,
                              QString* error);

/// Default time without progress after which an isolated import is given up.
inline constexpr std::chrono::milliseconds kImportStallTimeout{15000};

namespace detail {

/// Work run in a child process: returns false with error set on failure and calls progress as it
/// advances.
using IsolatedWork = std::function<bool(QString* error, const std::function<void()>& progress)>;

/// Runs work in a forked child process and waits for it. False with error when work fails (its
/// error), when the child ends abnormally (a crash) or when it reports no progress for
/// stallTimeout (the child is killed then); the last line the child wrote to standard error is
/// added to the message. work runs in the child only: what it changes in memory stays there.
bool runIsolated(const IsolatedWork& work, std::chrono::milliseconds stallTimeout, QString* error);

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

} // namespace fs::db
