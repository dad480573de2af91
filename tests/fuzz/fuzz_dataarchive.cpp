// Fuzz target of the downloaded data archives: a mutated "*.dbzip" in a data folder that holds a
// catalogue of the same name, unpacked by unpackDataArchives.
//
// Input: one flag byte (bits 0-1: the archive's name, "KFX.dbzip", "kfx.DBZIP", "LangStr.dbzip" or
// "KFX.mdb.dbzip"; bit 2: no catalogue of that name yet), then the archive bytes. The unpacked
// size is capped at 4 MiB.
//
// Properties checked besides "no crash, no undefined behaviour, no leak":
// - nothing outside the data folder is written, changed or removed;
// - a catalogue reported as replaced lies in the data folder, is a regular file and a database
//   (SQLite or Access header); one not reported keeps its bytes;
// - one archive gives one outcome: replaced or one error text;
// - no partial file is left in the data folder.
#include "FuzzSupport.h"

#include "base/update/DataArchives.h"
#include "platform/db/CatalogueFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

constexpr qint64 kMaxUnpacked = 4 * 1024 * 1024;
const QByteArray kOldCatalogue = QByteArray("SQLite format 3\0", 16) + QByteArray(1008, 'o');

using fsfuzz::listTree;
using fsfuzz::readAll;
using fsfuzz::writeAll;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    static const char* const kNames[] = { "KFX.dbzip", "kfx.DBZIP", "LangStr.dbzip", "KFX.mdb.dbzip" };
    const QString archiveName = QString::fromLatin1(kNames[flags & 3]);
    const bool noCatalogue = (flags & 4) != 0;

    QTemporaryDir root;
    FS_FUZZ_CHECK(root.isValid(), "no temporary folder");
    const QString dataFolder = root.filePath(QStringLiteral("Source"));
    FS_FUZZ_CHECK(QDir().mkpath(dataFolder) && QDir().mkpath(root.filePath(QStringLiteral("outside"))),
        "cannot make the folders");
    FS_FUZZ_CHECK(writeAll(root.filePath(QStringLiteral("outside/keep")), "outside")
            && writeAll(root.filePath(QStringLiteral("KFX.mdb")), "beside the data folder"),
        "cannot write outside");
    const QString stem = QFileInfo(archiveName).completeBaseName();
    const QString catalogue = dataFolder + u'/' + stem + QStringLiteral(".mdb");
    if (!noCatalogue)
        FS_FUZZ_CHECK(writeAll(catalogue, kOldCatalogue), "cannot write the catalogue");
    FS_FUZZ_CHECK(writeAll(dataFolder + u'/' + archiveName, in.rest()), "cannot write the archive");
    QMap<QString, QByteArray> before = listTree(root.path());

    QStringList errors;
    const QStringList replaced = fs::update::unpackDataArchives(dataFolder, &errors, kMaxUnpacked);

    FS_FUZZ_CHECK(replaced.size() + errors.size() == 1, "%d replaced, %d errors for one archive",
        int(replaced.size()), int(errors.size()));
    for (const QString& e : errors)
        FS_FUZZ_CHECK(!e.isEmpty(), "an empty error text");
    for (const QString& db : replaced) {
        const QFileInfo fi(db);
        FS_FUZZ_CHECK(fi.absolutePath() == QFileInfo(dataFolder).absoluteFilePath() && fi.isFile() && !fi.isSymLink(),
            "replaced %s", fsfuzz::show(db).constData());
        const auto kind = fs::db::detectDatabaseFile(db);
        FS_FUZZ_CHECK(kind == fs::db::DatabaseFileKind::Sqlite || kind == fs::db::DatabaseFileKind::Jet,
            "%s is no database after the unpacking", fsfuzz::show(db).constData());
    }
    if (replaced.isEmpty() && !noCatalogue)
        FS_FUZZ_CHECK(readAll(catalogue) == kOldCatalogue, "a refused archive changed the catalogue");

    const QMap<QString, QByteArray> after = listTree(root.path());
    const QString inData = QStringLiteral("Source/");
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key().startsWith(inData))
            FS_FUZZ_CHECK(!it.key().endsWith(QStringLiteral(".part")), "left a partial file: %s",
                fsfuzz::show(it.key()).constData());
        else
            FS_FUZZ_CHECK(before.value(it.key()) == it.value(), "written outside the data folder: %s",
                fsfuzz::show(it.key()).constData());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!it.key().startsWith(inData))
            FS_FUZZ_CHECK(after.contains(it.key()), "removed outside the data folder: %s",
                fsfuzz::show(it.key()).constData());
    return 0;
}
