// Selecting a fan entry in the fan viewer, offscreen, on the largest sample catalogue: load the
// fan type, select its first variant, compute the operating point, fill the labels and lists and
// paint the whole viewer. Timed per selection over a spread of fan entries of every kind.
//
//   viewer_bench [--catalogue <folder of a generated sample data set>] [--count N]
//                [--duty <airflow> <pressure>] [--shots <folder>]
//
// Without --catalogue the large sample is generated into a temporary folder first (not timed).
// --shots writes a picture of the chart page and the technical-data page for one fan entry of
// each kind into the folder.

#include "AppData.h"
#include "FormViewer.h"
#include "common/BenchCatalogue.h"
#include "common/BenchStats.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "samplegen/SampleGen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::string kindOf(const TFanListItem& f)
{
    if (f.GridType() != fgtNone)
        return "fan grid";
    if (f.FMotorID > 0)
        return "IEC motor";
    if (f.FMotortype == u"EC"_s)
        return "EC";
    return "AC and other";
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString folder, shots;
    int count = 200;
    QString vol = u"2000"_s, dp = u"250"_s;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--catalogue"_s && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == u"--count"_s && i + 1 < args.size())
            count = std::max(1, args[++i].toInt());
        else if (args[i] == u"--duty"_s && i + 2 < args.size()) {
            vol = args[++i];
            dp = args[++i];
        } else if (args[i] == u"--shots"_s && i + 1 < args.size())
            shots = args[++i];
        else {
            std::fprintf(stderr, "usage: viewer_bench [--catalogue <folder>] [--count N] [--duty <airflow> <pressure>] "
                                 "[--shots <folder>]\n");
            return 2;
        }
    }
    bench::SampleCatalogue sample;
    QString error;
    if (!sample.prepare(folder, fs::samplegen::kLargeFanTypeCount, &error)) {
        std::fprintf(stderr, "viewer_bench: %s\n", qPrintable(error));
        return 1;
    }
    const bench::SampleConnection connection = sample.connection();
    const TViewerCatalogue catalogue{ connection.provider, connection.source, bench::kCatalogueFile,
                                      connection.password };

    TListOfFans tree;
    bench::connectTree(tree, connection);
    if (!tree.LoadFanList()) {
        std::fprintf(stderr, "viewer_bench: %s\n", qPrintable(tree.LastError()));
        return 1;
    }
    const std::vector<TFanListItem*> fans = bench::fanEntries(tree);
    if (fans.empty()) {
        std::fprintf(stderr, "viewer_bench: the catalogue has no fan entries\n");
        return 1;
    }

    TAppData data;
    data.SoundPowerSymbol = u"LwA"_s;
    data.SoundUnitText = u"dB(A)"_s;
    TFormViewer viewer(data, catalogue);
    viewer.resize(1350, 670);
    viewer.EditAirflow()->setText(vol);
    viewer.EditPressure()->setText(dp);
    viewer.ResetOPEntry();
    viewer.show();

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        std::map<std::string, TFanListItem*> firstOfKind;
        for (TFanListItem* f : fans)
            firstOfKind.emplace(kindOf(*f), f);
        for (const auto& [kind, fan] : firstOfKind) {
            viewer.SetSelFan(fan);
            QString name = QString::fromStdString(kind).replace(u' ', u'_');
            for (int page : { 0, 1 }) {
                viewer.ShowPage(page);
                viewer.grab().save(shots + u'/' + name + u"_page"_s + QString::number(page) + u".png"_s);
            }
            viewer.ShowPage(0);
            std::printf("shot: %-14s %s\n", kind.c_str(), qPrintable(fan->FvTyp));
        }
        viewer.SetSelFan(nullptr);
    }

    // A spread of entries over the whole tree, each selected after a different one.
    std::map<std::string, std::vector<double>> byKind;
    std::vector<double> all;
    const std::size_t step = std::max<std::size_t>(1, fans.size() / std::size_t(count));
    QElapsedTimer timer;
    // The main window shows the empty viewer at start-up: its first paint (fonts, styles) is not
    // part of a selection.
    timer.start();
    (void)viewer.grab();
    const double firstPaint = double(timer.nsecsElapsed()) / 1e6;
    double first = -1.0;
    for (std::size_t i = 0; i < fans.size() && all.size() < std::size_t(count); i += step) {
        timer.start();
        viewer.SetSelFan(fans[i]);
        // The whole window painted: grab renders every child, whether or not the offscreen
        // window counts as exposed.
        const QPixmap painted = viewer.grab();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (first < 0) {
            // The first selection opens the catalogue and prepares its statements: shown apart.
            first = ms;
            continue;
        }
        all.push_back(ms);
        byKind[kindOf(*fans[i])].push_back(ms);
    }

    std::printf("fan entries in the tree: %zu; duty %s m³/h, %s Pa\n", fans.size(), qPrintable(vol), qPrintable(dp));
    std::printf("first paint of the empty viewer: %.2f ms\n", firstPaint);
    std::printf("first selection (catalogue opened, statements prepared): %.2f ms\n", first);
    std::printf("%-16s %6s %9s %9s %9s\n", "selection of", "runs", "median", "p90", "max");
    const auto row = [](const std::string& name, const std::vector<double>& v) {
        std::printf("%-16s %6zu %7.2f ms %7.2f ms %7.2f ms\n", name.c_str(), v.size(), bench::percentile(v, 0.5),
                    bench::percentile(v, 0.9), bench::percentile(v, 1.0));
    };
    for (const auto& [kind, v] : byKind)
        row(kind, v);
    row("all", all);
    return 0;
}
