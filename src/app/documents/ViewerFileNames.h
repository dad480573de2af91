#pragma once
// File-name rules of the viewer's pictures: which catalogue names are accepted, the mounting
// scheme's language prefix and its version names.

#include <QString>
#include <QStringList>

#include <optional>

/// True for a plain file name from the catalogue: not empty, no "/" or "\", no "..", no drive
/// prefix (":"), no control character. Catalogue names come from the update server and are joined
/// to local folders and server addresses, so anything that could leave the folder is refused.
bool IsPlainFileName(const QString& name);

/// The name with its first "LNG_" (any case) replaced by "DE_"; other names unchanged.
QString MountingSchemeLocalName(const QString& name);

/// A version name "…_Vers<n>.<ext>": the version n and the names of the versions 1 … n-1 (same
/// name with the number replaced). "_Vers" counts only after the first character; the number is
/// read up to the extension, which is compared with one leading dot whatever the caller passes
/// ("png", ".png" and "..png" are the same extension). Empty when the name carries no readable
/// version (no "_Vers", letters instead of a number, a version below 1, no such extension).
struct TVersionName {
    int version = 0;
    QStringList olderNames; ///< versions 1 … version-1, oldest first
};
std::optional<TVersionName> ParseVersionName(const QString& name, const QString& extension);
