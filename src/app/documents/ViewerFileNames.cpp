// The viewer's file-name rules: plain catalogue file names, the mounting scheme's local name and
// the version number read from a "_Vers" name.
#include "ViewerFileNames.h"

namespace {

// The rule reads at most 30 characters from "_Vers" on and at most 20 digits of the version.
constexpr int kVersionWindow = 30;
constexpr int kVersionDigits = 20;

} // namespace

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return name != QLatin1String(".");
}

QString MountingSchemeLocalName(const QString& name)
{
    QString result = name;
    const qsizetype at = result.indexOf(QLatin1String("LNG_"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, 4, QStringLiteral("DE_"));
    return result;
}

std::optional<TVersionName> ParseVersionName(const QString& name, const QString& extension)
{
    QString ext = extension;
    while (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext.isEmpty())
        return std::nullopt;
    ext.prepend(QLatin1Char('.'));

    const qsizetype vers = name.indexOf(QLatin1String("_Vers"), 0, Qt::CaseSensitive);
    if (vers < 1)
        return std::nullopt;
    const QString window = name.mid(vers, kVersionWindow);
    const qsizetype extAt = window.indexOf(ext, 0, Qt::CaseInsensitive);
    if (extAt < 0)
        return std::nullopt;
    const QString digits = window.mid(5, extAt - 5).left(kVersionDigits);
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n < 1 || digits.isEmpty() || !digits.front().isDigit())
        return std::nullopt;

    TVersionName result;
    result.version = n;
    const QString head = name.left(vers + 5);
    const QString tail = name.mid(vers + extAt);
    for (int i = 1; i < n; ++i)
        result.olderNames << head + QString::number(i) + tail;
    return result;
}
