// Reading the update control file: its sections and fields checked strictly, version comparison,
// the file addresses resolved against the control file's, and the target path checks.
#include "base/update/UpdateManifest.h"

#include "platform/core/ChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace fs::update {

namespace {

// Always returns false, so a check can end with "return fail(...)". The text is written only when
// the caller passed a place for it, and it replaces what was there.
bool fail(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
    return false;
}

using Section = QHash<QString, QString>;

// A strict INI reader: "[name]" sections, "key=value" lines, ";" or "#" comments. A key or
// section that occurs twice, or a line that is neither, makes the text invalid.
bool readSections(const QByteArray& bytes, QHash<QString, Section>& sections, QString* errorText)
{
    // Lines are split on "\n" only, and the trimming below also drops the "\r" of a CRLF line.
    // Section names and keys are lower-cased, so "[Update]" and "[update]" count as the same
    // section and clash. Values keep their case.
    const QString text = QString::fromUtf8(bytes);
    QString current;
    int lineNo = 0;
    for (QString line : text.split(u'\n')) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed().toLower();
            // A section written "[]" gives an empty current name. It is recorded, but any key
            // under it fails below, just as a key before the first section does.
            if (sections.contains(current))
                return fail(errorText, QStringLiteral("line %1: section [%2] occurs twice").arg(lineNo).arg(current));
            sections.insert(current, {});
            continue;
        }
        // "eq <= 0" refuses both a line with no "=" and a line that starts with it (an empty key).
        // A line like "[a" without its closing bracket also lands here. Only the first "=" splits,
        // so "k=a=b" gives the value "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current.isEmpty())
            return fail(errorText, QStringLiteral("line %1: not a key of a section").arg(lineNo));
        const QString key = line.left(eq).trimmed().toLower();
        // The section was inserted when its header was read, so this finds it and creates nothing
        // new.
        Section& s = sections[current];
        if (s.contains(key))
            return fail(errorText, QStringLiteral("line %1: key %2 occurs twice").arg(lineNo).arg(key));
        s.insert(key, line.mid(eq + 1).trimmed());
    }
    return true;
}

// A key present with an empty value passes here, and each caller decides whether empty is allowed.
// Callers pass lower-case keys, which match the lower-casing in readSections.
bool field(const QHash<QString, Section>& sections, const QString& section, const char* key, QString& value,
    QString* errorText)
{
    const auto s = sections.constFind(section);
    if (s == sections.cend() || !s->contains(QString::fromLatin1(key)))
        return fail(errorText, QStringLiteral("[%1] %2 is missing").arg(section, QString::fromLatin1(key)));
    value = s->value(QString::fromLatin1(key));
    return true;
}

// This is the rule shared by file addresses and targets. Because ":" and "\" are outside the
// allowed set, no scheme or backslash path can pass. Splitting on "/" refuses "a//b", a trailing
// "/" and "." or ".." parts, while "..a" passes as a name. Example: "data/KFX.dbzip" is accepted
// and "data/../x" is not.
bool plainRelativePath(const QString& path)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._/-]+$"));
    if (path.isEmpty() || path.size() > 255 || path.startsWith(u'/') || !allowed.match(path).hasMatch())
        return false;
    for (const QString& part : path.split(u'/'))
        if (part.isEmpty() || part == u"."_s || part == u".."_s)
            return false;
    return true;
}

} // namespace

std::optional<QList<int>> parseVersion(const QString& text)
{
    // At most 9 digits per part keeps toInt below 2^31 (999999999 fits), so the conversion cannot
    // overflow. Leading zeros are allowed: "01.2" gives 1, 2.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QList<int> parts;
    for (const QString& p : text.split(u'.'))
        parts << p.toInt();
    return parts;
}

int compareVersions(const QString& a, const QString& b)
{
    const auto va = parseVersion(a);
    const auto vb = parseVersion(b);
    // An invalid side sorts below a valid one. If a is valid and b is not, the result is 1; two
    // invalid versions compare equal.
    if (!va || !vb)
        return va ? 1 : vb ? -1 : 0;
    // Parts compare as numbers, so "3.10" is above "3.9" (10 > 9). The shorter list counts as
    // padded with zeros.
    for (qsizetype i = 0; i < std::max(va->size(), vb->size()); ++i) {
        const int x = i < va->size() ? va->at(i) : 0;
        const int y = i < vb->size() ? vb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<QDate> parseControlDate(const QString& text)
{
    // The pattern fixes a two-digit day and month and a four-digit year. QDate then refuses days
    // that do not exist, such as a 31st of February or a month 13.
    static const QRegularExpression form(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::optional<UpdateManifest> parseManifest(const QByteArray& bytes, QString* errorText)
{
    // The size limit is checked before any parsing, so an oversized body is never split into
    // lines.
    if (bytes.size() > kMaxManifestBytes) {
        fail(errorText, QStringLiteral("the control file is larger than %1 bytes").arg(kMaxManifestBytes));
        return std::nullopt;
    }
    QHash<QString, Section> sections;
    if (!readSections(bytes, sections, errorText))
        return std::nullopt;
    UpdateManifest m;
    QString force, count, expires;
    // The fields are looked up in this order, so the error names the first one that is missing.
    // The date is kept as text and not checked as a day here, unlike expires.
    if (!field(sections, u"update"_s, "version", m.version, errorText)
        || !field(sections, u"update"_s, "date", m.date, errorText)
        || !field(sections, u"update"_s, "expires", expires, errorText)
        || !field(sections, u"update"_s, "force", force, errorText)
        || !field(sections, u"files"_s, "count", count, errorText))
        return std::nullopt;
    if (!parseVersion(m.version)) {
        fail(errorText, QStringLiteral("[update] version \"%1\" is not a dotted version").arg(m.version));
        return std::nullopt;
    }
    const auto expiry = parseControlDate(expires);
    if (!expiry) {
        fail(errorText, QStringLiteral("[update] expires \"%1\" is not a day dd/mm/yyyy").arg(expires));
        return std::nullopt;
    }
    m.expires = *expiry;
    // Only the exact texts "0" and "1" pass; "01" or "true" is refused.
    if (force != u"0"_s && force != u"1"_s) {
        fail(errorText, QStringLiteral("[update] force must be 0 or 1"));
        return std::nullopt;
    }
    m.force = force == u"1"_s;
    // [application] is optional, but once it is present it must carry a valid appversion. An empty
    // appVersion therefore means the section was absent.
    if (sections.contains(u"application"_s)) {
        if (!field(sections, u"application"_s, "appversion", m.appVersion, errorText))
            return std::nullopt;
        if (!parseVersion(m.appVersion)) {
            fail(
                errorText, QStringLiteral("[application] appversion \"%1\" is not a dotted version").arg(m.appVersion));
            return std::nullopt;
        }
    }
    bool ok = false;
    const int n = count.toInt(&ok);
    // Comparing with QString::number(n) accepts only the canonical spelling. "007" and "+7" parse
    // to 7 but are refused, as is any count above kMaxManifestFiles. A count of 0 yields a
    // manifest with no files.
    if (!ok || n < 0 || n > kMaxManifestFiles || count != QString::number(n)) {
        fail(errorText,
            QStringLiteral("[files] count \"%1\" is not a number from 0 to %2").arg(count).arg(kMaxManifestFiles));
        return std::nullopt;
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // Only [file1] to [file<n>] are read, and each must exist with all six keys. Sections outside
    // this range are not looked at here.
    for (int i = 1; i <= n; ++i) {
        const QString section = QStringLiteral("file%1").arg(i);
        UpdateFileEntry e;
        e.index = i;
        QString root, kind, size, sha;
        if (!field(sections, section, "url", e.url, errorText) || !field(sections, section, "root", root, errorText)
            || !field(sections, section, "target", e.target, errorText)
            || !field(sections, section, "kind", kind, errorText) || !field(sections, section, "size", size, errorText)
            || !field(sections, section, "sha256", sha, errorText))
            return std::nullopt;
        if (root == u"app"_s)
            e.root = FileRoot::App;
        else if (root == u"data"_s)
            e.root = FileRoot::Data;
        else {
            fail(errorText, QStringLiteral("[%1] root \"%2\" is neither app nor data").arg(section, root));
            return std::nullopt;
        }
        if (kind == u"program"_s)
            e.kind = FileKind::Program;
        else if (kind == u"data"_s)
            e.kind = FileKind::Data;
        else if (kind == u"dbzip"_s)
            e.kind = FileKind::DataArchive;
        else {
            fail(errorText, QStringLiteral("[%1] kind \"%2\" is not program, data or dbzip").arg(section, kind));
            return std::nullopt;
        }
        // The same canonical-spelling rule as count applies: "0100" is refused although it parses
        // to 100.
        e.size = size.toLongLong(&ok);
        if (!ok || e.size < 0 || size != QString::number(e.size)) {
            fail(errorText, QStringLiteral("[%1] size \"%2\" is not a whole number of bytes").arg(section, size));
            return std::nullopt;
        }
        // Only lower-case digits pass, matching the lower-case hex that sha256Hex produces, so the
        // two can be compared byte for byte.
        if (!hex.match(sha).hasMatch()) {
            fail(errorText, QStringLiteral("[%1] sha256 is not 64 lower-case hex digits").arg(section));
            return std::nullopt;
        }
        e.sha256 = sha.toLatin1();
        // This is checked per file: a program entry is refused when no [application] section set
        // appVersion.
        if (e.kind == FileKind::Program && m.appVersion.isEmpty()) {
            fail(errorText,
                QStringLiteral("[%1] is a program file, but [application] appversion is missing").arg(section));
            return std::nullopt;
        }
        m.files << e;
    }
    return m;
}

QString resolveFileUrl(const QString& controlUrl, const QString& relativeUrl, QString* errorText)
{
    if (!plainRelativePath(relativeUrl)) {
        fail(errorText, QStringLiteral("the file address \"%1\" is not a plain relative path").arg(relativeUrl));
        return {};
    }
    const qsizetype slash = controlUrl.lastIndexOf(u'/');
    if (slash < 0) {
        fail(errorText, QStringLiteral("the control file address \"%1\" has no folder").arg(controlUrl));
        return {};
    }
    return controlUrl.left(slash + 1) + relativeUrl;
}

QString checkTarget(const UpdateFileEntry& entry, const UpdateFolders& folders, QString* errorText)
{
    const QString& t = entry.target;
    if (!plainRelativePath(t)) {
        fail(errorText, QStringLiteral("[file%1] target \"%2\" is not a plain relative path").arg(entry.index).arg(t));
        return {};
    }
    // Example: appFolder "/opt/p/" and target "lib/x" give "/opt/p/lib/x". cleanPath only tidies
    // here, because ".." and empty parts were already refused.
    const QString root = entry.root == FileRoot::App ? folders.appFolder : folders.dataFolder;
    const QString path = QDir::cleanPath(root + t);
    const QString name = QFileInfo(path).fileName();
    // These name comparisons are exact, letter case included, unlike the protected-file check
    // below.
    const bool ownExe = entry.root == FileRoot::App && t == folders.exeName;
    // The reader program beside the executable is the program's too, and executable like it.
    const bool reader = entry.root == FileRoot::App && t == QLatin1String(fs::kReaderProgramName);
    // Together these three checks tie kind program to exactly two names in the program folder. A
    // program file must be the executable or the reader, and those two names accept no other kind.
    if (entry.kind == FileKind::Program && !ownExe && !reader) {
        fail(errorText,
            QStringLiteral("[file%1] program file \"%2\" is neither the program's own executable nor its reader")
                .arg(entry.index)
                .arg(t));
        return {};
    }
    if (reader && entry.kind != FileKind::Program) {
        fail(errorText, QStringLiteral("[file%1] replaces the reader program but is not of kind program").arg(entry.index));
        return {};
    }
    if (ownExe && entry.kind != FileKind::Program) {
        fail(errorText, QStringLiteral("[file%1] replaces the executable but is not of kind program").arg(entry.index));
        return {};
    }
    // Having no "/" in t keeps an archive directly in the data folder. The suffix test ignores
    // case, so "KFX.DBZIP" passes.
    if (entry.kind == FileKind::DataArchive
        && (entry.root != FileRoot::Data || t.contains(u'/') || !name.endsWith(u".dbzip"_s, Qt::CaseInsensitive))) {
        fail(errorText,
            QStringLiteral("[file%1] a data archive must be a \"*.dbzip\" in the data folder").arg(entry.index));
        return {};
    }
    // Protected names are matched only at the top of the program folder, in any letter case. So
    // "Version" is refused but "sub/version" is not.
    if (entry.root == FileRoot::App && !t.contains(u'/')) {
        for (const char* file : kProtectedAppFiles) {
            if (t.compare(QString::fromLatin1(file), Qt::CaseInsensitive) == 0) {
                fail(errorText,
                    QStringLiteral("[file%1] must not replace \"%2\", which no update replaces")
                        .arg(entry.index)
                        .arg(QString::fromLatin1(file)));
                return {};
            }
        }
    }
    const QString temp = QDir::cleanPath(folders.tempFolder);
    // cleanPath drops a trailing "/", so the test covers whole folders. With temp "/opt/p/tmp",
    // "/opt/p/tmp/x" is refused but "/opt/p/tmpx" is not. An empty tempFolder skips the test.
    if (!temp.isEmpty() && (path == temp || path.startsWith(temp + u'/'))) {
        fail(errorText, QStringLiteral("[file%1] target lies in the update's own folder").arg(entry.index));
        return {};
    }
    // No link on the way: every part that exists below the program folder, the data folder
    // included, must be a real folder (or, for the last part, a real file).
    const QString app = QDir::cleanPath(folders.appFolder);
    // Data targets pass this test too, since the data folder lies below the program folder. The
    // program folder itself is not checked with lstat; the walk starts below it.
    if (!path.startsWith(app + u'/')) {
        fail(errorText, QStringLiteral("[file%1] target lies outside the program folder").arg(entry.index));
        return {};
    }
    QString walk = app;
    for (const QString& part : path.mid(app.size() + 1).split(u'/')) {
        walk += u'/' + part;
        struct stat st { };
        // The walk stops at the first part lstat cannot report, usually one not yet created, below
        // which nothing exists yet to check.
        if (::lstat(QFile::encodeName(walk).constData(), &st) != 0)
            break;
        if (S_ISLNK(st.st_mode)) {
            fail(errorText, QStringLiteral("[file%1] \"%2\" is a link").arg(entry.index).arg(walk));
            return {};
        }
    }
    return path;
}

} // namespace fs::update
