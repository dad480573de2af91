// The viewer's tender page on the small sample data set, offscreen: selecting a fan fills the
// preview with the variant's tender text, its values and its pictures; ordering an accessory and
// rebuilding adds the accessory's text.

#include "FormMain.h"
#include "FormViewer.h"
#include "PIPreview.h"
#include "ViewerTenderPage.h"
#include "app/MainWindowFans.h"
#include "app/MainWindowStubs.h"
#include "base/WKADOCom.h"
#include "base/WKADOQuery.h"
#include "base/WKFileAccess.h"
#include "base/WKLanguage.h"
#include "curves/OperatingPoint.h"
#include "fancomp/Accessories.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FloatText.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "samplegen/SampleGen.h"
#include "support/PdfTools.h"
#include "support/SmallTmpfs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

using apptest::SilentDialogs;
using WritableAccess = apptest::Writable;

class ViewerTenderPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(fs::samplegen::generateSampleData({ dir.path(), 0, 1 }, &error)) << error.toStdString();
        options = apptest::windowOptions(dir.path() + u'/', access, dialogs);
        w = std::make_unique<TFormMain>(options);
        w->FormCreate();
        ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed) << w->StartUpOutcome().Error.toStdString();
    }
    void TearDown() override
    {
        if (w)
            w->close();
    }

    /// Closes the window, runs a statement on a text database of the sample and starts anew.
    void restartAfter(const QString& catalog, const QString& sql)
    {
        const QString folder = w->AppData().DataFolder;
        TWKADOCom com;
        com.setProvider(w->AppData().DBProvider);
        com.setSource(folder);
        com.setCatalog(catalog);
        com.setPassword(w->AppData().CatalogPassword);
        com.setMode(dbmReadWrite);
        w->close();
        w.reset();
        ASSERT_TRUE(com.StartConn()) << folder.toStdString();
        TWKADOQuery* q = com.NewQuery();
        q->setSql(sql);
        q->execSql();
        com.StopConn(dcsNew);
        w = std::make_unique<TFormMain>(options);
        w->FormCreate();
        ASSERT_EQ(w->StartUpOutcome().End, TStartUpEnd::Completed) << w->StartUpOutcome().Error.toStdString();
    }

    /// Selects the first fan whose type begins with prefix; false when there is none.
    bool select(const QString& prefix)
    {
        QTreeWidgetItem* item = apptest::firstFanItem(*w, prefix);
        if (!item)
            return false;
        w->FanTree()->setCurrentItem(item);
        return true;
    }

    QTemporaryDir dir;
    SilentDialogs dialogs;
    WritableAccess access;
    TFormMainOptions options;
    std::unique_ptr<TFormMain> w;
};

TEST_F(ViewerTenderPage, SelectedFanShowsItsTenderTextWithValuesAndPictures)
{
    QString error;
    const TAppData& a = w->AppData();
    ASSERT_TRUE(select(u"RKE"_s));
    TFormViewer& viewer = *w->FanViewer();
    TVariante* var = viewer.SelVar();
    ASSERT_TRUE(var);
    auto* preview = viewer.TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    const QString text = preview->RichEditor().plainText();

    // Values of the variant and the user's company, every placeholder resolved.
    ASSERT_FALSE(var->fNenndaten.U.isEmpty());
    EXPECT_TRUE(text.contains(u"Spannung: "_s + var->fNenndaten.U + u" V"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Typ: "_s + var->Bezeichnung)) << text.toStdString();
    // The company line stands in a paragraph meant for print only ("$B$NZ_PRINT_1$E$"): the
    // program's text leaves the whole paragraph out.
    EXPECT_FALSE(text.contains(u"Hersteller:"_s)) << text.toStdString();
    for (const char16_t* marker : { u"$B_TD$", u"$B$ND_", u"$B_AD$", u"$B$NZ_" })
        EXPECT_FALSE(text.contains(QString::fromUtf16(marker))) << QString::fromUtf16(marker).toStdString();

    // The block's pictures are found in the picture folder, in the size the block gives them.
    ASSERT_GT(preview->Pics().Count(), 0);
    for (int i = 0; i < preview->Pics().Count(); ++i) {
        const TPic& pic = preview->Pics().getItem(i);
        const QString file = ResolvePreviewPicture(a.PicsFolder, PreviewPictureName(pic.Filename, u"de"_s));
        ASSERT_FALSE(file.isEmpty()) << pic.Filename.toStdString();
        EXPECT_EQ(QImage(file).size(), QSize(pic.FWidth, pic.FHeight)) << pic.Filename.toStdString();
    }

    // An accessory ordered afterwards: the rebuild adds its text with its article number.
    TAccessory* acc = nullptr;
    for (int i = 0; i < var->Accessories().Count() && !acc; ++i)
        if (TAccessory* x = var->Accessories().GetItem(i); !x->AText.isEmpty() && !x->KdArtNo.isEmpty())
            acc = x;
    ASSERT_TRUE(acc);
    for (int i = 0; i < var->Accessories().Count(); ++i)
        var->Accessories().GetItem(i)->SetAnzahl(0);
    viewer.RebuildTenderText();
    const QString without = preview->RichEditor().plainText();
    EXPECT_FALSE(without.contains(u"Art.-Nr. "_s + acc->KdArtNo));
    acc->SetAnzahl(1);
    viewer.RebuildTenderText();
    const QString with = preview->RichEditor().plainText();
    EXPECT_TRUE(with.startsWith(without)) << with.toStdString();
    EXPECT_TRUE(with.contains(u"Art.-Nr. "_s + acc->KdArtNo)) << with.toStdString();

    // Copied: the whole text goes to the clipboard.
    auto* page = viewer.findChild<TViewerTenderPage*>();
    ASSERT_TRUE(page);
    page->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), with);

    // Saved with the line length of the settings: plain lines of at most that many characters,
    // also for ".doc", under the name chosen with the kind's extension.
    const int length = a.Settings.TenderTextMaxLength;
    ASSERT_GT(length, 0);
    ASSERT_TRUE(page->CanSave());
    ASSERT_TRUE(page->SaveTo(TViewerTenderPage::skDoc, dir.filePath(u"tender"_s), &error)) << error.toStdString();
    QFile saved(dir.filePath(u"tender.doc"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList savedLines = QString::fromUtf8(saved.readAll()).remove(QChar(0xFEFF)).split(u"\r\n"_s);
    ASSERT_GT(savedLines.size(), 10);
    for (const QString& line : savedLines)
        EXPECT_LE(line.size(), length) << line.toStdString();
    EXPECT_TRUE(savedLines.contains(u"Spannung: "_s + var->fNenndaten.U + u" V"_s));

    // The accessory's own tender text, saved from its download panel: its text with its values,
    // and no file at all for an article without a text.
    ASSERT_TRUE(page->SaveAccessoryTo(*acc, TViewerTenderPage::skTxt, dir.filePath(u"acc"_s), &error))
        << error.toStdString();
    QFile accFile(dir.filePath(u"acc.txt"_s));
    ASSERT_TRUE(accFile.open(QIODevice::ReadOnly));
    const QString accText = QString::fromUtf8(accFile.readAll()).remove(QChar(0xFEFF)).replace(u"\r\n"_s, u" "_s);
    EXPECT_TRUE(accText.contains(acc->KdArtNo)) << accText.toStdString();
    EXPECT_FALSE(accText.contains(u"$B_AD$"_s)) << accText.toStdString();
    TAccessory bare;
    EXPECT_FALSE(page->SaveAccessoryTo(bare, TViewerTenderPage::skTxt, dir.filePath(u"bare"_s), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"bare.txt"_s)));
}

// Saving over an earlier tender text on a full disk keeps the earlier file whole and says why in
// German; the file is never emptied (the click then shows the message and opens nothing).
TEST_F(ViewerTenderPage, SavingOnAFullDiskKeepsTheEarlierFile)
{
    ASSERT_TRUE(select(u"RKE"_s));
    auto* page = w->FanViewer()->findChild<TViewerTenderPage*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->CanSave());
    const QString folder = dir.filePath(u"full"_s);
    testsupport::SmallTmpfs disk(folder, "size=64k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QByteArray earlier = "Ventilator RKE, Ausschreibungstext vom letzten Jahr\r\n";
    for (const char* name : { "tender.doc", "tender.txt" }) {
        QFile f(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(earlier), earlier.size());
    }
    disk.fillUp();
    for (const auto kind : { TViewerTenderPage::skDoc, TViewerTenderPage::skTxt }) {
        const QString file = folder + (kind == TViewerTenderPage::skDoc ? u"/tender.doc"_s : u"/tender.txt"_s);
        QString error;
        EXPECT_FALSE(page->SaveTo(kind, folder + u"/tender"_s, &error));
        EXPECT_TRUE(error.contains(u"Kein Speicherplatz mehr"_s)) << error.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), earlier);
    }
}

// Each fan selection brings its own text: the next fan's variant replaces the text of the one
// before, and a fan type without variants (the belt drive) leaves an empty page with nothing to
// copy or save, whichever page of the documentation is open.
TEST_F(ViewerTenderPage, EveryFanSelectionShowsItsOwnTextOrNone)
{
    TFormViewer& viewer = *w->FanViewer();
    auto* preview = viewer.TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    const auto button = [&](const QString& caption) -> QPushButton* {
        for (QPushButton* b : viewer.TenderTextPage()->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    };
    QPushButton* copy = button(u"Kopieren"_s);
    QPushButton* doc = button(u"Als DOC speichern"_s);
    QPushButton* txt = button(u"Als TXT speichern"_s);
    ASSERT_TRUE(copy && doc && txt);
    viewer.ShowPage(3);
    viewer.ShowTenderPage(0);

    struct Step {
        const char16_t* prefix;
        bool hasVariant;
    };
    const Step steps[] = { { u"RKA", true }, { u"RKR", false }, { u"RKE 250", true }, { u"RKA", true } };
    QString before;
    for (const Step& step : steps) {
        const QString prefix = QString::fromUtf16(step.prefix);
        SCOPED_TRACE(prefix.toStdString());
        ASSERT_TRUE(select(prefix));
        const QString text = preview->RichEditor().plainText();
        if (step.hasVariant) {
            ASSERT_TRUE(viewer.SelVar());
            EXPECT_TRUE(text.contains(u"Typ: "_s + viewer.SelVar()->Bezeichnung)) << text.toStdString();
            EXPECT_TRUE(doc->isEnabled());
            EXPECT_TRUE(txt->isEnabled());
            EXPECT_TRUE(copy->isEnabled());
        } else {
            EXPECT_EQ(viewer.SelVar(), nullptr);
            EXPECT_TRUE(text.trimmed().isEmpty()) << text.toStdString();
            EXPECT_FALSE(doc->isEnabled());
            EXPECT_FALSE(txt->isEnabled());
            EXPECT_FALSE(copy->isEnabled());
        }
        EXPECT_TRUE(before.isEmpty() || text != before) << "the text of the fan before stayed";
        before = text;
    }
}

TEST_F(ViewerTenderPage, ANewDutyRebuildsTheText)
{
    ASSERT_TRUE(select(u"RKE"_s));
    TFormViewer& viewer = *w->FanViewer();
    ASSERT_TRUE(viewer.SelVar());
    auto* preview = viewer.TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    const auto dutyLine = [&] {
        for (const QString& line : preview->RichEditor().plainText().split(u"\r\n"_s))
            if (line.startsWith(u"Betriebspunkt: "_s))
                return line;
        return QString();
    };
    // A duty of its own first, then another one entered: the text quotes the new airflow.
    for (const char16_t* airflow : { u"2000", u"1500" }) {
        viewer.EditAirflow()->setText(QString::fromUtf16(airflow));
        viewer.EditPressure()->setText(u"100"_s);
        viewer.CalcOP();
        viewer.SetOPPoint();
        ASSERT_TRUE(viewer.Arretiert());
        const QString line = dutyLine();
        EXPECT_TRUE(line.startsWith(u"Betriebspunkt: "_s + QString::fromUtf16(airflow) + u" "_s)) << line.toStdString();
    }
}

TEST_F(ViewerTenderPage, ADutyTheFanDoesNotReachReadsNotReached)
{
    // RKE 400-3EC, in the series of the first RKE.
    ASSERT_TRUE(select(u"RKE"_s));
    QTreeWidgetItem* rke400 = nullptr;
    for (QTreeWidgetItemIterator it(w->FanTree()); *it && !rke400; ++it)
        if (TFanListItem* fan = TFanSelectionPanel::FanOf(*it); fan && fan->FvTyp.startsWith(u"RKE 400"_s))
            rke400 = *it;
    ASSERT_TRUE(rke400);
    w->FanTree()->setCurrentItem(rke400);
    TFormViewer& viewer = *w->FanViewer();
    auto* preview = viewer.TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    viewer.EditAirflow()->setText(u"20000"_s);
    viewer.EditPressure()->setText(u"5000"_s);
    viewer.CalcOP();
    viewer.SetOPPoint();
    ASSERT_TRUE(viewer.Arretiert());
    ASSERT_DOUBLE_EQ(viewer.Kesvan().rMainOP().Vol, 0.0); // the component found no point
    const QString text = preview->RichEditor().plainText();
    const QStringList lines = text.split(u"\r\n"_s);
    // The requested duty, named once with the word; none of the point's other values.
    EXPECT_TRUE(lines.contains(u"Betriebspunkt: 20000 m³/h bei 5000 Pa nicht erreicht"_s)) << text.toStdString();
    EXPECT_EQ(text.count(u"nicht erreicht"_s), 1) << text.toStdString();
    for (const char16_t* gone :
        { u"Leistung ", u"Welle", u"Strom ", u"Drehzahl ", u"LwA (", u"Steuerspannung", u"Fördermitteltemperatur " })
        EXPECT_FALSE(text.contains(QString::fromUtf16(gone))) << QString::fromUtf16(gone).toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QRegularExpression(u"(^|\\s)0 (m³/h|Pa|KW|A|U/min|Lw)"_s))) << line.toStdString();
}

TEST_F(ViewerTenderPage, ValuesTheEngineDoesNotComputeForTheFanAreLeftOut)
{
    // 4,500 m³/h at 350 Pa on the first fan of an EC, an AC and an IEC series of the sample: the
    // engine computes the shaft power only for the IEC motor (and then no current), the
    // permissible medium temperature only for the EC fan. What it does not compute is no 0.
    const struct {
        const char* prefix;
        bool shaft, current, temperature;
    } cases[] = {
        { "RKE", false, true, true },
        { "RKA", false, true, false },
        { "RKN", true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        ASSERT_TRUE(select(QString::fromLatin1(c.prefix)));
        TFormViewer& viewer = *w->FanViewer();
        ASSERT_TRUE(viewer.SelVar());
        viewer.EditAirflow()->setText(u"4500"_s);
        viewer.EditPressure()->setText(u"350"_s);
        viewer.CalcOP();
        viewer.SetOPPoint();
        ASSERT_TRUE(viewer.Arretiert());
        const TOperatingPoint& op = viewer.Kesvan().rMainOP();
        ASSERT_TRUE(IsOperatingPointResult(op.Vol, op.dp));
        const QString text = viewer.TenderTextPage()->findChild<TFormPIPreview*>()->RichEditor().plainText();
        const auto line = [&text](const QString& title) {
            for (const QString& l : text.split(u"\r\n"_s))
                if (l.startsWith(title))
                    return l;
            return QString();
        };
        const auto unit = [](const char16_t* key) { return u" "_s + TranslateText(QString::fromUtf16(key)); };
        // The sample's module: "Leistung … (Welle …), Strom …, Drehzahl …" in one paragraph, the
        // medium temperature last in the paragraph of sound and control.
        EXPECT_EQ(line(u"Leistung "_s),
            u"Leistung "_s + fs::floatToStr(op.P) + unit(u"KW")
                + (c.shaft ? u" (Welle "_s + fs::floatToStr(op.PShaft) + unit(u"KW") + u")"_s : QString())
                + (c.current ? u", Strom "_s + fs::floatToStr(op.I) + unit(u"A") : QString()) + u", Drehzahl "_s
                + fs::floatToStr(op.N) + unit(u"U/min"));
        const QString temperature = u"; Fördermitteltemperatur "_s + fs::floatToStr(op.FMT) + unit(u"°C");
        const QStringList lines = text.split(u"\r\n"_s);
        if (c.temperature)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                return l.endsWith(temperature);
            })) << text.toStdString();
        else
            EXPECT_FALSE(text.contains(u"Fördermitteltemperatur "_s)) << text.toStdString();
    }
}

/// The output of a reader we did not write (pandoc, python-docx) on a file; empty when it cannot run.
QString readBack(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The paragraphs of the files the tender page writes, read back by other programs: the text the
/// preview shows, the DOCX (python-docx) and TXT its buttons save, the RTF and HTML of its
/// commands (pandoc) and its PDF (pdftotext), each line with its blanks simplified.
std::map<std::string, QStringList> everyOutput(TViewerTenderPage& page, const QString& folder)
{
    std::map<std::string, QStringList> out;
    const auto lines = [](const QString& text) {
        QStringList l;
        for (const QString& line : QString(text).remove(QChar(0xFEFF)).split(QRegularExpression(u"\r?\n"_s)))
            if (!line.trimmed().isEmpty())
                l << line.simplified();
        return l;
    };
    TFormPIPreview& preview = page.Preview();
    out["preview"] = lines(preview.RichEditor().plainText());
    const QString base = folder + u"/out"_s;
    QString error;
    EXPECT_TRUE(page.SaveTo(TViewerTenderPage::skTxt, base, &error)) << error.toStdString();
    QFile txt(base + u".txt"_s);
    EXPECT_TRUE(txt.open(QIODevice::ReadOnly));
    out["txt"] = lines(QString::fromUtf8(txt.readAll()));
    EXPECT_TRUE(page.SaveTo(TViewerTenderPage::skDoc, base, &error)) << error.toStdString();
    out["docx"] = lines(readBack(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
        { u"-c"_s,
            u"import sys, docx\n"
            u"d = docx.Document(sys.argv[1])\n"
            u"sys.stdout.buffer.write('\\n'.join(p.text for p in d.paragraphs).encode('utf-8'))\n"_s,
            base + u".doc"_s }));
    EXPECT_TRUE(preview.SaveToRTFFile(base + u".rtf"_s, &error)) << error.toStdString();
    out["rtf"]
        = lines(readBack(u"pandoc"_s, { u"-f"_s, u"rtf"_s, u"-t"_s, u"plain"_s, u"--wrap=none"_s, base + u".rtf"_s }));
    EXPECT_TRUE(preview.SaveToHTMLFile(base + u".html"_s, u"Titel"_s, QString(), &error)) << error.toStdString();
    out["html"] = lines(
        readBack(u"pandoc"_s, { u"-f"_s, u"html"_s, u"-t"_s, u"plain"_s, u"--wrap=none"_s, base + u".html"_s }));
    EXPECT_TRUE(preview.ExportBlock(base + u".pdf"_s, &error)) << error.toStdString();
    out["pdf"] = lines(fs::test::pdfText(base + u".pdf"_s));
    return out;
}

bool readersInstalled()
{
    return !readBack(u"pandoc"_s, { u"--version"_s }).isEmpty()
        && !readBack(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
            { u"-c"_s, u"import docx; print('docx')"_s })
                .isEmpty();
}

// A value the engine does not compute leaves the values beside it in the same paragraph, and an
// unreached duty keeps its word, alike in every output the tender page writes.
TEST_F(ViewerTenderPage, AValueLeftOutKeepsTheValuesBesideItInEveryOutput)
{
    if (!readersInstalled())
        GTEST_SKIP() << "pandoc or python3-docx is not installed (apt-get install pandoc python3-docx)";
    w->AppData().Settings.TenderTextMaxLength = 0; // whole lines in TXT, a Word document for DOC
    auto* page = w->FanViewer()->findChild<TViewerTenderPage*>();
    ASSERT_TRUE(page);
    const auto duty = [&](const char16_t* airflow, const char16_t* pressure) {
        TFormViewer& viewer = *w->FanViewer();
        viewer.EditAirflow()->setText(QString::fromUtf16(airflow));
        viewer.EditPressure()->setText(QString::fromUtf16(pressure));
        viewer.CalcOP();
        viewer.SetOPPoint();
        ASSERT_TRUE(viewer.Arretiert());
    };

    // The AC fan at 4,500 m³/h and 350 Pa: power, current and speed in their paragraph, no shaft.
    ASSERT_TRUE(select(u"RKA"_s));
    ASSERT_NO_FATAL_FAILURE(duty(u"4500", u"350"));
    TKesvan& k = w->FanViewer()->Kesvan();
    ASSERT_FALSE(k.ComputesShaftPower());
    ASSERT_TRUE(k.ComputesCurrent());
    const TOperatingPoint& op = k.rMainOP();
    ASSERT_TRUE(IsOperatingPointResult(op.Vol, op.dp));
    const auto unit = [](const char16_t* key) { return u" "_s + TranslateText(QString::fromUtf16(key)); };
    const QString values = u"Leistung "_s + fs::floatToStr(op.P) + unit(u"KW") + u", Strom "_s + fs::floatToStr(op.I)
        + unit(u"A") + u", Drehzahl "_s + fs::floatToStr(op.N) + unit(u"U/min");
    for (const auto& [output, lines] : everyOutput(*page, dir.path())) {
        EXPECT_TRUE(lines.contains(values)) << output << ": " << lines.join(u" | "_s).toStdString();
        EXPECT_FALSE(lines.join(u"\n"_s).contains(u"Welle"_s)) << output;
    }

    // RKE 400-3EC at 20,000 m³/h and 5,000 Pa: the duty named once with its word, no other value.
    ASSERT_TRUE(select(u"RKE"_s));
    QTreeWidgetItem* rke400 = nullptr;
    for (QTreeWidgetItemIterator it(w->FanTree()); *it && !rke400; ++it)
        if (TFanListItem* fan = TFanSelectionPanel::FanOf(*it); fan && fan->FvTyp.startsWith(u"RKE 400"_s))
            rke400 = *it;
    ASSERT_TRUE(rke400);
    w->FanTree()->setCurrentItem(rke400);
    ASSERT_NO_FATAL_FAILURE(duty(u"20000", u"5000"));
    ASSERT_FALSE(IsOperatingPointResult(w->FanViewer()->Kesvan().rMainOP().Vol, w->FanViewer()->Kesvan().rMainOP().dp));
    for (const auto& [output, lines] : everyOutput(*page, dir.path())) {
        const QString all = lines.join(u"\n"_s);
        EXPECT_TRUE(lines.contains(u"Betriebspunkt: 20000 m³/h bei 5000 Pa nicht erreicht"_s))
            << output << ": " << all.toStdString();
        EXPECT_EQ(all.count(u"nicht erreicht"_s), 1) << output;
        for (const char16_t* gone : { u"Leistung ", u"Strom ", u"Drehzahl " })
            EXPECT_FALSE(all.contains(QString::fromUtf16(gone)))
                << output << ": " << QString::fromUtf16(gone).toStdString();
    }
}

// "Als PDF exportieren", "Als RTF speichern", "Als HTML speichern" and the report preview's PDF
// propose the fan's name, made a file name as the DOC and TXT buttons make it; the HTML document
// has it as its title.
TEST_F(ViewerTenderPage, SavedFromThePreviewUnderTheFansName)
{
    ASSERT_TRUE(select(u"RKE"_s));
    TFormViewer& viewer = *w->FanViewer();
    TVariante* var = viewer.SelVar();
    ASSERT_TRUE(var);
    auto* preview = viewer.TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    QStringList asked, errors;
    preview->AskFileName = [&](const QString&, const QString&, const QString& proposed) {
        asked << proposed;
        return dir.filePath(proposed);
    };
    preview->ShowError = [&errors](const QString& e) { errors << e; };
    const auto htmlTitle = [](const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return u"(nicht geschrieben)"_s;
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(f.readAll()));
        return doc.metaInformation(QTextDocument::DocumentTitle);
    };
    const auto reportPdf = [&] {
        preview->ModalReport = false;
        preview->Commands()[0]->trigger();
        fs::report::ReportPreview* report = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<fs::report::ReportPreview*>(top); r && r->isVisible())
                report = r;
        ASSERT_TRUE(report);
        QAction* save = nullptr;
        for (QAction* a : report->findChildren<QAction*>())
            if (a->text() == u"Als PDF speichern"_s)
                save = a;
        ASSERT_TRUE(save);
        save->trigger();
        report->close();
    };

    const struct {
        QString name, file;
    } cases[] = {
        { var->Bezeichnung, var->Bezeichnung },
        // Characters no file name may hold become "_", the dots at the end go.
        { u"RKE 400/3:EC\\x.."_s, u"RKE 400_3_EC_x"_s },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        var->Bezeichnung = c.name;
        viewer.RebuildTenderText();
        asked.clear();
        for (int command = 1; command <= 3; ++command)
            preview->Commands()[command]->trigger();
        ASSERT_NO_FATAL_FAILURE(reportPdf());
        EXPECT_EQ(
            asked, (QStringList { c.file + u".pdf"_s, c.file + u".rtf"_s, c.file + u".html"_s, c.file + u".pdf"_s }));
        for (const char* ext : { ".pdf", ".rtf", ".html" })
            EXPECT_TRUE(QFile::exists(dir.filePath(c.file + QString::fromLatin1(ext)))) << ext;
        EXPECT_EQ(htmlTitle(dir.filePath(c.file + u".html"_s)), c.name);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u"; "_s).toStdString();
    }
}

TEST_F(ViewerTenderPage, PrintedTextCarriesTheUsersAddressAndTheBlocksPictures)
{
    TAddress& address = w->AppData().Settings.Address;
    address.Firma = u"Lufttechnik Süd GmbH"_s;
    address.Stadt = u"Ulm"_s;
    address.Telefon = u"0731 98765"_s;
    ASSERT_TRUE(select(u"RKE"_s));
    TFormViewer& viewer = *w->FanViewer();
    auto* preview = viewer.TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    ASSERT_GT(preview->Pics().Count(), 0);

    // "Als PDF exportieren": the footer asks to call the user's number and names the address.
    const QString pdf = dir.filePath(u"block.pdf"_s);
    QString error;
    ASSERT_TRUE(preview->ExportBlock(pdf, &error)) << error.toStdString();
    const QString text = fs::test::pdfText(pdf).simplified();
    for (const QString& expected : { u"Rufen Sie uns an unter 0731 98765"_s, u"Lufttechnik Süd GmbH"_s, u"Tel: 0731 98765"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();

    // The block's pictures stand beside the text in the view (from 940 px on); on paper they lie
    // within the printable width, from 15 to 200 mm (56.7 to 755.9 px at 96 dpi). Every picture
    // of the sample has a casing drawn in one light colour.
    ASSERT_TRUE(preview->PrintBlock(false));
    const QImage sheet = fs::report::renderSheet(fs::report::layoutReport(*preview->LastReport()), 0, 96);
    int inside = 0, outside = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (sheet.pixel(x, y) == qRgb(235, 240, 245))
                (x >= 56 && x <= 757 ? inside : outside)++;
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(ViewerTenderPage, AirCurtainShowsOneLinePerStep)
{
    ASSERT_TRUE(select(u"TLS"_s));
    TVariante* var = w->FanViewer()->SelVar();
    ASSERT_TRUE(var);
    ASSERT_EQ(var->TLSDaten.TSteps.size(), 3u);
    auto* preview = w->FanViewer()->TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    const QString text = preview->RichEditor().plainText();
    // The sample's first air curtain: steps of 411, 548 and 685 m³/h.
    for (const char16_t* step : { u"Stufe 1: 411 m³/h", u"Stufe 2: 548 m³/h", u"Stufe 3: 685 m³/h" })
        EXPECT_TRUE(text.contains(QString::fromUtf16(step))) << text.toStdString();
    EXPECT_FALSE(text.contains(u"TLS_"_s)) << text.toStdString();
}

TEST_F(ViewerTenderPage, TextsStoredAsPlainTextShowAsOneParagraph)
{
    // The housing module stored without RTF, and the family's tender text as plain text with a
    // module, a value and two lines.
    ASSERT_NO_FATAL_FAILURE(restartAfter(u"TxtBS.mdb"_s,
        u"UPDATE TextBausteine SET de = \"Gehäuse aus Stahlblech, ohne Formatierung.\" WHERE Kennung = \"$B$Gehaeuse$E$\""_s));
    ASSERT_TRUE(select(u"RKE"_s));
    TFormViewer* viewer = w->FanViewer();
    auto* preview = viewer->TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    QString text = preview->RichEditor().plainText();
    EXPECT_TRUE(text.contains(u"Gehäuse aus Stahlblech, ohne Formatierung."_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"$B$"_s)) << text.toStdString();

    ASSERT_NO_FATAL_FAILURE(restartAfter(u"TxtTender.mdb"_s,
        u"UPDATE TexteA SET de = \"Ventilator: $B$Gehaeuse$E$\r\nTyp $B_TD$Typ$E_TD$\r\n\" WHERE Kennung = \"AT_RKE\""_s));
    ASSERT_TRUE(select(u"RKE"_s));
    viewer = w->FanViewer();
    const TVariante* var = viewer->SelVar();
    ASSERT_TRUE(var);
    preview = viewer->TenderTextPage()->findChild<TFormPIPreview*>();
    ASSERT_TRUE(preview);
    text = preview->RichEditor().plainText();
    EXPECT_TRUE(text.startsWith(u"Ventilator: Gehäuse aus Stahlblech, ohne Formatierung.\r\nTyp "_s + var->Bezeichnung))
        << text.toStdString();
    // A text to save: the buttons are there for it.
    auto* page = viewer->findChild<TViewerTenderPage*>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->CanSave());
    QString error;
    ASSERT_TRUE(page->SaveTo(TViewerTenderPage::skTxt, dir.filePath(u"plain"_s), &error)) << error.toStdString();
    QFile saved(dir.filePath(u"plain.txt"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString savedText = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(savedText.contains(u"Typ "_s + var->Bezeichnung)) << savedText.toStdString();
    EXPECT_FALSE(savedText.contains(u"$B"_s)) << savedText.toStdString();
}

} // namespace

namespace {

TEST_F(ViewerTenderPage, PreviewFillsValuesWithTheUnitsOfTheComponent)
{
    ASSERT_TRUE(select(u"RKE"_s));
    TKesvan& k = w->FanViewer()->Kesvan();
    ASSERT_TRUE(k.SelVar());
    TFormPIPreview preview;
    preview.Address.Firma = u"Musterfirma"_s;
    const struct {
        TUnitSystem units;
        TNoisePowerSystem noise;
        const char* volume;
        const char* pressure;
        const char* symbol;
    } cases[] = {
        {usMetric, nps_NW, "m³/h", "Pa", "Lw"},
        {usImperial, nps_AW, "cfm", "inWG", "LwA"},
        {uslsPA, nps_NW, "l/s", "Pa", "Lw"},
        {usmsPa, nps_AW, "m³/s", "Pa", "LwA"},
    };
    for (const auto& c : cases) {
        k.SetUnitSystem(c.units);
        k.SetNoiseSystem(c.noise);
        preview.RichEditor().loadRtf(u"{\\rtf1\\ansi V $B_TD$BP_VolStr$E_TD$\\par p $B_TD$BP_Druck$E_TD$\\par "
                                     "S $B_TD$BP_SchallTyp$E_TD$\\par H $B_TD$HS_Name$E_TD$}"_s);
        preview.ReplaceTD(k);
        const QStringList lines = preview.RichEditor().plainText().split(u"\r\n"_s);
        ASSERT_EQ(lines.size(), 4) << c.volume;
        EXPECT_TRUE(lines[0].endsWith(u" "_s + QString::fromUtf8(c.volume))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(u" "_s + QString::fromUtf8(c.pressure))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(u"S "_s + QString::fromUtf8(c.symbol) + u" ("_s)) << lines[2].toStdString();
        EXPECT_EQ(lines[3], u"H Musterfirma"_s);
    }
}

} // namespace
