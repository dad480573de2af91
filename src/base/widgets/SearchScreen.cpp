// TFormSearchScreen: the progress window's controls, the main and sub steps with their information
// texts, its colours, showing it centred, and cancelling with Esc.
#include "base/widgets/SearchScreen.h"

#include "base/widgets/WKCircularProgress.h"
#include "base/widgets/WKEdit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
double stepFor(double steps)
{
    // Percent per step: 8 steps give 12.5; a count of 0 or less gives 100, so one step completes
    // the ring.
    return 100.0 / (steps > 0 ? steps : 1.0);
}
} // namespace

TFormSearchScreen::TFormSearchScreen(QWidget* parent) : QWidget(parent)
{
    // A frameless tool window kept above the others. The modality blocks input to every other
    // window of the program, and WA_DeleteOnClose frees the window when it closes, so callers must
    // not use its pointer after that.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(250, 250);
    // StrongFocus lets the window take the keyboard, so Esc reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    CircProgress = new TWKCircularProgress(this);
    Panel_Info = new QWidget(this);
    Label_Info = new QLabel(Panel_Info);
    Label_Info->setAlignment(Qt::AlignCenter);
    Label_Info->setWordWrap(true);
    auto* infoLayout = new QVBoxLayout(Panel_Info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(Label_Info);

    WKEdit_Esc = new TWKEdit(this);
    WKEdit_Esc->setReadOnly(true);
    WKEdit_Esc->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WKEdit_Esc->SetTransparentMode(tmBorder);
    WKEdit_Esc->setText(QStringLiteral("Abbrechen mit Esc"));
    // The hint never takes the focus, so key presses stay with the window.
    WKEdit_Esc->setFocusPolicy(Qt::NoFocus);

    SubProgressBar = new QProgressBar(this);
    SubProgressBar->setRange(0, 100);
    SubProgressBar->setTextVisible(false);

    // The window takes no mouse input; keys reach it through its own key handler.
    for (QWidget* w : {static_cast<QWidget*>(CircProgress), Panel_Info, static_cast<QWidget*>(WKEdit_Esc),
                       static_cast<QWidget*>(SubProgressBar)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(CircProgress, 1);
    layout->addWidget(Panel_Info);
    layout->addWidget(WKEdit_Esc);
    layout->addWidget(SubProgressBar);

    // These parts stay hidden until SetInfo, AllowCancel or ShowHideSub shows them.
    Panel_Info->hide();
    WKEdit_Esc->hide();
    SubProgressBar->hide();
}

TFormSearchScreen* TFormSearchScreen::CreateSmall(QWidget* parent)
{
    auto* f = new TFormSearchScreen(parent);
    f->setFixedSize(150, 150);
    f->CircProgress->SetDigitsPointSize(22);
    return f;
}

void TFormSearchScreen::AllowCancel()
{
    WKEdit_Esc->show();
    cancelAllowed_ = true;
}

void TFormSearchScreen::SetInfo(const QString& info)
{
    if (Panel_Info->isHidden())
        Panel_Info->show();
    Label_Info->setText(info);
    // repaint paints at once, because a caller busy in a long loop may not return to the event
    // loop for a while.
    repaint();
}

QString TFormSearchScreen::InfoText() const
{
    return Label_Info->text();
}

void TFormSearchScreen::SetStep(double steps)
{
    step_ = stepFor(steps);
}

void TFormSearchScreen::SetSubStep(double steps)
{
    subStep_ = stepFor(steps);
}

double TFormSearchScreen::Progress() const
{
    return CircProgress->Position();
}

void TFormSearchScreen::showStep()
{
    // Capped at 100: with 8 steps of 12.5, a ninth NextStep still shows 100 while s_ counts 9.
    CircProgress->SetPosition(std::min(100.0, s_ * step_));
}

void TFormSearchScreen::showSubStep()
{
    // The bar takes whole numbers: 3 sub steps give 33.33 each, so sub step 2 shows 67.
    SubProgressBar->setValue(int(std::lround(std::min(100.0, subS_ * subStep_))));
}

void TFormSearchScreen::finishMove()
{
    // Processing events lets a pending Esc reach keyPressEvent during the caller's loop. Without
    // cancelling, only this window is repainted and no queued event runs here.
    if (cancelAllowed_)
        QCoreApplication::processEvents();
    else
        repaint();
}

void TFormSearchScreen::NextStep()
{
    ++s_;
    showStep();
    finishMove();
}

void TFormSearchScreen::NextStep(const QString& info)
{
    ++s_;
    showStep();
    Label_Info->setText(info);
    Panel_Info->show();
    finishMove();
}

void TFormSearchScreen::PrevStep()
{
    // Never goes below 0; the shown position follows through showStep.
    s_ = std::max(0, s_ - 1);
    showStep();
    finishMove();
}

void TFormSearchScreen::PrevStep(const QString& info)
{
    Label_Info->setText(info);
    Panel_Info->show();
    PrevStep();
}

void TFormSearchScreen::JumpSteps(int steps)
{
    // Negative jumps stop at 0. s_ may pass the step count, but showStep caps the ring at 100.
    s_ = std::max(0, s_ + steps);
    showStep();
    finishMove();
}

void TFormSearchScreen::GoToStart()
{
    s_ = 1;
    CircProgress->SetPosition(0);
    finishMove();
}

void TFormSearchScreen::GoToStart(const QString& info)
{
    Label_Info->setText(info);
    Panel_Info->show();
    GoToStart();
}

void TFormSearchScreen::GoToEnd()
{
    // s_ becomes the step count, 100 / 12.5 = 8 for 8 steps, so a following PrevStep shows 87.5.
    s_ = int(std::lround(100.0 / step_));
    CircProgress->SetPosition(100);
    finishMove();
}

void TFormSearchScreen::GoToEnd(const QString& info)
{
    Label_Info->setText(info);
    Panel_Info->show();
    GoToEnd();
}

void TFormSearchScreen::NextSubStep()
{
    ++subS_;
    showSubStep();
    finishMove();
}

void TFormSearchScreen::NextSubStep(const QString& info)
{
    Label_Info->setText(info);
    Panel_Info->show();
    NextSubStep();
}

void TFormSearchScreen::JumpSubSteps(int steps)
{
    subS_ = std::max(0, subS_ + steps);
    showSubStep();
    finishMove();
}

void TFormSearchScreen::GoToSubStart()
{
    subS_ = 1;
    SubProgressBar->setValue(0);
    finishMove();
}

void TFormSearchScreen::GoToSubStart(const QString& info)
{
    Label_Info->setText(info);
    Panel_Info->show();
    GoToSubStart();
}

void TFormSearchScreen::ShowHideSub()
{
    // Toggles: a hidden bar is shown and a shown bar is hidden.
    SubProgressBar->setVisible(SubProgressBar->isHidden());
}

void TFormSearchScreen::SetColor(const QColor& fill, const QColor& gradient)
{
    CircProgress->SetColors(fill, gradient);
}

void TFormSearchScreen::SetSubColor(const QColor& fill, const QColor& gradient)
{
    // ObjectMode maps 0..1 across the box of what is painted, so the colours run from fill at its
    // left edge to gradient at its right edge.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, fill);
    g.setColorAt(1, gradient);
    QPalette pal = SubProgressBar->palette();
    pal.setBrush(QPalette::Highlight, QBrush(g));
    SubProgressBar->setPalette(pal);
}

bool TFormSearchScreen::ShowDigits() const
{
    return CircProgress->ShowDigits();
}

void TFormSearchScreen::SetShowDigits(bool on)
{
    CircProgress->SetShowDigits(on);
}

void TFormSearchScreen::ShowCentred()
{
    // Centred on the primary screen's available area; with no screen, the position is left as it
    // is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // Activation and focus send key presses, and with them Esc, to this window.
    activateWindow();
    setFocus();
}

void TFormSearchScreen::keyPressEvent(QKeyEvent* event)
{
    if (!cancelAllowed_) {
        // An ignored key passes on to the parent widget.
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape)
        stopSearch_ = true;
    // While cancelling is allowed, any key, not only Esc, replaces the info text with OnCancelStr.
    if (!onCancelStr_.isEmpty())
        SetInfo(onCancelStr_);
    event->accept();
}
