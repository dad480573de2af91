// Prints the data sheet and the tender text of a few fans of a sample data set, as the main
// window shows them, so that two builds' sheets and texts can be compared with diff: the sheet's
// pages, bands and objects as built, the sheets as laid out (values filled in), a checksum of
// each sheet drawn at low resolution, then the tender text as the tender page shows it (plain
// text and RTF) and as saved as plain text.
//
//   datasheet_dump [--catalogue <folder of a generated small sample>]
//
// Without --catalogue the small sample is generated into a temporary folder first.

#include "AppData.h"
#include "DatasheetPrint.h"
#include "FormMain.h"
#include "FormViewer.h"
#include "PIPreview.h"
#include "ViewerTenderPage.h"
#include "chart/ViewerChartWidget.h"
#include "base/WKFileAccess.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "platform/richtext/RtfWriter.h"
#include "samplegen/SampleGen.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using fs::report::ReportBand;
using fs::report::ReportObject;

namespace {

// Stands in for the application's message boxes: warnings and errors are printed to standard
// output as lines of the dump, so they show up in a diff. AskUpdate returns 0 to every question.
class NoDialogs : public TAppDialogs {
public:
    void Warning(QWidget*, const QString& t) override { std::printf("warning: %s\n", qPrintable(t)); }
    void Error(QWidget*, const QString& t) override { std::printf("error: %s\n", qPrintable(t)); }
    int AskUpdate(QWidget*) override { return 0; }
};

// Answers yes to every file access check and every folder write check, whatever the id and path
// passed, so the main window can work on the sample folder.
class Writable : public TWKFolderAccess {
public:
    bool HasFileAccess(quint32, const QString&) const override { return true; }
    bool CanWriteToFolder(const QString&) const override { return true; }
};

/// One fan at one duty: the first fan entry whose type starts with prefix, the variant row, and
/// whether the first accessory of the variant is ordered.
struct DumpCase {
    // Label printed in the "====" line that opens the case's section of the dump.
    const char* name;
    // Matched against the start of each fan entry's FvTyp by findFan. The first entry found wins.
    const char* prefix;
    // Variant row passed to SelectVariantRow after the fan has been selected.
    int variantRow;
    // Airflow and pressure of the duty. They are typed into the viewer's edit fields as text
    // through num(), as a user would enter them.
    double airflow_m3h;
    double pressure_pa;
    // When set and the chosen variant has at least one accessory, the first accessory gets a count
    // of 1 and the tender text is rebuilt before anything is printed.
    bool orderAccessory;
};

// Uses 17 significant digits in 'g' format, so a double prints with all its digits and a change in
// its last bit shows in a diff. For example, 0.1 prints as 0.10000000000000001, while 600 prints
// as plain 600, which is also what the duty edit fields receive.
QString num(double v)
{
    return QString::number(v, 'g', 17);
}

// Writes a rectangle as "x,y wxh". For example, a rectangle at 10,20 of size 30 by 5 gives "10,20
// 30x5".
QString rect(const QRectF& r)
{
    return num(r.x()) + u',' + num(r.y()) + u' ' + num(r.width()) + u'x' + num(r.height());
}

// Gives a compact fingerprint of an image: its size plus an MD5 of its pixels. The image is first
// converted to ARGB32 so that every pixel is 4 bytes. Only width*4 bytes of each scan line are
// hashed, so any bytes a line holds beyond its pixels do not enter the sum. A null image gives
// "null".
QString imageSum(const QImage& image)
{
    if (image.isNull())
        return u"null"_s;
    const QImage i = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int y = 0; y < i.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(i.constScanLine(y)), i.width() * 4));
    return QString::number(i.width()) + u'x' + QString::number(i.height()) + u' '
        + QString::fromLatin1(h.result().toHex());
}

// Keeps a text on one dump line. Backslashes are doubled first, and only then are newlines and
// carriage returns replaced. The reverse order would double the backslashes just inserted. With
// this order, a real newline in "a b" gives a\nb, while a literal backslash-n gives a\\nb, so the
// two stay distinct.
QString oneLine(QString s)
{
    return s.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
}

// Prints every property of one report object on four lines under the given indent. Colours are
// written as #AARRGGBB, an invalid fill as "none" and the picture as its checksum. The paint
// function is shown only as whether one is set, since a function cannot be printed.
void dumpObject(const ReportObject& o, const char* indent)
{
    std::printf("%sobject %s kind=%d rect=%s visible=%d\n", indent, qPrintable(o.name), int(o.kind), qPrintable(rect(o.rect_mm)),
                int(o.visible));
    std::printf("%s  text=%s\n", indent, qPrintable(oneLine(o.text)));
    std::printf("%s  font=%s %s bold=%d colour=%s fill=%s align=%d wrap=%d grow=%d shrink=%d\n", indent,
                qPrintable(o.fontFamily), qPrintable(num(o.fontSize_pt)), int(o.bold), qPrintable(o.textColor.name(QColor::HexArgb)),
                qPrintable(o.fill.isValid() ? o.fill.name(QColor::HexArgb) : u"none"_s), int(o.alignment), int(o.wordWrap),
                int(o.grow), int(o.shrinkToFit));
    std::printf("%s  frame=%d %s %s padding=%s continued=%s line=%s %s picture=%s paint=%d\n", indent, int(o.frame),
                qPrintable(o.frameColor.name(QColor::HexArgb)), qPrintable(num(o.frameWidth_mm)), qPrintable(num(o.padding_mm)),
                qPrintable(num(o.continuedFrom_mm)), qPrintable(o.lineColor.name(QColor::HexArgb)), qPrintable(num(o.lineWidth_mm)),
                qPrintable(imageSum(o.picture)), int(bool(o.paint)));
}

// Prints the band line, then each header band, then the band's objects. Header bands are printed
// recursively, but always with a fixed six-space indent rather than one relative to the caller's
// indent.
void dumpBand(const ReportBand& b, const char* indent)
{
    std::printf("%sband %s kind=%d height=%s visible=%d dataSet=%s\n", indent, qPrintable(b.name), int(b.kind),
                qPrintable(num(b.height_mm)), int(b.visible), qPrintable(b.dataSet));
    for (const ReportBand& h : b.header) {
        std::printf("%s  header:\n", indent);
        dumpBand(h, "      ");
    }
    for (const ReportObject& o : b.objects)
        dumpObject(o, "      ");
}

// Prints a band as placed on a laid-out sheet: its position and height in millimetres, then its
// objects with their values already filled in.
void dumpPlaced(const fs::report::PlacedBand& b)
{
    std::printf("  placed %s left=%s top=%s height=%s\n", qPrintable(b.name), qPrintable(num(b.left_mm)),
                qPrintable(num(b.top_mm)), qPrintable(num(b.height_mm)));
    for (const ReportObject& o : b.objects)
        dumpObject(o, "    ");
}

// Prints the sheet in two parts. The first is the report as defined: every page with its header,
// footer and bands, then the names of the data sets. The second is the sheets as laid out.
void dumpSheet(TDatasheet& sheet)
{
    const fs::report::Report& r = sheet.Report();
    for (const fs::report::ReportPage& p : r.pages) {
        std::printf("page %s title=%s visible=%d size=%sx%s margins=%s,%s,%s,%s\n", qPrintable(p.name), qPrintable(p.title),
                    int(p.visible), qPrintable(num(p.size_mm.width())), qPrintable(num(p.size_mm.height())),
                    qPrintable(num(p.margins_mm.left())), qPrintable(num(p.margins_mm.top())),
                    qPrintable(num(p.margins_mm.right())), qPrintable(num(p.margins_mm.bottom())));
        dumpBand(p.pageHeader, "  ");
        dumpBand(p.pageFooter, "  ");
        for (const ReportBand& b : p.bands)
            dumpBand(b, "  ");
    }
    std::printf("data sets:");
    // Only the data set names are printed, in the container's iteration order. Their contents are
    // not.
    for (const auto& [name, set] : r.dataSets)
        std::printf(" %s", qPrintable(name));
    std::printf("\n");

    // The layout is computed once and used for both the placed bands and the rendering of every
    // sheet index.
    const fs::report::Layout layout = sheet.Layout();
    std::printf("layout: %d sheets, warnings: %s\n", int(layout.sheets.size()), qPrintable(layout.warnings.join(u"; "_s)));
    for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
        const fs::report::Sheet& s = layout.sheets[i];
        std::printf("sheet %d of page %d\n", int(i + 1), s.page);
        dumpPlaced(s.header);
        for (const fs::report::PlacedBand& b : s.bands)
            dumpPlaced(b);
        dumpPlaced(s.footer);
        // Each sheet is drawn at 40 dpi, which keeps the checksum cheap to compute while still
        // catching any change in what is drawn. The checksum includes the image size.
        std::printf("  drawn at 40 dpi: %s\n", qPrintable(imageSum(fs::report::renderSheet(layout, int(i), 40))));
    }
}

// Searches the catalogue tree breadth first. The top-level items are queued first. Each node's own
// fan list is checked before its sub-items are queued, so the match returned is the shallowest one
// in tree order. A node without a FanList or SubItems is simply passed over. Returns nullptr when
// no entry's FvTyp starts with prefix.
TFanListItem* findFan(const TListOfFans& tree, const QString& prefix)
{
    std::vector<const TCatListItem*> nodes;
    for (int i = 0; i < tree.Count(); ++i)
        nodes.push_back(tree.GetItem(i));
    while (!nodes.empty()) {
        const TCatListItem* n = nodes.front();
        nodes.erase(nodes.begin());
        for (int i = 0; n->FanList && i < n->FanList->Count(); ++i)
            if (n->FanList->GetItem(i)->FvTyp.startsWith(prefix))
                return n->FanList->GetItem(i);
        for (int i = 0; n->SubItems && i < n->SubItems->Count(); ++i)
            nodes.push_back(n->SubItems->GetItem(i));
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, so that the whole run works without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QString folder;
    const QStringList args = QCoreApplication::arguments();
    // Any argument other than --catalogue followed by a value prints the usage and ends with exit
    // code 2.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--catalogue"_s && i + 1 < args.size())
            folder = args[++i];
        else {
            std::fprintf(stderr, "usage: datasheet_dump [--catalogue <small sample folder>]\n");
            return 2;
        }
    }
    // Lives until main returns. It holds the generated sample, when one is generated, and the
    // saved tender text of every case.
    QTemporaryDir tmp;
    if (folder.isEmpty()) {
        folder = tmp.filePath(u"sample"_s);
        QString error;
        // Without --catalogue, a sample is generated into the temporary folder. A generation
        // failure prints the error and ends with exit code 1.
        if (!fs::samplegen::generateSampleData({ folder, 0, 1 }, &error)) {
            std::fprintf(stderr, "datasheet_dump: %s\n", qPrintable(error));
            return 1;
        }
    }
    // A trailing slash is needed because later paths are appended directly, as in folder +
    // "Server/Drawing/".
    if (!folder.endsWith(u'/'))
        folder += u'/';

    NoDialogs dialogs;
    Writable access;
    TFormMainOptions options;
    options.AppFolder = folder;
    options.FolderAccess = &access;
    options.Dialogs = &dialogs;
    options.AppCount = [] { return 1; };
    TFormMain w(options);
    w.resize(1600, 900);
    // The window is created, shown, and its pending events are processed once before the viewer
    // and the application data are read from it.
    w.FormCreate();
    w.show();
    QApplication::processEvents();
    TFormViewer& viewer = *w.FanViewer();
    TAppData& app = w.AppData();
    // Fixed values for the dump: the data version and a project name containing <, >, & and
    // brackets, so the dump shows how such characters come through into the sheet and the tender
    // text.
    app.DataVersion = u"dump"_s;
    app.ProjectData.Name = u"Halle <3> & [Version]"_s;
    app.ProjectData.No = u"P-17"_s;
    app.ProjectData.Comment = u"Zuluft und Abluft der Halle"_s;
    app.ProjectData.PrintSB = true;
    app.ProjectData.PrintDrawing = true;
    // The sample's download tree stands in for the local drawing folders; nothing is fetched.
    app.DrawingFolder = folder + u"Server/Drawing/"_s;
    app.WiringFolder = folder + u"Server/WD/"_s;

    // If the viewer's chart is not a TViewerChartWidget, sources.Chart stays empty and the sheets
    // get no chart drawer.
    auto* chart = dynamic_cast<TViewerChartWidget*>(&viewer.Chart());
    TDatasheetSources sources;
    if (chart)
        sources.Chart = [chart](QPainter& p, const QRectF& r) { chart->SheetDrawer()(p, r); };
    sources.OfferComment = [] { return u"Lieferung frei Baustelle."_s; };
    // May be null. In that case each case prints "no tender page" after its sheet and goes on to
    // the next case.
    auto* tender = viewer.findChild<TViewerTenderPage*>();

    // Different series, the second variant of one, ordered accessories, and a duty far beyond
    // the fan's curves (the requested point is printed with its warning sign).
    const DumpCase cases[] = {
        { "ac_reached", "RKA", 0, 600, 150, false },
        { "ec_second_variant_accessory", "RKE 250", 1, 500, 100, true },
        { "ec_data_drawing", "RKE 400", 0, 1500, 200, false },
        { "ec_overload", "RKE 400", 0, 20000, 5000, false },
        { "iec_motor_accessory", "RKN 400", 0, 2000, 300, true },
        { "fan_grid", "FWE", 0, 5000, 300, false },
        { "air_curtain", "TLS", 1, 800, 50, true },
    };
    for (const DumpCase& c : cases) {
        std::printf("==== %s\n", c.name);
        TFanListItem* fan = findFan(*app.ListOfFans, QString::fromLatin1(c.prefix));
        if (!fan) {
            std::printf("no fan %s\n", c.prefix);
            continue;
        }
        // The duty is typed in before the fan is selected. Then the operating point entry is
        // reset, the fan and variant row are selected, and CalcOP is called, in that order, so the
        // computation uses the new duty.
        viewer.EditAirflow()->setText(num(c.airflow_m3h));
        viewer.EditPressure()->setText(num(c.pressure_pa));
        viewer.ResetOPEntry();
        viewer.SetSelFan(fan);
        viewer.SelectVariantRow(c.variantRow);
        viewer.CalcOP();
        TVariante* var = viewer.SelVar();
        if (!var) {
            std::printf("no variant\n");
            continue;
        }
        // RebuildTenderText follows the count change so that the tender text printed below
        // includes the ordered accessory.
        if (c.orderAccessory && var->Accessories().Count() > 0) {
            var->Accessories().GetItem(0)->SetAnzahl(1);
            viewer.RebuildTenderText();
        }
        // The operating point result is printed as its integer value.
        std::printf("fan %s variant %s result %d\n", qPrintable(fan->FvTyp), qPrintable(var->Bezeichnung), int(viewer.OPResult()));
        // The sheet as the program makes it, but dated on a fixed day, so that dumps of
        // different days compare.
        TDatasheetState state = GatherDatasheetState(viewer, app);
        state.BOMComment = sources.OfferComment();
        state.Today = u"14.12.2026"_s;
        TDatasheetPictures pictures = GatherDatasheetPictures(viewer, app);
        pictures.Chart = sources.Chart;
        TDatasheet sheet(std::move(state), std::move(pictures));
        dumpSheet(sheet);

        if (!tender) {
            std::printf("no tender page\n");
            continue;
        }
        // The tender text is printed three ways: as the editor holds it (plain text), as written
        // to RTF, and as read back from the file SaveTo writes. A failed save prints its error,
        // and the loop goes on with the next case.
        fs::richtext::RichText& text = tender->Preview().RichEditor();
        std::printf("---- tender text\n%s\n", qPrintable(text.plainText()));
        std::printf("---- tender RTF\n%s\n", fs::richtext::rtfText(text.document()).constData());
        const QString txt = tmp.filePath(u"tender.txt"_s);
        QString error;
        if (!tender->SaveTo(TViewerTenderPage::skTxt, txt, &error)) {
            std::printf("---- saved text: %s\n", qPrintable(error));
        } else {
            QFile f(txt);
            std::printf("---- saved text\n%s\n", f.open(QIODevice::ReadOnly) ? f.readAll().constData() : "(unreadable)");
        }
    }
    // The main window is closed before main returns.
    w.close();
    return 0;
}
