// The download progress window and the comment dialog, offscreen.
#include "HelpersTestPrint.h"
#include "base/widgets/EditMemo.h"
#include "base/widgets/SearchScreen.h"
#include "base/widgets/WKCircularProgress.h"
#include "base/widgets/WKEdit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Sends only a key press, with no release, through sendEvent, so the widget has handled it before
// the call returns.
void pressKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

TEST(SearchScreen, StepsAndTheirLimit)
{
    // Each row sets a step total, calls NextStep a number of times, and gives the percent expected
    // after that.
    struct Row {
        const char* name;
        double steps;
        int nextSteps;
        double expected; // percent shown
    };
    // A total of 0 behaves like 1, so one step reads 100. Three steps with two done give 2 / 3 ×
    // 100 ≈ 66.67. Percent never passes 100, even with more steps than planned or a fractional
    // total.
    const Row rows[] = {
        {"zero_counts_as_one", 0, 1, 100},
        {"four_steps_one_done", 4, 1, 25},
        {"four_steps_all_done", 4, 4, 100},
        {"more_steps_than_planned_stay_at_100", 4, 6, 100},
        {"fraction_of_a_step", 0.3, 1, 100}, // a step of 333 % is shown as 100 %
        {"three_steps", 3, 2, 200.0 / 3},
    };
    for (const Row& r : rows) {
        // A fresh form for each row, so the step counter and total do not carry over between rows.
        TFormSearchScreen form;
        form.SetStep(r.steps);
        for (int i = 0; i < r.nextSteps; ++i)
            form.NextStep();
        EXPECT_EQ(form.S(), r.nextSteps) << r.name;
        EXPECT_DOUBLE_EQ(form.Progress(), r.expected) << r.name;
    }

    TFormSearchScreen form;
    form.SetStep(4);
    // At 0 the counter does not go below zero.
    form.PrevStep();
    EXPECT_EQ(form.S(), 0) << "never below 0";
    // Two of four steps is 50 percent, and the circular display shows the same value as text.
    form.JumpSteps(2);
    EXPECT_DOUBLE_EQ(form.Progress(), 50);
    EXPECT_EQ(form.CircProgress->DigitsText(), QStringLiteral("50%"));
    form.GoToEnd();
    EXPECT_EQ(form.S(), 4);
    EXPECT_DOUBLE_EQ(form.Progress(), 100);
    // After GoToStart the counter reads 1 while the progress reads 0, and the info text takes the
    // given string.
    form.GoToStart(QStringLiteral("again"));
    EXPECT_EQ(form.S(), 1);
    EXPECT_DOUBLE_EQ(form.Progress(), 0);
    EXPECT_EQ(form.InfoText(), QStringLiteral("again"));
}

TEST(SearchScreen, LooksAsAModalBorderlessWindow)
{
    // Defaults: 250 × 250, frameless, on top, application modal and deleted on close. The info
    // panel, the Esc hint and the sub-progress bar stay hidden until they are asked for.
    TFormSearchScreen form;
    EXPECT_EQ(form.size(), QSize(250, 250));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(form.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(form.Panel_Info->isHidden());
    EXPECT_TRUE(form.WKEdit_Esc->isHidden());
    EXPECT_TRUE(form.SubProgressBar->isHidden());
    EXPECT_EQ(form.WKEdit_Esc->TransparentMode(), tmBorder);
    EXPECT_TRUE(form.WKEdit_Esc->isReadOnly());

    form.SetInfo(QStringLiteral("Download..."));
    EXPECT_FALSE(form.Panel_Info->isHidden());
    EXPECT_EQ(form.Label_Info->text(), QStringLiteral("Download..."));
    form.AllowCancel();
    EXPECT_FALSE(form.WKEdit_Esc->isHidden());
    form.ShowHideSub();
    EXPECT_FALSE(form.SubProgressBar->isHidden());
    // With a sub-total of 2, one NextSubStep puts the sub-bar at 1 / 2 = 50.
    form.SetSubStep(2);
    form.NextSubStep();
    EXPECT_EQ(form.SubProgressBar->value(), 50);

    // CreateSmall hands back a form that the caller owns, so unique_ptr deletes it at the end of
    // the test.
    std::unique_ptr<TFormSearchScreen> small(TFormSearchScreen::CreateSmall());
    EXPECT_EQ(small->size(), QSize(150, 150));
}

TEST(SearchScreen, EscCancelsOnlyWhenAllowed)
{
    TFormSearchScreen form;
    // Before AllowCancel, Esc does not stop the search.
    pressKey(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.StopSearch());
    form.AllowCancel();
    form.SetOnCancelStr(QStringLiteral("Wird abgebrochen..."));
    // After AllowCancel, a key other than Esc leaves StopSearch false, while the info text reads
    // the cancel string.
    pressKey(&form, Qt::Key_A, QStringLiteral("a"));
    EXPECT_FALSE(form.StopSearch());
    EXPECT_EQ(form.InfoText(), QStringLiteral("Wird abgebrochen..."));
    pressKey(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.StopSearch());
}

TEST(SearchScreen, EscPostedDuringStepsIsSeenByNextStep)
{
    TFormSearchScreen form;
    form.AllowCancel();
    form.SetStep(10);
    // postEvent takes ownership of the event and only queues it, so nothing sees the Esc until
    // events are processed.
    QApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(form.StopSearch());
    form.NextStep(); // processes pending events while cancelling is allowed
    EXPECT_TRUE(form.StopSearch());
}

TEST(SearchScreen, FreesItselfWhenClosed)
{
    // QPointer becomes null once the form is deleted. With WA_DeleteOnClose, close schedules a
    // deferred delete, and sendPostedEvents runs it.
    QPointer<TFormSearchScreen> form = new TFormSearchScreen();
    form->ShowCentred();
    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(CircularProgress, FillsClockwiseFromTheTop)
{
    TWKCircularProgress circle;
    circle.resize(200, 200);
    circle.SetShowDigits(false);
    // Both colours are red, so any red pixel belongs to the ring. At 50 percent, a clockwise fill
    // from the top lies only right of x = 100.
    circle.SetColors(QColor(255, 0, 0), QColor(255, 0, 0));
    circle.SetPosition(50);
    QImage img(circle.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    circle.render(&img);
    int left = 0;
    int right = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(255, 0, 0))
                ++(x < 100 ? left : right);
    EXPECT_GT(right, 500) << "half a ring on the right";
    EXPECT_EQ(left, 0);
    circle.SetPosition(150);
    // A position above the maximum is clamped to 100.
    EXPECT_DOUBLE_EQ(circle.Position(), 100);
}

TEST(EditMemo, LineLimitRefusesEnterOnly)
{
    TFormEditMemo dlg;
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Kommentar für Stückliste bearbeiten"));
    EXPECT_EQ(dlg.GB_Close->text(), QString::fromUtf8("übernehmen"));
    EXPECT_EQ(dlg.GB_Cancel->text(), QStringLiteral("abbrechen"));
    EXPECT_TRUE(dlg.GB_Cancel->isHidden());
    // maxLines 0 means no line limit, as the last step of the next test shows.
    EXPECT_EQ(dlg.maxLines, 0);

    QStringList lines;
    for (int i = 1; i <= 13; ++i)
        lines << QStringLiteral("line %1").arg(i);
    dlg.maxLines = 15;
    dlg.SetLines(lines);
    dlg.Memo1->moveCursor(QTextCursor::End);
    pressKey(dlg.Memo1, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(TFormEditMemo::MemoLineCount(dlg.Memo1->toPlainText()), 13) << "an empty 14th line is not yet a line";
    pressKey(dlg.Memo1, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(dlg.Lines().size(), 14);
    pressKey(dlg.Memo1, Qt::Key_Return, QStringLiteral("\r"));
    pressKey(dlg.Memo1, Qt::Key_Enter, QStringLiteral("\r"));
    // At 14 lines, both Return and Enter are refused, while ordinary characters are still
    // accepted.
    EXPECT_EQ(dlg.Memo1->toPlainText().count(QLatin1Char('\n')), 13) << "Enter refused at 14 lines";
    pressKey(dlg.Memo1, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(dlg.Lines().last(), QStringLiteral("xy"));

    // With the limit back at 0, Return is accepted and the text holds 14 line breaks.
    dlg.maxLines = 0;
    pressKey(dlg.Memo1, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dlg.Memo1->toPlainText().count(QLatin1Char('\n')), 14);
}

TEST(EditMemo, LineCountAndLengthLimit)
{
    const struct {
        const char* text;
        int lines;
    } rows[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\n", 2}, {"\n", 1}};
    for (const auto& r : rows)
        EXPECT_EQ(TFormEditMemo::MemoLineCount(QString::fromUtf8(r.text)), r.lines) << r.text;

    TFormEditMemo dlg;
    dlg.maxLength = 10;
    // The length limit also cuts text set by the program: 13 characters become the first 10.
    dlg.Memo1->setPlainText(QStringLiteral("0123456789abc"));
    EXPECT_EQ(dlg.Memo1->toPlainText(), QStringLiteral("0123456789"));
    QPushButton* close = dlg.GB_Close;
    int result = -1;
    QObject::connect(&dlg, &QDialog::finished, [&result](int r) { result = r; });
    // Clicking the close button finishes the dialog with result 1, the accepted code.
    close->click();
    EXPECT_EQ(result, 1);
}

} // namespace
