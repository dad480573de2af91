// The data sheet of one fan entry of each kind, offscreen, on the medium sample catalogue: from
// the viewer's state to a finished PDF file, and to the preview window with its first page drawn.
// The sheet prints every page it can (project page, data sheet with the viewer's own chart as the
// program plugs it in, article list, wiring diagram, drawing). Each step is run several times; the
// table shows the median and the slowest run.
//
//   datasheet_bench [--catalogue <folder of a generated sample data set>] [--runs N]
//
// Without --catalogue the medium sample is generated into a temporary folder first (not timed).

#include "AppData.h"
#include "DatasheetPrint.h"
#include "FormViewer.h"
#include "chart/ViewerChartWidget.h"
#include "common/BenchCatalogue.h"
#include "common/BenchStats.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FloatText.h"
#include "platform/report/ReportPreview.h"
#include "samplegen/SampleGen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QString catalogue;
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--catalogue"_s && i + 1 < argc)
            catalogue = QString::fromLocal8Bit(argv[++i]);
        else if (a == u"--runs"_s && i + 1 < argc)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
    }
    bench::SampleCatalogue sample;
    QString why;
    if (!sample.prepare(catalogue, fs::samplegen::kMediumFanTypeCount, &why)) {
        std::fprintf(stderr, "datasheet_bench: %s\n", qPrintable(why));
        return 1;
    }
    catalogue = sample.folder();
    const bench::SampleConnection connection = sample.connection();
    const TViewerCatalogue cat{ connection.provider, connection.source, bench::kCatalogueFile, connection.password };

    TListOfFans tree;
    bench::connectTree(tree, connection);
    if (!tree.LoadFanList()) {
        std::fprintf(stderr, "fan list: %s\n", qPrintable(tree.LastError()));
        return 1;
    }
    const std::vector<TFanListItem*> fans = bench::fanEntries(tree);

    TAppData app;
    app.SoundPowerSymbolHTML = u"L<sub>WA</sub>"_s;
    app.SoundUnitText = u"dB(A)"_s;
    app.DrawingFolder = catalogue + u"/Server/Drawing/"_s;
    app.WiringFolder = catalogue + u"/Server/WD/"_s;
    app.Settings.Address.Firma = u"Lufttechnik GmbH"_s;
    app.Settings.Address.Stadt = u"Stuttgart"_s;
    app.ProjectData.Name = u"Halle 3"_s;
    app.ProjectData.No = u"P-17"_s;
    app.ProjectData.Comment = u"Zuluft und Abluft der Halle"_s;
    app.ProjectData.PrintSB = true;
    app.ProjectData.PrintDrawing = true;
    QTemporaryDir tmp; // the PDF files written
    TFormViewer viewer(app, cat);
    viewer.resize(1300, 700);
    // The chart as the program plugs it into the viewer, drawn as the data sheet prints it.
    TViewerChartWidget* chart = PlugViewerChart(viewer, app);
    TDatasheetSources sources;
    sources.Chart = [chart](QPainter& p, const QRectF& r) { chart->SheetDrawer()(p, r); };
    sources.OfferComment = [] { return u"Lieferung frei Baustelle."_s; };

    std::printf("%-22s %5s %12s %12s %14s %14s\n", "fan entry", "pages", "PDF median", "PDF max",
                "preview median", "preview max");
    for (const char* prefix : { "RKA", "RKE 250", "RKE 400", "RKN 400", "FWE", "TLS" }) {
        const auto it = std::find_if(fans.begin(), fans.end(),
                                     [&](const TFanListItem* f) { return f->FvTyp.startsWith(QString::fromLatin1(prefix)); });
        if (it == fans.end())
            continue;
        viewer.EditAirflow()->setText(u"1000"_s);
        viewer.EditPressure()->setText(u"200"_s);
        viewer.ResetOPEntry();
        viewer.SetSelFan(*it);
        if (!viewer.SelVar())
            continue;
        std::vector<double> pdfMs, previewMs;
        int pages = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            QString error;
            if (!SaveDatasheetPdf(viewer, app, tmp.filePath(u"sheet.pdf"_s), &error, sources)) {
                std::fprintf(stderr, "%s: %s\n", prefix, qPrintable(error));
                return 1;
            }
            pdfMs.push_back(double(t.nsecsElapsed()) / 1e6);

            // The preview: the sheet prepared, the window shown and its first page drawn.
            t.restart();
            const auto sheet = MakeDatasheet(viewer, app, sources);
            fs::report::ReportPreview preview(sheet->Layout(), u"Datenblatt"_s);
            preview.show();
            preview.PreviewWidget()->updatePreview();
            const QPixmap first = preview.PreviewWidget()->grab();
            previewMs.push_back(double(t.nsecsElapsed()) / 1e6);
            pages = preview.PreviewWidget()->pageCount();
            if (first.isNull())
                return 1;
        }
        std::printf("%-22s %5d %9.1f ms %9.1f ms %11.1f ms %11.1f ms\n", qPrintable((*it)->FvTyp), pages, bench::median(pdfMs),
                    *std::max_element(pdfMs.begin(), pdfMs.end()), bench::median(previewMs),
                    *std::max_element(previewMs.begin(), previewMs.end()));
    }
    return 0;
}
