#pragma once
// The raw read the loads are measured against: every value of a statement's current row read in
// its stored type through the SQLite C API (texts and blobs touched, not converted).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace bench {

/// The values of the current row summed (texts and blobs by their length), so that no read is
/// optimised away.
inline double sumRawRow(sqlite3_stmt* st)
{
    double sum = 0.0;
    const int n = sqlite3_column_count(st);
    for (int col = 0; col < n; ++col) {
        switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            sum += double(sqlite3_column_int64(st, col));
            break;
        case SQLITE_FLOAT:
            sum += sqlite3_column_double(st, col);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            benchmark::DoNotOptimize(sqlite3_column_blob(st, col));
            sum += sqlite3_column_bytes(st, col);
            break;
        default:
            break;
        }
    }
    return sum;
}

} // namespace bench
