// The SQLite copy of an Access file carries the file's indexes: the same columns, unique where the
// Access index is, and lookups through them give the same rows as a scan of the table.
#include "accessfile_support.h"

#include "platform/db/AccessFile.h"
#include "platform/db/AccessImport.h"
#include "platform/db/AccessImportIndexes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using fs::test::accessFixture;
using fs::test::SqliteFile;

/// Each index of a table as "<columns separated by commas>" plus " unique" when it is unique, in
/// lower case and sorted, so that two indexes over the same column both show.
QStringList indexesOf(const SqliteFile& db, const QString& table)
{
    QStringList out;
    for (const fs::test::Row& index : db.rows(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table))) {
        QStringList columns;
        for (const fs::test::Row& c : db.rows(QStringLiteral("PRAGMA index_info(\"%1\")").arg(index.at(1).text)))
            columns << c.at(2).text.toLower();
        out << columns.join(QLatin1Char(',')) + (index.at(2).integer != 0 ? QStringLiteral(" unique") : QString());
    }
    out.sort();
    return out;
}

QString copyOf(const QTemporaryDir& cache, const char* fixture)
{
    QString error;
    const auto copy = fs::db::sqliteCopyOfAccessFile(accessFixture(fixture), QString(), cache.path(), &error);
    EXPECT_TRUE(copy.has_value()) << error.toStdString();
    return copy.value_or(QString());
}

TEST(AccessImportIndexes, CopyHasTheIndexesTheAccessFileDefines)
{
    // What `mdb-schema --indexes <file> postgres` (mdbtools) prints for the fixtures: each
    // "CREATE INDEX" a plain index, each "PRIMARY KEY" a unique one.
    struct Expected {
        const char* fixture;
        const char* table;
        QStringList indexes;
    };
    const Expected cases[] = {
        {"jet4-types.mdb", "Table1", {QStringLiteral("a unique"), QStringLiteral("b")}},
        {"jet4-types.mdb", "Table2",
         {QStringLiteral("column1"), QStringLiteral("column1 unique"), QStringLiteral("column10"),
          QStringLiteral("column14"), QStringLiteral("column75")}},
        {"jet4-types.mdb", "Table3", {QStringLiteral("a"), QStringLiteral("a unique")}},
        {"jet4-types.mdb", "Table4", {QStringLiteral("data unique")}},
        {"jet4-no-password.mdb", "Table1", {QStringLiteral("id unique")}},
        {"jet4-numeric.mdb", "test", {}},
    };
    QTemporaryDir cache;
    for (const Expected& e : cases) {
        SCOPED_TRACE(std::string(e.fixture) + " " + e.table);
        const SqliteFile db(copyOf(cache, e.fixture));
        EXPECT_EQ(indexesOf(db, QString::fromUtf8(e.table)), e.indexes);
    }
}

TEST(AccessImportIndexes, LookupsThroughTheIndexesGiveTheRowsOfAScan)
{
    QTemporaryDir cache;
    struct Lookup {
        const char* fixture;
        const char* table;
        const char* column;
    };
    const Lookup lookups[] = {
        {"jet4-types.mdb", "Table1", "A"},
        {"jet4-types.mdb", "Table1", "B"},
        {"jet4-no-password.mdb", "Table1", "ID"},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(std::string(l.fixture) + " " + l.table + "." + l.column);
        const SqliteFile db(copyOf(cache, l.fixture));
        const QString table = QString::fromUtf8(l.table), column = QString::fromUtf8(l.column);
        const auto values = db.rows(QStringLiteral("SELECT DISTINCT quote(\"%1\") FROM \"%2\"").arg(column, table));
        ASSERT_FALSE(values.empty());
        for (const fs::test::Row& v : values) {
            const QString where = QStringLiteral("WHERE \"%1\" = %2 ORDER BY rowid").arg(column, v.at(0).text);
            const QString indexed = QStringLiteral("SELECT rowid FROM \"%1\" ").arg(table) + where;
            const QString scanned = QStringLiteral("SELECT rowid FROM \"%1\" NOT INDEXED ").arg(table) + where;
            const auto plan = db.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + indexed);
            ASSERT_FALSE(plan.empty());
            EXPECT_TRUE(plan.back().at(3).text.contains(QStringLiteral("INDEX"))) << plan.back().at(3).text.toStdString();
            const auto a = db.rows(indexed), b = db.rows(scanned);
            ASSERT_EQ(a.size(), b.size());
            EXPECT_GE(a.size(), 1u);
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i].at(0).integer, b[i].at(0).integer);
        }
    }
    // Text keys ignore letter case through the index as in Access: Table1's key "abcdefg".
    const SqliteFile db(copyOf(cache, "jet4-types.mdb"));
    const auto upper = db.rows(QStringLiteral("SELECT A FROM Table1 WHERE A = 'ABCDEFG'"));
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(upper.at(0).at(0).text, QStringLiteral("abcdefg"));
}

TEST(AccessImportIndexes, UniqueIndexTheCopyBreaksFallsBackToAPlainOneAndTheCopyStaysWhole)
{
    // Two Date/Time values less than a second apart are different in Access and the same text in
    // the copy (rounded to the second): 45000.5 is 2023-03-15 12:00:00 (45000 days after
    // 1899-12-30, half a day), 0.4 s later rounds to the same second. A unique index over them
    // fails in the copy; the import's transaction (as the import opens it) must undo the failed
    // statement so the plain index can follow and the file stays sound.
    const auto first = fs::db::accessDateTimeText(45000.5);
    const auto second = fs::db::accessDateTimeText(45000.5 + 0.4 / 86400.0);
    ASSERT_EQ(first, QStringLiteral("2023-03-15 12:00:00"));
    ASSERT_EQ(second, first);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.sqlite"));
    QString error;
    sqlite3* db = fs::db::detail::openImportTarget(path, &error);
    ASSERT_NE(db, nullptr) << error.toStdString();
    const auto run = [db](const QString& sql) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (msg ? msg : "");
        sqlite3_free(msg);
    };
    run(QStringLiteral("CREATE TABLE \"Log\" (\"At\" DATETIME, \"N\" INTEGER)"));
    // Enough rows before and after the two for an index of several pages.
    constexpr int kRowsAround = 3000;
    for (int i = 0; i < kRowsAround; ++i)
        run(QStringLiteral("INSERT INTO \"Log\" VALUES ('2000-01-01 00:%1:%2', %3)")
                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0'))
                .arg(i));
    run(QStringLiteral("INSERT INTO \"Log\" VALUES ('%1', -1), ('%2', -2)").arg(*first, *second));

    const std::vector<fs::db::detail::IndexPlan> plans = {{"At", true, {{"At", false}}}};
    EXPECT_TRUE(fs::db::detail::createIndexes(db, "Log", plans, &error)) << error.toStdString();
    run(QStringLiteral("COMMIT"));
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);

    const SqliteFile copy(path);
    const auto check = copy.rows(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].at(0).text, QStringLiteral("ok"));
    EXPECT_EQ(indexesOf(copy, QStringLiteral("Log")), QStringList{QStringLiteral("at")});
    const auto count = copy.rows(QStringLiteral("SELECT count(*) FROM \"Log\""));
    EXPECT_EQ(count.at(0).at(0).integer, kRowsAround + 2);
    const auto both =
        copy.rows(QStringLiteral("SELECT N FROM \"Log\" INDEXED BY \"Log.At\" WHERE \"At\" = '%1' ORDER BY N").arg(*first));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].at(0).integer, -2);
    EXPECT_EQ(both[1].at(0).integer, -1);
}

} // namespace
