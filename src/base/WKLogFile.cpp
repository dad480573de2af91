// TWKLogFile: adding and editing lines (time-stamped when asked), saving and loading the UTF-16 log
// file, and the log state read from "LOG.cfg".
#include "base/WKLogFile.h"

#include "base/WKPath.h"
#include "platform/core/SafeFile.h"
#include "platform/core/FormatSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QFileInfo>
#include <optional>

namespace {

// INI value of [section] key, both ignoring letter case; empty optional when missing.
std::optional<QString> iniValue(const QString& path, const QString& section, const QString& key)
{
    // Each line is read as UTF-8 and trimmed, so blanks around brackets, keys and values do not
    // count.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header switches inSection on or off, and keys before the first header never match.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The test eq > 0 skips lines that start with "=". The first matching key in the section
        // wins, and its value is everything after the first "=".
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// Integer as the configuration files write it: decimal, or hexadecimal with "$" or "0x".
int toIntDef(const QString& text, int fallback)
{
    bool ok = false;
    int v = 0;
    // "$1F" gives 31 and "0x10" gives 16. A text that does not read, such as "1a" in decimal,
    // gives fallback.
    if (text.startsWith(QLatin1Char('$')))
        v = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = text.mid(2).toInt(&ok, 16);
    else
        v = text.toInt(&ok, 10);
    return ok ? v : fallback;
}

} // namespace

TWKLogFile::TWKLogFile(QObject* owner) : QObject(owner)
{
    Initial();
}

TWKLogFile::~TWKLogFile()
{
    // Only memory mode needs this, because in file mode each change has already been saved.
    if (state_ == lsMemory)
        Save();
}

QString TWKLogFile::DefaultFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache location the temp folder is used.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return IncludeTrailingPathDelimiter(folder);
}

void TWKLogFile::SetFilePath(const QString& folder)
{
    filePath_ = IncludeTrailingPathDelimiter(folder);
}

void TWKLogFile::SetFileName(const QString& name)
{
    fileName_ = name;
    Delete();
}

void TWKLogFile::Initial()
{
    state_ = lsDeactive;
    filePath_ = DefaultFilePath();
    lines_.clear();
}

QString TWKLogFile::stampedLine(const QString& line) const
{
    if (!useTimePrefix_)
        return line;
    // Day.month.year hh:nn; the point is fixed, the colon is the time separator in force.
    const QString format = QStringLiteral("dd.MM.yyyy hh'%1'mm ").arg(fs::formatSettings().timeSeparator);
    return QDateTime::currentDateTime().toString(format) + line;
}

void TWKLogFile::change(const QString& line, bool replaceLast)
{
    if (state_ == lsDeactive)
        return;
    // Loading first makes the change apply to the file's current lines instead of a stale list.
    if (state_ == lsFile)
        Load();
    const QString stamped = stampedLine(line);
    if (replaceLast && !lines_.isEmpty())
        lines_.last() = stamped;
    else
        lines_.append(stamped);
    if (state_ == lsFile)
        Save();
}

void TWKLogFile::Add(const QString& line)
{
    change(line, false);
}

void TWKLogFile::EditLast(const QString& line)
{
    change(line, true);
}

bool TWKLogFile::Save()
{
    if (fileName_.isEmpty())
        return false;
    QDir().mkpath(filePath_);
    // The encoder writes the byte-order mark that Load uses to detect UTF-16.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QString text;
    for (const QString& l : lines_)
        text += l + QLatin1Char('\n');
    return fs::writeFileSafely(fullName(), encoder.encode(text));
}

void TWKLogFile::Load()
{
    lines_.clear();
    if (fileName_.isEmpty())
        return;
    QFile f(fullName());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // The encoding is taken from a byte-order mark; without one the bytes are read as UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The final line break written by Save is dropped, so reading back adds no empty line. An
    // empty file leaves the list empty.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.isEmpty())
        lines_ = text.split(QLatin1Char('\n'));
}

void TWKLogFile::Clear()
{
    lines_.clear();
}

void TWKLogFile::Delete()
{
    if (fileName_.isEmpty())
        return;
    const QString path = fullName();
    // QFile::exists is false for a symbolic link whose target is gone, so the link test lets such
    // a link be removed as well.
    if (QFile::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
}

void TWKLogFile::CheckControlFile()
{
    const QString path = filePath_ + QStringLiteral("LOG.cfg");
    if (!QFile::exists(path))
        return;
    // A missing key reads as "0" and so deactivates the log.
    const int value = toIntDef(iniValue(path, QStringLiteral("Configuration"), QStringLiteral("LogState"))
                                   .value_or(QStringLiteral("0")),
                               0);
    // Every value other than 1 and 2, unreadable ones included, gives lsDeactive.
    state_ = value == 1 ? lsMemory : value == 2 ? lsFile : lsDeactive;
}
