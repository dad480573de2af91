#pragma once
// Path texts as the program builds them: folders end with "/", and the fixed relative texts that
// name folders with "\" ("Data\PDF_BA\") are turned into "/" form before they reach the file
// system. Every folder routine of the program goes through these helpers so that the
// trailing-separator contract holds in one place.

#include <QString>

/// The path with "\" replaced by "/" (fixed relative texts written with backslashes).
QString WKSlashPath(const QString& path);

/// The folder path with exactly one trailing "/" ("a/b" → "a/b/", "a/b/" stays). An empty path
/// stays empty.
QString IncludeTrailingPathDelimiter(const QString& folder);

/// The folder path without trailing "/" ("a/b/" → "a/b"); the root "/" stays "/".
QString ExcludeTrailingPathDelimiter(const QString& folder);

/// Folder + name with one "/" between them; "\" in name becomes "/".
QString WKJoinPath(const QString& folder, const QString& name);

/// True when the relative text stays below the folder it is applied to: not empty, not absolute,
/// no drive letter ("C:"), no ".." component. Backslashes count as separators.
bool WKIsSafeRelativePath(const QString& relative);
