// Field readers' defaults and conversions, the writers' rules, and the data-version reader.
#include "base/WKDBFields.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DbError.h"
#include "support/QtPrint.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class WKDBFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(u8("KFX.mdb"));
        fs::test::makeSmallCatalogue(file);
        fs::test::makeSqliteFile(
            file, {"CREATE TABLE V (k INTEGER, i INTEGER, d DOUBLE, b BOOLEAN, dt DATETIME, t " + fs::test::text() +
                       ", p BLOB)",
                   "INSERT INTO V VALUES (1, 70000, 2.5, -1, '2026-03-05 14:07:09', 'abc', NULL)",
                   "INSERT INTO V VALUES (2, NULL, NULL, NULL, NULL, '2026-03-05 14:07:09.123', x'0102')",
                   "CREATE TABLE Empty (OrderPos INTEGER, Version " + fs::test::text() + ")"});
        conn.setConnectionString(u8("Provider=Microsoft.JET.OLEDB.4.0;Mode=ReadWrite;Data Source=") + file);
    }
    QTemporaryDir dir;
    QString file;
    TADOConnection conn;
};

TEST_F(WKDBFieldsTest, ReadersGiveTheirDefaultWhenNoValueCanBeHad)
{
    fs::ScopedFormatSettings german(fs::FormatSettings::german());
    fs::db::Query q(&conn);
    // Closed query, missing dataset, empty name.
    EXPECT_EQ(FieldAsString(&q, u8("t"), u8("def")), u8("def"));
    EXPECT_EQ(FieldAsInteger(nullptr, u8("i"), 7), 7);
    q.setSql(u8("SELECT * FROM V ORDER BY k"));
    q.open();
    EXPECT_EQ(FieldAsString(&q, QString(), u8("def")), u8("def"));

    // Row 1: values, bad conversions, a missing field.
    EXPECT_EQ(FieldAsInteger(&q, u8("I"), -1), 70000);
    EXPECT_EQ(FieldAsWord(&q, u8("i"), 1), 4464); // 70000 - 65536: the low 16 bits
    EXPECT_EQ(FieldAsInteger(&q, u8("t"), 5), 5); // "abc" is no number
    EXPECT_EQ(FieldAsDouble(&q, u8("t"), 1.5), 1.5);
    EXPECT_EQ(FieldAsBoolean(&q, u8("t"), true), true);
    EXPECT_EQ(FieldAsBoolean(&q, u8("t"), false), false);
    EXPECT_EQ(FieldAsBoolean(&q, u8("b"), false), true);
    EXPECT_EQ(FieldAsInteger(&q, u8("d"), 0), 2); // 2.5 rounds half to even
    EXPECT_EQ(FieldAsString(&q, u8("d"), QString()), u8("2,5"));
    EXPECT_EQ(FieldAsString(&q, u8("dt"), QString()), u8("05.03.2026 14:07:09"));
    EXPECT_EQ(FieldAsString(&q, u8("nope"), u8("def")), u8("def"));
    EXPECT_EQ(FieldAsString(&q, u8("V.t"), u8("def")), u8("abc")); // prefix retried bare
    EXPECT_EQ(FieldAsString(&q, u8("X.V.t"), u8("def")), u8("def")); // everything after the first "."
    // A text that is no date gives 0, not the default.
    EXPECT_EQ(FieldAsDateTime(&q, u8("t"), 99.0), 0.0);
    // 2026-03-05 14:07:09 is day 46086 plus 50829 s (see the engine's conversion test).
    EXPECT_NEAR(FieldAsDateTime(&q, u8("dt"), 0), 46086.0 + 50829.0 / 86400.0, 1e-9);
    EXPECT_TRUE(FieldAsVariant(&q, u8("nope")).isNull());
    EXPECT_TRUE(FieldIsNull(&q, u8("p")));
    EXPECT_FALSE(FieldIsNull(&q, u8("V.i")));
    EXPECT_TRUE(FieldIsNull(&q, u8("nope")));

    // Row 2: NULLs give the default; a date text with milliseconds is cut to 19 characters.
    q.next();
    EXPECT_EQ(FieldAsInteger(&q, u8("i"), -1), -1);
    EXPECT_EQ(FieldAsDouble(&q, u8("d"), -2.0), -2.0);
    EXPECT_EQ(FieldAsBoolean(&q, u8("b"), true), true);
    EXPECT_EQ(FieldAsDateTime(&q, u8("dt"), 12.0), 12.0);
    EXPECT_NEAR(FieldAsDateTime(&q, u8("t"), 0), 46086.0 + 50829.0 / 86400.0, 1e-9);
    // The time reader cuts before the first "." ("2026-03-05 14:07:09"): the same value here.
    EXPECT_NEAR(FieldAsTime(&q, u8("t"), 0), 46086.0 + 50829.0 / 86400.0, 1e-9);

    // At the end: every reader gives its default, also for a field that exists; the NULL test
    // still answers, from the last row.
    q.next();
    ASSERT_TRUE(q.eof());
    EXPECT_EQ(FieldAsString(&q, u8("t"), u8("def")), u8("def"));
    EXPECT_EQ(FieldAsInteger(&q, u8("k"), -3), -3);
    EXPECT_TRUE(FieldIsNull(&q, u8("i")));
    EXPECT_FALSE(FieldIsNull(&q, u8("k")));

    // An empty result.
    fs::db::Query e(&conn);
    e.setSql(u8("SELECT * FROM V WHERE k > 9"));
    e.open();
    EXPECT_EQ(FieldAsString(&e, u8("t"), u8("def")), u8("def"));
    EXPECT_TRUE(FieldIsNull(&e, u8("t")));
}

TEST_F(WKDBFieldsTest, PngReaderFreesThePassedImage)
{
    fs::db::Query q(&conn);
    q.setSql(u8("SELECT * FROM V ORDER BY k"));
    q.open();
    q.edit();
    q.setValue(q.fieldIndex(u8("p")), pngBytes());
    q.post();

    auto image = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    FieldAsPngImage(&q, u8("missing"), image);
    EXPECT_EQ(image, nullptr);
    FieldAsPngImage(&q, u8("p"), image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(3, 2));
    q.next(); // x'0102' is no picture
    EXPECT_THROW(FieldAsPngImage(&q, u8("p"), image), fs::db::Error);
    EXPECT_EQ(image, nullptr);

    // Written back as PNG, read again; a null image writes NULL.
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    q.edit();
    EXPECT_TRUE(SetFieldPng(&q, u8("p"), &green));
    q.post();
    FieldAsPngImage(&q, u8("p"), image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(1, 1), green.pixel(1, 1));
    q.edit();
    EXPECT_TRUE(SetFieldPng(&q, u8("p"), nullptr));
    q.post();
    EXPECT_TRUE(FieldIsNull(&q, u8("p")));
}

TEST_F(WKDBFieldsTest, WritersWriteTheEditedRowAndFailOnlyWhenWritingFails)
{
    fs::db::Query q(&conn);
    q.setSql(u8("SELECT * FROM V WHERE k=1"));
    q.open();
    EXPECT_FALSE(SetFieldValue(&q, u8("i"), 5)); // not being edited
    EXPECT_TRUE(SetFieldValue(&q, u8("missing"), 5)); // nothing written, no error
    EXPECT_FALSE(SetFieldValue(nullptr, u8("i"), 5));
    q.edit();
    EXPECT_TRUE(SetFieldValue(&q, u8("i"), qint64(1) << 40));
    EXPECT_FALSE(SetFieldValue(&q, u8("d"), u8("viel"))); // no number
    EXPECT_TRUE(SetFieldValue(&q, u8("b"), false));
    EXPECT_TRUE(SetFieldNull(&q, u8("t")));
    // 2024-02-29 06:30:00 is day 45351 (Python: date(2024,2,29)-date(1899,12,30)) plus 0.2708333.
    const double leapMorning = 45351.0 + 6.5 / 24.0;
    EXPECT_TRUE(SetFieldDateTime(&q, u8("dt"), leapMorning));
    EXPECT_TRUE(SetFieldDateTime(&q, u8("d"), leapMorning)); // a float column takes the number
    EXPECT_TRUE(SetFieldDateTime(&q, u8("k"), leapMorning)); // an integer column takes nothing
    q.post();

    fs::db::Query r(&conn);
    r.setSql(u8("SELECT k, i, d, b, dt, t FROM V WHERE k=1"));
    r.open();
    EXPECT_EQ(FieldAsInt64(&r, u8("i"), 0), qint64(1) << 40);
    EXPECT_NEAR(FieldAsDouble(&r, u8("d"), 0), leapMorning, 1e-9);
    EXPECT_EQ(FieldAsInteger(&r, u8("b"), 9), 0);
    EXPECT_EQ(FieldAsInteger(&r, u8("k"), 0), 1);
    EXPECT_TRUE(FieldIsNull(&r, u8("t")));
    EXPECT_EQ(r.toVariant(4).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(6, 30)));

    // Date and time alone into a text column give the layouts year-month-day and hours:minutes:seconds.
    q.edit();
    EXPECT_TRUE(SetFieldDate(&q, u8("t"), leapMorning));
    q.post();
    EXPECT_EQ(q.toText(q.fieldIndex(u8("t"))), u8("2024-02-29"));
    q.edit();
    EXPECT_TRUE(SetFieldTime(&q, u8("t"), leapMorning));
    q.post();
    EXPECT_EQ(q.toText(q.fieldIndex(u8("t"))), u8("06:30:00"));
}

TEST_F(WKDBFieldsTest, VersionReaderTakesTheHighestOrderPos)
{
    TDBConn c;
    c.Provider = u8("Microsoft.JET.OLEDB.4.0");
    c.Source = dir.path() + u8("/");
    c.Catalog = u8("KFX.mdb");
    c.Table = u8("Version");
    TADOConnection connection;
    QString version = u8("old"), date = u8("old");
    {
        fs::ScopedFormatSettings german(fs::FormatSettings::german());
        ReadVersionInfo(&connection, c, version, date, u8("Version"), u8("Datum"));
    }
    EXPECT_EQ(version, u8("2025.2"));
    EXPECT_EQ(date, u8("30.06.2025 14:07:09"));
    EXPECT_FALSE(connection.isOpen()); // it was closed before
    QString one;
    ReadVersionField(&connection, c, u8("OrderPos"), one);
    EXPECT_EQ(one, u8("2"));

    // A table without rows leaves both texts empty; an open connection stays open.
    c.Table = u8("Empty");
    ASSERT_TRUE(OpenDBConn(&connection, c));
    ReadVersionInfo(&connection, c, version, date, u8("Version"), u8("Datum"));
    EXPECT_TRUE(version.isEmpty());
    EXPECT_TRUE(date.isEmpty());
    EXPECT_TRUE(connection.isOpen());
    connection.close();

    // A missing table (or a table without OrderPos) is an engine error for the caller; the closed
    // connection is closed again.
    c.Table = u8("Nenndaten");
    EXPECT_THROW(ReadVersionInfo(&connection, c, version, date, u8("Version"), u8("Datum")), fs::db::Error);
    EXPECT_FALSE(connection.isOpen());
    // An unopenable database leaves the texts empty.
    c.Catalog = u8("Missing.mdb");
    ReadVersionInfo(&connection, c, version, date, u8("Version"), u8("Datum"));
    EXPECT_TRUE(version.isEmpty());
}

} // namespace
