#pragma once
// The sample's update server tree, signed with a key pair made for this sample:
//
//   <folder>/Server/Update/ZORVEX.INF(.sig)   the signed control file
//   <folder>/Server/Update/data/KFX.dbzip     a newer catalogue (one more data version) as archive
//   <folder>/UpdateKeys.txt                   the sample key's public half (accepted by the program)
//   <folder>/UpdateSigning/update-key.pem     its private half, never served (the run command
//                                             signs the tree again with the program file added)

#include <QString>

namespace fs::samplegen {

/// The sample's update version and the data version its archive brings.
inline constexpr const char* kSampleUpdateVersion = "1.0.1";
inline constexpr const char* kSampleUpdateDataVersion = "2025.1";

/// Writes the tree above; the catalogue "Source/KFX.mdb" must exist. False with error otherwise.
bool writeUpdateTree(const QString& folder, QString* error);

} // namespace fs::samplegen
