#pragma once
// The connection settings that open an Access catalogue file a test made in its folder (read
// only, as a new settings record has it).

#include "base/WKDBConn.h"

#include <QString>

namespace fs::test {

/// Settings for the file catalog in folder (with its trailing "/").
inline TDBConn accessConnection(const QString& folder, const char* catalog)
{
    TDBConn settings;
    settings.Provider = QStringLiteral("Microsoft.JET.OLEDB.4.0");
    settings.Source = folder;
    settings.Catalog = QString::fromUtf8(catalog);
    return settings;
}

} // namespace fs::test
