// TFormSplash: its picture (the start picture taken from "res.dat"), the two round progress
// displays and the info text, the update's cancel button, the temporary picture, and closing after
// the minimum display time.
#include "FormSplash.h"

#include "base/WKPath.h"
#include "base/WKZip.h"
#include "base/widgets/WKCircularProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// A single-shot timer that remembers one callback per start.
class QtSplashTimer : public TSplashTimer {
public:
    QtSplashTimer()
    {
        timer_.setSingleShot(true);
    }
    void Start(int ms, std::function<void()> onTimeout) override
    {
        // Without the disconnect every Start would add a connection, and earlier callbacks would
        // fire together with the latest one.
        QObject::disconnect(connection_);
        connection_ = QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
        timer_.start(ms);
    }
    void Stop() override
    {
        timer_.stop();
    }

private:
    QTimer timer_;
    QMetaObject::Connection connection_;
};

constexpr int kBaseWidth = 496;
constexpr int kProgressSide = 50;
constexpr int kCancelWidth = 90;
constexpr int kCancelHeight = 26;

QString wholeNumber(double v)
{
    // lround rounds halves away from zero: 2.5 gives "3", 37.49 gives "37".
    return QString::number(std::lround(v));
}

} // namespace

std::unique_ptr<TSplashTimer> MakeQtSplashTimer()
{
    return std::make_unique<QtSplashTimer>();
}

TFormSplash::TFormSplash(const QString& appFolder, std::unique_ptr<TSplashTimer> timer, const QString& title,
                         QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), appFolder_(appFolder), title_(title),
      timer_(timer ? std::move(timer) : MakeQtSplashTimer())
{
    setObjectName(QStringLiteral("FormSplash"));
    // Closing deletes the splash, so a pointer to it is usable only while IsClosed is false.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kBaseWidth, baseHeight_);

    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    ImageTemp = new QLabel(this);
    ImageTemp->setAlignment(Qt::AlignCenter);
    ImageTemp->hide();
    RefLabel_State = new QLabel(this);
    RefLabel_State->setTextFormat(Qt::RichText);
    RefLabel_State->setWordWrap(true);

    CircProgress = new TWKCircularProgress(this);
    CircProgress->resize(kProgressSide, kProgressSide);
    CircProgress->SetDigitsPointSize(10);
    CircSubProgress = new TWKCircularProgress(this);
    CircSubProgress->resize(kProgressSide, kProgressSide);
    CircSubProgress->SetDigitsPointSize(10);
    CircSubProgress->hide();
    // The round progress draws its digits with a percent sign; the plain number sits on top of it.
    plainDigits_ = new QLabel(CircProgress);
    plainSubDigits_ = new QLabel(CircSubProgress);
    for (QLabel* l : {plainDigits_, plainSubDigits_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->resize(kProgressSide, kProgressSide);
        l->hide();
    }
    cancelButton_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton_->setObjectName(QStringLiteral("GB_CancelUpdate"));
    cancelButton_->setToolTip(QStringLiteral("Update abbrechen und das Programm mit den vorhandenen Daten starten"));
    cancelButton_->resize(kCancelWidth, kCancelHeight);
    cancelButton_->hide();
    // The click only sets updateCancelled_ and shows the message; disabling the button keeps a
    // second click from repeating it.
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        updateCancelled_ = true;
        cancelButton_->setEnabled(false);
        SetInfoText(QStringLiteral("Update wird abgebrochen …"));
    });
    // The parts are laid out before the picture loads, because showPicture scales to the size of
    // Image1 set here. The timer starts last because its callback closes the widget.
    layoutParts();

    loadStartPicture();
    timer_->Start(kMinimumShowMs, [this] { Timer1Timer(); });
}

TFormSplash::~TFormSplash()
{
    timer_->Stop();
}

void TFormSplash::ApplyProgramStyle()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x30, 0x33, 0x34));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // With the height at 200, layoutParts places the rings at 200 − 50 − 10 = 140, the same y as
    // the final move.
    baseHeight_ = 200;
    resize(kBaseWidth, baseHeight_);
    // The rings on the dark ground: a white disc inside each, black digits on it, the filled
    // part fading to white.
    for (TWKCircularProgress* p : {CircProgress, CircSubProgress}) {
        p->SetColors(QColor(0x00, 0x78, 0xd7), Qt::white);
        p->SetInnerColor(Qt::white);
        QPalette pp = p->palette();
        pp.setColor(QPalette::WindowText, Qt::black);
        p->setPalette(pp);
    }
    layoutParts();
    CircProgress->move(5, 140);
}

// Worked with width 496: the first ring sits at x 5 and the second at 496 − 50 − 5 = 441. The
// button sits at 441 − 90 − 10 = 341, 12 below the rings' top. The info text starts at 65 and is
// 441 − 5 − 100 − 20 = 316 wide, or 216 while the button shows.
void TFormSplash::layoutParts()
{
    Image1->setGeometry(0, 0, width(), baseHeight_);
    CircProgress->move(5, baseHeight_ - kProgressSide - 10);
    // The second progress sits at the right edge, the info text between the two.
    CircSubProgress->move(width() - kProgressSide - 5, CircProgress->y());
    // The cancel button sits left of the second progress, at its middle height.
    cancelButton_->move(CircSubProgress->x() - kCancelWidth - 10,
                        CircSubProgress->y() + (kProgressSide - kCancelHeight) / 2);
    const int buttonSpace = cancelButton_->isHidden() ? 0 : kCancelWidth + 10;
    RefLabel_State->setGeometry(CircProgress->x() + kProgressSide + 10, CircProgress->y(),
                                std::max(0, CircSubProgress->x() - CircProgress->x() - 2 * kProgressSide - 20
                                                - buttonSpace),
                                kProgressSide);
    // The temporary picture is placed only while it shows; its height is whatever the window has
    // below the base part.
    if (ImageTemp->isVisible())
        ImageTemp->setGeometry(0, baseHeight_, width(), height() - baseHeight_);
    showPicture(picture_);
}

void TFormSplash::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Image1->setGeometry(0, 0, width(), baseHeight_);
    showPicture(picture_);
}

void TFormSplash::showPicture(const QPixmap& picture)
{
    // The unscaled pixmap is kept, so each resize scales from the original and not from an earlier
    // scaled copy. A null picture or a label without size clears the label.
    picture_ = picture;
    if (picture.isNull() || Image1->width() <= 0 || Image1->height() <= 0) {
        Image1->clear();
        return;
    }
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFormSplash::loadStartPicture()
{
    const QString archive = WKJoinPath(appFolder_, QStringLiteral("res.dat"));
    if (appFolder_.isEmpty() || !QFileInfo::exists(archive))
        return;
    QString name = title_;
    // A title such as "Fan Tool" gives "Start_Fan_Tool.jpg". Names that contain separators are
    // refused, so the file looked up stays inside the temporary folder.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name = QStringLiteral("Start_") + name + QStringLiteral(".jpg");
    if (!WKIsSafeRelativePath(name) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        startPictureError_ = QStringLiteral("%1: the title gives no usable picture name").arg(name);
        return;
    }
    // A private folder of our own (removed with everything in it when this scope ends), so that
    // nothing a user keeps below the program folder is touched.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        startPictureError_ = QStringLiteral("no temporary folder for %1: %2").arg(archive, temp.errorString());
        return;
    }
    QString error;
    // The whole archive is unpacked with an empty password. Every failure below only records
    // startPictureError_, and the splash shows no picture.
    if (UnzipAllFiles(archive, temp.path(), QString(), &error) < 0) {
        startPictureError_ = error;
        return;
    }
    QPixmap pic;
    const QString file = QDir(temp.path()).filePath(name);
    if (!QFileInfo::exists(file)) {
        startPictureError_ = QStringLiteral("%1: holds no %2").arg(archive, name);
        return;
    }
    if (!pic.load(file)) {
        startPictureError_ = QStringLiteral("%1: %2 is no readable picture").arg(archive, name);
        return;
    }
    startPicture_ = pic;
    showPicture(pic);
}

void TFormSplash::SetSplashPic(const QString& relativePath)
{
    FSplashPic = relativePath;
    QPixmap pic;
    const QString file = WKJoinPath(appFolder_, relativePath);
    // The path is relative to the program folder. A missing or unreadable file falls back to the
    // start picture, and if that is null the label is cleared.
    if (!relativePath.isEmpty() && QFileInfo(file).isFile() && pic.load(file))
        showPicture(pic);
    else
        showPicture(startPicture_);
}

void TFormSplash::SetTempPic(const QString& fileName)
{
    FTempPic = fileName;
    QPixmap pic;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile() && pic.load(fileName)) {
        // The window grows by the picture's height below the base part; without a usable file it
        // shrinks back to the base height.
        resize(width(), baseHeight_ + pic.height());
        ImageTemp->setPixmap(pic);
        ImageTemp->show();
        ImageTemp->setGeometry(0, baseHeight_, width(), pic.height());
    } else {
        ImageTemp->clear();
        ImageTemp->hide();
        resize(width(), baseHeight_);
    }
}

double TFormSplash::stepOf(double max)
{
    // For example, max 8 gives steps of 12.5. A max of 0 or below gives 100, so the first step
    // fills the ring.
    return 100.0 / (max > 0 ? max : 1.0);
}

void TFormSplash::showDigits(TWKCircularProgress* progress, QLabel* plainDigits, double position, bool asPercent)
{
    progress->SetPosition(position);
    progress->SetShowDigits(asPercent);
    // The plain label's text is always updated, so switching the mode shows the current number at
    // once.
    plainDigits->setVisible(!asPercent);
    plainDigits->setText(wholeNumber(position));
}

void TFormSplash::SetCircProgress(double max)
{
    // The ring is reset to percent mode at 0, and a max of 0 or below is stored as 1.
    fAsPercent = true;
    MaxValue = max > 0 ? max : 1.0;
    step_ = stepOf(max);
    position_ = 0;
    showDigits(CircProgress, plainDigits_, position_, fAsPercent);
}

void TFormSplash::advanceRing(TWKCircularProgress* progress, QLabel* plainDigits, double& position, double step,
                              double max, bool asPercent, double pos)
{
    // A negative pos advances by one step. Otherwise pos is absolute: in percent mode 3 of max 8
    // gives 37.5, in plain mode it is taken as it is. The clamp caps the plain numbers at 100 as
    // well.
    if (pos < 0)
        position += step;
    else
        position = asPercent ? pos * 100.0 / max : pos;
    position = std::clamp(position, 0.0, 100.0);
    showDigits(progress, plainDigits, position, asPercent);
    // The ring is repainted and events are processed at once so that it moves while the start-up
    // keeps the event loop busy.
    progress->repaint();
    QCoreApplication::processEvents();
}

void TFormSplash::NextStep(double pos)
{
    advanceRing(CircProgress, plainDigits_, position_, step_, MaxValue, fAsPercent, pos);
}

void TFormSplash::NextStep(const QString& info, double pos)
{
    SetInfoText(info);
    NextStep(pos);
}

void TFormSplash::SetInfoText(const QString& info)
{
    RefLabel_State->setText(info);
}

QString TFormSplash::InfoText() const
{
    return RefLabel_State->text();
}

void TFormSplash::SetAsPercent(bool on)
{
    fAsPercent = on;
    showDigits(CircProgress, plainDigits_, position_, fAsPercent);
}

QString TFormSplash::DigitsText() const
{
    return fAsPercent ? CircProgress->DigitsText() : wholeNumber(position_);
}

void TFormSplash::SetCircSubProgress(double max)
{
    fSubAsPercent = true;
    MaxSubValue = max > 0 ? max : 1.0;
    subStep_ = stepOf(max);
    subPosition_ = 0;
    showDigits(CircSubProgress, plainSubDigits_, subPosition_, fSubAsPercent);
    // Showing the ring also shows the cancel button, and the relayout narrows the info text.
    CircSubProgress->show();
    cancelButton_->show();
    layoutParts();
}

void TFormSplash::HideSubProgress()
{
    CircSubProgress->hide();
    cancelButton_->hide();
    layoutParts();
}

void TFormSplash::ShowUpdateCheck(bool running)
{
    const QString checking = QStringLiteral("Suche nach Aktualisierungen …");
    if (running) {
        SetInfoText(checking);
        cancelButton_->show();
    } else {
        // The text is cleared only if it is still the check's own text, so a text set meanwhile,
        // such as the cancel message, stays. The button stays while the second ring shows.
        if (InfoText() == checking)
            SetInfoText(QString());
        if (CircSubProgress->isHidden())
            cancelButton_->hide();
    }
    layoutParts();
    repaint();
    QCoreApplication::processEvents();
}

void TFormSplash::NextSubStep(double pos)
{
    advanceRing(CircSubProgress, plainSubDigits_, subPosition_, subStep_, MaxSubValue, fSubAsPercent, pos);
}

void TFormSplash::SetSubAsPercent(bool on)
{
    fSubAsPercent = on;
    showDigits(CircSubProgress, plainSubDigits_, subPosition_, fSubAsPercent);
}

QString TFormSplash::SubDigitsText() const
{
    return fSubAsPercent ? CircSubProgress->DigitsText() : wholeNumber(subPosition_);
}

bool TFormSplash::SubProgressVisible() const
{
    return !CircSubProgress->isHidden();
}

void TFormSplash::SetInitializationDone(bool done)
{
    FInitializationDone = done;
    // Whether the splash really closes is decided in closeEvent.
    close();
}

void TFormSplash::Timer1Timer()
{
    // Stopping the timer keeps it from closing the splash a second time.
    timerEnabled_ = false;
    timer_->Stop();
    close();
}

void TFormSplash::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // Closed is emitted only for a close that was accepted, and closed_ is set before it.
    closed_ = true;
    event->accept();
    Q_EMIT Closed();
}

int RunAfterStartUp(QWidget& window, TFormSplash* splash, bool restartRequested, const std::function<int()>& exec)
{
    // On a restart the minimum display time is ended, the window is closed and the event loop
    // never runs; the result is 0.
    if (restartRequested) {
        if (splash) {
            splash->Timer1Timer(); // the minimum display time no longer matters
            splash->SetInitializationDone(true);
        }
        // The lambda below holds the window by reference, so the window must outlive the splash's
        // Closed signal.
        window.close();
        return 0;
    }
    // The splash closes once its minimum time is over too.
    if (splash)
        splash->SetInitializationDone(true);
    // The whole screen also where no window manager maximises the window.
    if (const QScreen* screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    // The window appears when the splash has gone (at the end of its minimum time).
    if (splash && !splash->IsClosed())
        QObject::connect(splash, &TFormSplash::Closed, &window, [&window] { window.showMaximized(); });
    else
        window.showMaximized();
    return exec();
}
