// JetRowReader: walks the data pages of a Jet table row by row (skipping deleted rows, following
// moved ones) and reads the long values (memo, OLE) that a row points to.
#include "platform/db/AccessImportRows.h"

#include <QtEndian>

#include <cstring>

namespace fs::db::detail {

namespace {

// The low 13 bits of a row slot give the row's offset within the page. The bits above them carry
// the deleted and moved flags.
constexpr int kRowOffsetMask = 0x1fff;
constexpr int kDeletedRowFlag = 0x8000;
constexpr int kMovedRowFlag = 0x4000;
// This caps how many pointers one moved row may follow. A longer chain, or a loop of pointers,
// ends as damage instead of running forever.
constexpr int kMaxMovedRowHops = 4;
// A long value's header is a 32-bit length with its flags, a 32-bit pointer, and 4 more bytes.
// Inline data starts at byte 12.
constexpr int kLongValueHeaderSize = 12;
constexpr quint32 kLongValueInline = 0x80000000u;
constexpr quint32 kLongValueSingleRow = 0x40000000u;
constexpr quint32 kLongValueLengthMask = 0x3fffffffu;
constexpr quint8 kDataPage = 0x01;
constexpr unsigned kProgressEveryRows = 256;

// Sets the message and returns false, so that callers can write return damaged(error).
bool damaged(QString* error)
{
    *error = QStringLiteral("the file is damaged");
    return false;
}

} // namespace

JetRowReader::JetRowReader(MdbHandle* mdb, quint32 pageCount, const std::function<void()>& progress)
    : mdb_(mdb), pageCount_(pageCount), pageSize_(int(mdb->fmt->pg_size)), progress_(progress)
{
}

bool JetRowReader::forEachRow(MdbTableDef* table, const RowFunction& onRow, QString* error)
{
    // The counter is reset for each table and checked against num_rows after the walk.
    rowsRead_ = 0;
    auto* map = table->usage_map;
    const auto mapSize = unsigned(table->map_sz);
    // Page usage map: type 0 holds a start page and a bitmap, type 1 the page numbers of bitmap
    // pages; libmdb reads both.
    if (!map || mapSize < 5 || map[0] > 1)
        return damaged(error);
    if (map[0] == 1) {
        // A type 1 map holds 4-byte page numbers from byte 1. Each one is checked against
        // pageCount_ before libmdb follows it; with mapSize 9, the numbers at bytes 1 and 5 are
        // checked.
        for (unsigned i = 1; i + 4 <= mapSize; i += 4) {
            if (qFromLittleEndian<quint32>(map + i) >= pageCount_) {
                *error = QStringLiteral("the file is truncated");
                return false;
            }
        }
    }
    const auto owner = quint32(table->entry->table_pg);
    gint32 page = 0;
    quint32 pagesSeen = 0;
    // A return of 0 ends the walk, and a negative page is taken as damage.
    while ((page = mdb_map_find_next(mdb_, map, mapSize, guint32(page))) != 0) {
        // A map cannot yield more pages than the file has. This bound stops a map that repeats
        // pages from looping forever.
        if (page < 0 || ++pagesSeen > pageCount_)
            return damaged(error);
        if (quint32(page) >= pageCount_) {
            *error = QStringLiteral("the file is truncated");
            return false;
        }
        // A short read means the page is not fully present.
        if (mdb_read_pg(mdb_, gulong(page)) != pageSize_)
            return damaged(error);
        if (progress_)
            progress_();
        // Like libmdb, pages of the map that are not this table's data pages are passed over.
        if (mdb_->pg_buf[0] != kDataPage || quint32(mdb_get_int32(mdb_->pg_buf, 4)) != owner)
            continue;
        if (!readPage(table, quint32(page), onRow, error))
            return false;
    }
    // Fewer rows than the definition counts is an error. More rows are accepted.
    if (rowsRead_ < table->num_rows) {
        *error = QStringLiteral("only %1 of its %2 rows can be read").arg(rowsRead_).arg(table->num_rows);
        return false;
    }
    return true;
}

bool JetRowReader::readPage(MdbTableDef* table, quint32 page, const RowFunction& onRow, QString* error)
{
    const int rco = mdb_->fmt->row_count_offset;
    const int rows = mdb_get_int16(mdb_->pg_buf, rco);
    // The slot table must fit in the page. With a page of 4096 bytes and rco 12, 2041 rows end
    // exactly at 4096, while 2042 would need 4098.
    if (rows < 0 || rco + 2 + 2 * rows > pageSize_)
        return damaged(error);
    for (int r = 0; r < rows; ++r) {
        const int slot = mdb_get_int16(mdb_->pg_buf, rco + 2 + 2 * r);
        // A slot flagged both deleted and moved is skipped: the deleted flag wins.
        if (slot & kDeletedRowFlag)
            continue;
        // For a moved row, the slot's offset points at its 4-byte pointer rather than at row data.
        const bool ok = (slot & kMovedRowFlag) ? readMovedRow(table, page, slot & kRowOffsetMask, onRow, error)
                                               : readRowAt(table, r, onRow, error);
        if (!ok)
            return false;
    }
    return true;
}

bool JetRowReader::readMovedRow(MdbTableDef* table, quint32 page, int pointerOffset, const RowFunction& onRow,
                                QString* error)
{
    if (pointerOffset + 4 > pageSize_)
        return damaged(error);
    auto pointer = quint32(mdb_get_int32(mdb_->pg_buf, pointerOffset));
    const auto owner = quint32(table->entry->table_pg);
    const int rco = mdb_->fmt->row_count_offset;
    bool read = false;
    for (int hop = 0; hop < kMaxMovedRowHops && !read; ++hop) {
        // The page number sits above the low byte and the row number in it. For example,
        // 0x00012A03 is page 0x12A, row 3.
        const quint32 target = pointer >> 8;
        const int row = int(pointer & 0xff);
        if (target == 0 || target >= pageCount_ || mdb_read_alt_pg(mdb_, target) != pageSize_)
            break;
        // mdb_read_alt_pg fills the alternate buffer, and swapping moves it into pg_buf.
        mdb_swap_pgbuf(mdb_); // the target page is now in pg_buf, where libmdb takes rows apart
        if (mdb_->pg_buf[0] != kDataPage || quint32(mdb_get_int32(mdb_->pg_buf, 4)) != owner ||
            row >= mdb_get_int16(mdb_->pg_buf, rco))
            break;
        const int slot = mdb_get_int16(mdb_->pg_buf, rco + 2 + 2 * row);
        // At the target, a slot flagged deleted is still read, because that is where the moved row
        // lives. Only a moved flag without deleted is followed again.
        if ((slot & kMovedRowFlag) && !(slot & kDeletedRowFlag)) { // moved once more
            if ((slot & kRowOffsetMask) + 4 > pageSize_)
                break;
            pointer = quint32(mdb_get_int32(mdb_->pg_buf, slot & kRowOffsetMask));
            continue;
        }
        if (!readRowAt(table, row, onRow, error))
            return false;
        read = true;
    }
    // Back to the page being walked (mdb->cur_pg still names it).
    if (mdb_read_alt_pg(mdb_, page) != pageSize_)
        return damaged(error);
    mdb_swap_pgbuf(mdb_);
    // If the chain ended without reading a row, that is damage.
    return read || damaged(error);
}

bool JetRowReader::readRowAt(MdbTableDef* table, int row, const RowFunction& onRow, QString* error)
{
    int start = 0;
    size_t length = 0;
    // A row of zero length counts as damage.
    if (mdb_find_row(mdb_, row, &start, &length) != 0 || length == 0)
        return damaged(error);
    start &= kRowOffsetMask;
    // fields_ is reused for every row and point into pg_buf. onRow must use the fields before the
    // next page is read.
    fields_.assign(table->num_cols, MdbField{});
    if (mdb_crack_row(table, start, length, fields_.data()) < 0)
        return damaged(error);
    // Every non-null field must lie within the page, so readers of pg_buf + start stay in bounds.
    for (const MdbField& f : fields_)
        if (!f.is_null && (f.start < 0 || f.siz < 0 || f.start + f.siz > pageSize_))
            return damaged(error);
    if (!onRow(fields_, error))
        return false;
    ++rowsRead_;
    if (progress_ && rowsRead_ % kProgressEveryRows == 0)
        progress_();
    return true;
}

std::optional<QByteArray> JetRowReader::longValue(const unsigned char* header, int fieldSize)
{
    const quint32 word = qFromLittleEndian<quint32>(header);
    // The low 30 bits hold the length, and the top two bits are the inline and single-row flags.
    const qint64 length = word & kLongValueLengthMask;
    // No value can hold more bytes than the whole file.
    if (length > qint64(pageCount_) * pageSize_)
        return std::nullopt;
    if (word & kLongValueInline) {
        // An inline value must fit in the field after the 12-byte header. A field of 20 bytes
        // allows at most 8 bytes inline.
        if ((word & kLongValueSingleRow) || length > fieldSize - kLongValueHeaderSize)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(header + kLongValueHeaderSize), int(length));
    }
    quint32 pointer = qFromLittleEndian<quint32>(header + 4);
    const bool single = (word & kLongValueSingleRow) != 0;
    QByteArray out;
    out.reserve(int(length));
    while (out.size() < length) {
        void* buf = nullptr;
        int start = 0;
        size_t rowLength = 0;
        // Page 0 and pages past the end are refused.
        if ((pointer >> 8) == 0 || (pointer >> 8) >= pageCount_ ||
            mdb_find_pg_row(mdb_, int(pointer), &buf, &start, &rowLength) != 0)
            return std::nullopt;
        const auto* page = static_cast<const unsigned char*>(buf);
        start &= kRowOffsetMask;
        // A long-value page is a data page with "LVAL" at byte 4, and the row must end within the
        // page.
        if (page[0] != kDataPage || std::memcmp(page + 4, "LVAL", 4) != 0 || start + qint64(rowLength) > pageSize_)
            return std::nullopt;
        const int skip = single ? 0 : 4; // a chained row starts with the pointer to the next one
        // Each row must carry at least one data byte. This makes every step grow out, so a chain
        // of pointers that loops still ends once length is reached.
        if (qint64(rowLength) <= skip)
            return std::nullopt;
        // Bytes beyond the declared length in the last row are ignored.
        const qint64 take = qMin<qint64>(qint64(rowLength) - skip, length - out.size());
        out.append(reinterpret_cast<const char*>(page + start + skip), int(take));
        if (single)
            break;
        pointer = qFromLittleEndian<quint32>(page + start);
        if (progress_)
            progress_();
    }
    // A single row or chain that ends short of the declared length is rejected.
    if (out.size() != length)
        return std::nullopt;
    return out;
}

} // namespace fs::db::detail
