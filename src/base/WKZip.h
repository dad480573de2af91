#pragma once
// Extraction of ZIP archives, with or without password (traditional and AES encryption).
//
// Archives arrive from the download and update servers, so their entry names are not trusted:
// an archive with an entry that would land outside the target folder ("..", an absolute name, a
// drive letter), a symbolic-link entry, or a name that clashes with a folder is refused as a whole.
// Entries are first extracted into a hidden staging folder inside the target and moved into place
// only when every entry was read completely and passed its checksum, so a wrong password, a
// damaged or truncated archive leaves the target as it was (a target folder that did not exist is
// not left behind). An existing file of the same name is
// replaced; a symbolic link in the target is never followed.
//
// Passwords come from the caller (the configuration); an empty password means none.

#include <QString>

/// Extracts the archive's first entry into target (created when missing), without its folder
/// names. Returns the number of files extracted (1; 0 when the first entry is a folder) and sets
/// extractedPath to target + the entry's file name. Returns -1 and leaves extractedPath as it was
/// when the archive cannot be opened, has no entries, is refused or cannot be read with password;
/// errorText (when given) then says why.
int UnzipSingleFile(const QString& archive, QString& extractedPath, const QString& target, const QString& password,
                    QString* errorText = nullptr);

/// Extracts every entry into target (created when missing), keeping the entries' folder names.
/// Returns the number of files extracted, or -1 with errorText as for UnzipSingleFile. A failure
/// found while reading the archive leaves target unchanged; only a failure of the file system
/// while the checked files are moved into place (a folder that cannot be created) can leave part
/// of them installed.
int UnzipAllFiles(const QString& archive, const QString& target, const QString& password,
                  QString* errorText = nullptr);
