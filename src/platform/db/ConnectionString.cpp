// Parsing an OLE DB connection string into its key=value pairs, and the kind of a provider name.
#include "platform/db/ConnectionString.h"

namespace fs::db {

ProviderKind providerKind(const QString& provider)
{
    const QString p = provider.trimmed();
    auto is = [&p](QStringView name) { return p.compare(name, Qt::CaseInsensitive) == 0; };
    if (is(u"SQLOLEDB") || is(u"SQLOLEDB.1"))
        return ProviderKind::SqlServer;
    if (is(u"Microsoft.JET.OLEDB.4.0") || is(u"Microsoft.ACE.OLEDB.12.0") || is(u"Microsoft.ACE.OLEDB.16.0"))
        return ProviderKind::Access;
    return ProviderKind::Other;
}

// Scans the text once from left to right, one segment per ";": a key up to an unpaired "=", then a
// value. For example, "a==b=1;;x" gives the single pair ("a=b", "1"): the empty segment and the
// "x" without "=" are dropped.
ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Key: up to a single "=", where "==" is a literal "=".
        QString key;
        bool haveEquals = false;
        while (i < n) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('=')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('=')) {
                    key.append(c);
                    i += 2;
                    continue;
                }
                haveEquals = true;
                ++i;
                break;
            }
            if (c == QLatin1Char(';'))
                break;
            key.append(c);
            ++i;
        }
        if (!haveEquals) {
            // The key loop stopped at a ";" or at the end; stepping past the end just ends the
            // outer loop.
            ++i; // a segment without "=" carries nothing
            continue;
        }
        // Blanks before the value are skipped, so "Key= 'x;y'" still opens a quoted value.
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
            const QChar quote = text.at(i++);
            while (i < n) {
                if (text.at(i) == quote) {
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value.append(quote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value.append(text.at(i++));
            }
            // Anything after the closing quote up to the ";" is dropped: "'x'y;" gives x.
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text.at(i) != QLatin1Char(';'))
                ++i;
            // Only an unquoted value is trimmed; a quoted one keeps its inner blanks.
            value = text.mid(start, i - start).trimmed();
        }
        ++i; // the ";"
        key = key.trimmed();
        // A segment such as "=v" has an empty key and is dropped.
        if (key.isEmpty())
            continue;
        // A repeated key overwrites the value in place, so the pair keeps the position of its
        // first occurrence.
        bool replaced = false;
        for (auto& entry : result.entries_) {
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            result.entries_.append({key, value});
    }
    return result;
}

// An absent key and an empty value both give an empty string; contains() tells them apart.
QString ConnectionString::value(QStringView key) const
{
    for (const auto& entry : entries_)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    return QString();
}

bool ConnectionString::contains(QStringView key) const
{
    for (const auto& entry : entries_)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace fs::db
