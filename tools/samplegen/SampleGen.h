#pragma once
// The sample data set generator: writes a complete program folder's data, deterministic for a
// given seed.
//
// Layout below the output folder:
//   DBConn.cfg                 provider and the catalogue and archive passwords ([Connection])
//   Source/KFX.mdb             the catalogue                  (SQLite, catalogue text semantics)
//   Source/LangStr.mdb         language strings
//   Source/TxtSDesc.mdb        short descriptions             ("TexteKB")
//   Source/TxtTender.mdb       tender texts                   ("TexteA", "PicContainer", ...)
//   Source/TxtBS.mdb           text modules                   ("TextBausteine")
//   Source/Splash_Screen.png   splash picture
//   Source/res/resp.dat        password ZIP: pics/300er, pics/80er (category), pics/ACC (accessory)
//   Server/                    the download server's tree: Drawing/, WD/, CS_Files/ (DownloadTree.h);
//                              a local HTTP server serves it, its address is the download base address
//
// Sizes: "small" is a hand-made catalogue that shows every feature and edge case at least once
// (smallFanTypeCount() fan types); a number N gives that catalogue plus generated fan types up to
// N in all, series after series of every fan family.

#include <QString>

#include <cstdint>
#include <optional>

namespace fs::samplegen {

struct SampleOptions {
    QString folder;            // output folder (created when missing); existing files are replaced
    int fanTypeCount = 0;      // number of fan types (rows of "Typdaten"); 0 means the small size
    std::uint64_t seed = 1;    // the same seed and size give the same catalogue contents
};

/// Named sizes.
inline constexpr int kMediumFanTypeCount = 200;
inline constexpr int kLargeFanTypeCount = 5000;

/// Number of fan types of the small size.
int smallFanTypeCount();

/// The fan-type count of a size text: "small", "medium", "large" or a number not below the small
/// size. Empty for anything else.
std::optional<int> fanTypeCountForSize(const QString& size);

/// Writes the data set. Each file is written under a temporary name and renamed into place when
/// complete. Returns false with a message naming the file and the cause; files written before the
/// failure stay, no temporary file is left behind.
bool generateSampleData(const SampleOptions& options, QString* error);

} // namespace fs::samplegen
