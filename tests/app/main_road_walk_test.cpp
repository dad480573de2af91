// The user's main road through the whole program, one step after the other as a table: start-up
// on a freshly laid-out sample folder, category tile, series, fan and variant clicked with the
// mouse, duty, chart, sound list, accessories, downloads from the loopback server, data sheet as
// PDF, settings changed, a second series walked with the mouse, and the program closed and
// started again with its settings kept. Every screen's values are checked
// against a fan component of the test's own that computes the same duty. A second run puts the
// import of a real Access file in front, opened the way the program opens its catalogue.

#include "AppData.h"
#include "CategoryTiles.h"
#include "DatasheetPrint.h"
#include "FanCatalogueView.h"
#include "FanSelectionPanel.h"
#include "FormMain.h"
#include "FormSettings.h"
#include "FormViewer.h"
#include "ViewerAccessories.h"
#include "DownloadAndAccessoryPages.h"
#include "ViewerTenderPage.h"
#include "PIPreview.h"
#include "chart/ViewerChartWidget.h"

#include "base/WKADOCom.h"
#include "base/WKFileAccess.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FloatText.h"
#include "samplegen/SampleConfig.h"
#include "samplegen/SampleGen.h"

#include "support/LoopbackHttpServer.h"
#include "support/PdfTools.h"

#include "app/MainWindowStubs.h"
#include "app/SampleFans.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <functional>
#include <mutex>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

using apptest::SilentDialogs;
using apptest::Writable;

void click(QWidget* w, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0)
        at = w->rect().center();
    const QPointF p(at);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

/// Clicks the row of item in tree with the left mouse button, as a user does.
void clickRow(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    QApplication::processEvents();
}

/// The series row of the type tree with this category code; nullptr when it is not listed.
QTreeWidgetItem* seriesRow(QTreeWidget* types, const QString& code)
{
    for (QTreeWidgetItemIterator it(types); *it; ++it)
        if (const TCatListItem* c = TFanSelectionPanel::CategoryOf(*it); c && (*it)->parent() && CategoryCode(*c) == code)
            return *it;
    return nullptr;
}

/// The fan row of the fan tree with this text; nullptr when it is not listed.
QTreeWidgetItem* fanRow(QTreeWidget* fans, const QString& text)
{
    for (QTreeWidgetItemIterator it(fans); *it; ++it)
        if (TFanSelectionPanel::FanOf(*it) && (*it)->text(0) == text)
            return *it;
    return nullptr;
}

QStringList fanTexts(QTreeWidget* fans)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(fans); *it; ++it)
        if (TFanSelectionPanel::FanOf(*it))
            out << (*it)->text(0);
    return out;
}

/// Replaces the edit's text key by key, as typing does.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

/// Processes events until done() holds or ms have passed.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString val(double x) { return fs::floatToStr(x) + u' '; }

/// A fan component of the test's own on the same catalogue, configured as the program configures
/// its viewer's, with the values it computes for a duty.
struct Reference : apptest::ReferenceComponent {
    Reference(const QString& folder, const TFanListItem& fan, int variant, double density, int noise)
        : ReferenceComponent(apptest::catalogueIn(folder), fan, density, noise, variant)
    {
    }
};

/// Everything the steps share.
struct Walk {
    QTemporaryDir dir;
    QString folder;
    SilentDialogs dialogs;
    Writable access;
    LoopbackHttpServer server;
    std::mutex servedMutex;
    std::set<QString> served; ///< server paths fetched, without the leading "/"
    std::unique_ptr<TFormMain> w;
    TFanListItem* fan = nullptr;
    int variantRow = 0;
    double vol = 0, dp = 0;
    std::unique_ptr<Reference> ref;

    TFormViewer& viewer() const { return *w->FanViewer(); }

    std::unique_ptr<TFormMain> start()
    {
        const TFormMainOptions options = apptest::windowOptions(folder, access, dialogs);
        auto m = std::make_unique<TFormMain>(options);
        m->resize(1600, 900);
        m->FormCreate();
        m->show();
        QApplication::processEvents();
        return m;
    }

    /// The operating-point rows against the reference's main point.
    void expectOPLabels(const char* when) const
    {
        const TOperatingPoint& r = ref->k->rMainOP();
        const struct {
            const char* suffix;
            QString value;
        } rows[] = {
            { "V", val(r.Vol) },       { "dps", val(r.dp) },      { "dpd", val(r.dp_dyn) },
            { "n", val(r.N) },         { "seta", val(r.eta_stat) }, { "teta", val(r.eta_tot) },
            { "P", r.P > 0 ? val(r.P) : QString() }, { "LW", val(r.Lw) },
        };
        for (const auto& row : rows)
            EXPECT_EQ(viewer().OPLabel(QString::fromLatin1(row.suffix)).Value, row.value) << when << " " << row.suffix;
        EXPECT_EQ(viewer().OPResult(), ref->result) << when;
    }
};

struct Step {
    const char* name;
    std::function<void(Walk&)> run;
};

/// Opens a real Access file (Jet 4, database password) through the program's catalogue connection:
/// the file in a "Source" folder, the Jet provider, read-only, with its password; the rows come
/// back through the engine in the Access dialect.
void importAccessCatalogue(Walk& s)
{
    const QString fixture = QString::fromUtf8(FS_FIXTURES_DIR) + u"/access/jet4-with-password.mdb"_s;
    ASSERT_TRUE(QFileInfo::exists(fixture)) << fixture.toStdString();
    QStandardPaths::setTestModeEnabled(true); // the SQLite copy goes to the test cache folder
    const QString source = s.dir.path() + u"/Import/Source/"_s;
    ASSERT_TRUE(QDir().mkpath(source));
    ASSERT_TRUE(QFile::copy(fixture, source + u"KFX.mdb"_s));
    TWKADOCom com;
    com.setProvider(u"Microsoft.JET.OLEDB.4.0"_s);
    com.setSource(source);
    com.setCatalog(u"KFX.mdb"_s);
    com.setPassword(u"password"_s);
    com.setMode(dbmRead);
    ASSERT_TRUE(com.StartConn());
    TWKADOQuery* q = com.NewQuery();
    q->setSql(u"SELECT ID, Data FROM Table1 WHERE Data <> \"two\" ORDER BY ID DESC"_s);
    q->Open();
    QStringList rows;
    for (q->first(); !q->eof(); q->next())
        rows << q->AsString(u"ID"_s, QString()) + u' ' + q->AsString(u"Data"_s, QString());
    com.StopConn(dcsNew);
    // The published content of the file: 1 One, 2 Two, 3 Three.
    EXPECT_EQ(rows, (QStringList{ u"3 Three"_s, u"1 One"_s }));

    // A wrong password is refused with the file named, and nothing is read.
    TWKADOCom wrong;
    wrong.setProvider(u"Microsoft.JET.OLEDB.4.0"_s);
    wrong.setSource(source);
    wrong.setCatalog(u"KFX.mdb"_s);
    wrong.setPassword(u"not-it"_s);
    wrong.setMode(dbmRead);
    EXPECT_FALSE(wrong.StartConn());
    QStandardPaths::setTestModeEnabled(false);
}

void startUp(Walk& s)
{
    // The download server serves the sample's "Server" tree; the program finds it in DBConn.cfg.
    const QString tree = s.folder + u"Server/"_s;
    for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString rel = file.mid(tree.size());
        s.server.on("/" + rel.toStdString(), [&s, file, rel](const LoopbackHttpServer::Send& send) {
            QFile f(file);
            const QByteArray body = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            {
                const std::lock_guard lock(s.servedMutex);
                s.served.insert(rel);
            }
            LoopbackHttpServer::sendResponse(send, 200, body.toStdString());
        });
    }
    ASSERT_TRUE(s.server.start());
    {
        QSettings cfg(s.folder + QString::fromUtf8(fs::samplegen::config::kFileName), QSettings::IniFormat);
        cfg.setValue(u"Connection/DownloadURL"_s, QString::fromStdString(s.server.url("/")));
    }
    s.w = s.start();
    ASSERT_EQ(s.w->StartUpOutcome().End, TStartUpEnd::Completed) << s.w->StartUpOutcome().Error.toStdString();
    EXPECT_TRUE(s.dialogs.messages.isEmpty()) << s.dialogs.messages.join(u'\n').toStdString();
    EXPECT_EQ(s.w->AppData().DownloadURL, QString::fromStdString(s.server.url("/")));
    EXPECT_EQ(s.w->CurrentPage(), s.w->SelectionPage());
    ASSERT_TRUE(s.w->HasViewer());
    // The sample's settings: 1.2 kg/m³, A-weighted sound, last duty 3000 m³/h at 400 Pa.
    EXPECT_DOUBLE_EQ(s.w->AppData().Settings.AirDensity, 1.2);
    EXPECT_EQ(s.w->AppData().SoundUnitText, u"dB(A)"_s);
    EXPECT_EQ(s.viewer().EditAirflow()->text(), u"3000"_s);
}

void categoryTile(Walk& s)
{
    TCategoryTilesPage* tiles = s.w->CategoryTiles();
    int n = 0;
    for (int i = 1; i <= tiles->VisibleTileCount() && n == 0; ++i)
        if (tiles->TileCode(i) == u"1.1.1"_s)
            n = i;
    ASSERT_GT(n, 0) << "no tile of the EC centrifugal series";
    auto* info = tiles->findChild<QLabel*>(u"CatInfo_%1"_s.arg(n));
    ASSERT_TRUE(info);
    click(info);
    EXPECT_EQ(s.w->CurrentPage(), s.w->FanViewerPage());
}

void series(Walk& s)
{
    TFanSelectionPanel* panel = s.w->FanSelection();
    QTreeWidget* types = panel->TypeTree();
    const TCatListItem* series = TFanSelectionPanel::CategoryOf(types->currentItem());
    ASSERT_TRUE(series);
    EXPECT_EQ(CategoryCode(*series), u"1.1.1"_s);
    const QStringList rke{ u"RKE 250-1EC"_s, u"RKE 400-3EC"_s, u"RKE 310-3EC"_s };
    EXPECT_EQ(fanTexts(panel->FanTree()), rke);
    // Another series clicked lists its fans; clicked back, the first series' fans return.
    QTreeWidgetItem* walls = seriesRow(types, u"9.1.2"_s);
    ASSERT_TRUE(walls) << "the EC fan walls are not in the type tree";
    clickRow(types, walls);
    EXPECT_EQ(fanTexts(panel->FanTree()), QStringList{ u"FWE 450-3EC"_s });
    QTreeWidgetItem* centrifugal = seriesRow(types, u"1.1.1"_s);
    ASSERT_TRUE(centrifugal);
    clickRow(types, centrifugal);
    EXPECT_EQ(fanTexts(panel->FanTree()), rke);
}

void fan(Walk& s)
{
    QTreeWidget* tree = s.w->FanSelection()->FanTree();
    QTreeWidgetItem* item = fanRow(tree, u"RKE 400-3EC"_s);
    ASSERT_TRUE(item);
    clickRow(tree, item);
    s.fan = TFanSelectionPanel::FanOf(item);
    ASSERT_EQ(s.viewer().SelFan(), s.fan);
    ASSERT_TRUE(s.viewer().Kesvan().DataLoaded());
    EXPECT_EQ(s.viewer().Kesvan().vTyp(), s.fan->FvTyp);
    EXPECT_EQ(s.w->FanSelection()->TypeTextEdit()->text().isEmpty(), false);
}

void variant(Walk& s)
{
    TWKListView* list = s.viewer().VariantList();
    Reference all(s.folder, *s.fan, 0, 1.2, 1);
    ASSERT_TRUE(all.k->fVarianten);
    ASSERT_EQ(list->ItemCount(), all.k->fVarianten->Count());
    for (int i = 0; i < list->ItemCount(); ++i)
        EXPECT_EQ(list->Item(i)->text(0), all.k->fVarianten->GetItem(i)->KdArtNr) << i;
    // The last variant, clicked.
    s.variantRow = list->ItemCount() - 1;
    clickRow(list, list->Item(s.variantRow));
    ASSERT_TRUE(s.viewer().SelVar());
    EXPECT_EQ(s.viewer().SelVar()->KdArtNr, all.k->fVarianten->GetItem(s.variantRow)->KdArtNr);
}

/// A second series walked with the mouse: the EC fan walls' series, its fan and its first
/// variant, with the duty entered before; the values are those of a component of the test's own.
void secondSeries(Walk& s)
{
    TFanSelectionPanel* panel = s.w->FanSelection();
    QTreeWidgetItem* walls = seriesRow(panel->TypeTree(), u"9.1.2"_s);
    ASSERT_TRUE(walls);
    clickRow(panel->TypeTree(), walls);
    QTreeWidgetItem* item = fanRow(panel->FanTree(), u"FWE 450-3EC"_s);
    ASSERT_TRUE(item);
    clickRow(panel->FanTree(), item);
    TFanListItem* wall = TFanSelectionPanel::FanOf(item);
    ASSERT_EQ(s.viewer().SelFan(), wall);
    TWKListView* list = s.viewer().VariantList();
    ASSERT_GT(list->ItemCount(), 0);
    clickRow(list, list->Item(0));
    ASSERT_TRUE(s.viewer().SelVar());
    Reference ref(s.folder, *wall, 0, s.w->AppData().Settings.AirDensity, s.w->AppData().Settings.NoiseUnitSystem);
    ASSERT_TRUE(ref.k->fVarianten);
    EXPECT_EQ(s.viewer().SelVar()->KdArtNr, ref.k->fVarianten->GetItem(0)->KdArtNr);
    ref.duty(s.vol, s.dp);
    EXPECT_EQ(s.viewer().OPLabel(u"V"_s).Value, val(ref.k->rMainOP().Vol));
    EXPECT_EQ(s.viewer().OPLabel(u"n"_s).Value, val(ref.k->rMainOP().N));
    EXPECT_EQ(s.viewer().OPResult(), ref.result);
}

void dutyEntry(Walk& s)
{
    s.ref = std::make_unique<Reference>(s.folder, *s.fan, s.variantRow, 1.2, 1);
    std::tie(s.vol, s.dp) = s.ref->middleDuty();
    ASSERT_GT(s.vol, 0);
    s.ref->duty(s.vol, s.dp);
    type(s.viewer().EditAirflow(), fs::floatToStr(s.vol));
    type(s.viewer().EditPressure(), fs::floatToStr(s.dp));
    EXPECT_EQ(s.viewer().EditAirflow()->text(), fs::floatToStr(s.vol));
    // The point is computed once typing has paused (600 ms).
    ASSERT_TRUE(waitFor([&] { return s.viewer().Arretiert() && !s.viewer().OPTimer().Active(); }));
    EXPECT_NEAR(s.viewer().OPVol(), s.vol, 1e-9);
    EXPECT_NEAR(s.viewer().OPdp(), s.dp, 1e-9);
    EXPECT_EQ(s.ref->result, popReached);
    s.expectOPLabels("duty");
}

void chartStep(Walk& s)
{
    auto* chart = dynamic_cast<TViewerChartWidget*>(&s.viewer().Chart());
    ASSERT_TRUE(chart);
    const chart::TChartModel& m = chart->Model();
    EXPECT_GT(m.CountRole(chart::TSeriesRole::Curve), 0);
    // The operating point's mark sits at the component's point; the curve through it passes it.
    ASSERT_FALSE(m.Marks.empty());
    const TOperatingPoint& op = s.ref->k->MainOP();
    EXPECT_NEAR(m.Marks.front().X, op.Vol, op.Vol * 1e-6);
    EXPECT_NEAR(m.Marks.front().Y, op.dp, std::max(op.dp * 1e-6, 1e-6));
    EXPECT_FALSE(m.OpCurve().Points.empty());
    EXPECT_FALSE(m.SysParabola().Points.empty());
    EXPECT_GE(m.Bottom.Max, op.Vol);
    EXPECT_GE(m.Left.Max, op.dp);
    // Drawn: the picture holds the operating point's colour somewhere.
    s.viewer().ShowPage(0);
    QApplication::processEvents();
    const QImage img = chart->grab().toImage();
    ASSERT_FALSE(img.isNull());
    bool magenta = false;
    for (int y = 0; y < img.height() && !magenta; ++y)
        for (int x = 0; x < img.width() && !magenta; ++x)
            magenta = QColor(img.pixel(x, y)) == chart::kOperatingPointColor;
    EXPECT_TRUE(magenta) << "no operating-point mark drawn";
}

void soundLists(Walk& s)
{
    const TOperatingPoint& op = s.ref->k->MainOP();
    const TOctaves* spectra[] = { &op.OctavesIN, &op.OctavesOUT, &op.OctavesCAS };
    TWKListView* list = s.viewer().OctaveList();
    ASSERT_GT(list->ItemCount(), 0);
    int checked = 0;
    for (int i = 0; i < list->ItemCount(); ++i) {
        const QTreeWidgetItem* item = list->Item(i);
        const TOctaves* o = nullptr;
        for (const TOctaves* c : spectra)
            if (!c->Typ.isEmpty() && item->text(0) == u"LwA"_s + c->Typ + u" [dB(A)]"_s)
                o = c;
        ASSERT_TRUE(o) << item->text(0).toStdString();
        // Total truncated, bands rounded (halves to even), "-" for a missing band.
        const double total = std::trunc(o->Total);
        EXPECT_EQ(item->text(1), total == 0 ? QString() : QString::number(int(total))) << i;
        const double bands[] = { o->Oct63Hz, o->Oct125Hz, o->Oct250Hz, o->Oct500Hz,
                                 o->Oct1kHz, o->Oct2kHz,  o->Oct4kHz,  o->Oct8kHz };
        for (int b = 0; b < 8; ++b) {
            const bool missing = bands[b] < -900 || (b == 0 && bands[b] == 0);
            EXPECT_EQ(item->text(2 + b), missing ? u"-"_s : QString::number(int(std::nearbyint(bands[b])))) << i << "/" << b;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

void accessories(Walk& s)
{
    s.viewer().ShowPage(4);
    QApplication::processEvents();
    EXPECT_EQ(s.viewer().CurrentPage(), 4);
    TAccessoryPage* page = AccessoryPageOf(s.viewer());
    ASSERT_TRUE(page);
    // Top-level rows: the variant's fan articles, then its accessories, as the component loads them.
    const TVariante& v = *s.ref->k->fVarianten->GetItem(s.variantRow);
    QStringList expected;
    for (int i = 0; i < v.Fans().Count(); ++i)
        expected << v.Fans().GetItem(i)->ArtNo;
    for (int i = 0; i < v.Accessories().Count(); ++i)
        expected << v.Accessories().GetItem(i)->ArtNo;
    QStringList shown;
    for (const TAccessoryRow& r : page->Rows())
        if (r.Depth == 0)
            shown << r.Article->ArtNo;
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(expected.isEmpty());
}

void downloads(Walk& s)
{
    // The documentation page lists the fan type's documents; the drawing the viewer showed came
    // from the server into the local download folders, byte for byte.
    s.viewer().ShowPage(3);
    QApplication::processEvents();
    TDownloadPanelBox* box = DocumentationPanelBox(s.viewer());
    ASSERT_TRUE(box);
    // The pictures are fetched in the background; each page says so until its picture is in.
    const auto pageText = [&](QWidget* page, const QString& name) {
        auto* label = page->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(waitFor([&] {
        return !pageText(s.viewer().DrawingPage(), u"ImageDrawingProg"_s).contains(u"wird geladen"_s)
            && !pageText(s.viewer().WiringPage(), u"Image_SB"_s).contains(u"wird geladen"_s)
            && !pageText(s.viewer().MountingSchemePage(), u"Image_Aufbau"_s).contains(u"wird geladen"_s);
    }, 15000));
    std::set<QString> served;
    {
        const std::lock_guard lock(s.servedMutex);
        served = s.served;
    }
    ASSERT_FALSE(served.empty()) << "nothing was fetched from the server";
    for (const QString& rel : served) {
        QFile remote(s.folder + u"Server/"_s + rel);
        QFile local(s.w->AppData().DataFolder + u"Data/"_s + rel);
        ASSERT_TRUE(remote.open(QIODevice::ReadOnly)) << rel.toStdString();
        ASSERT_TRUE(local.open(QIODevice::ReadOnly)) << "not stored: " << rel.toStdString();
        EXPECT_EQ(local.readAll(), remote.readAll()) << rel.toStdString();
    }
    auto* drawing = s.viewer().DrawingPage()->findChild<QLabel*>(u"ImageDrawingProg"_s);
    ASSERT_TRUE(drawing);
    EXPECT_FALSE(drawing->pixmap().isNull()) << drawing->text().toStdString();
}

/// The tender text on the documentation page quotes the duty; saved as a Word document (no line
/// length set) it reads back with the same duty line.
void tenderText(Walk& s)
{
    auto* page = s.viewer().findChild<TViewerTenderPage*>();
    ASSERT_TRUE(page);
    // The first variant's text block quotes the duty (the last one's is a long plain text).
    s.viewer().SelectVariantRow(0);
    ASSERT_TRUE(s.viewer().SelVar());
    Reference first(s.folder, *s.fan, 0, 1.2, 1);
    first.duty(s.vol, s.dp);
    const TOperatingPoint& r = first.k->rMainOP();
    QString dutyLine;
    for (const QString& line : page->Preview().RichEditor().plainText().split(u"\r\n"_s))
        if (line.startsWith(u"Betriebspunkt: "_s))
            dutyLine = line;
    EXPECT_TRUE(dutyLine.startsWith(u"Betriebspunkt: "_s + fs::floatToStr(r.Vol) + u" m³/h bei "_s + fs::floatToStr(r.dp)
                                    + u" Pa"_s))
        << dutyLine.toStdString();

    s.w->AppData().Settings.TenderTextMaxLength = 0;
    const QString doc = s.dir.filePath(u"Ausschreibung.doc"_s);
    QString error;
    ASSERT_TRUE(page->SaveTo(TViewerTenderPage::skDoc, doc, &error)) << error.toStdString();
    QProcess p;
    // The system's interpreter, which has the Word reader of the setup script.
    p.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s, { u"-c"_s,
                              u"import sys, docx\n"
                              u"d = docx.Document(sys.argv[1])\n"
                              u"sys.stdout.buffer.write('\\n'.join(p.text for p in d.paragraphs).encode('utf-8'))\n"_s,
                              doc });
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n').contains(dutyLine)) << dutyLine.toStdString();

    // Back to the walk's variant.
    s.viewer().SelectVariantRow(s.variantRow);
    ASSERT_TRUE(s.viewer().SelVar());
    EXPECT_EQ(s.viewer().SelVar()->KdArtNr, s.ref->k->fVarianten->GetItem(s.variantRow)->KdArtNr);
}

void datasheet(Walk& s)
{
    const QString pdf = s.dir.filePath(u"Datenblatt.pdf"_s);
    auto* chart = dynamic_cast<TViewerChartWidget*>(&s.viewer().Chart());
    ASSERT_TRUE(chart);
    TDatasheetSources sources;
    sources.Chart = chart->Drawer();
    QString error;
    ASSERT_TRUE(SaveDatasheetPdf(s.viewer(), s.w->AppData(), pdf, &error, sources)) << error.toStdString();
    const QString text = fs::test::pdfText(pdf);
    const TOperatingPoint& r = s.ref->k->rMainOP();
    const TVariante& v = *s.ref->k->fVarianten->GetItem(s.variantRow);
    EXPECT_TRUE(text.contains(v.KdArtNr)) << v.KdArtNr.toStdString();
    EXPECT_TRUE(text.contains(u"Datenblatt"_s));
    // The duty's values, each followed by blanks and its unit, as the component computes them.
    const struct {
        QString value, unit;
    } values[] = {
        { fs::floatToStr(r.Vol), u"m³/h"_s },  { fs::floatToStr(r.dp), u"Pa"_s },
        { fs::floatToStr(r.N), u"U/min"_s },   { fs::floatToStr(r.eta_stat), u"%"_s },
        { fs::floatToStr(r.P), u"kW"_s },      { fs::floatToStr(r.Lw), u"dB(A)"_s },
    };
    for (const auto& x : values) {
        const QRegularExpression re(u"(^|\\s)"_s + QRegularExpression::escape(x.value) + u"\\s+"_s
                                    + QRegularExpression::escape(x.unit));
        EXPECT_TRUE(re.match(text).hasMatch()) << x.value.toStdString() << " " << x.unit.toStdString();
    }
    EXPECT_TRUE(text.contains(u"ρ: "_s + fs::floatToStr(1.2) + u" kg/m³"_s));
}

void settingsChanged(Walk& s)
{
    // The settings dialog: unweighted sound, 1.3 kg/m³, OK.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        seen = true;
        click(dlg->GB_Units);
        dlg->CB_SoundType->setCurrentIndex(0);
        type(dlg->EditDensity, fs::floatToStr(1.3));
        click(dlg->GB_OK);
    });
    s.w->SettingsAction()->trigger();
    ASSERT_TRUE(seen) << "the settings dialog did not open";
    EXPECT_DOUBLE_EQ(s.w->AppData().Settings.AirDensity, 1.3);
    EXPECT_EQ(s.w->AppData().Settings.NoiseUnitSystem, 0);
    EXPECT_EQ(s.w->AppData().SoundUnitText, u"dB"_s);
    EXPECT_DOUBLE_EQ(s.viewer().Kesvan().Density(), 1.3);
    EXPECT_EQ(s.viewer().DensityText(), u"ρ: "_s + fs::floatToStr(1.3) + u" kg/m³"_s);
    const double before = s.ref->k->rMainOP().P;
    s.ref = std::make_unique<Reference>(s.folder, *s.fan, s.variantRow, 1.3, 0);
    s.ref->duty(s.vol, s.dp);
    EXPECT_NE(s.ref->k->rMainOP().P, before); // the denser air shows at all
    s.expectOPLabels("denser air");
    EXPECT_EQ(s.viewer().OPLabel(u"LW"_s).Unit, u" dB"_s);
    ASSERT_GT(s.viewer().OctaveList()->ItemCount(), 0);
    EXPECT_TRUE(s.viewer().OctaveList()->Item(0)->text(0).endsWith(u" [dB]"_s));
}

void closeAndRestart(Walk& s)
{
    s.w->close();
    s.w.reset();
    s.w = s.start();
    ASSERT_EQ(s.w->StartUpOutcome().End, TStartUpEnd::Completed) << s.w->StartUpOutcome().Error.toStdString();
    const TAppData& a = s.w->AppData();
    EXPECT_DOUBLE_EQ(a.Settings.AirDensity, 1.3);
    EXPECT_EQ(a.Settings.NoiseUnitSystem, 0);
    EXPECT_EQ(a.SoundUnitText, u"dB"_s);
    EXPECT_EQ(s.viewer().EditAirflow()->text(), fs::floatToStr(s.vol));
    EXPECT_EQ(s.viewer().EditPressure()->text(), fs::floatToStr(s.dp));
    EXPECT_DOUBLE_EQ(s.viewer().Kesvan().Density(), 1.3);
    // The same fan and variant again show the denser air's values at once.
    categoryTile(s);
    fan(s);
    s.viewer().SelectVariantRow(s.variantRow);
    ASSERT_TRUE(waitFor([&] { return s.viewer().Arretiert(); }));
    s.expectOPLabels("after restart");
    s.w->close();
}

const std::vector<Step>& mainRoad()
{
    static const std::vector<Step> steps = {
        { "start-up", startUp },
        { "category tile", categoryTile },
        { "series", series },
        { "fan", fan },
        { "variant", variant },
        { "duty entry", dutyEntry },
        { "chart", chartStep },
        { "sound lists", soundLists },
        { "accessories", accessories },
        { "downloads", downloads },
        { "tender text", tenderText },
        { "data sheet", datasheet },
        { "settings", settingsChanged },
        { "second series", secondSeries },
        { "close and start again", closeAndRestart },
    };
    return steps;
}

void runWalk(Walk& s, const std::vector<Step>& steps)
{
    ASSERT_TRUE(s.dir.isValid());
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({ s.dir.path(), 0, 1 }, &error)) << error.toStdString();
    s.folder = s.dir.path() + u'/';
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(s);
        if (::testing::Test::HasFatalFailure())
            return; // the next steps build on this one
    }
}

} // namespace

TEST(MainRoadWalk, SampleCatalogue)
{
    Walk s;
    runWalk(s, mainRoad());
}

TEST(MainRoadWalk, AccessImportThenSample)
{
    Walk s;
    std::vector<Step> steps{ { "Access import", importAccessCatalogue } };
    steps.insert(steps.end(), mainRoad().begin(), mainRoad().end());
    runWalk(s, steps);
}
