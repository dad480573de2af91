// The Access import in a job of the reader program (platform/core/ChildProcess.h), so that a
// damaged file that makes libmdb crash or loop ends in an error message instead of taking the
// program down. libmdb's warnings on standard error come back as the last line of a failure's
// message.

#include "platform/db/AccessImport.h"

#include "platform/core/ChildProcess.h"

#include <QFileInfo>

namespace fs::db {

namespace {

// What a damaged file may make libmdb take beyond what the reader has.
constexpr qint64 kJobMemoryBytes = qint64(2) << 30;
// However steadily it reports progress, an import or a table list ends by then: the largest
// catalogue takes a few seconds.
constexpr std::chrono::minutes kJobTotalTime{10};
// Its answer: the warnings of an import or the names of the tables, one a line.
constexpr qint64 kJobReplyBytes = qint64(4) << 20;

} // namespace

bool detail::importJob(const QStringList& arguments, const std::function<void()>& progress, QByteArray* reply)
{
    if (arguments.size() != 2) {
        *reply = QByteArrayLiteral("the import needs a source and a target");
        return false;
    }
    QString message;
    QStringList found;
    const bool imported = importAccessFile(arguments[0], arguments[1], &message, progress, &found);
    *reply = (imported ? found.join(QLatin1Char('\n')) : message).toUtf8();
    return imported;
}

bool detail::tablesJob(const QStringList& arguments, QByteArray* reply)
{
    if (arguments.size() != 1) {
        *reply = QByteArrayLiteral("the table list needs one file");
        return false;
    }
    QString message;
    const auto names = accessTableNames(arguments[0], &message);
    *reply = (names ? names->join(QLatin1Char('\n')) : message).toUtf8();
    return names.has_value();
}

bool detail::runReaderJob(const char* job, const QStringList& arguments, std::chrono::milliseconds stallTimeout,
                          QString* error, QString* result)
{
    ChildLimits limits;
    limits.stallTimeout = stallTimeout;
    limits.extraMemoryBytes = kJobMemoryBytes;
    limits.totalTimeout = kJobTotalTime;
    limits.maxReplyBytes = kJobReplyBytes;
    const ChildResult done = readerPrograms().run(QLatin1String(job), arguments, {}, limits);
    if (!done.ok()) {
        if (error)
            *error = done.error;
        return false;
    }
    if (result)
        *result = QString::fromUtf8(done.reply);
    return true;
}

bool importAccessFileIsolated(const QString& source, const QString& target, std::chrono::milliseconds stallTimeout,
                              QString* error, QStringList* warnings)
{
    // The reader works in the folder the program had when it started the reader.
    QString result;
    const bool ok = detail::runReaderJob(
        detail::kImportJob, {QFileInfo(source).absoluteFilePath(), QFileInfo(target).absoluteFilePath()},
        stallTimeout, error, &result);
    if (ok && warnings)
        *warnings = result.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ok;
}

} // namespace fs::db
