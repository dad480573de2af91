#pragma once
// Rows and long values of a Jet table, read through libmdb's page and row primitives (internal to
// the Access import).
//
// The rows are walked here rather than with mdb_fetch_row, following the Jet format as documented
// with mdbtools (HACKING): a row slot flagged 0x8000 is a deleted row and is skipped; a slot
// flagged 0x4000 holds a 4-byte pointer (row number in the low byte, page above it) to the row's
// new place on another page, where the row is read even though that slot is marked deleted.
// libmdb 1.0 reads these two flags the other way round, which brings deleted rows back and loses
// moved ones. Damage that the walk can see (a page beyond the end of the file, a row that cannot
// be taken apart, fewer rows than the table definition counts) is an error, not a silent gap.

#include <QByteArray>
#include <QString>

#include <mdbtools.h>

#include <functional>
#include <optional>
#include <vector>

namespace fs::db::detail {

/// Called for each row with its fields in the order of the table's columns; the field positions
/// refer to mdb->pg_buf. Returns false with error set to stop the walk.
using RowFunction = std::function<bool(const std::vector<MdbField>& fields, QString* error)>;

class JetRowReader {
public:
    /// pageCount: whole pages in the file; progress (may be empty) is called as pages and rows pass.
    JetRowReader(MdbHandle* mdb, quint32 pageCount, const std::function<void()>& progress);

    /// Calls onRow for every row of table. False with error ("the file is damaged", "the file is
    /// truncated", "only N of its M rows can be read", or onRow's error) on failure.
    bool forEachRow(MdbTableDef* table, const RowFunction& onRow, QString* error);

    /// The bytes of a memo or OLE value from its 12-byte header in the row (fieldSize bytes from
    /// header on the current page): the length with the flags inline 0x80000000 / one long-value
    /// row 0x40000000 / else a chain of long-value rows, each starting with a pointer to the next,
    /// and a pointer to the first long-value row. Empty when the value is damaged.
    std::optional<QByteArray> longValue(const unsigned char* header, int fieldSize);

    int pageSize() const { return pageSize_; }

private:
    bool readPage(MdbTableDef* table, quint32 page, const RowFunction& onRow, QString* error);
    bool readMovedRow(MdbTableDef* table, quint32 page, int pointerOffset, const RowFunction& onRow, QString* error);
    bool readRowAt(MdbTableDef* table, int row, const RowFunction& onRow, QString* error);

    MdbHandle* mdb_;
    quint32 pageCount_;
    int pageSize_;
    std::function<void()> progress_; ///< a copy: callers may pass a temporary
    std::vector<MdbField> fields_;
    unsigned rowsRead_ = 0;
};

} // namespace fs::db::detail
