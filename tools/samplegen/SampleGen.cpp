// generateSampleData: the fan-type count of a size, then every part of the data set written in
// order (catalogue, text databases, picture archive, program files, server trees, "DBConn.cfg").
#include "samplegen/SampleGen.h"
#include "samplegen/SampleFiles.h"

#include "samplegen/CatalogueSchema.h"
#include "samplegen/DocumentTree.h"
#include "samplegen/DownloadTree.h"
#include "samplegen/DocumentButtons.h"
#include "samplegen/UpdateTree.h"
#include "samplegen/GenContext.h"
#include "samplegen/Pictures.h"
#include "samplegen/TenderPictures.h"
#include "samplegen/ProgramFiles.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/TextDatabases.h"

#include "platform/db/StatementIndexes.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace fs::samplegen {

namespace {

// Writes one database file: tables created, rows written by fill, the file renamed from its
// temporary name into place.
bool writeDatabase(const QString& path, const std::vector<const TableDef*>& tables,
                   const std::function<void(SqliteFile&)>& fill, QString* error)
{
    // The database is built as "<path>.part"; the inner block ends the SqliteFile before the
    // rename, so its handle is gone by then.
    const QString temp = path + QStringLiteral(".part");
    bool ok = false;
    {
        SqliteFile file;
        // If create fails, the tables and fill are skipped, but finish still runs, closing any
        // handle and returning false with the error create recorded.
        if (file.create(temp)) {
            for (const TableDef* t : tables)
                file.createTable(*t);
            // fill runs only when every table was created; errors recorded during fill surface
            // through finish, which also commits the single transaction create opened.
            if (file.ok())
                fill(file);
        }
        ok = file.finish();
        if (!ok)
            setError(error, file.error());
    }
    if (ok) {
        QFile::remove(path);
        // A failed rename makes ok false through setError, and the temporary is then removed below
        // like that of any failed file.
        if (!QFile::rename(temp, path))
            ok = setError(error, QStringLiteral("%1: cannot rename the finished file into place").arg(path));
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

// Builds the text of DBConn.cfg: "[Connection]" and then one CRLF-terminated key=value line each
// for the provider, the catalogue password and the archive password, in that order.
QByteArray configText()
{
    QByteArray t;
    t += "[";
    t += config::kSection;
    t += "]\r\n";
    for (const auto& [key, value] : {std::pair{config::kProviderKey, config::kProvider},
                                     std::pair{config::kCatalogPasswordKey, config::kCatalogPassword},
                                     std::pair{config::kArchivePasswordKey, config::kArchivePassword}}) {
        t += key;
        t += "=";
        t += value;
        t += "\r\n";
    }
    return t;
}

} // namespace

std::optional<int> fanTypeCountForSize(const QString& size)
{
    // Blanks around the text and letter case are ignored, so " Medium " gives kMediumFanTypeCount.
    const QString s = size.trimmed().toLower();
    if (s == QLatin1String("small"))
        return smallFanTypeCount();
    if (s == QLatin1String("medium"))
        return kMediumFanTypeCount;
    if (s == QLatin1String("large"))
        return kLargeFanTypeCount;
    // Any other text must be a whole integer not below the small size; "abc", "-5" or a number
    // smaller than smallFanTypeCount() give an empty result.
    bool ok = false;
    const int n = s.toInt(&ok);
    if (ok && n >= smallFanTypeCount())
        return n;
    return std::nullopt;
}

bool generateSampleData(const SampleOptions& options, QString* error)
{
    if (options.folder.isEmpty())
        return setError(error, QStringLiteral("no output folder given"));
    // A count of 0 selects the small size; any other count below it is refused, with both numbers
    // in the message.
    const int count = options.fanTypeCount == 0 ? smallFanTypeCount() : options.fanTypeCount;
    if (count < smallFanTypeCount())
        return setError(error, QStringLiteral("a sample catalogue holds at least %1 fan types, not %2")
                                   .arg(smallFanTypeCount())
                                   .arg(count));
    const QDir root(options.folder);
    const QString source = root.filePath(QStringLiteral("Source"));
    const QString res = QDir(source).filePath(QStringLiteral("res"));
    // mkpath creates the output folder, Source and Source/res in one call.
    if (!QDir().mkpath(res))
        return setError(error, QStringLiteral("%1: cannot create the folder").arg(res));

    const CataloguePlan plan = planCatalogue(count, options.seed);
    std::set<QString> categoryPictures, accessoryPictures;
    DownloadTreeFiles serverFiles;
    // The catalogue comes first because its GenContext collects the picture names and server files
    // that later steps need; the lambda copies them out before ctx is destroyed at its end.
    const bool catalogueOk = writeDatabase(
        QDir(source).filePath(QStringLiteral("KFX.mdb")), schema::catalogueTables(),
        [&](SqliteFile& file) {
            GenContext ctx(plan, file);
            writeFanTypes(ctx);
            writeAccessories(ctx);
            writeDocumentTree(ctx, root.filePath(QStringLiteral("Server")), res);
            writeReferenceTables(ctx);
            for (const IndexDef& index : schema::catalogueIndexes())
                file.createIndex(index);
            // The indexes the program creates in its own copies of a catalogue, as it finds them
            // in the copy of an Access catalogue.
            QString indexError;
            // An index failure goes through file.fail, so finish in writeDatabase returns false
            // and the catalogue counts as failed.
            if (!fs::db::createStatementIndexes(file.handle(), &indexError))
                file.fail(indexError);
            categoryPictures = ctx.categoryPictures;
            accessoryPictures = ctx.accessoryPictures;
            serverFiles = {ctx.drawingFiles, ctx.dataDrawingPictures, ctx.wiringFiles, ctx.mountingSchemes};
        },
        error);
    if (!catalogueOk)
        return false;

    const struct {
        const char* name;
        const std::vector<const TableDef*>& tables;
        void (*fill)(SqliteFile&);
    } texts[] = {
        {"LangStr.mdb", schema::langStrTables(), writeLanguageStrings},
        {"TxtSDesc.mdb", schema::shortTextTables(), writeShortTexts},
        {"TxtTender.mdb", schema::tenderTables(), writeTenderTexts},
        {"TxtBS.mdb", schema::moduleTables(), writeTextModules},
    };
    for (const auto& t : texts)
        if (!writeDatabase(QDir(source).filePath(QString::fromUtf8(t.name)), t.tables, t.fill, error))
            return false;

    // The sets hold each name once, in sorted order, so the archive lists its entries in the same
    // order on every run.
    QStringList cats(categoryPictures.begin(), categoryPictures.end());
    QStringList accs(accessoryPictures.begin(), accessoryPictures.end());
    if (!writePictureArchive(QDir(res).filePath(QStringLiteral("resp.dat")), QString::fromUtf8(config::kArchivePassword),
                             cats, accs, error))
        return false;
    // The tender pictures go into the archive written just above, with the same password, so this
    // step has to follow writePictureArchive.
    if (!addTenderPictures(QDir(res).filePath(QStringLiteral("resp.dat")), QString::fromUtf8(config::kArchivePassword), error))
        return false;
    if (!writeFile(QDir(source).filePath(QStringLiteral("Splash_Screen.png")), splashPicture(500, 200), error))
        return false;
    if (!writeProgramFiles(options.folder, error))
        return false;
    if (!writeDocumentButtonPictures(res, error))
        return false;
    if (!writeDownloadTree(root.filePath(QStringLiteral("Server")), serverFiles, error))
        return false;
    if (!writeUpdateTree(options.folder, error))
        return false;
    // DBConn.cfg is written last, after every other step has succeeded.
    return writeFile(root.filePath(QString::fromUtf8(config::kFileName)), configText(), error);
}

} // namespace fs::samplegen
