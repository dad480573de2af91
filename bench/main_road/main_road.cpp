// The road a user takes, without a window, timed step by step: open the catalogue (an Access file
// imported cold and then from its cache), load the languages and the catalogue tree, load a fan
// type, select its first variant, compute duties, and search the whole catalogue for one duty.
// Runs on the largest sample catalogue (5,000 fan types) and on the Access fixture; prints one
// table (median of repeated runs beside each goal) and the peak memory.
//
//   main_road [--catalogue <folder of a generated sample data set>]
//
// Without --catalogue the sample is generated into a temporary folder by a child process, so that
// its memory does not count towards the road's peak.
#include "RoadSteps.h"
#include "RoadTimer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString catalogueFolder;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--catalogue") && i + 1 < args.size()) {
            catalogueFolder = args[++i];
        } else {
            std::fprintf(stderr, "usage: main_road [--catalogue <sample data folder>]\n");
            return 2;
        }
    }

    // The Access cache goes to a folder of its own, so that the cold import really is cold.
    QTemporaryDir cacheHome;
    if (!cacheHome.isValid()) {
        std::fprintf(stderr, "main_road: no temporary folder for the cache\n");
        return 1;
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));

    std::vector<road::StepResult> steps;
    road::accessSteps(steps);
    // The import runs in child processes; their largest peak is read before any other child runs.
    const double importChildPeak = peakMegabytes(RUSAGE_CHILDREN);

    QTemporaryDir generated;
    if (catalogueFolder.isEmpty()) {
        QString error;
        if (!generated.isValid() || !road::generateLargeSample(generated.path(), &error)) {
            std::fprintf(stderr, "main_road: the sample catalogue could not be generated: %s\n", qPrintable(error));
            return 1;
        }
        catalogueFolder = generated.path();
    }
    road::catalogueSteps(catalogueFolder, steps);

    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("machine load average %.1f on %d cores while the road ran (wall times suffer above %d)\n",
                    load[0], int(sysconf(_SC_NPROCESSORS_ONLN)), int(sysconf(_SC_NPROCESSORS_ONLN)));
    road::printRoadTable(steps);
    const double peak = peakMegabytes(RUSAGE_SELF);
    std::printf("%-62s %-23s %-25s %-18s %s\n", "peak memory of the whole road (ru_maxrss)",
                (std::to_string(int(peak + 0.5)) + " MB").c_str(), "", "under 200 MB",
                peak < 200.0 ? "meets goal" : "MISSES GOAL");
    std::printf("%-62s %-23s\n", "peak memory of the Access import child process",
                (std::to_string(int(importChildPeak + 0.5)) + " MB").c_str());
    return 0;
}
