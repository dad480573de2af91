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

/// Runs Work with the connection open (connecting with Open when it is closed) and closes it
/// again when it was closed before; false when connecting fails or Work throws, else what Work
/// gives.
template <typename OpenFn, typename WorkFn>
bool withOpenConnection(TADOConnection* Connection, OpenFn Open, WorkFn Work)
{
    const bool wasOpen = Connection->isOpen();
    if (!wasOpen && !Open())
        return false;
    bool done = false;
    try {
        done = Work();
    } catch (const std::exception&) {
        done = false;
    }
    if (!wasOpen)
        Connection->close();
    return done;
}

/// Whether the connection lists TableName (without regard to case); connects with Open when the
/// connection is closed and closes it again afterwards. False when connecting or reading fails.
template <typename OpenFn>
bool findTable(TADOConnection* Connection, const QString& TableName, OpenFn Open)
{
    if (!Connection || TableName.isEmpty())
        return false;
    return withOpenConnection(Connection, Open, [&] { return TableExists(Connection, TableName); });
}

} // namespace fs::lang
