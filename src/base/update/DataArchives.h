#pragma once
// Downloaded data archives: "<name>.dbzip" in the data folder replaces the catalogue file
// "<name>.mdb" beside it.
//
// An archive is accepted only when it holds exactly one entry, a bare file name equal to
// "<name>.mdb" (any letter case; no folder, no "..", no absolute name, no link), not encrypted,
// whose declared size is at most the size cap: the given cap, and when a catalogue "<name>.mdb"
// is there already, kMaxGrowthFactor times its size (at least kMinUnpackCapBytes). The entry is
// extracted to "<name>.mdb.part", checked (the size it declared, the CRC that libzip compares at
// its end, then the database itself: fs::db::checkCatalogueFile with the tables the program reads
// from that catalogue), flushed and only then renamed over "<name>.mdb"; the archive is deleted
// last. Any failure leaves the old database as it was and removes the partial file.
//
// An archive refused for what it holds (no archive, a wrong entry, too large, damaged, no usable
// database) is set aside as "<name>.dbzip.refused" (replacing an earlier one), so that it is not
// unpacked and refused again at every start; its message is given once, at the start that set it
// aside. An archive that failed for a passing cause (the partial file could not be written, the
// disk is full, the rename failed) stays for the next start.

#include <QString>
#include <QStringList>

namespace fs::update {

/// The largest database a data archive may unpack to, in bytes.
inline constexpr qint64 kMaxDataArchiveBytes = qint64(4) * 1024 * 1024 * 1024;
/// A new catalogue may be at most this many times the size of the one it replaces ...
inline constexpr qint64 kMaxGrowthFactor = 8;
/// ... but may always reach this size (a small first catalogue may grow), in bytes.
inline constexpr qint64 kMinUnpackCapBytes = qint64(64) * 1024 * 1024;

/// The suffix a refused archive is set aside with.
inline constexpr const char* kRefusedArchiveSuffix = ".refused";

/// The tables the program reads from the catalogue file of that name ("KFX.mdb", "LangStr.mdb",
/// "TxtSDesc.mdb", "TxtTender.mdb", "TxtBS.mdb"; letter case ignored); empty for other names.
QStringList requiredCatalogueTables(const QString& fileName);

/// Whether path names a database of the data folder ("*.mdb", any letter case, directly in
/// dataFolder): the catalogue, the language strings and the text databases are such files, and
/// whatever takes the place of one must pass checkReplacementDatabase first.
bool isDataFolderDatabase(const QString& path, const QString& dataFolder);

/// The most bytes a file taking the place of the database at databasePath may have: maxBytes, and
/// when a database is there already, kMaxGrowthFactor times its size (at least kMinUnpackCapBytes).
qint64 replacementSizeCap(const QString& databasePath, qint64 maxBytes = kMaxDataArchiveBytes);

/// Whether the file at candidate may take the place of the database at databasePath: an SQLite or
/// Access file that opens, is undamaged and holds the tables the program reads from a database of
/// that name (requiredCatalogueTables; fs::db::checkCatalogueFile). False with errorText otherwise.
/// Neither file is changed.
bool checkReplacementDatabase(const QString& candidate, const QString& databasePath, QString* errorText = nullptr);

/// Unpacks one archive as described above. True when the database was replaced; false with
/// errorText otherwise. databasePath (when given) receives the path of "<name>.mdb". refused (when
/// given) tells whether a failure was for what the archive holds (see above); the archive itself
/// is never moved here.
bool unpackDataArchive(const QString& archivePath, QString* databasePath = nullptr, QString* errorText = nullptr,
    qint64 maxBytes = kMaxDataArchiveBytes, bool* refused = nullptr);

/// Unpacks every "*.dbzip" (any letter case) of dataFolder in name order. Returns the databases
/// replaced; errors (when given) receives one message per archive that failed. A refused archive
/// is set aside (its message then ends with the name it was set aside as, and setAside, when
/// given, receives its original file name); any other stays for the next start.
QStringList unpackDataArchives(const QString& dataFolder, QStringList* errors = nullptr,
    qint64 maxBytes = kMaxDataArchiveBytes, QStringList* setAside = nullptr);

} // namespace fs::update
