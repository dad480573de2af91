// What the window shows of its own: the tile page's logo and site picture (centred on every width,
// the site picture opening the web site), the about dialog's panel with the logo, the update
// question's picture, the print options' vertical heading and the splash's progress ring.
#include "CategoryTiles.h"
#include "FormAbout.h"
#include "FormPrintOptions.h"
#include "FormSplash.h"
#include "ProgramLogo.h"
#include "base/widgets/WKCircularProgress.h"
#include "base/widgets/WKLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// A left click at a point of the widget, as the mouse sends it.
void mouseClick(QWidget* w, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void showAndWait(QWidget& w)
{
    w.show();
    QCoreApplication::processEvents();
}

// Share of the picture's pixels that are not transparent: a picture with something drawn on it.
double drawnShare(const QImage& image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    return image.isNull() ? 0.0 : double(drawn) / (image.width() * image.height());
}

TEST(TilePageLogos, CentredOnEveryWidthAndTheSitePictureOpensTheWebSite)
{
    TCategoryTilesPage page;
    QStringList opened;
    page.OnOpenWebSite = [&opened](const QString& url) { opened << url; };
    showAndWait(page);
    // Logo left = (page width − 550) div 2, truncating toward zero; the site picture's right edge
    // on the logo's right edge. 1181: (1181 − 550) / 2 = 315.5 → 315; 451: −99 / 2 = −49.5 → −49.
    const struct {
        int width;
        int left;
    } cases[] = {{1350, 400}, {1181, 315}, {551, 0}, {451, -49}};
    for (const auto& c : cases) {
        page.resize(c.width, 700);
        QCoreApplication::processEvents();
        ASSERT_EQ(page.width(), c.width);
        EXPECT_EQ(page.Image1()->x(), c.left) << c.width;
        EXPECT_EQ(page.Image1()->width(), 550);
        EXPECT_EQ(page.Image3()->geometry().right(), page.Image1()->geometry().right()) << c.width;
        EXPECT_TRUE(page.Image3()->isVisible());
    }
    EXPECT_GT(drawnShare(page.Image1()->pixmap().toImage()), 0.05);
    EXPECT_GT(drawnShare(page.Image3()->pixmap().toImage()), 0.5);

    page.resize(1350, 700);
    QCoreApplication::processEvents();
    mouseClick(page.Image3(), page.Image3()->rect().center());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(u"https://"_s)) << opened[0].toStdString();
    // A click on the logo itself opens nothing and chooses no category.
    QString category = u"untouched"_s;
    page.OnCategoryClicked = [&category](const QString& code) { category = code; };
    mouseClick(page.Image1(), QPoint(20, 20));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(category, u"untouched"_s);
}

TEST(AboutDialog, RoundedPanelWithTheLogoHoldsVersionsAndButtons)
{
    QTemporaryDir dir;
    TFormAbout about(nullptr, dir.path() + u'/');
    ASSERT_TRUE(about.Panel);
    ASSERT_TRUE(about.Image1);
    const QWidget* parts[] = {about.Image1, about.LabelVersion, about.LabelDBVersion, about.GB_OK, about.AdvGlowButton1};
    for (const QWidget* w : parts)
        EXPECT_TRUE(about.Panel->isAncestorOf(w)) << w->objectName().toStdString();
    EXPECT_GT(drawnShare(about.Image1->pixmap().toImage()), 0.05);
    EXPECT_TRUE(about.Panel->styleSheet().contains(u"border-radius"_s));
    showAndWait(about);
    // The logo stands above the versions, and nothing is cut at the dialog's size.
    EXPECT_LT(about.Image1->geometry().bottom(), about.LabelVersion->geometry().top());
    EXPECT_TRUE(about.Panel->rect().contains(about.GB_OK->geometry()));
}

TEST(UpdateQuestion, ShowsItsPictureBesideTheText)
{
    TMsgDlgUpdate dialog;
    ASSERT_TRUE(dialog.Image1);
    EXPECT_GT(drawnShare(dialog.Image1->pixmap().toImage()), 0.2);
    showAndWait(dialog);
    EXPECT_LT(dialog.Image1->geometry().right(), dialog.Label1->geometry().left());
}

TEST(PrintOptions, VerticalHeadingReadsFromBottomToTop)
{
    TFormPrintOptions dialog;
    auto* heading = dialog.findChild<TWKLabel*>(u"WKLabel1"_s);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->Caption(), u"P r o j e k t d a t e n"_s);
    EXPECT_EQ(heading->TextDirection(), tdCounterClockwise);
    EXPECT_TRUE(heading->font().bold());
    showAndWait(dialog);
    // A band at the left, taller than wide, beside the edits.
    auto* project = dialog.findChild<QWidget*>(u"Edit_Projekt"_s);
    ASSERT_TRUE(project);
    EXPECT_GT(heading->height(), heading->width());
    EXPECT_LE(heading->geometry().right(), project->mapTo(&dialog, QPoint(0, 0)).x());
    // The caption is drawn: white letters on the dark band.
    const QImage face = heading->grab().toImage();
    int white = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            white += qGray(face.pixel(x, y)) > 200;
    EXPECT_GT(white, 20);
}

TEST(FormSplashLook, RingHasAWhiteDiscAndBlackDigits)
{
    QTemporaryDir dir;
    auto* splash = new TFormSplash(dir.path() + u'/');
    splash->ApplyProgramStyle();
    splash->SetCircProgress(4);
    splash->NextStep();
    splash->NextStep(); // 50 %
    const auto rings = splash->findChildren<TWKCircularProgress*>();
    ASSERT_FALSE(rings.isEmpty());
    TWKCircularProgress* ring = rings.front();
    EXPECT_EQ(ring->InnerColor(), QColor(Qt::white));
    const QImage face = ring->grab().toImage();
    const QPoint c = face.rect().center();
    // Inside the ring but beside the digits: the white disc.
    const QRgb disc = face.pixel(c.x(), c.y() - face.height() / 3 + 2);
    EXPECT_GT(qGray(disc), 240) << std::hex << disc;
    int black = 0;
    for (int y = c.y() - 6; y <= c.y() + 6; ++y)
        for (int x = c.x() - 12; x <= c.x() + 12; ++x)
            black += qGray(face.pixel(x, y)) < 80;
    EXPECT_GT(black, 3) << "the digits are black";
    splash->deleteLater();
}

} // namespace
