// The Access import in a child process (platform/core/ChildProcess.h), so that a damaged file
// that makes libmdb crash or loop ends in an error message instead of taking the program down.
// libmdb's warnings on standard error come back as the last line of a failure's message.

#include "platform/db/AccessImport.h"

#include "platform/core/ChildProcess.h"

namespace fs::db {

bool detail::runIsolated(const IsolatedWork& work, std::chrono::milliseconds stallTimeout, QString* error,
                         QString* result)
{
    ChildLimits limits;
    limits.stallTimeout = stallTimeout;
    QByteArray reply;
    const bool ok = runInChildProcess(
        [&work](QByteArray* out, const std::function<void()>& progress) {
            QString message;
            const bool done = work(&message, progress);
            *out = message.toUtf8();
            return done;
        },
        limits, error, &reply);
    if (ok && result)
        *result = QString::fromUtf8(reply);
    return ok;
}

bool importAccessFileIsolated(const QString& source, const QString& target, std::chrono::milliseconds stallTimeout,
                              QString* error, QStringList* warnings)
{
    // The warnings come back as the child's result, one a line.
    QString result;
    const bool ok = detail::runIsolated(
        [&](QString* message, const std::function<void()>& progress) {
            QStringList found;
            const bool imported = importAccessFile(source, target, message, progress, &found);
            if (imported)
                *message = found.join(QLatin1Char('\n'));
            return imported;
        },
        stallTimeout, error, &result);
    if (ok && warnings)
        *warnings = result.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return ok;
}

} // namespace fs::db
