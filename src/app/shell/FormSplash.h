#pragma once
// The splash window shown while the program starts: a picture, a round progress of the start-up
// steps (and a second one for the files an update run fetches) and an info text. It closes when
// the start-up is done and its minimum display time (one second) is over, whichever comes later,
// and then deletes itself (hold it in a QPointer).

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TWKCircularProgress;

/// The splash's minimum display time, behind an interface so that a test can fire it by hand.
class TSplashTimer {
public:
    virtual ~TSplashTimer() = default;
    /// Starts a single shot: onTimeout is called once after ms milliseconds unless stopped.
    virtual void Start(int ms, std::function<void()> onTimeout) = 0;
    virtual void Stop() = 0;
};

/// A TSplashTimer on a QTimer of the event loop.
std::unique_ptr<TSplashTimer> MakeQtSplashTimer();

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    /// Minimum display time in milliseconds.
    static constexpr int kMinimumShowMs = 1000;

    /// appFolder: the program folder, below which the pictures are looked up. timer: the minimum
    /// display time (a QTimer when empty); it starts at once. title: the application title that
    /// names the start picture "Start_<title with "_" for blanks>.jpg" in "res.dat".
    ///
    /// When appFolder holds "res.dat", the archive (no password) is extracted into a private
    /// temporary folder that is removed again at once, with the entry checks of every archive;
    /// the start picture found there is shown. Nothing below appFolder is created or deleted.
    explicit TFormSplash(const QString& appFolder, std::unique_ptr<TSplashTimer> timer = {},
                         const QString& title = QStringLiteral("KFX"), QWidget* parent = nullptr);
    ~TFormSplash() override;

    /// The look the program starts with: dark background, 200 pixels high, the progress at the
    /// left edge (5, 140) in white.
    void ApplyProgramStyle();

    // -- picture
    /// Shows appFolder + relativePath (fixed texts with "\" are accepted), e.g.
    /// "Source\Splash_Screen.png". A missing or unreadable file shows the start picture of
    /// "res.dat" when there was one, otherwise no picture.
    void SetSplashPic(const QString& relativePath);
    QString SplashPic() const { return FSplashPic; }
    /// Picture shown below the splash picture: with an existing file the window grows by the
    /// picture's height; otherwise it keeps its base height.
    void SetTempPic(const QString& fileName);
    QString TempPic() const { return FTempPic; }
    /// The picture shown (null when none).
    QPixmap Picture() const { return picture_; }
    /// True when "res.dat" gave a start picture.
    bool HasStartPicture() const { return !startPicture_.isNull(); }
    /// Why "res.dat" gave no start picture (empty when it did or when there is no such file).
    QString StartPictureError() const { return startPictureError_; }

    // -- progress of the start-up
    /// Percent mode on; the progress goes to 0 and each NextStep() advances it by 100 / max.
    /// A max that is not above 0 counts as 1.
    void SetCircProgress(double max);
    /// pos below 0: one step further; otherwise the progress goes to pos (in percent mode scaled
    /// by 100 / max). Then the progress is repainted and pending events are processed.
    void NextStep(double pos = -1);
    /// The info text (rich text) and then NextStep(pos).
    void NextStep(const QString& info, double pos);
    void SetInfoText(const QString& info);
    QString InfoText() const;
    /// Digits as whole number with "%" (true) or the plain whole number (false).
    void SetAsPercent(bool on);
    bool AsPercent() const { return fAsPercent; }
    /// Progress position, 0 .. 100.
    double Position() const { return position_; }
    /// The digits shown in the middle of the progress ("45%", or "45" without percent mode).
    QString DigitsText() const;

    // -- second progress (files of an update run)
    /// As SetCircProgress for the second progress, which is shown together with the button
    /// "Abbrechen" that cancels the update run.
    void SetCircSubProgress(double max);
    /// Hides the second progress and its button.
    void HideSubProgress();
    void NextSubStep(double pos = -1);
    void SetSubAsPercent(bool on);
    bool SubAsPercent() const { return fSubAsPercent; }
    double SubPosition() const { return subPosition_; }
    QString SubDigitsText() const;
    bool SubProgressVisible() const;
    /// The button that cancels the update run (shown with the second progress).
    QPushButton* CancelButton() const { return cancelButton_; }
    /// True once the user pressed "Abbrechen": the update run ends at its next progress report
    /// and the program starts with the catalogue it has.
    bool UpdateCancelRequested() const { return updateCancelled_; }
    /// The check for a newer version: while it runs the info text names it and "Abbrechen" shows,
    /// which ends the check as it ends a run. When it has ended (running false) its text goes, and
    /// the button with it unless the second progress shows.
    void ShowUpdateCheck(bool running);

    // -- closing
    /// Stores the flag and asks the window to close; it closes when the minimum time is over too.
    void SetInitializationDone(bool done);
    bool InitializationDone() const { return FInitializationDone; }
    /// The end of the minimum display time: stops the timer and asks the window to close.
    void Timer1Timer();
    /// True when both the minimum time is over and the start-up is done.
    bool CanClose() const { return !timerEnabled_ && FInitializationDone; }
    /// True once the window has closed (it deletes itself right after).
    bool IsClosed() const { return closed_; }

Q_SIGNALS:
    /// The window has closed and will delete itself.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadStartPicture();
    void showPicture(const QPixmap& picture);
    void layoutParts();
    static double stepOf(double max);
    static void showDigits(TWKCircularProgress* progress, QLabel* plainDigits, double position, bool asPercent);
    /// One step of a progress ring (NextStep, NextSubStep): position moves on by step when pos is
    /// below 0, otherwise to pos (scaled by 100 / max in percent mode), kept within 0 .. 100; the
    /// ring is then shown, repainted, and pending events are processed.
    static void advanceRing(TWKCircularProgress* progress, QLabel* plainDigits, double& position, double step,
                            double max, bool asPercent, double pos);

    QString appFolder_;
    QString title_;
    std::unique_ptr<TSplashTimer> timer_;

    QLabel* Image1 = nullptr;
    QLabel* ImageTemp = nullptr;
    QLabel* RefLabel_State = nullptr;
    TWKCircularProgress* CircProgress = nullptr;
    TWKCircularProgress* CircSubProgress = nullptr;
    QLabel* plainDigits_ = nullptr;
    QLabel* plainSubDigits_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    QPixmap picture_;
    QPixmap startPicture_;
    QString startPictureError_;
    QString FSplashPic;
    QString FTempPic;
    int baseHeight_ = 350;

    bool FInitializationDone = false;
    bool timerEnabled_ = true;
    bool closed_ = false;
    bool updateCancelled_ = false;
    bool fAsPercent = true;
    bool fSubAsPercent = true;
    double MaxValue = 100;
    double MaxSubValue = 100;
    double step_ = 1;
    double subStep_ = 1;
    double position_ = 0;
    double subPosition_ = 0;
};

/// The end of main()'s start-up. Normally: the splash is told that the start-up is done, the main
/// window appears once the splash has gone, and exec (the event loop) runs; its result is returned.
/// When the start-up itself asked for a restart (an update replaced the program, at once or after
/// the offer), the event loop is not entered: the splash and the window close at once (the window's
/// shut-down runs) and 0 is returned, so that main() restarts straight away. A quit queued for the
/// event loop would be refused by a splash still within its minimum display time and leave the old
/// program running with an empty window.
int RunAfterStartUp(QWidget& window, TFormSplash* splash, bool restartRequested, const std::function<int()>& exec);
