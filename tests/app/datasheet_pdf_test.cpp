// The data sheet written as PDF for a fan of each kind of the small sample, read back with
// poppler's tools: the pages the sample's design gives each fan, the operating-point values with
// their units and the sound rows against a second component at the same duty, the nominal data,
// and user texts that print as written.

#include "AppData.h"
#include "ConfigFiles.h"
#include "DatasheetPrint.h"
#include "FormPrintOptions.h"
#include "FormViewer.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "base/WKInputBlock.h"
#include "base/WKReportButtons.h"
#include "platform/core/FloatText.h"
#include "platform/report/ReportPreview.h"

#include "app/SampleFans.h"
#include "../support/PdfTools.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using apptest::sampleCatalogue;
using apptest::sampleTree;

TFanListItem* findFan(const QString& prefix, bool grid)
{
    return apptest::findFan(sampleTree(), prefix,
                            [grid](const TFanListItem& f) { return (f.GridType() != fgtNone) == grid; });
}

/// A second component on the same fan entry: the values the sheet must print at a duty.
struct Reference : apptest::ReferenceComponent {
    explicit Reference(const TFanListItem& fan)
        : ReferenceComponent(sampleCatalogue(), fan, 1.2, 1)
    {
    }
};

/// A fan of the small sample with what its data sheet must hold by the sample generator's design:
/// every variant names a wiring diagram of its drive and phases ("SB-EC1.png" for a single-phase
/// EC motor, "SB-IEC.png" for an IEC motor) and a drawing ("MB_" and the type without blanks; the
/// drawing of RKE 400 is made of data on an EMF base picture), all in the download tree that
/// stands in for the local folders; the first variant of every type has an article number and so
/// its fan article (a fan grid: its list of fan modules, the first with a standard count of 1), so
/// the article list always prints.
struct SheetCase {
    const char* name;
    const char* prefix;
    bool grid;
    const char* motor;   ///< "AC", "EC", "IEC"
    bool comment;        ///< a project comment: the project page prints first
    const char* wiring;  ///< the wiring diagram's file in "Server/WD/"
    const char* drawing; ///< the drawing's picture in "Server/Drawing/"
    bool pictures = true; ///< wiring diagram and drawing asked for in the print options
};

class DatasheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = sampletest::smallSample().dir.path();
        app.Settings.AirDensity = 1.2;
        app.Settings.NoiseUnitSystem = 1;
        app.SoundPowerSymbol = u"LwA"_s;
        app.SoundPowerSymbolHTML = u"L<sub>WA</sub>"_s;
        app.SoundUnitText = u"dB(A)"_s;
        app.DataVersion = u"2026.1"_s;
        // The sample's download tree stands in for the local drawing folders; nothing is fetched.
        app.DrawingFolder = root + u"/Server/Drawing/"_s;
        app.WiringFolder = root + u"/Server/WD/"_s;
        app.Settings.Address.Firma = u"Lufttechnik GmbH"_s;
        app.Settings.Address.Stadt = u"Stuttgart"_s;
        app.Settings.Address.Telefon = u"0711 1234"_s;
        app.Settings.Address.MyInitials = u"AB"_s;
        viewer = std::make_unique<TFormViewer>(app, sampleCatalogue());
        viewer->resize(1300, 700);
    }

    TAppData app;
    std::unique_ptr<TFormViewer> viewer;
    QTemporaryDir dir;
};

class DatasheetPdf : public DatasheetFixture, public ::testing::WithParamInterface<SheetCase> {};

/// A line of the text holds value then unit, separated by blanks only.
bool valueWithUnit(const QString& text, const QString& value, const QString& unit)
{
    return QRegularExpression(QRegularExpression::escape(value) + u"\\s+"_s + QRegularExpression::escape(unit))
        .match(text)
        .hasMatch();
}

} // namespace

TEST_P(DatasheetPdf, PagesValuesUnitsAndTextsAsTheComponentGivesThem)
{
    const SheetCase& c = GetParam();
    TFanListItem* fan = findFan(QString::fromLatin1(c.prefix), c.grid);
    ASSERT_NE(fan, nullptr);
    Reference ref(*fan);
    ASSERT_TRUE(ref.k->DataLoaded());
    const auto [vol, dp] = ref.middleDuty();
    ref.k->SetOPVol(vol);
    ref.k->SetOPdp(dp);
    const TProcessOPResult result = ref.k->ProcessOP(false);

    viewer->EditAirflow()->setText(fs::floatToStr(vol));
    viewer->EditPressure()->setText(fs::floatToStr(dp));
    viewer->ResetOPEntry();
    viewer->SetSelFan(fan);
    ASSERT_NE(viewer->SelVar(), nullptr);
    ASSERT_EQ(viewer->OPResult(), result);

    app.ProjectData.Name = u"Halle <3> & [Version] \"Süd\""_s;
    app.ProjectData.No = u"P-17"_s;
    app.ProjectData.Comment = c.comment ? u"Zuluft & Abluft"_s : QString();
    app.ProjectData.PrintSB = c.pictures;
    app.ProjectData.PrintDrawing = c.pictures;
    // The catalogue's comment on the fan prints with its quote characters.
    viewer->SelVar()->fNenndaten.Comments = u"Rohr 12\" \"verzinkt\""_s;

    const QString pdf = dir.filePath(u"sheet.pdf"_s);
    QString error;
    TDatasheetSources sources;
    int chartCalls = 0;
    sources.Chart = [&](QPainter& p, const QRectF& r) {
        ++chartCalls;
        p.drawRect(r.adjusted(1, 1, -1, -1));
    };
    ASSERT_TRUE(SaveDatasheetPdf(*viewer, app, pdf, &error, sources)) << error.toStdString();
    EXPECT_EQ(chartCalls, 1);

    // Pages, by their titles: the project page with a comment, the data sheet, the article list
    // (the fan article), then wiring diagram and drawing when asked for (the design gives every
    // fan both).
    const QString root = sampletest::smallSample().dir.path();
    ASSERT_TRUE(QFileInfo::exists(root + u"/Server/WD/"_s + QString::fromLatin1(c.wiring))) << c.wiring;
    ASSERT_TRUE(QFileInfo::exists(root + u"/Server/Drawing/"_s + QString::fromLatin1(c.drawing))) << c.drawing;
    QStringList titles;
    if (c.comment)
        titles << u"Projektdaten"_s;
    titles << u"Datenblatt"_s << u"Stückliste"_s;
    if (c.pictures)
        titles << u"Schaltbild"_s << u"Zeichnung"_s;
    const int pages = int(titles.size());
    EXPECT_EQ(fs::test::pdfPageCount(pdf), pages) << titles.join(u", "_s).toStdString();
    const TVariante& v = *ref.k->fVarianten->GetItem(0);

    const QString text = fs::test::pdfText(pdf);
    const QString flat = text.simplified();
    // Header and footer on every page; the page number counts all pages.
    for (int page = 1; page <= pages; ++page) {
        const QString one = fs::test::pdfText(pdf, page).simplified();
        EXPECT_TRUE(one.contains(titles[page - 1])) << page << ": " << one.toStdString();
        EXPECT_TRUE(one.contains(u"Seite %1 von %2"_s.arg(page).arg(pages))) << page << ": " << one.toStdString();
        EXPECT_TRUE(one.contains(u"Lufttechnik GmbH Stuttgart"_s)) << page;
        EXPECT_TRUE(one.contains(u"Tel: 0711 1234"_s)) << page;
    }
    const int sheetPage = c.comment ? 2 : 1;
    const QString sheet = fs::test::pdfText(pdf, sheetPage);
    EXPECT_TRUE(sheet.contains(u"Datenblatt"_s));
    // User texts print as written: markup characters and a bracketed name are not interpreted.
    EXPECT_TRUE(sheet.contains(u"Halle <3> & [Version] \"Süd\""_s)) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(u"Rohr 12\" \"verzinkt\""_s)) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(u"P-17"_s));
    EXPECT_TRUE(flat.contains(v.Bezeichnung.simplified())) << v.Bezeichnung.toStdString();
    EXPECT_TRUE(flat.contains(v.KdArtNr));
    EXPECT_EQ(flat.contains(u"Zuluft & Abluft"_s), c.comment);
    EXPECT_TRUE(sheet.contains(u"Nenndaten:"_s));
    EXPECT_TRUE(sheet.contains(u"Schalldaten:"_s));
    EXPECT_TRUE(sheet.contains(u"Kennlinie"_s));

    const TOperatingPoint& r = ref.k->rMainOP();
    const QString motor = QString::fromLatin1(c.motor);
    if (motor == u"IEC") {
        // Other motor types get neither nominal nor operating-point values.
        EXPECT_FALSE(sheet.contains(u"Ws/m³"_s));
        EXPECT_FALSE(sheet.contains(u"I A / I N"_s));
        return;
    }
    EXPECT_EQ(fan->FMotortype, motor);
    const std::vector<std::pair<double, QString>> rows = {
        { r.Vol, u"m³/h"_s }, { r.dp, u"Pa"_s },   { r.dp_dyn, u"Pa"_s },   { r.eta_stat, u"%"_s },
        { r.eta_tot, u"%"_s }, { r.P, u"kW"_s },   { r.I, u"A"_s },          { r.N, u"U/min"_s },
        { r.Lw, u"dB(A)"_s },  { r.Control, u"V"_s },     { r.SFP, u"Ws/m³"_s },
    };
    for (const auto& [value, unit] : rows)
        EXPECT_TRUE(valueWithUnit(sheet, fs::floatToStr(value), unit))
            << fs::floatToStr(value).toStdString() << " " << unit.toStdString() << "\n" << sheet.toStdString();
    EXPECT_GT(r.SFP, 0.0); // the component computes it at every reached point
    // Titles by motor type.
    EXPECT_TRUE(sheet.contains(motor == u"EC" ? u"ηed,fs"_s : u"ηe,fs"_s)) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(motor == u"EC" ? u"Data @ [V]"_s : u"C [µF]"_s));
    // Nominal data of the variant.
    const TNominalData& nd = v.fNenndaten;
    EXPECT_TRUE(sheet.contains(nd.U.isEmpty() ? u"-"_s : nd.U));
    if (nd.N1 > 0) {
        EXPECT_TRUE(sheet.contains(fs::floatToStr(nd.N1)));
    }
    // A reached duty shows no requested point.
    EXPECT_EQ(sheet.contains(u"Soll - Betriebspunkt:"_s), result != popReached);
    // Sound rows of the component's spectra at the point, as the viewer's list shows them: caption,
    // total truncated (nothing for 0), bands rounded with halves to even, "-" for a missing band
    // (and for 63 Hz also for 0 until a row above has shown a 63 Hz value).
    const TOperatingPoint& op = ref.k->MainOP();
    int soundRows = 0;
    bool found63 = false;
    for (const TOctaves* o : { &op.OctavesIN, &op.OctavesOUT, &op.OctavesCAS }) {
        if (o->Typ.isEmpty())
            continue;
        ++soundRows;
        QStringList cells = { QRegularExpression::escape(u"LwA"_s + o->Typ + u" [dB(A)]"_s) };
        const double total = std::trunc(o->Total);
        if (total != 0)
            cells << QString::number(int(total));
        const double bands[] = { o->Oct63Hz, o->Oct125Hz, o->Oct250Hz, o->Oct500Hz,
                                 o->Oct1kHz, o->Oct2kHz,  o->Oct4kHz,  o->Oct8kHz };
        for (int b = 0; b < 8; ++b) {
            const bool missing = bands[b] < -900 || (b == 0 && bands[b] == 0 && !found63);
            cells << (missing ? u"-"_s : QString::number(int(std::nearbyint(bands[b]))));
            found63 = found63 || (b == 0 && !missing);
        }
        const QRegularExpression row(cells.join(u"\\s+"_s));
        EXPECT_TRUE(row.match(sheet).hasMatch()) << row.pattern().toStdString() << "\n" << sheet.toStdString();
    }
    EXPECT_GT(soundRows, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DatasheetPdf,
                         ::testing::Values(SheetCase{ "ac", "RKA", false, "AC", false, "SB-AC1.png", "MB_RKA200-4E.png" },
                                           SheetCase{ "ec_with_project_page", "RKE 250", false, "EC", true, "SB-EC1.png",
                                                      "MB_RKE250-1EC.png" },
                                           SheetCase{ "ec_measured_areas", "RKE 400", false, "EC", false, "SB-EC3.png",
                                                      "MB_RKE400-3EC.emf" },
                                           SheetCase{ "iec_motor", "RKN 400", false, "IEC", false, "SB-IEC.png", "MB_RKN400.png" },
                                           SheetCase{ "grid_ec", "FWE", true, "EC", false, "SB-EC3.png", "MB_FWE450-3EC.png" },
                                           SheetCase{ "air_curtain", "TLS", false, "AC", false, "SB-AC1.png", "MB_TLS120-2E.png" },
                                           SheetCase{ "picture_pages_not_asked_for", "RKE 250", false, "EC", true,
                                                      "SB-EC1.png", "MB_RKE250-1EC.png", false }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatasheetCommand, WithoutSelectedVariantNothingIsWritten)
{
    TAppData app;
    TFormViewer viewer(app, sampleCatalogue());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"none.pdf"_s);
    QString error;
    EXPECT_FALSE(SaveDatasheetPdf(viewer, app, pdf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(DatasheetFixture, PrintSequenceCancelKeepsProjectDataOkStoresItAndOpensThePreview)
{
    // Without a selected variant nothing opens.
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] { dialogSeen = QApplication::activeModalWidget() != nullptr; });
    PrintDatasheet(*viewer, app, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(dialogSeen);

    TFanListItem* fan = findFan(u"RKE 250"_s, false);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    ASSERT_NE(viewer->SelVar(), nullptr);
    app.ProjectData.Name = u"Alt"_s;
    app.ProjectData.Contact = u"bleibt"_s;

    // "Abbrechen": the dialog showed the project data; nothing changes.
    QString shownName;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFormPrintOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shownName = d->EditProjekt()->text();
        d->EditProjekt()->setText(u"Neu"_s);
        d->ButtonCancel()->click();
    });
    PrintDatasheet(*viewer, app, nullptr);
    EXPECT_EQ(shownName, u"Alt"_s);
    EXPECT_EQ(app.ProjectData.Name, u"Alt"_s);

    // "Drucken": the values are stored back, the preview shows the sheet and saves it as PDF.
    DatasheetReportOf(*viewer); // the main window creates the component with the viewer
    SetFormReportButtons(viewer.get(), TPreviewButtons(TPreviewButton::pbPrint) | TPreviewButton::pbZoom);
    EXPECT_EQ(DatasheetReportOf(*viewer).PreviewButtons(),
              TPreviewButtons(TPreviewButton::pbPrint) | TPreviewButton::pbZoom);
    std::vector<bool> commands;
    int previewPages = -1;
    bool blockedInPreview = true;
    const QString pdf = dir.filePath(u"preview.pdf"_s);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFormPrintOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->EditProjekt()->setText(u"Neu"_s);
        d->EditProjektNr()->setText(u"7"_s);
        d->MemoComments()->setPlainText(QString(150, u'x'));
        d->ChBoxSchaltbild()->setChecked(true);
        QTimer::singleShot(0, [&] {
            auto* p = qobject_cast<fs::report::ReportPreview*>(QApplication::activeModalWidget());
            ASSERT_NE(p, nullptr);
            blockedInPreview = BlockMouseInput;
            // The buttons set on the viewer's forms reach the preview: no saving here.
            commands = { p->CommandShown(u"Drucken"_s), p->CommandShown(u"Als PDF speichern"_s),
                         p->CommandShown(u"Seitenbreite"_s), p->CommandShown(u">|"_s) };
            p->PreviewWidget()->updatePreview();
            previewPages = p->PreviewWidget()->pageCount();
            EXPECT_TRUE(p->SavePdf(pdf));
            p->accept();
        });
        d->ButtonOK()->click();
    });
    PrintDatasheet(*viewer, app, nullptr);
    EXPECT_EQ(app.ProjectData.Name, u"Neu"_s);
    EXPECT_EQ(app.ProjectData.No, u"7"_s);
    EXPECT_EQ(app.ProjectData.Comment, QString(kProjectCommentMax, u'x')); // cut at 100 characters
    EXPECT_TRUE(app.ProjectData.PrintSB);
    EXPECT_FALSE(app.ProjectData.PrintDrawing);
    EXPECT_EQ(app.ProjectData.Contact, u"bleibt"_s);
    EXPECT_FALSE(blockedInPreview); // the mouse is blocked only while the sheet is prepared
    EXPECT_EQ(commands, (std::vector<bool>{ true, false, true, false }));
    // Project page (comment), data sheet, article list, wiring diagram.
    EXPECT_GE(previewPages, 3);
    EXPECT_EQ(fs::test::pdfPageCount(pdf), previewPages);
    EXPECT_TRUE(fs::test::pdfText(pdf, 1).contains(u"Projektdaten"_s));
}

TEST_F(DatasheetFixture, LongProjectNameAndNumberShrinkToSevenPointsThenWrap)
{
    TFanListItem* fan = findFan(u"RKE 250"_s, false);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    ASSERT_NE(viewer->SelVar(), nullptr);
    app.Settings.Address.MyInitials.clear(); // nothing beside the project rows in the PDF's text
    struct Case {
        const char* name;
        QString project, number;
        double maxFont_pt; ///< largest font the project name may keep
        bool wraps;        ///< the project name takes a second line
    };
    // 105 mm take some 60 characters at 9 pt and some 78 at 7 pt.
    const std::vector<Case> cases = {
        { "short_rows_keep_their_font", u"Halle 3"_s, u"P-17"_s, 9, false },
        { "longer_rows_shrink_on_one_line", u"Erweiterung der Lüftungsanlage, Verwaltungsgebäude Nord, Treppenhaus West"_s,
          u"P-2026-0815 / Los 4 / Angebot 17 vom 14.12.2026, Fassung B"_s, 8, false },
        { "far_too_long_wraps_at_seven_points",
          u"Neubau eines Verwaltungsgebäudes mit Rechenzentrum und Kantine der Stadtwerke, Bauabschnitt 12, "
          u"Lüftung im Untergeschoss, Tiefgaragen"_s,
          u"P-2026-0815 / Los 4 / Angebot 17 vom 14.12.2026, Fassung B, Nachtrag 2 zum Hauptauftrag der Stadtwerke"_s, 7,
          true },
    };
    for (const Case& c : cases) {
        app.ProjectData.Name = c.project;
        app.ProjectData.No = c.number;
        app.ProjectData.Comment = u"Bemerkung"_s; // the project page prints too: project rows on all pages
        app.ProjectData.PrintSB = true;
        app.ProjectData.PrintDrawing = true;
        const auto sheet = MakeDatasheet(*viewer, app);
        ASSERT_NE(sheet, nullptr);
        const fs::report::Layout layout = sheet->Layout();
        // The wiring diagram and the drawing stay on the sheet of their page's project and type
        // blocks, a little smaller where the project rows took more lines.
        int pictureSheets = 0;
        for (const auto& s : layout.sheets) {
            const QString page = sheet->Report().pages.at(std::size_t(s.page)).name;
            if (page != u"PageSchaltbild"_s && page != u"Pagezeichnung"_s)
                continue;
            ++pictureSheets;
            QStringList bands;
            for (const auto& b : s.bands)
                bands << b.name;
            EXPECT_EQ(bands.size(), 3) << c.name << ": " << bands.join(u", "_s).toStdString();
        }
        EXPECT_EQ(pictureSheets, 2) << c.name;
        int bands = 0;
        for (const auto& s : layout.sheets)
            for (const auto& b : s.bands) {
                if (!b.name.startsWith(u"ChildProjectData"_s))
                    continue;
                ++bands;
                std::map<QString, const fs::report::ReportObject*> o;
                for (const auto& x : b.objects)
                    o[x.name] = &x;
                ASSERT_TRUE(o.count(u"Memo_Project"_s) && o.count(u"Memo_ProjectNo"_s) && o.count(u"Line_Project"_s))
                    << c.name;
                const auto& project = *o[u"Memo_Project"_s];
                const auto& number = *o[u"Memo_ProjectNo"_s];
                EXPECT_LE(project.fontSize_pt, c.maxFont_pt) << c.name;
                for (const auto* m : { &project, &number }) {
                    EXPECT_GE(m->fontSize_pt, 7.0) << c.name;
                    // Every line of the text lies inside the memo: nothing is cut.
                    EXPECT_LE(fs::report::memoContentHeight_mm(*m, m->text), m->rect_mm.height() + 1e-6) << c.name;
                }
                // Two lines take more than the 5 mm of one row; the rows below follow, and so does
                // the band.
                EXPECT_EQ(project.rect_mm.height() > 5.0 + 1e-6, c.wraps) << c.name;
                EXPECT_GE(number.rect_mm.top(), project.rect_mm.bottom() - 1e-6) << c.name;
                EXPECT_NEAR(o[u"Memo_ProjectNoLabel"_s]->rect_mm.top(), number.rect_mm.top(), 1e-6) << c.name;
                EXPECT_GE(o[u"Line_Project"_s]->rect_mm.top(), number.rect_mm.bottom() - 1e-6) << c.name;
                EXPECT_GE(b.height_mm, o[u"Line_Project"_s]->rect_mm.bottom() - 1e-6) << c.name;
            }
        // Project page, data sheet and article list each hold the block.
        EXPECT_GE(bands, 3) << c.name;
        // In the PDF each text stands whole, on as many lines as it needs.
        const QString pdf = dir.filePath(u"long-project.pdf"_s);
        QString error;
        ASSERT_TRUE(SaveDatasheetPdf(*viewer, app, pdf, &error)) << error.toStdString();
        const QString page = fs::test::pdfText(pdf, 2).simplified();
        for (const QString& text : { c.project, c.number })
            EXPECT_TRUE(page.contains(text)) << c.name << ": " << text.toStdString() << "\n" << page.toStdString();
    }
}

TEST_F(DatasheetFixture, DutyTheFanDoesNotReachPrintsNoZeros)
{
    // Far beyond RKE 400-3EC, fixed: the component finds no point at all.
    TFanListItem* fan = findFan(u"RKE 400"_s, false);
    ASSERT_NE(fan, nullptr);
    viewer->EditAirflow()->setText(u"20000"_s);
    viewer->EditPressure()->setText(u"5000"_s);
    viewer->ResetOPEntry();
    viewer->SetSelFan(fan);
    ASSERT_NE(viewer->SelVar(), nullptr);
    ASSERT_TRUE(viewer->Arretiert());
    ASSERT_NE(viewer->OPResult(), popReached);
    ASSERT_DOUBLE_EQ(viewer->Kesvan().rMainOP().Vol, 0.0);
    ASSERT_DOUBLE_EQ(viewer->Kesvan().rMainOP().dp, 0.0);

    const auto sheet = MakeDatasheet(*viewer, app);
    ASSERT_NE(sheet, nullptr);
    const fs::report::Layout layout = sheet->Layout();
    std::map<QString, QString> values, units;
    for (const auto& s : layout.sheets)
        for (const auto& b : s.bands)
            for (const auto& o : b.objects) {
                if (o.name.startsWith(u"BPVI"_s))
                    values[o.name] = o.text;
                if (o.name.startsWith(u"BPUI"_s))
                    units[o.name] = o.text;
            }
    ASSERT_EQ(values.size(), 12u);
    for (const auto& [name, text] : values)
        EXPECT_EQ(text, name == u"BPVI1_H"_s ? u"nicht erreicht"_s : QString()) << name.toStdString();
    // No unit where there is no value.
    ASSERT_EQ(units.size(), 12u);
    for (const auto& [name, text] : units)
        EXPECT_EQ(text, QString()) << name.toStdString();

    const QString pdf = dir.filePath(u"not-reached.pdf"_s);
    QString error;
    ASSERT_TRUE(SaveDatasheetPdf(*viewer, app, pdf, &error)) << error.toStdString();
    const QString text = fs::test::pdfText(pdf, 1);
    EXPECT_TRUE(text.contains(u"nicht erreicht"_s)) << text.toStdString();
    // The requested point and its units print; no row prints a zero with its unit.
    EXPECT_TRUE(text.contains(u"Soll - Betriebspunkt:"_s)) << text.toStdString();
    EXPECT_TRUE(valueWithUnit(text, u"20000"_s, u"m³/h"_s)) << text.toStdString();
    for (const char* unit : { "m³/h", "Pa", "%", "kW", "A", "U/min", "dB(A)", "V", "m/s", "Ws/m³" })
        EXPECT_FALSE(QRegularExpression(u"(^|\\s)0\\s+"_s + QRegularExpression::escape(QString::fromUtf8(unit)))
                         .match(text)
                         .hasMatch())
            << unit << "\n" << text.toStdString();
    // The units of the operating-point table print nowhere on their own: "Pa" and "m³/h" only
    // beside the requested point's values, the others not at all on the data page (but in the
    // titles of the nominal data, in brackets; "%" there beside ΔI).
    for (const char* unit : { "kW", "U/min", "m/s", "Ws/m³" })
        EXPECT_FALSE(QRegularExpression(u"(^|\\s)"_s + QRegularExpression::escape(QString::fromUtf8(unit)) + u"(\\s|$)"_s)
                         .match(text)
                         .hasMatch())
            << unit << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression(u"(^|\\s)Pa(\\s|$)"_s)), 1) << text.toStdString();
}

TEST_F(DatasheetFixture, AddressOfTheSettingsFilePrintsWithoutControlCharacters)
{
    // Company details as a settings file may hold them: control characters (boxes on the page;
    // DEL and U+009B among them), a tab, and a lone CR inside a line, which the footer would take
    // for a line break.
    fs::test::writeFile(dir.filePath(QString::fromLatin1(kSettingsFileName)),
                        "[Address]\nCompany=Firma\x01 GmbH\x0B\nStreet=Ring\x0Bstra\xC3\x9F" "e\nHouse=4a\n"
                        "Country=D\nPostCode=70565\nCity=Stutt\x02gart\rMi\x7Ftte\xC2\x9B\nPhone=0711\t1234\n");
    TAppSettings read;
    ASSERT_EQ(ReadSettingsFile(dir.path(), read), TSettingsRead::Read);
    app.Settings.Address = read.Address;
    TFanListItem* fan = findFan(u"RKE 250"_s, false);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    ASSERT_NE(viewer->SelVar(), nullptr);

    // The footer of every page: the address on one line, the phone on the next (the memo's text
    // as laid out, its CR made a break).
    const QString line1 = u"Firma GmbH • Ringstraße 4a • D - 70565 Stuttgart Mitte"_s;
    const QString line2 = u"Tel: 0711 1234"_s;
    const auto sheet = MakeDatasheet(*viewer, app);
    ASSERT_NE(sheet, nullptr);
    int footers = 0;
    for (const auto& s : sheet->Layout().sheets)
        for (const auto& o : s.footer.objects)
            if (o.name == u"Memo_Address"_s) {
                ++footers;
                EXPECT_EQ(o.text, line1 + u"<br> "_s + line2) << o.text.toStdString();
            }
    EXPECT_EQ(footers, int(sheet->Layout().sheets.size()));

    const QString pdf = dir.filePath(u"address.pdf"_s);
    QString error;
    ASSERT_TRUE(SaveDatasheetPdf(*viewer, app, pdf, &error)) << error.toStdString();
    const int pages = fs::test::pdfPageCount(pdf);
    ASSERT_GT(pages, 0);
    // In the PDF's text the footer's first line shares its line with the version and the page
    // number; the phone stands at the start of the next.
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = fs::test::pdfText(pdf, page).split(u'\n');
        qsizetype at = 0;
        while (at < lines.size() && !lines[at].contains(line1))
            ++at;
        ASSERT_LT(at + 1, lines.size()) << page << "\n" << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[at + 1].trimmed().startsWith(line2)) << page << ": " << lines[at + 1].toStdString();
    }
}

TEST_F(DatasheetFixture, SoundRowsAtADutyNotReachedShowLevelsOnlyWhereThePointHasAResult)
{
    // 20,000 m³/h at 5,000 Pa, fixed: RKE 400-3EC finds no point at all, RKE 250-1EC reaches a
    // point of its own below the duty. The sound rows keep their captions; without a result they
    // print no level (no levels derived from a zero point), with one the levels at that point.
    struct Case {
        const char* prefix;
        bool result;
    };
    const Case cases[] = { { "RKE 400", false }, { "RKE 250", true } };
    for (const Case& c : cases) {
        TFanListItem* fan = findFan(QString::fromLatin1(c.prefix), false);
        ASSERT_NE(fan, nullptr) << c.prefix;
        Reference ref(*fan);
        ref.duty(20000, 5000);
        ASSERT_EQ(IsOperatingPointResult(ref.k->rMainOP().Vol, ref.k->rMainOP().dp), c.result) << c.prefix;
        viewer->EditAirflow()->setText(u"20000"_s);
        viewer->EditPressure()->setText(u"5000"_s);
        viewer->ResetOPEntry();
        viewer->SetSelFan(fan);
        ASSERT_NE(viewer->SelVar(), nullptr) << c.prefix;
        ASSERT_TRUE(viewer->Arretiert()) << c.prefix;
        ASSERT_NE(viewer->OPResult(), popReached) << c.prefix;

        const auto sheet = MakeDatasheet(*viewer, app);
        ASSERT_NE(sheet, nullptr) << c.prefix;
        const fs::report::Layout layout = sheet->Layout();
        // The printed rows of the sound table below its header row: caption and the nine cells.
        std::vector<QStringList> rows;
        for (const auto& s : layout.sheets)
            for (const auto& b : s.bands) {
                QStringList row;
                for (const auto& o : b.objects)
                    if (o.name.startsWith(u"OCT_"_s))
                        row << o.text;
                if (row.size() == 1 + kOctaveCells && row.front() != u"Frequenz"_s)
                    rows.push_back(row);
            }
        const auto expected = BuildOctaveRows(ref.k->SoundData(), ref.k->MainOP(), true, u"LwA"_s, u"dB(A)"_s);
        ASSERT_EQ(rows.size(), expected.size()) << c.prefix;
        ASSERT_FALSE(rows.empty()) << c.prefix;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].front(), expected[i].Caption.toHtmlEscaped()) << c.prefix;
            int numbers = 0;
            for (int cell = 1; cell <= kOctaveCells; ++cell) {
                const QString& text = rows[i][cell];
                bool number = false;
                text.toInt(&number);
                numbers += number ? 1 : 0;
                if (c.result)
                    EXPECT_EQ(text, expected[i].Cells[std::size_t(cell - 1)]) << c.prefix << " row " << i;
                else // no level, the total as its bands: the same sign in every cell
                    EXPECT_EQ(text, u"-"_s) << c.prefix << " row " << i << " cell " << cell;
            }
            EXPECT_EQ(numbers > 0, c.result) << c.prefix << " row " << i;
        }
    }
}

TEST_F(DatasheetFixture, ArticleListNamesAFanArticleWithoutTextKeyAsItsVariant)
{
    // The sample's second RKE 250-1EC variant and its fan article carry the text key "noid".
    TFanListItem* fan = findFan(u"RKE 250"_s, false);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    viewer->SelectVariantRow(1);
    const TVariante* v = viewer->SelVar();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->LangID.isEmpty());
    ASSERT_TRUE(v->fFans && v->SelFan());
    const auto sheet = MakeDatasheet(*viewer, app);
    ASSERT_NE(sheet, nullptr);
    const fs::report::Layout layout = sheet->Layout();
    QStringList names;
    for (const auto& s : layout.sheets)
        for (const auto& b : s.bands)
            for (const auto& o : b.objects)
                if (o.name == u"MEMOARTNAME"_s)
                    names << o.text;
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.front(), v->Bezeichnung.toHtmlEscaped());
    EXPECT_FALSE(names.join(u' ').contains(u"noid"_s, Qt::CaseInsensitive)) << names.join(u" | "_s).toStdString();
}

TEST_F(DatasheetFixture, PrintTellsTheUserWhenTheWiringDiagramAskedForIsMissing)
{
    // No wiring diagram anywhere: an empty local folder and no download server.
    const QString emptyFolder = dir.filePath(u"WD"_s);
    ASSERT_TRUE(QDir().mkpath(emptyFolder));
    app.WiringFolder = emptyFolder + u'/';
    ASSERT_TRUE(app.DownloadURL.isEmpty());
    TFanListItem* fan = findFan(u"RKE 250"_s, false);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    ASSERT_NE(viewer->SelVar(), nullptr);
    app.ProjectData.PrintSB = false;
    app.ProjectData.PrintDrawing = false;

    QStringList notes;
    TDatasheetSources sources;
    sources.ShowNote = [&notes](const QString& note) { notes << note; };
    bool previewShown = false;
    const auto printWithWiring = [&](bool wiring) {
        previewShown = false;
        QTimer::singleShot(0, [&, wiring] {
            auto* d = qobject_cast<TFormPrintOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->ChBoxSchaltbild()->setChecked(wiring);
            QTimer::singleShot(0, [&] {
                auto* p = qobject_cast<fs::report::ReportPreview*>(QApplication::activeModalWidget());
                ASSERT_NE(p, nullptr);
                previewShown = true;
                p->accept();
            });
            d->ButtonOK()->click();
        });
        PrintDatasheet(*viewer, app, nullptr, sources);
    };
    // Not asked for: nothing to say.
    printWithWiring(false);
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(notes.isEmpty());
    // Asked for and missing: the user is told before the preview opens, naming type and page.
    printWithWiring(true);
    EXPECT_TRUE(previewShown);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().contains(viewer->SelVar()->Bezeichnung)) << notes.front().toStdString();
    EXPECT_TRUE(notes.front().contains(u"„Schaltbild“"_s)) << notes.front().toStdString();
}
