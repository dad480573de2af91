#pragma once
// The borderless progress window of long operations (downloads): a round step progress, an
// information text and, when cancelling is allowed, a hint that Esc cancels. It is
// application-modal, so nothing else of the program can be started while it shows, and it frees
// itself when closed.

#include <QWidget>

class QLabel;
class QProgressBar;
class TWKCircularProgress;
class TWKEdit;

class TFormSearchScreen : public QWidget {
    Q_OBJECT
public:
    /// The 250 × 250 window (not shown yet).
    explicit TFormSearchScreen(QWidget* parent = nullptr);
    /// The small 150 × 150 form with smaller digits.
    static TFormSearchScreen* CreateSmall(QWidget* parent = nullptr);

    /// Shows the Esc hint; from now on Esc sets StopSearch.
    void AllowCancel();
    /// Shows the information panel with the text.
    void SetInfo(const QString& info);
    /// Number of steps n of the whole operation; each step moves the progress by 100 / n
    /// percent (n ≤ 0 counts as 1). The shown progress never exceeds 100 %.
    void SetStep(double steps);
    void SetStep(int steps) { SetStep(double(steps)); }
    /// As SetStep for the sub progress bar.
    void SetSubStep(double steps);
    void SetSubStep(int steps) { SetSubStep(double(steps)); }

    /// One step further (with a new info text). Then processes pending events when cancelling is
    /// allowed (so Esc is seen), otherwise repaints. Every other step move ends the same way.
    void NextStep();
    void NextStep(const QString& info);
    void PrevStep();
    void PrevStep(const QString& info);
    void JumpSteps(int steps);
    void GoToStart();
    void GoToStart(const QString& info);
    void GoToEnd();
    void GoToEnd(const QString& info);
    void NextSubStep();
    void NextSubStep(const QString& info);
    void JumpSubSteps(int steps);
    void GoToSubStart();
    void GoToSubStart(const QString& info);
    /// Shows or hides the sub progress bar.
    void ShowHideSub();

    void SetColor(const QColor& fill, const QColor& gradient);
    void SetSubColor(const QColor& fill, const QColor& gradient);
    bool ShowDigits() const;
    void SetShowDigits(bool on);

    /// Shows the window centred on the screen, on top, and gives it the keyboard.
    void ShowCentred();

    int S() const { return s_; }
    int SubS() const { return subS_; }
    bool CancelAllowed() const { return cancelAllowed_; }
    bool StopSearch() const { return stopSearch_; }
    /// Text shown as info when a key is pressed while cancelling is allowed (empty: none).
    QString OnCancelStr() const { return onCancelStr_; }
    void SetOnCancelStr(const QString& s) { onCancelStr_ = s; }
    /// The progress shown, in percent.
    double Progress() const;
    QString InfoText() const;

    TWKCircularProgress* CircProgress = nullptr;
    QWidget* Panel_Info = nullptr;
    QLabel* Label_Info = nullptr;
    TWKEdit* WKEdit_Esc = nullptr;
    QProgressBar* SubProgressBar = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishMove();
    void showStep();
    void showSubStep();

    int s_ = 0;
    int subS_ = 0;
    double step_ = 100;
    double subStep_ = 100;
    bool cancelAllowed_ = false;
    bool stopSearch_ = false;
    QString onCancelStr_;
};
