#pragma once
// Downloaded data archives: "<name>.dbzip" in the data folder replaces the catalogue file
// "<name>.mdb" beside it.
//
// An archive is accepted only when it holds exactly one entry, a bare file name equal to
// "<name>.mdb" (any letter case; no folder, no "..", no absolute name, no link), not encrypted,
// whose declared size is at most the size cap. The entry is extracted to "<name>.mdb.part",
// checked (the size it declared, the CRC that libzip compares at its end, and a database header),
// flushed and only then renamed over "<name>.mdb"; the archive is deleted last. Any failure
// leaves the old database and the archive as they were and removes the partial file.

#include <QString>
#include <QStringList>

namespace fs::update {

/// The largest database a data archive may unpack to, in bytes.
inline constexpr qint64 kMaxDataArchiveBytes = qint64(4) * 1024 * 1024 * 1024;

/// Unpacks one archive as described above. True when the database was replaced; false with
/// errorText otherwise. databasePath (when given) receives the path of "<name>.mdb".
bool unpackDataArchive(const QString& archivePath, QString* databasePath = nullptr, QString* errorText = nullptr,
    qint64 maxBytes = kMaxDataArchiveBytes);

/// Unpacks every "*.dbzip" (any letter case) of dataFolder in name order. Returns the databases
/// replaced; errors (when given) receives one message per archive that failed (it stays for the
/// next start).
QStringList unpackDataArchives(
    const QString& dataFolder, QStringList* errors = nullptr, qint64 maxBytes = kMaxDataArchiveBytes);

} // namespace fs::update
