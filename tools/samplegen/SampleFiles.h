#pragma once
// Writing the sample data set's plain files, and the error text of the generator's steps.

#include <QByteArray>
#include <QString>

namespace fs::samplegen {

/// Puts text into *error when error is given; always false, so that a step can return it.
bool setError(QString* error, const QString& text);

/// Writes bytes to path through a QSaveFile, so that no half-written file is left; false with
/// "<path>: <reason>" in *error (when given) when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

} // namespace fs::samplegen
