#pragma once
// Helpers of the Access file tests: fixture paths, the rows of an SQLite copy, the output of
// mdbtools' mdb-export (the independent reader the import is compared with) and byte patches for
// damaged copies of a fixture.

#include "platform/db/AccessText.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <vector>

/// Readable QString values in GoogleTest messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace fs::test {

inline QString accessFixture(const char* name)
{
    return QStringLiteral(FS_FIXTURES_DIR "/access/") + QString::fromUtf8(name);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

/// One value read back from SQLite: its storage class and its value in that class.
struct Cell {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray blob;
};
using Row = std::vector<Cell>;

/// An SQLite file opened read-only with the Access text semantics registered.
class SqliteFile {
public:
    explicit SqliteFile(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path.toStdString();
            return;
        }
        QString error;
        EXPECT_TRUE(fs::db::registerAccessTextSemantics(db_, &error)) << error.toStdString();
    }
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    std::vector<Row> rows(const QString& sql) const
    {
        std::vector<Row> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                Cell c;
                c.type = sqlite3_column_type(st, i);
                c.integer = sqlite3_column_int64(st, i);
                c.real = sqlite3_column_double(st, i);
                if (c.type == SQLITE_BLOB)
                    c.blob = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                else if (c.type != SQLITE_NULL)
                    c.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                               sqlite3_column_bytes(st, i));
                row.push_back(c);
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }

    /// Name and declared type of each column of a table.
    std::vector<std::pair<QString, QString>> columns(const QString& table) const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const Row& r : rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            out.emplace_back(r.at(1).text, r.at(2).text);
        return out;
    }

    /// The CREATE TABLE statement of a table.
    QString createStatement(const QString& table) const
    {
        const auto r = rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(table));
        return r.empty() ? QString() : r.at(0).at(0).text;
    }

    QStringList tables() const
    {
        QStringList out;
        for (const Row& r : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
            out << r.at(0).text;
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

/// The rows of a table as mdb-export prints them: dates as "yyyy-MM-dd HH:mm:ss", binary as hex,
/// Booleans as 1/0; a NULL value is empty.
inline std::vector<std::vector<std::optional<QString>>> mdbExport(const QString& file, const QString& table)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (exe.isEmpty()) {
        ADD_FAILURE() << "mdb-export (Debian package mdbtools) is not installed";
        return {};
    }
    const QString nullMark = QStringLiteral("\x02");
    QProcess p;
    p.start(exe, {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\x1f"),
                  QStringLiteral("-R"), QStringLiteral("\x1e"), QStringLiteral("-0"), nullMark, QStringLiteral("-T"),
                  QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-b"), QStringLiteral("hex"), file, table});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "mdb-export failed on " << table.toStdString();
        return {};
    }
    std::vector<std::vector<std::optional<QString>>> rows;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split(QChar(0x1e), Qt::SkipEmptyParts)) {
        std::vector<std::optional<QString>> row;
        for (const QString& field : line.split(QChar(0x1f)))
            row.push_back(field == nullMark ? std::nullopt : std::optional<QString>(field));
        rows.push_back(row);
    }
    return rows;
}

/// Position of the first occurrence of bytes in data; fails the test when absent.
inline qsizetype findBytes(const QByteArray& data, const QByteArray& bytes)
{
    const qsizetype at = data.indexOf(bytes);
    EXPECT_GE(at, 0) << "pattern not found in fixture";
    return at;
}

/// Jet 4 text as stored compressed: FF FE, then one byte per character.
inline QByteArray jet4CompressedText(const char* latin1)
{
    return QByteArray("\xff\xfe", 2) + QByteArray(latin1);
}

inline quint16 le16(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

inline void putLe16(QByteArray& d, qsizetype at, quint16 v)
{
    qToLittleEndian(v, d.data() + at);
}

inline void putLe32(QByteArray& d, qsizetype at, quint32 v)
{
    qToLittleEndian(v, d.data() + at);
}

} // namespace fs::test
