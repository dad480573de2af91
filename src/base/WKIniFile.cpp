// TWKIniFile: reading an INI file into its lines (UTF-8 or Windows-1252), the typed value readers
// and writers that change only the affected line, and saving it safely.
#include "base/WKIniFile.h"

#include "base/WKNumbers.h"
#include "platform/core/FloatText.h"
#include "platform/core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace {

// Larger files are no configuration of ours; reading them whole would only waste memory.
constexpr qint64 kMaxIniFileSize = 16 * 1024 * 1024;

// Every section and key lookup goes through this comparison, so "Main", "main" and "MAIN" all find
// the same line; where several match, the search that uses it stops at the first in file order.
bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Either character is refused in written names and values: reading splits lines at LF and drops
// CRs at a line's end, so a text holding them would not come back as written.
bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

// Each byte becomes exactly one UTF-16 unit, so the output length equals bytes.size(), as the
// reserve assumes. Bytes below 0x80 and from 0xA0 up keep their own value as code point; only
// 0x80..0x9F go through the table, indexed by b - 0x80.
QString DecodeWindows1252(const QByteArray& bytes)
{
    // The code page's characters at 0x80..0x9F; the five bytes it leaves undefined keep their
    // Latin-1 meaning.
    static constexpr char16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(k80[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// Load's result is dropped here; callers learn of a failed read from LoadFailed() or ErrorText().
TWKIniFile::TWKIniFile(const QString& fileName)
{
    Load(fileName);
}

// Stores the message in errorText_ as well as the optional out-parameter and always returns false,
// so every failure path is a single "return setError(...)".
bool TWKIniFile::setError(QString* errorText, const QString& message)
{
    errorText_ = message;
    if (errorText)
        *errorText = message;
    return false;
}

// All state is reset first, so after any failure the object is empty but bound to the new name.
bool TWKIniFile::Load(const QString& fileName, QString* errorText)
{
    fileName_ = fileName;
    lines_.clear();
    bom_ = false;
    crlf_ = false;
    loadFailed_ = false;
    errorText_.clear();
    const QFileInfo info(fileName);
    // A dangling symbolic link gives exists() false but isSymLink() true; it goes on to the read,
    // which fails, so it is not taken for a missing file.
    if (!info.exists() && !info.isSymLink())
        return true;
    // Set before every check that can fail and cleared only after LoadFromBytes, so each early
    // return leaves Save refusing to write.
    loadFailed_ = true;
    if (info.isDir())
        return setError(errorText, QStringLiteral("%1: is a folder, not a settings file").arg(fileName));
    if (info.size() > kMaxIniFileSize)
        return setError(errorText, QStringLiteral("%1: the file is too large for a settings file (%2 bytes)")
                                       .arg(fileName)
                                       .arg(info.size()));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return setError(errorText, QStringLiteral("%1: cannot be read: %2").arg(fileName, f.errorString()));
    // The read is capped one byte past the limit, so a file that grew after the size check is
    // still not read without bound.
    const QByteArray bytes = f.read(kMaxIniFileSize + 1);
    if (f.error() != QFileDevice::NoError)
        return setError(errorText, QStringLiteral("%1: cannot be read: %2").arg(fileName, f.errorString()));
    LoadFromBytes(bytes);
    loadFailed_ = false;
    return true;
}

void TWKIniFile::LoadFromBytes(const QByteArray& bytes)
{
    lines_.clear();
    // Only the three-byte UTF-8 mark counts; bom_ makes ToBytes write it back.
    bom_ = bytes.startsWith("\xEF\xBB\xBF");
    QString text;
    if (bom_) {
        // Only the first byte-order mark is the file's; one more right behind it is text and
        // stays (QString::fromUtf8 would drop it too, and every save would lose one more).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = utf8(bytes.mid(3));
    } else {
        // Any invalid sequence, even a single lone byte 0x80 among ASCII, sends the whole file to
        // the Windows-1252 decoding; there is no mixing per line.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError())
            text = DecodeWindows1252(bytes);
    }
    // The line-end style comes from the first LF alone: "a\r\nb\nc" gives crlf_ true, and every
    // line is then written with CR LF. firstLf > 0 keeps at(firstLf - 1) in range; a text
    // beginning with LF counts as LF.
    const qsizetype firstLf = text.indexOf(QLatin1Char('\n'));
    crlf_ = firstLf > 0 && text.at(firstLf - 1) == QLatin1Char('\r');
    QStringList raw = text.split(QLatin1Char('\n'));
    // "a=1\n" splits into "a=1" and ""; without removing the empty piece each save would add a
    // blank line. An empty text gives no lines at all.
    if (!raw.isEmpty() && raw.constLast().isEmpty())
        raw.removeLast(); // the line end of the last line
    for (QString& r : raw) {
        // Every CR at the end of a line goes with its line end: a stray CR before CR LF is dropped
        // at the first save, not carried on (it would turn the next read's line ends around).
        while (r.endsWith(QLatin1Char('\r')))
            r.chop(1);
        lines_.push_back(parseLine(r));
    }
}

// Blank and comment lines stay Other. "[ Main ]x" gives section "Main"; a header without "]" takes
// the rest of the line. Lines without "=" or with an empty name stay Other and are kept verbatim.
TWKIniFile::Line TWKIniFile::parseLine(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        line.kind = LineKind::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    // Searched in raw, not t, so valueStart indexes raw: "  a =  5 " gives eq 4, start 7, name
    // "a", value "5".
    const qsizetype eq = raw.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    const QString name = raw.left(eq).trimmed();
    if (name.isEmpty())
        return line;
    qsizetype start = eq + 1;
    while (start < raw.size() && raw.at(start).isSpace())
        ++start;
    line.kind = LineKind::Key;
    line.name = name;
    line.valueStart = start;
    line.value = raw.mid(start).trimmed();
    return line;
}

// Every line, the last included, gets a line end, so a file read without a final line end gains
// one on the first save.
QByteArray TWKIniFile::ToBytes() const
{
    const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line& l : lines_) {
        text += l.raw;
        text += eol;
    }
    QByteArray out;
    if (bom_)
        out = QByteArrayLiteral("\xEF\xBB\xBF");
    out += text.toUtf8();
    return out;
}

bool TWKIniFile::Save(QString* errorText)
{
    if (fileName_.isEmpty())
        return setError(errorText, QStringLiteral("no settings file named to write to"));
    // Keeps a file that exists but could not be read from being replaced by the empty text this
    // object then holds.
    if (loadFailed_)
        return setError(errorText,
                        QStringLiteral("%1: not written, because the file could not be read before").arg(fileName_));
    QString why;
    if (!fs::writeFileSafely(fileName_, ToBytes(), &why))
        return setError(errorText, why);
    errorText_.clear();
    return true;
}

qsizetype TWKIniFile::findSection(const QString& section) const
{
    for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i)
        if (lines_[size_t(i)].kind == LineKind::Section && sameName(lines_[size_t(i)].name, section))
            return i;
    return -1;
}

// Returns the next header's index or lines_.size(). Lines above the first header belong to no
// section and are never found by key lookups.
qsizetype TWKIniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < qsizetype(lines_.size()) && lines_[size_t(i)].kind != LineKind::Section)
        ++i;
    return i;
}

qsizetype TWKIniFile::findKey(qsizetype header, const QString& key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == LineKind::Key && sameName(lines_[size_t(i)].name, key))
            return i;
    return -1;
}

const TWKIniFile::Line* TWKIniFile::findValue(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return nullptr;
    const qsizetype k = findKey(header, key);
    return k < 0 ? nullptr : &lines_[size_t(k)];
}

QStringList TWKIniFile::Sections() const
{
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == LineKind::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    return out;
}

bool TWKIniFile::SectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

// Duplicates within the section are compared ignoring case, matching findKey, so each listed name
// reads back through ReadString.
QStringList TWKIniFile::Keys(const QString& section) const
{
    QStringList out;
    const qsizetype header = findSection(section);
    if (header < 0)
        return out;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& l = lines_[size_t(i)];
        if (l.kind == LineKind::Key && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    }
    return out;
}

bool TWKIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findValue(section, key) != nullptr;
}

QString TWKIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = findValue(section, key);
    return l ? l->value : def;
}

int TWKIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = findValue(section, key);
    return l ? TextToIntDef(l->value, def) : def;
}

double TWKIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const Line* l = findValue(section, key);
    if (!l)
        return def;
    // NaN as the default marks a text that is not a number; isfinite then also turns stored
    // infinities into def.
    const double v = TextToFloatDef(l->value, std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(v) ? v : def;
}

bool TWKIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const Line* l = findValue(section, key);
    if (!l)
        return def;
    // Two different defaults tell "no whole number" (each default comes back) from a stored one.
    const int a = TextToIntDef(l->value, 0);
    const int b = TextToIntDef(l->value, 1);
    // "x" gives a 0 and b 1, so def; "5" gives 5 twice, so true; "0" gives false.
    if (a != b)
        return def;
    return a != 0;
}

bool TWKIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (s.isEmpty() || s.contains(QLatin1Char(']')) || hasLineBreak(s))
        return false;
    if (k.isEmpty() || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) ||
        k.startsWith(QLatin1Char('#')) || k.contains(QLatin1Char('=')) || hasLineBreak(k))
        return false;
    if (hasLineBreak(value))
        return false;
    // Trimmed here so the stored value equals what parseLine would read back, and the comparison
    // with l.value below is exact.
    const QString v = value.trimmed();

    qsizetype header = findSection(s);
    if (header < 0) {
        // A blank line separates the new section from earlier text unless the file is empty or
        // already ends with a blank line.
        if (!lines_.empty() && !lines_.back().raw.trimmed().isEmpty())
            lines_.push_back(Line{});
        // Built through parseLine so kind, name, valueStart and value are the same as after
        // reading the file again.
        lines_.push_back(parseLine(QLatin1Char('[') + s + QLatin1Char(']')));
        lines_.push_back(parseLine(k + QLatin1Char('=') + v));
        return true;
    }
    const qsizetype at = findKey(header, k);
    if (at >= 0) {
        Line& l = lines_[size_t(at)];
        // An equal value leaves raw untouched. Otherwise everything after valueStart is replaced:
        // "  a =  5 " rewritten to 9 becomes "  a =  9", keeping key and spacing before the value.
        if (l.value != v) {
            l.raw = l.raw.left(l.valueStart) + v;
            l.value = v;
        }
        return true;
    }
    // A new key goes after the section's last key, so comments and blank lines that lead into the
    // next section stay in front of it.
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[size_t(i)].kind == LineKind::Key)
            insertAt = i + 1;
    lines_.insert(lines_.begin() + insertAt, parseLine(k + QLatin1Char('=') + v));
    return true;
}

bool TWKIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TWKIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // Refused because ReadFloat would turn such a stored text into its default anyway.
    if (!std::isfinite(value))
        return false;
    return WriteString(section, key, fs::floatToStr(value));
}

bool TWKIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Only the first matching line goes; a later duplicate key of the same name is then the one read.
void TWKIniFile::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return;
    const qsizetype k = findKey(header, key);
    if (k >= 0)
        lines_.erase(lines_.begin() + k);
}

// Comments and blank lines up to the next header go with it. A later section of the same name
// stays and then becomes the one found.
void TWKIniFile::EraseSection(const QString& section)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return;
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
}
