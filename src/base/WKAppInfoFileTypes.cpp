// File-type registration of TWKAppInfo: the desktop's counterpart of registry file classes is a
// shared-mime-info package (extension → type) plus a desktop entry (type → program).
#include "base/WKAppInfo.h"
#include "platform/core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require, and the
    // default below is used.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString normalisedExtension(const QString& extension)
{
    QString e = extension.trimmed();
    // Every leading dot goes: ".kfx" and "..kfx" both give "kfx", after surrounding blanks are
    // trimmed.
    while (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    return e;
}

bool isSafeName(const QString& s)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // Only letters, digits, ".", "_" and "-", and neither "." nor "..", so a name put into
    // packagePath or desktopPath cannot add a path separator or leave its folder.
    return !s.isEmpty() && allowed.match(s).hasMatch() && s != QLatin1String(".") && s != QLatin1String("..");
}

QString packagePath(const QString& ext)
{
    // The extension is lowercased in the file name, so "KFX" and "kfx" share one package.
    return dataHome() + QStringLiteral("/mime/packages/wk-ext-") + ext.toLower() + QStringLiteral(".xml");
}

QString desktopPath(const QString& typeName)
{
    // The type name keeps its letter case here, which is why UnRegistExt searches for the entry
    // ignoring case.
    return dataHome() + QStringLiteral("/applications/wk-type-") + typeName + QStringLiteral(".desktop");
}

QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// One argument of a desktop entry's Exec line: quoted, with the reserved characters escaped.
QString execArgument(QString s)
{
    // Only a lone "%1" becomes %f, the desktop entry field code for one file; a "%1" inside a
    // longer text gets its % doubled below instead.
    if (s == QLatin1String("%1"))
        return QStringLiteral("%f");
    // Backslash is escaped twice, once for the quoted Exec argument and once for the desktop
    // file's string escaping, so one backslash becomes four; the quote, backtick and dollar lines
    // below get their Exec-level backslash doubled the same way.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\\\""));
    s.replace(QLatin1Char('`'), QStringLiteral("\\\\`"));
    s.replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    // Doubling % keeps a literal percent sign from being read as a field code.
    s.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString oneLine(QString s)
{
    // A line break would end the key's value in the desktop file.
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

bool writeFile(const QString& path, const QString& text)
{
    // Creates missing folders such as mime/packages first; the mkpath result is not checked, so a
    // failure shows up only in the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return fs::writeFileSafely(path, text.toUtf8());
}

void refreshMimeDatabase()
{
    // The desktop reads packages only through its compiled database; without the tool the files
    // take effect at the next refresh that the desktop makes itself.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!tool.isEmpty())
        QProcess::execute(tool, {dataHome() + QStringLiteral("/mime")});
}

bool registerType(const QString& extension, const QString& typeName, const QString& description,
                  const QString& openWith, const QString& iconFile, const QString& paramString)
{
    const QString ext = normalisedExtension(extension);
    // An unsafe extension or type name, or a blank program path, writes nothing and gives false.
    if (!isSafeName(ext) || !isSafeName(typeName) || openWith.trimmed().isEmpty())
        return false;
    // For example, type "KFXFile" gives "application/x-kfxfile".
    const QString mimeType = QStringLiteral("application/x-") + typeName.toLower();
    const QString package =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*.%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(xmlEscaped(mimeType), xmlEscaped(description), xmlEscaped(ext.toLower()));
    // The quoted program comes first, then the quoted parameter: openWith "/opt/wk/wk" with "%1"
    // gives "/opt/wk/wk" %f.
    QString exec = execArgument(openWith);
    if (!paramString.isEmpty())
        exec += QLatin1Char(' ') + execArgument(paramString);
    // Name falls back to the type name when no description is given; NoDisplay keeps the entry out
    // of menus while it still serves as the handler.
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3;\nNoDisplay=true\n")
                        .arg(oneLine(description.isEmpty() ? typeName : description), oneLine(exec), mimeType);
    if (!iconFile.isEmpty())
        entry += QStringLiteral("Icon=%1\n").arg(oneLine(iconFile));
    // The desktop entry is written first, so a failed entry write leaves no package, while a
    // failed package write returns false with the entry already on disk.
    if (!writeFile(desktopPath(typeName), entry) || !writeFile(packagePath(ext), package))
        return false;
    // The database is refreshed only after both writes have succeeded.
    refreshMimeDatabase();
    return true;
}

} // namespace

bool TWKAppInfo::RegistExt(const QString& extension, const QString& extDescription, const QString& fileDescription,
                           const QString& openWith, int iconIndex, const QString& paramString) const
{
    Q_UNUSED(iconIndex); // an icon inside an executable has no counterpart
    return registerType(extension, extDescription, fileDescription, openWith, QString(), paramString);
}

bool TWKAppInfo::RegistExt(const QString& extension, const QString& extDescription, const QString& fileDescription,
                           const QString& openWith, const QString& iconFile, int iconIndex,
                           const QString& paramString) const
{
    Q_UNUSED(iconIndex);
    return registerType(extension, extDescription, fileDescription, openWith, iconFile, paramString);
}

bool TWKAppInfo::UnRegistExt(const QString& extension) const
{
    const QString ext = normalisedExtension(extension);
    if (!isSafeName(ext))
        return false;
    QFile package(packagePath(ext));
    // No package for the extension means nothing is registered: false, and nothing is removed.
    if (!package.open(QIODevice::ReadOnly))
        return false;
    // The type name is read back from the package's mime-type attribute, where registerType wrote
    // it lowercased.
    static const QRegularExpression typeAttr(QStringLiteral("type=\"application/x-([A-Za-z0-9._-]+)\""));
    const auto match = typeAttr.match(QString::fromUtf8(package.readAll()));
    package.close();
    if (!match.hasMatch())
        return false;
    const QString typeName = match.captured(1);
    // The desktop entry carries the type name as given; find it ignoring letter case.
    const QDir apps(dataHome() + QStringLiteral("/applications"));
    const QStringList entries = apps.entryList({QStringLiteral("wk-type-*.desktop")}, QDir::Files);
    QString entryPath;
    for (const QString& e : entries) {
        // If several file names match ignoring case, the last one listed is used.
        if (e.compare(QStringLiteral("wk-type-") + typeName + QStringLiteral(".desktop"), Qt::CaseInsensitive) == 0)
            entryPath = apps.filePath(e);
    }
    if (entryPath.isEmpty())
        return false;
    // The package goes before the entry; if the entry then cannot be removed, false is returned
    // although the package is already gone.
    if (!package.remove())
        return false;
    const bool removed = QFile::remove(entryPath);
    // The refresh runs whether or not the entry removal succeeded, since the package is gone by
    // then.
    refreshMimeDatabase();
    return removed;
}
