// The controls of the viewer's picture pages: a picture given while its page is hidden is fitted
// to the page once it is shown and again at every resize; the mounting scheme is scaled to its
// scroll box's width and scrolls when it is taller than the box.
#include "ViewerPictureControls.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x)
        image.setPixel(x, height / 2, qRgb(0, 0, 0));
    return image;
}

/// The shown picture touches two opposite sides of the label's inner space and lies inside it.
void expectFitted(const TFittedPictureLabel& label, const char* when)
{
    const QSize room = label.contentsRect().size();
    const QSize shown = label.pixmap().size();
    EXPECT_LE(shown.width(), room.width()) << when;
    EXPECT_LE(shown.height(), room.height()) << when;
    EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height())
        << when << ": " << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
}

} // namespace

TEST(ViewerPictureControls, PictureGivenOnAHiddenPageIsFittedWhenThePageIsShownAndOnEveryResize)
{
    // Two pages as in the viewer: the picture's page is not the one shown when the picture comes.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new QStackedWidget(&window);
    layout->addWidget(pages);
    pages->addWidget(new QWidget);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* label = new TFittedPictureLabel(page);
    pageLayout->addWidget(label);
    pages->addWidget(page);
    window.resize(1024, 640);
    window.show();
    QApplication::processEvents();

    label->SetPicture(picture(400, 300));
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_GT(label->width(), 900);
    expectFitted(*label, "page shown");
    // The window grows and shrinks: the picture follows.
    for (const QSize size : { QSize(1600, 900), QSize(700, 600), QSize(1024, 640) }) {
        window.resize(size);
        QApplication::processEvents();
        expectFitted(*label, qPrintable(u"window %1x%2"_s.arg(size.width()).arg(size.height())));
    }
    // No picture: the label's text instead.
    label->SetPicture(QImage(), u"Keine Zeichnung vorhanden."_s);
    EXPECT_TRUE(label->pixmap().isNull());
    EXPECT_EQ(label->text(), u"Keine Zeichnung vorhanden."_s);
}

TEST(ViewerPictureControls, MountingSchemeTakesTheBoxWidthAndScrollsWhenTaller)
{
    TPictureScrollBox box;
    EXPECT_EQ(box.objectName(), u"AdvScrollBox1"_s);
    EXPECT_EQ(box.Image()->objectName(), u"Image_Aufbau"_s);
    box.resize(600, 300);
    box.show();
    QApplication::processEvents();
    // A 300 × 400 scheme: scaled to the box's width it is taller than the box.
    box.SetPicture(picture(300, 400));
    QApplication::processEvents();
    const int inner = box.viewport()->width();
    const QSize shown = box.Image()->pixmap().size();
    EXPECT_EQ(shown.width(), inner);
    // Height from the width and the scheme's aspect: Round(w / 300 · 400).
    EXPECT_EQ(shown.height(), qRound(inner * 400.0 / 300.0));
    EXPECT_EQ(box.Image()->size(), shown);
    // Its top and bottom can be reached: the box scrolls by what does not fit.
    EXPECT_TRUE(box.verticalScrollBar()->isVisible());
    EXPECT_EQ(box.verticalScrollBar()->maximum(), shown.height() - box.viewport()->height());
    EXPECT_FALSE(box.horizontalScrollBar()->isVisible());

    // A narrower box: the scheme follows its width.
    box.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(box.Image()->pixmap().width(), box.viewport()->width());
    EXPECT_EQ(box.Image()->pixmap().height(), qRound(box.viewport()->width() * 400.0 / 300.0));

    // A wide, low scheme that fits: no scroll bar, the whole width.
    box.SetPicture(picture(400, 100));
    QApplication::processEvents();
    EXPECT_FALSE(box.verticalScrollBar()->isVisible());
    EXPECT_EQ(box.Image()->pixmap().width(), box.viewport()->width());
}
