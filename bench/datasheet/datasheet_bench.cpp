// The data sheet of one fan entry of each kind, offscreen, on the small sample catalogue: from
// the viewer's state to a finished PDF file, and to the preview window with its first page drawn.
// The sheet prints every page it can (project page, data sheet, article list, wiring diagram,
// drawing). Each step is run several times; the table shows the median and the slowest run.
//
//   datasheet_bench [--catalogue <folder of a generated sample data set>] [--runs N]
//
// Without --catalogue the small sample is generated into a temporary folder first (not timed).

#include "app/AuxiliaryKFX.h"
#include "app/DatasheetPrint.h"
#include "app/FormViewer.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FloatText.h"
#include "platform/report/ReportPreview.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void collect(TCatListItem* node, std::vector<TFanListItem*>& out)
{
    for (int i = 0; node->FanList && i < node->FanList->Count(); ++i)
        out.push_back(node->FanList->GetItem(i));
    for (int i = 0; node->SubItems && i < node->SubItems->Count(); ++i)
        collect(node->SubItems->GetItem(i), out);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/// A chart stand-in with a grid and curves of some dozens of points, about what a real chart
/// draws.
void chart(QPainter& p, const QRectF& r)
{
    p.drawRect(r.adjusted(40, 10, -10, -30));
    for (int i = 1; i < 10; ++i) {
        p.drawLine(QPointF(r.left() + 40 + i * (r.width() - 50) / 10, r.top() + 10),
                   QPointF(r.left() + 40 + i * (r.width() - 50) / 10, r.bottom() - 30));
        p.drawText(QPointF(r.left() + 40 + i * (r.width() - 50) / 10, r.bottom() - 10), QString::number(i * 100));
    }
    for (int c = 0; c < 8; ++c) {
        QPolygonF line;
        for (int i = 0; i <= 28; ++i)
            line << QPointF(r.left() + 40 + i * (r.width() - 50) / 28.0,
                            r.top() + 10 + (r.height() - 40) * (0.1 + 0.1 * c + 0.5 * (i / 28.0) * (i / 28.0)));
        p.drawPolyline(line);
    }
}

} // namespace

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
    QTemporaryDir tmp;
    if (catalogue.isEmpty()) {
        QString error;
        if (!fs::samplegen::generateSampleData({ tmp.path(), 0, 1 }, &error)) {
            std::fprintf(stderr, "sample data: %s\n", qPrintable(error));
            return 1;
        }
        catalogue = tmp.path();
    }
    QSettings cfg(catalogue + u'/' + QString::fromUtf8(fs::samplegen::config::kFileName), QSettings::IniFormat);
    cfg.beginGroup(QString::fromUtf8(fs::samplegen::config::kSection));
    const TViewerCatalogue cat{ u"Microsoft.JET.OLEDB.4.0"_s, catalogue + u"/Source/"_s, u"KFX.mdb"_s,
                                cfg.value(QString::fromUtf8(fs::samplegen::config::kCatalogPasswordKey)).toString() };

    TListOfFans tree;
    tree.SetProvider(cat.Provider);
    tree.SetSource(cat.Source);
    tree.SetCatalog(cat.Catalog);
    tree.SetDBPW(cat.Password);
    if (!tree.LoadFanList()) {
        std::fprintf(stderr, "fan list: %s\n", qPrintable(tree.LastError()));
        return 1;
    }
    std::vector<TFanListItem*> fans;
    for (int i = 0; i < tree.Count(); ++i)
        collect(tree.GetItem(i), fans);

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
    TFormViewer viewer(app, cat);
    viewer.resize(1300, 700);
    TDatasheetSources sources;
    sources.Chart = chart;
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
        std::printf("%-22s %5d %9.1f ms %9.1f ms %11.1f ms %11.1f ms\n", qPrintable((*it)->FvTyp), pages, median(pdfMs),
                    *std::max_element(pdfMs.begin(), pdfMs.end()), median(previewMs),
                    *std::max_element(previewMs.begin(), previewMs.end()));
    }
    return 0;
}
