// The text-block preview's outputs: the report of a block and of a product information as PDF
// (read back with pdftotext), the RTF and HTML of its editor, its commands, the working document
// filled from a text table, and the stand-alone window.

#include "PIPreview.h"

#include "base/WKLanguage.h"
#include "platform/report/ReportEngine.h"
#include "platform/richtext/RtfReader.h"
#include "samplegen/SampleGen.h"
#include "support/AccessConnection.h"
#include "support/PdfTools.h"
#include "support/RtfTables.h"
#include "texts/TextModules.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using fs::test::pdfPageCount;
using fs::test::pdfPageImage;
using fs::test::pdfWords;
using fs::test::pdfText;
using fs::test::simplifiedText;

namespace {

TBlock textBlock(const char* rtf, int version)
{
    TBlock block;
    block.Kennung = u"AT_TEST"_s;
    block.Version = version;
    block.Texte.Add(TPITranslate{QString::fromUtf8(rtf), 1031, 0, false});
    return block;
}

void setReportTexts(TFormPIPreview& preview)
{
    preview.Address.Firma = u"Lüfterbau GmbH"_s;
    preview.Address.Telefon = u"+49 7000 123"_s;
    preview.VersionInfo = u"2.5.1"_s;
    preview.ProjectPos = u"Pos. 4711"_s;
    preview.PageTitle = u"Angebot Halle 3"_s;
}

TEST(PIPreviewReport, BlockPdfHoldsTheTextAndTheReportTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormPIPreview preview;
    preview.Modules = [](const QString& key, int) {
        return key == u"$B$Modul$E$"_s ? u"{\\rtf1\\ansi Baustein aus dem Modul}"_s : QString();
    };
    setReportTexts(preview);
    const TBlock block = textBlock(
        "{\\rtf1\\ansi {\\b Ventilatorgeh\\'e4use} aus Stahlblech\\par Zweite Zeile mit $B$Modul$E$\\par}", 3);
    preview.LoadBlock(false, block, ntProg);

    // ".pdf" is added to a name without it.
    QString error;
    ASSERT_TRUE(preview.ExportBlock(dir.filePath(u"block"_s), &error)) << error.toStdString();
    const QString pdf = dir.filePath(u"block.pdf"_s);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const QString text = simplifiedText(pdfText(pdf));
    for (const QString& expected : {u"Ventilatorgehäuse aus Stahlblech"_s, u"Zweite Zeile mit Baustein aus dem Modul"_s,
             u"Produktinformation"_s, u"Version 3"_s, u"Sie haben weitere Fragen?"_s,
             u"Rufen Sie uns an unter +49 7000 123"_s, u"Position: Pos. 4711"_s, u"Seite 1 von 1"_s, u"Tel: +49 7000 123"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    // As a page of its own document (FirstPageIndex 0) it has no page title and no program version.
    EXPECT_FALSE(text.contains(u"Angebot Halle 3"_s));
    EXPECT_FALSE(text.contains(u"2.5.1"_s));

    // As a page of a larger document: page title and program version instead of the questions.
    preview.FirstPageIndex = 2;
    preview.ProjectPos.clear();
    const QString inDocument = dir.filePath(u"seite.PDF"_s);
    ASSERT_TRUE(preview.ExportBlock(inDocument, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(inDocument + u".pdf"_s));
    const QString text2 = simplifiedText(pdfText(inDocument));
    EXPECT_TRUE(text2.contains(u"Angebot Halle 3"_s)) << text2.toStdString();
    EXPECT_TRUE(text2.contains(u"2.5.1"_s)) << text2.toStdString();
    EXPECT_FALSE(text2.contains(u"Sie haben weitere Fragen?"_s)) << text2.toStdString();
    EXPECT_FALSE(text2.contains(u"Position:"_s)) << text2.toStdString();
    EXPECT_TRUE(text2.contains(u"Ventilatorgehäuse"_s)) << text2.toStdString();

    // Nothing loaded: nothing to export.
    TFormPIPreview empty;
    EXPECT_FALSE(empty.ExportBlock(dir.filePath(u"leer.pdf"_s), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(u"leer.pdf"_s)));
    EXPECT_FALSE(empty.PrintPI(false));
}

TEST(PIPreviewReport, BlockPicturesPrintWithinTheTextWidth)
{
    // Pictures stand where the view puts them relative to the text (pixels of 96 dpi); on paper the
    // text is 185 mm (699 px) wide from the left margin at 15 mm (56.7 px) to 200 mm (755.9 px).
    // Sheets are drawn at 96 dpi, so a picture that keeps its size keeps its pixels. A picture
    // within the width prints in its place; one beyond it (beside the text of a wide view) follows
    // the text, in reading order, scaled down to the width where it is wider.
    struct Pic {
        QRgb colour;
        int left, top, width, height;
    };
    constexpr int kFollows = -1; // the left edge of a picture that follows another, a blank apart
    struct Expected {
        int left; ///< or kFollows
        int width, height;
        bool afterText;
    };
    struct Case {
        const char* name;
        std::vector<Pic> pics;
        std::vector<Expected> expected;
    };
    constexpr int kMargin = 57, kRight = 756; // 15 mm and 200 mm at 96 dpi
    constexpr int kTextTop = 129;             // 10 mm margin and 24 mm page header
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const std::vector<Case> cases = {
        { "beside_the_text",
          { { green, 1160, 20, 120, 80 }, { red, 940, 20, 200, 150 }, { blue, 940, 200, 160, 120 } },
          { { kFollows, 120, 80, true }, { kMargin, 200, 150, true }, { kFollows, 160, 120, true } } },
        { "within_the_width", { { red, 20, 60, 80, 60 } }, { { kMargin + 20, 80, 60, false } } },
        { "wider_than_the_text", { { red, 100, 10, 1400, 200 } }, { { kMargin, 699, 100, true } } },
        { "partly_beyond", { { red, 20, 0, 80, 60 }, { green, 650, 0, 100, 50 } },
          { { kMargin + 20, 80, 60, false }, { kMargin, 100, 50, true } } },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TBlock block = textBlock("{\\rtf1\\ansi Kurzer Text\\par}", 1);
        for (std::size_t i = 0; i < c.pics.size(); ++i) {
            const Pic& p = c.pics[i];
            QImage image(p.width, p.height, QImage::Format_RGB32);
            image.fill(p.colour);
            const QString file = u"bild%1.png"_s.arg(i);
            ASSERT_TRUE(image.save(dir.filePath(file)));
            TPic& pic = block.Pics.addItem();
            pic.Filename = file;
            pic.FLeft = p.left;
            pic.FTop = p.top;
            pic.FWidth = p.width;
            pic.FHeight = p.height;
        }
        TFormPIPreview preview;
        preview.ImageDir = dir.path() + u'/';
        preview.LoadBlock(false, block, ntProg);
        ASSERT_TRUE(preview.PrintBlock(false)) << c.name;
        const QImage sheet = fs::report::renderSheet(fs::report::layoutReport(*preview.LastReport()), 0, 96);
        // The text's last dark pixel between the page header's line and the footer.
        int textBottom = -1;
        for (int y = 125; y < 1000; ++y)
            for (int x = kMargin; x < kRight; ++x)
                if (const QRgb px = sheet.pixel(x, y); qRed(px) < 100 && qGreen(px) < 100 && qBlue(px) < 100)
                    textBottom = y;
        ASSERT_GT(textBottom, 0) << c.name;
        ASSERT_EQ(c.pics.size(), c.expected.size());
        std::vector<QRect> found;
        for (const Pic& p : c.pics) {
            QRect f;
            for (int y = 0; y < sheet.height(); ++y)
                for (int x = 0; x < sheet.width(); ++x)
                    if (sheet.pixel(x, y) == p.colour)
                        f |= QRect(x, y, 1, 1);
            found.push_back(f);
        }
        // Reading order of the pictures that follow the text: by their places in the view.
        std::vector<std::size_t> after;
        for (std::size_t i = 0; i < c.pics.size(); ++i)
            if (c.expected[i].afterText)
                after.push_back(i);
        std::sort(after.begin(), after.end(), [&c](std::size_t a, std::size_t b) {
            return std::pair(c.pics[a].top, c.pics[a].left) < std::pair(c.pics[b].top, c.pics[b].left);
        });
        for (std::size_t i = 0; i < c.pics.size(); ++i) {
            const QRect& f = found[i];
            const Expected& e = c.expected[i];
            ASSERT_FALSE(f.isEmpty()) << c.name << " picture " << i << " is not on the sheet";
            EXPECT_GE(f.left(), kMargin - 1) << c.name << " " << i;
            EXPECT_LE(f.right(), kRight + 1) << c.name << " " << i;
            EXPECT_NEAR(f.width(), e.width, 2) << c.name << " " << i;
            EXPECT_NEAR(f.height(), e.height, 2) << c.name << " " << i;
            if (e.left == kFollows) {
                const auto at = std::find(after.begin(), after.end(), i);
                ASSERT_TRUE(at != after.begin() && at != after.end()) << c.name << " " << i;
                const QRect& before = found[*(at - 1)];
                EXPECT_GT(f.left(), before.right()) << c.name << " " << i;
                EXPECT_LT(f.left(), before.right() + 10) << c.name << " " << i;
            } else {
                EXPECT_NEAR(f.left(), e.left, 2) << c.name << " " << i;
            }
            // A picture that follows the text covers none of it; one in place stands where the
            // view has it.
            if (e.afterText)
                EXPECT_GT(f.top(), textBottom) << c.name << " " << i;
            else
                EXPECT_NEAR(f.top(), kTextTop + c.pics[i].top, 2) << c.name << " " << i;
        }
    }
}

TEST(PIPreviewReport, TabStopsMergedCellsAndLinesPrintAsThePreviewShowsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormPIPreview preview;
    const TBlock block = textBlock(fs::test::kRtfTables, 1); // the preview keeps pointing at it
    preview.LoadBlock(false, block, ntProg);
    // The preview shows the cells merged and lined as the RTF gives them, and its tab stops.
    const QTextDocument& shown = preview.RichEditor().document();
    const QList<QTextTable*> tables = fs::test::tablesOf(shown);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(fs::test::describeTable(*tables[0]), QString::fromUtf8(fs::test::kRtfTablesBordered));
    EXPECT_EQ(fs::test::describeTable(*tables[1]), QString::fromUtf8(fs::test::kRtfTablesBorderless));
    EXPECT_EQ(shown.begin().blockFormat().tabPositions().size(), 2);

    QString error;
    const QString pdf = dir.filePath(u"tabellen.pdf"_s);
    ASSERT_TRUE(preview.ExportBlock(pdf, &error)) << error.toStdString();
    const QList<fs::test::PdfWord> words = pdfWords(pdf, 1);
    auto box = [&words](const QString& text) {
        for (const fs::test::PdfWord& w : words)
            if (w.text == text)
                return w.box;
        ADD_FAILURE() << text.toStdString() << " is not on the page";
        return QRectF();
    };
    // Points from the text's left edge: 20 twips to the point. "qV" begins at the left tab stop
    // (2835 twips), "1.250 m³/h" ends at the right one (6804 twips).
    const double left = box(u"Volumenstrom"_s).left();
    EXPECT_NEAR(box(u"qV"_s).left() - left, 2835 / 20.0, 1.0);
    EXPECT_NEAR(box(u"m³/h"_s).right() - left, 6804 / 20.0, 1.5);

    // The lines, on the page as poppler draws it: ink near a column boundary within a row, or
    // between two rows in a part of a column that holds no text. The tables begin at the text's
    // left edge; their columns end at 2000, 4000, 6000 twips and at 3000, 6000 twips.
    constexpr int kDpi = 150;
    const QImage page = pdfPageImage(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    auto inked = [&page](double x0, double x1, double y0, double y1) {
        const auto px = [](double pt) { return int(std::lround(pt / 72.0 * kDpi)); };
        for (int y = px(y0); y <= px(y1); ++y)
            for (int x = px(x0); x <= px(x1); ++x)
                if (page.valid(x, y) && qGray(page.pixel(x, y)) < 200)
                    return true;
        return false;
    };
    auto columnLine = [&](int twips, const QString& rowWord) {
        const double x = left + twips / 20.0;
        const QRectF row = box(rowWord);
        return inked(x - 2.5, x + 0.5, row.center().y() - 2.0, row.center().y() + 2.0);
    };
    auto rowLine = [&](const QString& above, const QString& below, int fromTwips, int toTwips) {
        const double y = (box(above).center().y() + box(below).center().y()) / 2;
        return inked(left + fromTwips / 20.0, left + toTwips / 20.0, y - 3.0, y + 3.0);
    };
    // Across: the line between the first two columns runs through the rows below, not through
    // "Kopf", merged over both.
    EXPECT_TRUE(columnLine(2000, u"Druck"_s));
    EXPECT_TRUE(columnLine(2000, u"Drehzahl"_s));
    EXPECT_FALSE(columnLine(2000, u"Kopf"_s));
    EXPECT_TRUE(columnLine(4000, u"Kopf"_s));
    // Down: the line between the last two rows runs through the first column, not through "Pa",
    // merged over both.
    EXPECT_TRUE(rowLine(u"Druck"_s, u"Drehzahl"_s, 1500, 1900));
    EXPECT_FALSE(rowLine(u"Druck"_s, u"Drehzahl"_s, 5400, 5900));
    EXPECT_TRUE(rowLine(u"Kopf"_s, u"Druck"_s, 5400, 5900));
    // The table without lines has none.
    EXPECT_FALSE(columnLine(3000, u"ohne"_s));
    EXPECT_FALSE(columnLine(3000, u"zweite"_s));
    EXPECT_FALSE(rowLine(u"ohne"_s, u"zweite"_s, 2500, 2900));
}

TEST(PIPreviewReport, ProductInformationPdfWithTitleContentAndBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormPIPreview preview;
    preview.resize(500, 400);
    setReportTexts(preview);
    TProductInfo pi;
    pi.Kennung = u"PI_1"_s;
    pi.Version = 7;
    pi.TitleBlock.Kennung = u"T"_s;
    pi.TitleBlock.Texte.Add(TPITranslate{u"{\\rtf1\\ansi Titelseite der Reihe}"_s, 1031, 0, false});
    pi.ContentBlock.Kennung = u"C"_s;
    pi.ContentBlock.Texte.Add(TPITranslate{u"{\\rtf1\\ansi Verzeichnis der Kapitel}"_s, 1031, 0, false});
    for (const char* t : {"{\\rtf1\\ansi Erster Baustein\\par}", "{\\rtf1\\ansi Zweiter Baustein $B$NZ_PRINT_1$E$danach}"})
        pi.UsedBlocks.addBlock().Texte.Add(TPITranslate{QString::fromUtf8(t), 1031, 0, false});
    preview.LoadPI(pi, ntProg);
    const QString shown = preview.RichEditor().plainText();

    QString error;
    const QString pdf = dir.filePath(u"pi.pdf"_s);
    ASSERT_TRUE(preview.ExportPI(pdf, &error)) << error.toStdString();
    // Title page, content page and one page of blocks.
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_TRUE(simplifiedText(pdfText(pdf, 1)).contains(u"Titelseite der Reihe"_s));
    const QString content = simplifiedText(pdfText(pdf, 2));
    EXPECT_TRUE(content.contains(u"Inhalt"_s)) << content.toStdString();
    EXPECT_TRUE(content.contains(u"Verzeichnis der Kapitel"_s)) << content.toStdString();
    const QString blocks = simplifiedText(pdfText(pdf, 3));
    for (const QString& expected : {u"Erster Baustein"_s, u"Zweiter Baustein"_s, u"danach"_s, u"Version 7"_s})
        EXPECT_TRUE(blocks.contains(expected)) << expected.toStdString() << " in " << blocks.toStdString();
    // The print's line break (ntPrint) splits "Zweiter Baustein" from "danach": they are not on
    // one line of the PDF.
    EXPECT_FALSE(pdfText(pdf, 3).contains(QRegularExpression(u"Zweiter Baustein *danach"_s))) << pdfText(pdf, 3).toStdString();
    // The preview shows the product information again afterwards.
    EXPECT_EQ(preview.RichEditor().plainText(), shown);

    // Without the title page the blocks follow the content page.
    preview.IgnoreTitlePage = true;
    ASSERT_TRUE(preview.ExportPI(pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_FALSE(simplifiedText(pdfText(pdf)).contains(u"Titelseite der Reihe"_s));
}

TEST(PIPreviewOutputs, RtfAndHtmlOfTheEditorAndTheWorkingDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormPIPreview preview;
    const TBlock block = textBlock("{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue255;}{\\cf1\\b Kopf}\\par Rumpf}", 1);
    preview.LoadBlock(false, block, ntProg);

    // The RTF of the editor reads back as the same text with the same formats.
    QTextDocument back;
    ASSERT_TRUE(fs::richtext::readRtf(preview.DataString(), back));
    EXPECT_EQ(back.toPlainText(), u"Kopf\nRumpf"_s);
    const QTextCharFormat head = back.begin().begin().fragment().charFormat();
    EXPECT_EQ(head.fontWeight(), QFont::Bold);
    EXPECT_EQ(head.foreground().color(), QColor(0, 0, 255));
    // RVE_Temp holds the block as loaded.
    EXPECT_EQ(preview.RVE_Temp().plainText(), u"Kopf\r\nRumpf"_s);
    ASSERT_TRUE(fs::richtext::readRtf(preview.DataStringTemp(), back));
    EXPECT_EQ(back.toPlainText(), u"Kopf\nRumpf"_s);

    QString error;
    const QString rtf = dir.filePath(u"block.rtf"_s);
    ASSERT_TRUE(preview.SaveToRTFFile(rtf, &error)) << error.toStdString();
    QFile rtfFile(rtf);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fs::richtext::readRtf(rtfFile.readAll(), back));
    EXPECT_EQ(back.toPlainText(), u"Kopf\nRumpf"_s);

    const QString html = preview.HTMLString(u"Block"_s, QString());
    QTextDocument fromHtml;
    fromHtml.setHtml(html);
    EXPECT_EQ(fromHtml.toPlainText(), u"Kopf\nRumpf"_s);
    EXPECT_EQ(fromHtml.metaInformation(QTextDocument::DocumentTitle), u"Block"_s);
    const QString htmlFile = dir.filePath(u"block.html"_s);
    ASSERT_TRUE(preview.SaveToHTMLFile(htmlFile, u"Block"_s, u"/ignored"_s, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(htmlFile));
    // An unwritable place: an error, nothing written.
    EXPECT_FALSE(preview.SaveToRTFFile(dir.filePath(u"fehlt/x.rtf"_s), &error));
    EXPECT_FALSE(error.isEmpty());

    // The working document inserted at the caret of the editor (behind "Rumpf").
    preview.RichEditor().cursor().movePosition(QTextCursor::End);
    preview.RVE_Temp().loadRtf(u"{\\rtf1\\ansi  angehängt}"_s);
    preview.CopyRTFTempToEdit();
    EXPECT_EQ(preview.RichEditor().plainText(), u"Kopf\r\nRumpf angehängt"_s);
}

TEST(PIPreviewOutputs, CommandsOfferedAndRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormPIPreview preview;
    QStringList captions;
    for (QAction* a : preview.Commands())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{u"Drucken"_s, u"Als PDF exportieren"_s, u"Als RTF speichern"_s, u"Als HTML speichern"_s}));
    // A right click into the text opens them as its context menu.
    preview.resize(300, 200);
    preview.show();
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                offered << a->text();
            menu->close();
        }
    });
    const QPoint at(20, 20);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, preview.View()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(preview.View()->viewport(), &click);
    EXPECT_EQ(offered, captions);

    QStringList errors;
    preview.ShowError = [&errors](const QString& e) { errors << e; };
    QString asked;
    preview.AskFileName = [&](const QString& caption, const QString&, const QString& proposed) {
        asked = caption + u"|"_s + proposed;
        return dir.filePath(proposed);
    };
    // Nothing loaded: the print and the export say so.
    preview.Commands()[1]->trigger();
    ASSERT_EQ(errors.size(), 1);
    errors.clear();

    const TBlock block = textBlock("{\\rtf1\\ansi Befehlstext}", 2);
    preview.LoadBlock(false, block, ntProg);
    preview.Commands()[1]->trigger();
    EXPECT_EQ(asked, u"Als PDF exportieren|AT_TEST.pdf"_s);
    EXPECT_TRUE(simplifiedText(pdfText(dir.filePath(u"AT_TEST.pdf"_s))).contains(u"Befehlstext"_s));
    preview.Commands()[2]->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(u"AT_TEST.rtf"_s)));
    preview.Commands()[3]->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(u"AT_TEST.html"_s)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"; "_s).toStdString();

    // "Drucken" opens the report preview (here not modal) with the block's sheet.
    preview.ModalReport = false;
    preview.Commands()[0]->trigger();
    QWidget* report = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("fs::report::ReportPreview"))
            report = w;
    ASSERT_NE(report, nullptr);
    report->close();
}

TEST(PIPreviewWindow, CaptionSizeTaskbarAndClose)
{
    QWidget owner;
    {
        // Without its own taskbar button: the owner's window, hidden on close, not freed.
        auto* form = new TFormPIPreview(&owner, false);
        const QPointer<TFormPIPreview> alive(form);
        EXPECT_EQ(form->windowTitle(), u"Vorschau Programmanzeige"_s);
        EXPECT_TRUE(form->isWindow());
        EXPECT_EQ(form->parentWidget(), &owner);
        EXPECT_FALSE(form->FShowInTaskbar);
        EXPECT_EQ(form->minimumWidth(), 711);
        EXPECT_EQ(form->maximumWidth(), 711);
        EXPECT_EQ(form->height(), 590);
        const Qt::WindowFlags flags = form->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        form->show();
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(alive.isNull());
        EXPECT_FALSE(form->isVisible());
        delete form;
    }
    {
        // With its own taskbar button: a window of its own, freed when it closes.
        auto* form = new TFormPIPreview(&owner, true);
        const QPointer<TFormPIPreview> alive(form);
        EXPECT_TRUE(form->FShowInTaskbar);
        EXPECT_TRUE(form->FreeAtClose);
        EXPECT_EQ(form->parentWidget(), nullptr);
        form->show();
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
    {
        // ... and freed with its owner at the latest.
        auto* other = new QWidget;
        const QPointer<TFormPIPreview> alive(new TFormPIPreview(other, true));
        delete other;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

TEST(PIPreviewStyles, StyleSheetAndTheLoadStep)
{
    const QList<TPreviewTextStyle>& styles = PreviewTextStyles();
    ASSERT_EQ(styles.size(), 6);
    const struct {
        const char* name;
        bool bold, italic, underline;
        QColor colour;
    } expected[] = {{"Normal text", false, false, false, QColor()}, {"Heading", true, false, false, QColor(0, 0, 255)},
        {"Subheading", true, false, false, QColor(0, 0, 128)}, {"Keywords", false, true, false, QColor(128, 0, 0)},
        {"Jump 1", false, false, true, QColor(0, 128, 0)}, {"Jump 2", false, false, true, QColor(0, 128, 0)}};
    for (int i = 0; i < 6; ++i) {
        const QTextCharFormat& f = styles[i].Format;
        EXPECT_EQ(styles[i].Name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), u"Arial"_s) << i;
        EXPECT_EQ(f.fontPointSize(), 10.0) << i;
        EXPECT_EQ(f.fontWeight() >= QFont::Bold, expected[i].bold) << i;
        EXPECT_EQ(f.fontItalic(), expected[i].italic) << i;
        EXPECT_EQ(f.fontUnderline(), expected[i].underline) << i;
        if (expected[i].colour.isValid())
            EXPECT_EQ(f.foreground().color(), expected[i].colour) << i;
        else
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << i;
    }
    ASSERT_EQ(PreviewParaStyles().size(), 2);
    EXPECT_EQ(PreviewParaStyles()[1].first, u"Centered"_s);
    EXPECT_EQ(PreviewParaStyles()[1].second.alignment(), Qt::AlignHCenter);

    // Loading a block keeps the block's own formats (the style step concerns the caret only).
    TFormPIPreview preview;
    const TBlock block = textBlock("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs30 Liste}", 1);
    preview.LoadBlock(false, block, ntProg);
    const QTextCharFormat text = preview.RichEditor().document().begin().begin().fragment().charFormat();
    EXPECT_EQ(text.fontFamilies().toStringList().value(0), u"Courier New"_s);
    EXPECT_EQ(text.fontPointSize(), 15.0);
}

TEST(PIPreviewSample, TextTableIntoTheWorkingDocumentAndReportLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(fs::samplegen::generateSampleData({dir.path(), 0, 1}, &error)) << error.toStdString();
    const QString source = dir.path() + u"/Source/"_s;
    GlobalLanguages = std::make_unique<TWKListOfLanguages>();
    GlobalLanguages->setSource(source);
    GlobalLanguages->setCatalog(u"KFX.mdb"_s);
    ASSERT_TRUE(GlobalLanguages->LoadFromDB());
    TADOConnection texts;
    ASSERT_TRUE(OpenDBConn(&texts, fs::test::accessConnection(source, "TxtTender.mdb")));

    TFormPIPreview preview;
    preview.SetRVE_Temp(&texts, u"TexteA"_s, u"Kennung"_s, u"AT_RKE"_s, 1033);
    EXPECT_TRUE(preview.RVE_Temp().plainText().contains(u"Technical features"_s));
    EXPECT_TRUE(preview.RichEditor().document().isEmpty());
    preview.CopyRTFTempToEdit();
    EXPECT_TRUE(preview.RichEditor().plainText().contains(u"Technical features"_s));
    preview.SetRichEditor(&texts, u"TexteA"_s, u"Kennung"_s, u"AT_RKE"_s, 1031);
    EXPECT_TRUE(preview.RichEditor().plainText().contains(u"Technische Merkmale"_s));
    EXPECT_FALSE(preview.RichEditor().plainText().contains(u"Technical features"_s));
    // A row that is not there gives an empty document.
    preview.SetRichEditor(&texts, u"TexteA"_s, u"Kennung"_s, u"AT_FEHLT"_s, 1031);
    EXPECT_TRUE(preview.RichEditor().document().isEmpty());

    preview.Language = 1033;
    EXPECT_EQ(preview.ReportVariable(u"lng"_s), u"en"_s);
    preview.Language = 1031;
    EXPECT_EQ(preview.ReportVariable(u"lng"_s), u"de"_s);
    EXPECT_EQ(preview.ReportVariable(u"Unbekannt"_s), QString());
    GlobalLanguages.reset();
}

} // namespace
