// The category tiles and the fan page's trees on the largest sample catalogue (5,000 fan types),
// offscreen: the tiles filled with their pictures, the type tree with every filter released (the
// largest type tree), and a tile's click (its filter, the type tree with its series selected and
// the fan tree of the series with the most fans). Each is timed apart; the goal is the sum under
// 200 ms.
//
//   tiles_bench [--catalogue <folder of a generated sample data set>] [--runs N]
//
// Without --catalogue the sample is generated into a temporary folder first (not timed).

#include "AppData.h"
#include "CategoryTiles.h"
#include "FanSelectionPanel.h"
#include "base/WKZip.h"
#include "common/BenchCatalogue.h"
#include "common/BenchStats.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleGen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using bench::median;
using bench::msSince;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString folder;
    int runs = 9;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--catalogue"_s && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == u"--runs"_s && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: tiles_bench [--catalogue <sample data folder>] [--runs N]\n");
            return 2;
        }
    }
    bench::SampleCatalogue sample;
    QString error;
    if (!sample.prepare(folder, fs::samplegen::kLargeFanTypeCount, &error)) {
        std::fprintf(stderr, "tiles_bench: %s\n", qPrintable(error));
        return 1;
    }
    folder = sample.folder();
    const QString archivePassword = sample.archivePassword();

    // The pictures as the start-up unpacks them, into a folder of our own.
    QTemporaryDir res;
    QString why;
    if (!res.isValid()
        || UnzipAllFiles(folder + u"/Source/res/resp.dat"_s, res.path() + u'/', archivePassword, &why) < 0) {
        std::fprintf(stderr, "tiles_bench: the pictures cannot be unpacked: %s\n", qPrintable(why));
        return 1;
    }
    TAppData data;
    data.ResFolder = folder + u"/Source/res/"_s;
    data.TilePicFolder = res.path() + u"/pics/80er/"_s;
    auto tree = std::make_unique<TListOfFans>();
    bench::connectTree(*tree, sample.connection());
    if (!tree->LoadFanList()) {
        std::fprintf(stderr, "tiles_bench: %s\n", qPrintable(tree->LastError()));
        return 1;
    }
    tree->SelectAll();
    data.ListOfFans = std::move(tree);

    TCategoryTilesPage tiles;
    TFanSelectionPanel panel(data);
    panel.resize(300, 700);
    std::vector<double> tileTimes, typeTimes, clickTimes, totals;
    int tileCount = 0, typeItems = 0, fanItems = 0;
    QString clicked;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const std::vector<TCategoryTile> list
            = CollectCategoryTiles(*data.ListOfFans, data.ReleaseCode, data.TilePicFolder);
        tiles.Fill(list);
        const double tilesDone = msSince(t);
        panel.SetFilter(TFilterState { false, false, false, false });
        panel.LoadTypeList(nullptr);
        const double typesDone = msSince(t);
        // The tile of the series with the most fans.
        const TCategoryTile* biggest = nullptr;
        for (const TCategoryTile& tile : list)
            if (!biggest || tile.Series->FanList->Count() > biggest->Series->FanList->Count())
                biggest = &tile;
        if (biggest) {
            panel.SetFilterFromCategory(*biggest->Series);
            panel.LoadTypeList(biggest->Series);
            clicked = biggest->Code;
        }
        const double clickDone = msSince(t);
        tileTimes.push_back(tilesDone);
        typeTimes.push_back(typesDone - tilesDone);
        clickTimes.push_back(clickDone - typesDone);
        totals.push_back(clickDone);
        tileCount = tiles.VisibleTileCount();
        typeItems = 0;
        for (int i = 0; i < panel.TypeTree()->topLevelItemCount(); ++i)
            typeItems += 1 + panel.TypeTree()->topLevelItem(i)->childCount();
        fanItems = 0;
        for (int i = 0; i < panel.FanTree()->topLevelItemCount(); ++i)
            fanItems += 1 + panel.FanTree()->topLevelItem(i)->childCount();
    }
    std::printf("tiles and trees on %s, %d runs, medians\n", qPrintable(folder), runs);
    std::printf("%-66s %10s\n", "step", "ms");
    std::printf("%-66s %10.1f\n", qPrintable(u"category tiles (%1 shown, pictures loaded)"_s.arg(tileCount)),
        median(tileTimes));
    std::printf("%-66s %10.1f\n", "type tree, all filters released", median(typeTimes));
    std::printf("%-66s %10.1f\n",
        qPrintable(u"click on tile %1: type tree (%2 items) and fan tree (%3 items)"_s.arg(clicked).arg(typeItems).arg(
            fanItems)),
        median(clickTimes));
    const double total = median(totals);
    std::printf("%-66s %10.1f   goal under 200 ms: %s\n", "tiles and trees together", total,
        total < 200.0 ? "meets goal" : "MISSES GOAL");
    return 0;
}
