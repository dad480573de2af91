#pragma once
// Test helpers for the generated sample data set: a generated folder shared by the tests of one
// executable, and a read-only SQLite connection with the catalogue's text semantics.

#include "platform/db/AccessText.h"
#include "samplegen/SampleGen.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sampletest {

/// A read-only connection to one generated file.
class Db {
public:
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
        QString error;
        if (!fs::db::registerAccessTextSemantics(m_db, &error))
            ADD_FAILURE() << error.toStdString();
    }
    ~Db() { sqlite3_close(m_db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    /// All rows of a query, each value as a QVariant (NULL as an invalid QVariant).
    std::vector<std::vector<QVariant>> rows(const std::string& sql) const
    {
        std::vector<std::vector<QVariant>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(m_db) << " in: " << sql;
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row.emplace_back(static_cast<qlonglong>(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
                case SQLITE_TEXT:
                    row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                       sqlite3_column_bytes(st, i)));
                    break;
                case SQLITE_BLOB:
                    row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
                    break;
                default: row.emplace_back(); break;
                }
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }

    /// The first value of the first row (an invalid QVariant when there is none).
    QVariant value(const std::string& sql) const
    {
        const auto r = rows(sql);
        return r.empty() || r.front().empty() ? QVariant() : r.front().front();
    }

    long long count(const std::string& sql) const { return value(sql).toLongLong(); }

    /// Column name -> declared type of a table; empty when the table does not exist.
    std::map<std::string, std::string> columns(const std::string& table) const
    {
        std::map<std::string, std::string> out;
        for (const auto& r : rows("PRAGMA table_info([" + table + "])"))
            out[r[1].toString().toLower().toStdString()] = r[2].toString().toUpper().toStdString();
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

/// A generated data set in a temporary folder.
struct GeneratedSet {
    QTemporaryDir dir;
    bool ok = false;
    QString error;

    GeneratedSet(int fanTypeCount, std::uint64_t seed)
    {
        ok = dir.isValid() && fs::samplegen::generateSampleData({dir.path(), fanTypeCount, seed}, &error);
    }
    QString source(const char* file) const { return QDir(dir.path()).filePath(QStringLiteral("Source/") + QString::fromUtf8(file)); }
};

/// The small data set, generated once for all tests of the executable.
inline const GeneratedSet& smallSet()
{
    static const std::unique_ptr<GeneratedSet> set = std::make_unique<GeneratedSet>(0, 1);
    return *set;
}

/// A larger data set holding generated series of every family besides the small one.
inline const GeneratedSet& mediumSet()
{
    static const std::unique_ptr<GeneratedSet> set = std::make_unique<GeneratedSet>(160, 7);
    return *set;
}

} // namespace sampletest
