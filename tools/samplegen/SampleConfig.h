#pragma once
// The configuration the sample data set carries in "DBConn.cfg": the provider and the passwords
// of the catalogue files and of the picture archive. This is the one place of the generator that
// holds these values; the program reads them from the configuration file.

namespace fs::samplegen::config {

inline constexpr const char* kFileName = "DBConn.cfg";
inline constexpr const char* kSection = "Connection";

inline constexpr const char* kProviderKey = "Provider";
inline constexpr const char* kProvider = "Microsoft.JET.OLEDB.4.0";

/// Password of the catalogue and text databases (Jet files carry it; SQLite files ignore it).
inline constexpr const char* kCatalogPasswordKey = "CatalogPassword";
inline constexpr const char* kCatalogPassword = "kimbal73";

/// Password of the picture archive "res/resp.dat".
inline constexpr const char* kArchivePasswordKey = "ArchivePassword";
inline constexpr const char* kArchivePassword = "DiRodu";

} // namespace fs::samplegen::config
