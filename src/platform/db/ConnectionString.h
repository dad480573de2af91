#pragma once
// OLE DB connection strings as the program writes them:
//   "Provider=Microsoft.JET.OLEDB.4.0;Mode=Read;Data Source=/data/KFX.mdb;
//    Persist Security Info=False;Jet OLEDB:Database Password=...;"
// ";"-separated key=value pairs; keys without regard to letter case and blanks around them; a value
// may be enclosed in double or single quotes (the quote doubled inside) so that it can hold ";".
// "==" in a key stands for one "=". When a key occurs twice the last value counts.

#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

namespace fs::db {

/// How the program treats a provider name (compared without regard to letter case).
enum class ProviderKind {
    SqlServer, ///< "SQLOLEDB", "SQLOLEDB.1"
    Access,    ///< "Microsoft.JET.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.16.0"
    Other,
};

ProviderKind providerKind(const QString& provider);

namespace keys {
inline constexpr char16_t kProvider[] = u"Provider";
inline constexpr char16_t kDataSource[] = u"Data Source";
inline constexpr char16_t kInitialCatalog[] = u"Initial Catalog";
inline constexpr char16_t kMode[] = u"Mode";
inline constexpr char16_t kExtendedProperties[] = u"Extended Properties";
inline constexpr char16_t kPersistSecurityInfo[] = u"Persist Security Info";
inline constexpr char16_t kJetPassword[] = u"Jet OLEDB:Database Password";
} // namespace keys

class ConnectionString {
public:
    ConnectionString() = default;
    static ConnectionString parse(const QString& text);

    /// Value of the key (without regard to letter case); empty when the key is absent.
    QString value(QStringView key) const;
    bool contains(QStringView key) const;

    QString provider() const { return value(keys::kProvider); }
    QString dataSource() const { return value(keys::kDataSource); }
    QString password() const { return value(keys::kJetPassword); }

    /// The pairs in the order of the text (keys trimmed, values unquoted).
    const QList<std::pair<QString, QString>>& entries() const { return entries_; }

private:
    QList<std::pair<QString, QString>> entries_;
};

} // namespace fs::db
