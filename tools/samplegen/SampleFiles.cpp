// Writing the sample data set's plain files.
#include "samplegen/SampleFiles.h"

#include <QSaveFile>

namespace fs::samplegen {

bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// QSaveFile writes to a temporary file and replaces path only on commit; when open or write fails,
// commit is never reached and nothing at path changes.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return setError(error, QStringLiteral("%1: %2").arg(path, f.errorString()));
    return true;
}

} // namespace fs::samplegen
