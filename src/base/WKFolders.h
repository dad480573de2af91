#pragma once
// Folder listing, creation and silent deletion.
//
// Folder texts may end with "/" or not; fixed relative texts may use "\" (see WKPath.h). "Hidden"
// has no attribute on Linux: names that begin with "." count as hidden here.

#include <QString>
#include <QStringList>

/// Clears list, then lists the direct entries of folder, sorted by name: files when files is set,
/// folders when folders is set (neither: nothing is listed). extensions is a list of patterns
/// such as "*.dbzip" or "*.pdf;*.doc" (separated by ";", ",", "|" or blanks); an entry is taken
/// when its extension equals one of them ignoring letter case, or, with exclude set, when it
/// equals none. An entry without extension is never taken in include mode and always in exclude
/// mode. Names only, or folder + name with fullPath. A missing folder gives an empty list.
void GetFileList(const QString& folder, const QString& extensions, bool exclude, QStringList& list, bool fullPath,
                 bool files, bool folders);

/// Clears list, then lists the plain direct entries of folder, sorted by name: folders with
/// folders set, files with files set. Entries with further attributes are left out: hidden ones
/// (name begins with "."), read-only files (no write permission for the owner), symbolic links and
/// special files. Names only, or folder + name with fullPath.
void GetFolderEntries(const QString& folder, bool folders, bool files, QStringList& list, bool fullPath);

/// Folder base + relative + "/", creating each missing level of relative in turn below base
/// (creation failures are ignored; base itself is not created). When the folder already exists
/// and clear is set, its contents are deleted (DeleteFolderContents). An empty relative gives base
/// unchanged. relative may use "\" or "/"; leading and trailing separators are ignored. A relative
/// text that would leave base (a ".." component or a drive letter) creates nothing and gives an
/// empty text.
/// With clear set, a symbolic link met at any level of relative is removed itself (what it points
/// to stays untouched) and a real, empty folder takes its place; nothing is emptied then. Without
/// clear, links on the way are taken as the folders they point to (creating below is harmless).
QString ForceFolderPath(const QString& base, const QString& relative, bool clear);

/// Deletes a folder with everything below it, or a single file, without asking and without undo.
/// Refused (false, nothing deleted): an empty path, a symbolic link, "/" and the program's own
/// folder or a folder above it. Links inside the tree are removed themselves; their targets are
/// never touched, also when a folder is swapped for a link during the deletion (every level is
/// opened without following links). True when the path is gone; false when it did not exist or
/// something could not be deleted.
bool DeleteFolder(const QString& path);

/// Deletes every entry that GetFolderEntries lists for folder (its plain subfolders and files)
/// and the symbolic links directly in it (the links themselves, never what they point to); hidden
/// entries and read-only files stay. Nothing when folder is itself a link, or is the program's
/// folder or a folder above it. Failures are ignored.
void DeleteFolderContents(const QString& folder);
