// Showing the download panels of a variant with 30 documents, offscreen: the panel data of the
// fan type, a cache lookup of each document in the download folders (every one present, so no
// network), the panels built in their scroll box, and the box painted. Timed per showing.
//
//   download_panels_bench [--runs N]
//
// Prints the median and the 95th percentile in ms and fails when the median is over 20 ms.

#include "DownloadPanels.h"
#include "ViewerDownloads.h"
#include "fancomp/Kesvan_Comp.h"
#include "samplegen/DocumentTree.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDocuments = 30;
constexpr double kBudgetMs = 20.0;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 200;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(u"--runs"_s);
    if (at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    TDocumentPlaces places;
    places.DataFolder = dir.path() + u"/Source/"_s;
    places.BaseUrl.clear(); // nothing is fetched: every document is in the cache
    const QString iconFolder = places.DataFolder + u"res/"_s;
    QDir().mkpath(iconFolder);

    // A fan type with 30 additional files, each already in its download folder.
    TKesvan kesvan;
    const char* folders[] = { "PDF", "CAD", "PDF_ACC" };
    for (int i = 0; i < kDocuments; ++i) {
        TAddFile* f = kesvan.AddFileList.AddItem();
        f->Title = u"Dokument %1"_s.arg(i + 1);
        f->FileName = u"Doc_%1_Vers%2.pdf"_s.arg(i + 1).arg(i % 4 + 1);
        f->FileType = u"ftpdf"_s;
        f->Folder = QString::fromLatin1(folders[i % 3]);
        const QString local = places.DataFolder + u"Data/"_s + f->Folder + u"/"_s;
        QDir().mkpath(local);
        QFile out(local + f->FileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(fs::samplegen::standInPdf(f->Title)) <= 0)
            return 2;
    }

    TDocumentServices services;
    services.Download = [](const QString&, const QString&, int& status) {
        status = 404;
        return false;
    };
    int misses = 0;
    services.Message = [&misses](const QString&) { ++misses; };

    TDownloadPanelBox box(8);
    box.resize(900, 600);
    box.show();
    QApplication::processEvents();

    std::vector<double> ms;
    ms.reserve(std::size_t(runs));
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const std::vector<TDownloadPanelData> panels = DocumentationPanels(kesvan, nullptr);
        for (const TDownloadPanelData& p : panels)
            if (DownloadDataFile(places, services, QString(), p.FileName, u"Data/"_s + p.Folder + u"/"_s, 1,
                                 FileTypeExtension(p.FileType))
                    .isEmpty())
                ++misses;
        box.SetPanels(panels, iconFolder);
        const QPixmap painted = box.grab();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (painted.isNull() || int(box.Panels().size()) != kDocuments) {
            std::fprintf(stderr, "download_panels_bench: %zu panels shown, expected %d\n", box.Panels().size(), kDocuments);
            return 1;
        }
    }
    if (misses > 0) {
        std::fprintf(stderr, "download_panels_bench: %d cache lookups missed\n", misses);
        return 1;
    }
    const double median = percentile(ms, 0.5);
    std::printf("%-44s %10s %10s %8s\n", "download panels, 30 cached documents", "median ms", "p95 ms", "runs");
    std::printf("%-44s %10.2f %10.2f %8d\n", "(cache lookups, panels built, box painted)", median, percentile(ms, 0.95),
                runs);
    if (median > kBudgetMs) {
        std::fprintf(stderr, "download_panels_bench: median %.2f ms is over the %.0f ms budget\n", median, kBudgetMs);
        return 1;
    }
    return 0;
}
