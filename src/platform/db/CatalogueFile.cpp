#include "platform/db/CatalogueFile.h"

#include "platform/db/AccessFile.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>

namespace fs::db {

DatabaseFileKind detectDatabaseFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFileKind::Missing;
    if (!info.isFile())
        return DatabaseFileKind::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Unknown;
    const QByteArray head = file.read(32);
    if (head.isEmpty())
        return DatabaseFileKind::Sqlite;
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return DatabaseFileKind::Sqlite;
    const QByteArray jetTag = head.mid(4, 15);
    if (jetTag == QByteArrayLiteral("Standard Jet DB") || jetTag == QByteArrayLiteral("Standard ACE DB"))
        return DatabaseFileKind::Jet;
    return DatabaseFileKind::Unknown;
}

QString sqliteFileForAccessFile(const QString& path, const QString& password)
{
    QString error;
    if (const auto copy = sqliteCopyOfAccessFile(path, password, &error))
        return *copy;
    throw Error(error);
}

} // namespace fs::db
