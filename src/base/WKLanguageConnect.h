#pragma once
// Connecting the language objects: the provider test and the opening from their settings, shared
// by TWKListOfLanguages and TWKLanguage.

#include "base/WKDBConn.h"

namespace fs::lang {

/// Opens Connection from the settings when the provider is one the language objects accept and
/// Source and Catalog are set; true when the connection is open afterwards (also when it already
/// was). Never throws.
bool connectLanguageSettings(TADOConnection* Connection, const QString& Provider, const QString& Source,
                             const QString& Catalog, TDBmode Mode, const QString& UserName, const QString& Password);

/// Whether the connection lists TableName (without regard to case); connects with Open when the
/// connection is closed and closes it again afterwards. False when connecting or reading fails.
template <typename OpenFn>
bool findTable(TADOConnection* Connection, const QString& TableName, OpenFn Open)
{
    if (!Connection || TableName.isEmpty())
        return false;
    const bool wasOpen = Connection->isOpen();
    if (!wasOpen && !Open())
        return false;
    bool found = false;
    try {
        found = TableExists(Connection, TableName);
    } catch (const std::exception&) {
        found = false;
    }
    if (!wasOpen)
        Connection->close();
    return found;
}

} // namespace fs::lang
