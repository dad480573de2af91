// The report's preview window: its size on the screen and the sheet number while the user moves
// through the sheets with the navigation buttons and by scrolling.

#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace fs::report;

namespace {

/// Five A4 sheets, each a band as high as the space between the margins.
Layout fiveSheets()
{
    Report r;
    ReportPage p;
    p.name = u"P"_s;
    p.size_mm = QSizeF(210, 297);
    p.margins_mm = QMarginsF(10, 10, 10, 10);
    for (int i = 0; i < 5; ++i) {
        ReportBand b;
        b.name = u"B%1"_s.arg(i);
        b.height_mm = 270;
        ReportObject o;
        o.name = u"M"_s;
        o.text = u"Blatt %1"_s.arg(i + 1);
        o.rect_mm = QRectF(0, 0, 100, 10);
        b.objects.push_back(o);
        p.bands.push_back(b);
    }
    r.pages.push_back(p);
    return layoutReport(r);
}

/// Clicks the tool bar button of the preview whose caption is text.
void clickCommand(ReportPreview& preview, const QString& text)
{
    for (QAction* a : preview.findChild<QToolBar*>()->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no command " << text.toStdString();
}

} // namespace

TEST(ReportPreviewWindow, FitsTheScreenAndTheSheetNumberFollowsTheSheetShown)
{
    ReportPreview preview(fiveSheets(), u"Datenblatt"_s);
    ASSERT_EQ(preview.ReportLayout().sheets.size(), 5u);
    preview.show();
    QApplication::processEvents();
    preview.PreviewWidget()->updatePreview();
    QApplication::processEvents();

    // The window lies within the screen's free area (the test screen is smaller than 900 × 1000).
    const QRect free = preview.screen()->availableGeometry();
    EXPECT_LE(preview.frameGeometry().width(), free.width());
    EXPECT_LE(preview.frameGeometry().height(), free.height());

    EXPECT_EQ(preview.SheetNumberText(), u"1 / 5"_s);
    // Navigation buttons: the number follows each move.
    struct Step {
        const char* command;
        const char* expected;
    };
    for (const Step& s : { Step { ">", "2 / 5" }, Step { ">", "3 / 5" }, Step { ">|", "5 / 5" }, Step { "<", "4 / 5" },
             Step { "|<", "1 / 5" } }) {
        clickCommand(preview, QString::fromUtf8(s.command));
        QApplication::processEvents();
        EXPECT_EQ(preview.SheetNumberText(), QString::fromUtf8(s.expected)) << s.command;
        EXPECT_EQ(preview.SheetNumberText(), u"%1 / 5"_s.arg(preview.CurrentSheet())) << s.command;
    }
    // Scrolling the sheets as with the mouse wheel: down to the end, then back to the top.
    auto* view = preview.PreviewWidget()->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(preview.SheetNumberText(), u"5 / 5"_s);
    view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(preview.SheetNumberText(), u"1 / 5"_s);
}
