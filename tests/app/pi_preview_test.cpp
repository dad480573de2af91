// The text-block preview: where pictures are painted, how their files are found, and a block
// shown with its pictures painted over the text.

#include "PIPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PIPreviewGeometry, PicturesMoveWithTheScrollPosition)
{
    TPic a, b;
    a.FLeft = 300;
    a.FTop = 10;
    a.FWidth = 200;
    a.FHeight = 150;
    b.FTop = 200;
    // 30 scroll steps of 5 pixels down, and 100 pixels sideways.
    EXPECT_EQ(PreviewPictureRect(a, QPoint(0, 150)), QRect(300, -140, 200, 150));
    EXPECT_EQ(PreviewPictureRect(b, QPoint(0, 150)).top(), 50);
    EXPECT_EQ(PreviewPictureRect(a, QPoint(100, 150)), QRect(200, -140, 200, 150));
}

TEST(PIPreviewGeometry, FrameVisibility)
{
    const QSize view(700, 500);
    const struct {
        const char* name;
        QRect frame;
        bool visible;
    } cases[] = {
        { "inside", QRect(0, 100, 700, 2), true },
        { "partly_above", QRect(0, -1, 700, 2), true },
        { "wholly_above", QRect(0, -2, 700, 2), false },
        { "below", QRect(0, 500, 700, 2), false },
        { "left_of_view", QRect(-50, 10, 50, 2), false },
        { "right_of_view", QRect(700, 10, 50, 2), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewFrameVisible(c.frame, view), c.visible) << c.name;
}

TEST(PIPreviewFiles, LanguageMarkerAndSafeResolution)
{
    const struct {
        const char* file;
        const char* shortCut;
        const char* expected;
    } names[] = {
        { "LNG_schnitt.png", "de", "de_schnitt.png" },
        { "lng_schnitt.png", "de", "de_schnitt.png" },
        { "a_LNG_LNG_b.png", "en", "a_en_LNG_b.png" }, // the first marker only
        { "LNG_x.png", "", "_x.png" }, // language without short cut
        { "foto.png", "de", "foto.png" },
    };
    for (const auto& n : names)
        EXPECT_EQ(
            PreviewPictureName(QString::fromUtf8(n.file), QString::fromUtf8(n.shortCut)), QString::fromUtf8(n.expected))
            << n.file;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u"/pics/"_s;
    ASSERT_TRUE(QDir().mkpath(folder + u"sub"_s));
    for (const char* f : { "RKE_Foto.png", "sub/a.png" }) {
        QFile file(folder + QString::fromUtf8(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFile outside(dir.path() + u"/geheim.png"_s);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();

    const struct {
        const char* name;
        QString expected;
    } files[] = {
        { "RKE_Foto.png", folder + u"RKE_Foto.png"_s },
        { "rke_foto.PNG", folder + u"RKE_Foto.png"_s }, // letter case differs
        { "sub\\a.png", folder + u"sub/a.png"_s }, // Windows separator
        { "../geheim.png", QString() },
        { "sub/../../geheim.png", QString() },
        { "/etc/hosts", QString() },
        { "C:\\bilder\\a.png", QString() },
        { "fehlt.png", QString() },
        { "", QString() },
    };
    for (const auto& f : files)
        EXPECT_EQ(QDir::cleanPath(ResolvePreviewPicture(folder, QString::fromUtf8(f.name))),
            f.expected.isEmpty() ? QString() : QDir::cleanPath(f.expected))
            << f.name;
    EXPECT_TRUE(ResolvePreviewPicture(QString(), u"RKE_Foto.png"_s).isEmpty());
}

TBlock blockWithPictures()
{
    TBlock block;
    block.Texte.Add(TPITranslate { u"{\\rtf1\\ansi Vor $B$Modul$E$ nach$B$NZ_PROG_1$E$Ende\\par}"_s, 1031, 0, false });
    TPic& pic = block.Pics.addItem();
    pic.Filename = u"LNG_bild.png"_s;
    pic.FLeft = 20;
    pic.FTop = 60;
    pic.FWidth = 80;
    pic.FHeight = 60;
    return block;
}

TEST(PIPreviewBlock, TextExpandedAndPicturesPainted)
{
    TFormPIPreview preview;
    preview.resize(400, 300);
    preview.Modules = [](const QString& key, int) {
        return key == u"$B$Modul$E$"_s ? u"{\\rtf1\\ansi Baustein\\par}"_s : QString();
    };
    preview.ImageDir = QString::fromUtf16(kTempPicDir);
    const TBlock block = blockWithPictures();

    preview.IgnorePics = true;
    preview.LoadBlock(false, block, ntProg);
    EXPECT_EQ(preview.RichEditor().plainText(), u"Vor Baustein nach\r\nEnde"_s);
    EXPECT_EQ(preview.Pics().Count(), 0);

    preview.IgnorePics = false;
    preview.LoadBlock(false, block, ntProg);
    ASSERT_EQ(preview.Pics().Count(), 1);
    EXPECT_EQ(preview.Pics().getItem(0).FTop, 60);
    preview.show();
    const QImage shot = preview.View()->viewport()->grab().toImage();
    // The placeholder picture (light grey, grey frame and diagonals) covers its rectangle; the
    // background beside it stays white.
    EXPECT_EQ(shot.pixelColor(40, 100), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(shot.pixelColor(200, 100), QColor(Qt::white));

    // A missing picture file paints nothing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    preview.ImageDir = dir.path() + u"/"_s;
    preview.LoadBlock(false, block, ntProg);
    const QImage empty = preview.View()->viewport()->grab().toImage();
    EXPECT_EQ(empty.pixelColor(40, 100), QColor(Qt::white));

    // An empty text gives an empty document.
    TBlock none;
    preview.LoadBlock(false, none, ntProg);
    EXPECT_TRUE(preview.RichEditor().document().isEmpty());
}

// Pictures stand at their own places beside the text: where they reach beyond the view, the view
// scrolls sideways to the last of them (shadow included), and the text is laid out as wide as
// they reach so they keep their places beside it. A view wide enough scrolls no more.
TEST(PIPreviewBlock, PicturesBeyondTheViewAreReachedBySideways)
{
    TFormPIPreview preview;
    preview.resize(400, 300);
    preview.ImageDir = QString::fromUtf16(kTempPicDir);
    preview.show();
    TBlock block;
    block.Texte.Add(
        TPITranslate { u"{\\rtf1\\ansi Radialventilator mit Gehäuse aus Stahlblech\\par}"_s, 1031, 0, false });
    const struct {
        int left, top, width, shadowSize, shadowOffset;
    } placed[] = { { 40, 120, 100, 0, 0 }, { 380, 20, 120, 0, 0 }, { 520, 150, 100, 4, 2 } };
    for (const auto& p : placed) {
        TPic& pic = block.Pics.addItem();
        pic.Filename = u"bild.png"_s;
        pic.FLeft = p.left;
        pic.FTop = p.top;
        pic.FWidth = p.width;
        pic.FHeight = 60;
        pic.ShadowSize = p.shadowSize;
        pic.ShadowOffset = p.shadowOffset;
    }
    const int right = 520 + 100 + 4 + 2;
    EXPECT_EQ(PreviewPicturesRight(block.Pics), right);
    preview.LoadBlock(false, block, ntProg);
    QApplication::processEvents();

    QTextEdit* view = preview.View();
    QScrollBar* bar = view->horizontalScrollBar();
    ASSERT_LT(view->viewport()->width(), right);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GE(bar->maximum() + view->viewport()->width(), right);
    EXPECT_GE(preview.RichEditor().document().textWidth(), right);

    // Scrolled to the right end, the last picture (the light grey placeholder) is in the view.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    const QPoint inLast = QPoint(530, 180) - QPoint(bar->value(), 0);
    ASSERT_TRUE(shot.rect().contains(inLast));
    EXPECT_EQ(shot.pixelColor(inLast), QColor(0xE8, 0xE8, 0xE8));

    // Wide enough for every picture: no sideways scrolling, the text at the view's width.
    preview.resize(900, 300);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(int(preview.RichEditor().document().textWidth()), view->viewport()->width());

    // Narrowed again, the view scrolls sideways again.
    preview.resize(300, 300);
    QApplication::processEvents();
    EXPECT_GE(bar->maximum() + view->viewport()->width(), right);
}

TEST(PIPreviewBlock, ProductInformationBlocksOneBelowTheOther)
{
    TFormPIPreview preview;
    preview.resize(400, 300);
    preview.show();
    TProductInfo pi;
    const char* texts[] = { "{\\rtf1\\ansi Erster Block\\par zweite Zeile\\par}", "{\\rtf1\\ansi Zweiter Block}" };
    for (const char* t : texts) {
        TBlock& b = pi.UsedBlocks.addBlock();
        b.Texte.Add(TPITranslate { QString::fromUtf8(t), 1031, 0, false });
        TPic& pic = b.Pics.addItem();
        pic.Filename = u"x.png"_s;
        pic.FTop = 10;
        pic.FWidth = 20;
        pic.FHeight = 20;
    }
    preview.LoadPI(pi, ntProg);
    const QTextDocument& doc = preview.RichEditor().document();
    EXPECT_EQ(preview.RichEditor().plainText(), u"Erster Block\r\nzweite Zeile\r\nZweiter Block"_s);
    // Where the second block begins, read from the document's own layout.
    const QTextBlock second = doc.findBlockByNumber(2);
    ASSERT_EQ(second.text(), u"Zweiter Block"_s);
    const int top = int(doc.documentLayout()->blockBoundingRect(second).top());
    EXPECT_GT(top, 20);
    ASSERT_EQ(preview.Pics().Count(), 2);
    EXPECT_EQ(preview.Pics().getItem(0).FTop, 10);
    EXPECT_EQ(preview.Pics().getItem(1).FTop, 10 + top);
    ASSERT_EQ(preview.Shapes().Count(), 1); // between the blocks only
    EXPECT_EQ(preview.Shapes().getItem(0).top(), top);

    // A single block afterwards starts at the top again: its pictures are not moved.
    preview.LoadBlock(false, pi.UsedBlocks.getItem(1), ntProg);
    ASSERT_EQ(preview.Pics().Count(), 1);
    EXPECT_EQ(preview.Pics().getItem(0).FTop, 10);
    EXPECT_EQ(preview.Shapes().Count(), 0);
}

} // namespace
