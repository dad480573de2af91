// Damaged and hand-edited copies of the fixtures: a damaged file gives a clear error and leaves no
// copy behind, even where libmdb itself crashes or loops; row flags and long memos are read as the
// Jet format documents them.
#include "accessfile_support.h"

#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

using fs::test::accessFixture;
using fs::test::SqliteFile;

constexpr qsizetype kPage = 4096; // Jet 4 page size

struct Bench {
    QTemporaryDir dir;
    QString cache() const { return dir.filePath(QStringLiteral("cache")); }
    QString write(const char* name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(fs::test::writeBytes(path, bytes));
        return path;
    }
    QStringList cacheFiles() const { return QDir(cache()).entryList(QDir::Files | QDir::Hidden); }
};

/// Sets bytes at (page, offset) of a copy of a fixture.
QByteArray patched(const char* fixture, std::initializer_list<std::tuple<qsizetype, qsizetype, quint8>> patches)
{
    QByteArray d = fs::test::fileBytes(accessFixture(fixture));
    for (const auto& [page, offset, value] : patches)
        d[page * kPage + offset] = char(value);
    return d;
}

TEST(AccessFileDamage, DamagedFilesGiveClearErrorsAndNoCopy)
{
    const QByteArray types = fs::test::fileBytes(accessFixture("jet4-types.mdb"));
    ASSERT_EQ(types.size() % kPage, 0);
    // The data page of Table1 holds its first text, stored compressed.
    const qsizetype table1Page = fs::test::findBytes(types, fs::test::jet4CompressedText("abcdefg")) / kPage;
    ASSERT_GT(table1Page, 2);

    const struct {
        const char* name;
        QByteArray bytes;
        const char* says; // part of the expected message
    } cases[] = {
        {"three_pages_left", types.left(3 * kPage), "damaged"},
        {"cut_inside_a_page", types.left(types.size() - 100), "truncated"},
        {"cut_before_table1_data", types.left(table1Page * kPage), "Table1\": the file is truncated"},
        // Usage map pointer of Table1's definition (page 24, offset 55) pointing nowhere.
        {"table1_map_pointer", patched("jet4-types.mdb", {{24, 55, 0xee}, {24, 56, 0xee}, {24, 57, 0xee}}), "Table1"},
        // The same in the definition of the catalogue table (libmdb's own catalogue reader
        // crashes on this one).
        {"catalogue_map_pointer", patched("jet4-types.mdb", {{2, 55, 0xfd}}), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        const QString file = b.write("KFX.mdb", c.bytes);
        QString error;
        EXPECT_FALSE(fs::db::sqliteCopyOfAccessFile(file, QString(), b.cache(), &error).has_value());
        EXPECT_TRUE(error.startsWith(QStringLiteral("Access file \"%1\": ").arg(file))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_TRUE(b.cacheFiles().isEmpty()) << b.cacheFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QDir(b.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("KFX.mdb")});
    }
}

TEST(AccessFileDamage, RandomlyCorruptedCopiesNeverLeaveHalfACopy)
{
    const QByteArray original = fs::test::fileBytes(accessFixture("jet4-types.mdb"));
    // Pages that matter: catalogue and table definitions and the first data and map pages.
    QList<qsizetype> pages;
    for (qsizetype p = 1; p < original.size() / kPage && pages.size() < 40; ++p)
        if (quint8(original[p * kPage]) <= 0x05 && quint8(original[p * kPage]) != 0)
            pages << p;
    QRandomGenerator random(20240611);
    int failed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QByteArray d = original;
        const qsizetype page = pages[random.bounded(int(pages.size()))];
        for (int n = int(random.bounded(1, 30)); n > 0; --n) {
            const qsizetype offset = random.bounded(2) ? random.bounded(64) : random.bounded(int(kPage));
            d[page * kPage + offset] = char(random.bounded(256));
        }
        Bench b;
        const QString file = b.write("KFX.mdb", d);
        QString error;
        const auto copy = fs::db::sqliteCopyOfAccessFile(file, QString(), b.cache(), &error);
        if (copy) {
            // Damage that the reader cannot see (a changed value) still gives a whole copy.
            EXPECT_EQ(b.cacheFiles().size(), 1);
            EXPECT_EQ(fs::db::detectCatalogueFile(*copy), fs::db::CatalogueFileKind::SQLite);
        } else {
            ++failed;
            EXPECT_TRUE(error.startsWith(QStringLiteral("Access file \"%1\": ").arg(file))) << error.toStdString();
            EXPECT_TRUE(b.cacheFiles().isEmpty());
        }
    }
    EXPECT_GT(failed, 0); // the rounds did hit structures the reader needs
}

TEST(AccessFileDamage, DeletedRowsStayDeletedAndMovedRowsAreFollowed)
{
    // jet4-no-password.mdb: Table1 (definition on page 46) has its rows on page 48, slots at
    // 0x0e: One at 0xfee, Two at 0xfdc, Three at 0xfc8 (20 bytes, up to 0xfdb).
    QByteArray base = fs::test::fileBytes(accessFixture("jet4-no-password.mdb"));
    const qsizetype data = 48 * kPage;
    ASSERT_EQ(fs::test::findBytes(base, fs::test::jet4CompressedText("Three")) / kPage, 48);
    ASSERT_EQ(fs::test::le16(base, data + 0x0e + 4), 0xfc8);

    // Deleted: the slot of "Two" flagged 0x8000 and the table's row count (definition offset 16)
    // lowered, as Access leaves a file after a delete.
    QByteArray deleted = base;
    fs::test::putLe16(deleted, data + 0x0e + 2, 0x8000 | 0xfdc);
    fs::test::putLe32(deleted, 46 * kPage + 16, 2);

    // Moved: "Three" now lives on a new page at the end of the file; its old slot is flagged
    // 0x4000 and holds a pointer (page << 8 | row), the new slot is marked deleted so that a scan
    // of that page would skip it.
    QByteArray moved = base;
    const auto newPage = quint32(moved.size() / kPage);
    QByteArray page(kPage, '\0');
    page.replace(0, 8, base.mid(data, 8)); // data page, owner 46
    fs::test::putLe16(page, 0x0c, 1);
    fs::test::putLe16(page, 0x0e, quint16(0xc000 | (kPage - 20)));
    page.replace(kPage - 20, 20, base.mid(data + 0xfc8, 20));
    moved.append(page);
    fs::test::putLe16(moved, data + 0x0e + 4, 0x4000 | 0xfc8);
    fs::test::putLe32(moved, data + 0xfc8, newPage << 8);

    const struct {
        const char* name;
        QByteArray bytes;
        QStringList rows;
    } cases[] = {
        {"deleted", deleted, {QStringLiteral("1 One"), QStringLiteral("3 Three")}},
        {"moved", moved, {QStringLiteral("1 One"), QStringLiteral("2 Two"), QStringLiteral("3 Three")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        QString error;
        const auto copy = fs::db::sqliteCopyOfAccessFile(b.write("t.mdb", c.bytes), QString(), b.cache(), &error);
        ASSERT_TRUE(copy.has_value()) << error.toStdString();
        QStringList rows;
        for (const auto& r : SqliteFile(*copy).rows(QStringLiteral("SELECT ID || ' ' || Data FROM Table1 ORDER BY ID")))
            rows << r.at(0).text;
        EXPECT_EQ(rows, c.rows);
    }
}

/// jet4-numeric.mdb with its memo (the header "0b 00 00 80 ...", 11 bytes inline, before
/// "some data") pointed at a chain of long-value pages appended to the file.
QByteArray withLongMemo(const QByteArray& utf16, quint32 firstPageOverride = 0)
{
    QByteArray d = fs::test::fileBytes(accessFixture("jet4-numeric.mdb"));
    const qsizetype header = fs::test::findBytes(d, fs::test::jet4CompressedText("some data")) - 12;
    const auto first = quint32(d.size() / kPage);
    constexpr qsizetype kChunk = kPage - 0x10 - 4; // page header and one slot, next-pointer
    const qsizetype pages = (utf16.size() + kChunk - 1) / kChunk;
    for (qsizetype i = 0; i < pages; ++i) {
        const QByteArray chunk = utf16.mid(i * kChunk, kChunk);
        QByteArray page(kPage, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        page.replace(4, 4, "LVAL");
        fs::test::putLe16(page, 0x0c, 1);
        const qsizetype start = kPage - 4 - chunk.size();
        fs::test::putLe16(page, 0x0e, quint16(start));
        fs::test::putLe32(page, start, i + 1 < pages ? (first + quint32(i) + 1) << 8 : 0);
        page.replace(start + 4, chunk.size(), chunk);
        d.append(page);
    }
    fs::test::putLe32(d, header, quint32(utf16.size())); // no flags: a chain of long-value rows
    fs::test::putLe32(d, header + 4, (firstPageOverride ? firstPageOverride : first) << 8);
    return d;
}

TEST(AccessFileDamage, MemoLongerThanLibmdbBindSizeArrivesWhole)
{
    QString text;
    for (int i = 0; text.size() < 20000; ++i)
        text += QStringLiteral("Lüfter %1 – Ø 450 mm; ").arg(i);
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_GT(text.toUtf8().size(), 16384);

    Bench b;
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(b.write("memo.mdb", withLongMemo(utf16)), QString(), b.cache(), &error);
    ASSERT_TRUE(copy.has_value()) << error.toStdString();
    const auto rows = SqliteFile(*copy).rows(QStringLiteral("SELECT col1, col5 FROM test"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text.size(), text.size());
    EXPECT_TRUE(rows[0][0].text == text);

    // The same value in an OLE object column arrives as its stored bytes. The column's type byte
    // is the first of its 25-byte entry in the table definition (page 26), after 63 bytes of
    // header and 12 bytes per index (count at offset 51); the column count is at offset 45.
    QByteArray ole = withLongMemo(utf16);
    const qsizetype tdef = 26 * kPage;
    const qsizetype entries = tdef + 63 + 12 * qFromLittleEndian<qint32>(ole.constData() + tdef + 51);
    int memoColumns = 0;
    for (int k = 0; k < fs::test::le16(ole, tdef + 45); ++k) {
        if (ole[entries + 25 * k] == char(0x0c)) { // Memo
            ole[entries + 25 * k] = char(0x0b);    // OLE object
            ++memoColumns;
        }
    }
    ASSERT_EQ(memoColumns, 1);
    Bench oleBench;
    const auto oleCopy = fs::db::sqliteCopyOfAccessFile(oleBench.write("ole.mdb", ole), QString(), oleBench.cache(), &error);
    ASSERT_TRUE(oleCopy.has_value()) << error.toStdString();
    const auto blobs = SqliteFile(*oleCopy).rows(QStringLiteral("SELECT col1 FROM test"));
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(blobs[0][0].type, SQLITE_BLOB);
    EXPECT_TRUE(blobs[0][0].blob == utf16);

    // The same memo pointing past the end of the file.
    Bench broken;
    EXPECT_FALSE(fs::db::sqliteCopyOfAccessFile(broken.write("memo.mdb", withLongMemo(utf16, 0xfffff)), QString(),
                                                broken.cache(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("column \"col1\": a value is damaged"))) << error.toStdString();
    EXPECT_TRUE(broken.cacheFiles().isEmpty());
}

} // namespace
