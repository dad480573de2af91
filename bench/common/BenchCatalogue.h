#pragma once
// The set-up the benchmarks share: the sample data set they run on (a folder given on the command
// line or a sample generated into a temporary folder), its connection as "DBConn.cfg" gives it,
// and the catalogue tree and the fan component pointed at it. Nothing here is timed; the
// benchmarks time only what they measure.

#include <QString>
#include <QTemporaryDir>

#include <vector>

class TFanListItem;
class TKesvan;
class TListOfFans;
struct TDBConn;

namespace bench {

/// The catalogue file of a sample data set, in its "Source" folder.
inline const QString kCatalogueFile = QStringLiteral("KFX.mdb");

/// Provider, catalogue password and source folder of a sample data set, as its "DBConn.cfg" gives
/// them. The password is never printed.
struct SampleConnection {
    QString provider;
    QString password;
    QString source; ///< the data set's "Source" folder, with a trailing separator
};

/// The sample data set a benchmark runs on. Either a folder made before (given with --catalogue)
/// or a sample generated into a temporary folder that lives as long as this object; the
/// generation is not timed.
class SampleCatalogue {
public:
    /// Uses folder when it is not empty (it is not checked here: opening its catalogue reports a
    /// wrong folder); else generates the sample of fanTypeCount fan types (0: the small size) with
    /// seed 1. False, with the reason in error, when the generation fails.
    bool prepare(const QString& folder, int fanTypeCount, QString* error);

    /// The data set's folder (without a trailing separator); empty before prepare.
    const QString& folder() const { return fFolder; }
    /// The connection of the data set's "DBConn.cfg".
    SampleConnection connection() const;
    /// The password of the picture archive "Source/res/resp.dat" from "DBConn.cfg".
    QString archivePassword() const;

private:
    QTemporaryDir fGenerated;
    QString fFolder;
};

/// The large sample (5,000 fan types) that the Google Benchmark programs share for the whole
/// process: the folder FS_BENCH_CATALOGUE names (a large sample made before), else one generated
/// into a temporary folder on first use.
struct LargeCatalogue {
    SampleCatalogue sample;
    QString folder; ///< the data set's folder, without a trailing separator
    bool ok = false;
    QString error; ///< why the sample could not be made or found
    QString source() const { return folder + QStringLiteral("/Source/"); }
    SampleConnection connection() const { return sample.connection(); }
};

/// The shared large sample, made on the first call.
const LargeCatalogue& largeCatalogue();

/// The shared large sample for a benchmark, or nullptr after the benchmark's State has been told
/// why it is skipped (the sample could not be made or found).
template <typename State>
const LargeCatalogue* largeCatalogueOrSkip(State& state)
{
    const LargeCatalogue& c = largeCatalogue();
    if (!c.ok) {
        state.SkipWithError(qPrintable(c.error));
        return nullptr;
    }
    return &c;
}

/// The connection of the "DBConn.cfg" in folder: its provider (the sample's provider when the
/// file names none), its catalogue password and folder + "/Source/".
SampleConnection sampleConnection(const QString& folder);

/// Read-only connection settings of one catalogue file of the data set.
TDBConn connectionSettings(const SampleConnection& c, const QString& catalog = kCatalogueFile);

/// Points the catalogue tree at the data set's catalogue, read-only; does not load it.
void connectTree(TListOfFans& tree, const SampleConnection& c);

/// Points the fan component at the data set's catalogue, read-only; opens nothing.
void connectComponent(TKesvan& k, const SampleConnection& c);

/// Every fan entry of the loaded tree in tree order (each node's fans, then its sub nodes').
std::vector<TFanListItem*> fanEntries(const TListOfFans& tree);

/// The number of fan types in the series (third level) of the loaded tree.
int countFanTypes(const TListOfFans& tree);

/// The first fan type of the tree's series in tree order; nullptr for an empty tree.
const TFanListItem* firstFanType(const TListOfFans& tree);

} // namespace bench
