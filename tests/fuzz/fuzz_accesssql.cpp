// Fuzz target of the Access dialect of the catalogue engine: the rewrite of Access SQL to
// SQLite's (fs::db::rewriteAccessSql) and the preparation of its result on a catalogue connection.
//
// Input: one flag byte. With bit 0 clear the rest is one statement text (UTF-8), prepared on a
// read-only catalogue: it must prepare or fail with an error message, never crash. With bit 0 set
// the rest is split at zero bytes into pieces, each led by a kind byte: a string literal in
// double quotes (Access) or single quotes, a "--" or "/* */" comment, a [bracketed] column alias
// or the row limit "TOP n". From them a statement "SELECT <literals> ..." is built the way the
// program quotes values; it must prepare, and its one row must hold every literal's value
// unchanged, whatever quotes, brackets or comment marks the values hold.
#include "FuzzSupport.h"

#include "platform/db/AccessText.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sqlite3.h>

namespace {

struct Catalogue {
    QTemporaryDir dir;
    fs::db::Connection connection;
};

/// A small catalogue opened read-only for every input: a table with a text column in the Access
/// text semantics, so that statements can name tables, columns and the collation.
Catalogue& catalogue()
{
    static Catalogue* c = [] {
        auto* made = new Catalogue;
        const QString file = made->dir.filePath(QStringLiteral("KFX.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        fs::db::registerAccessTextSemantics(db);
        const std::string sql = std::string("CREATE TABLE Typdaten (Kennung ") + fs::db::kTextColumnType +
                                ", [Frequenz Hz] INTEGER, Gewicht DOUBLE);"
                                "INSERT INTO Typdaten VALUES ('T1', 50, 12.5), ('O''Neil', 60, NULL);";
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        FS_FUZZ_CHECK(rc == SQLITE_OK, "cannot build the fuzz catalogue");
        made->connection.setConnectionString(
            QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=") + file);
        made->connection.open();
        return made;
    }();
    return *c;
}

void prepareFreeText(const QString& sql)
{
    try {
        sqlite3_stmt* stmt = catalogue().connection.prepare(sql);
        sqlite3_finalize(stmt);
    } catch (const fs::db::Error& e) {
        FS_FUZZ_CHECK(!e.message().isEmpty(), "an error without a message for '%s'", fsfuzz::show(sql).constData());
    }
}

/// The text without the characters that may not occur in one kind of piece.
QString without(QString text, const QString& banned)
{
    text.remove(QChar(0)); // SQLite ends the statement text at a zero character
    for (QChar c : banned)
        text.remove(c);
    return text;
}

void checkLiterals(const QByteArray& bytes)
{
    QString sql = QStringLiteral("SELECT ");
    QStringList expected;
    bool afterLiteral = false;
    bool hasTop = false;
    for (const QByteArray& piece : bytes.split('\0')) {
        if (piece.isEmpty() || expected.size() >= 32)
            continue;
        const int kind = static_cast<unsigned char>(piece.at(0)) % 6;
        QString text = without(QString::fromUtf8(piece.mid(1)), QString());
        switch (kind) {
        case 0: // an Access literal: "..." with "" for a quote inside
        case 1: // a standard literal: '...' with '' for a quote inside
        {
            const QChar quote = kind == 0 ? QLatin1Char('"') : QLatin1Char('\'');
            if (!expected.isEmpty())
                sql += QLatin1Char(',');
            QString escaped = text;
            escaped.replace(quote, QString(2, quote));
            sql += quote + escaped + quote;
            expected.append(text);
            afterLiteral = true;
            continue;
        }
        case 2:
            sql += QStringLiteral(" --") + without(text, QStringLiteral("\n\r")) + QLatin1Char('\n');
            break;
        case 3:
            text.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            if (text.endsWith(QLatin1Char('*')))
                text += QLatin1Char(' ');
            sql += QStringLiteral(" /*") + text + QStringLiteral("*/ ");
            break;
        case 4: // an alias names the literal before it
            text = without(text, QStringLiteral("]"));
            if (afterLiteral && !text.trimmed().isEmpty())
                sql += QStringLiteral(" AS [") + text + QStringLiteral("] ");
            break;
        default: // a row limit is only read right after SELECT
            if (expected.isEmpty() && !hasTop)
                sql += QStringLiteral(" TOP %1 ").arg(1 + piece.size() % 5);
            hasTop = true;
            break;
        }
        afterLiteral = false;
    }
    if (expected.isEmpty())
        return;

    sqlite3_stmt* stmt = nullptr;
    try {
        stmt = catalogue().connection.prepare(sql);
    } catch (const fs::db::Error& e) {
        FS_FUZZ_CHECK(false, "valid statement refused: %s\n  %s", fsfuzz::show(e.message()).constData(),
            fsfuzz::show(sql).constData());
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    FS_FUZZ_CHECK(sqlite3_column_count(stmt) == expected.size(), "%d columns for %d literals in %s",
        sqlite3_column_count(stmt), int(expected.size()), fsfuzz::show(sql).constData());
    FS_FUZZ_CHECK(sqlite3_step(stmt) == SQLITE_ROW, "no row for %s", fsfuzz::show(sql).constData());
    for (int i = 0; i < expected.size(); ++i) {
        const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        const QString got = QString::fromUtf8(raw, sqlite3_column_bytes(stmt, i));
        FS_FUZZ_CHECK(sqlite3_column_type(stmt, i) == SQLITE_TEXT && got == expected.at(i),
            "literal %d holds '%s' instead of '%s' in %s", i, fsfuzz::show(got).constData(),
            fsfuzz::show(expected.at(i)).constData(), fsfuzz::show(sql).constData());
    }
    FS_FUZZ_CHECK(sqlite3_step(stmt) == SQLITE_DONE, "more than one row for %s", fsfuzz::show(sql).constData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    if ((flags & 1) == 0)
        prepareFreeText(QString::fromUtf8(in.rest()));
    else
        checkLiterals(in.rest());
    return 0;
}
