#pragma once
// The about dialog ("Info") with the program and data versions and the version check, and the
// update question dialog ("Update") that the check and the start-up show.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class TStartUpUpdate;

/// The update question: "aktualisieren" closes with 4, "später" with 5.
class TMsgDlgUpdate : public QDialog {
    Q_OBJECT
public:
    static constexpr int kForce = 4;
    static constexpr int kSilent = 5;

    explicit TMsgDlgUpdate(QWidget* parent = nullptr);

    /// The update picture beside the text.
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* GB_Force = nullptr;
    QPushButton* GB_Silent = nullptr;
    QTimer* Timer1 = nullptr;

    /// Enables GB_Force again when the timer has run out.
    void Timer1Timer();
    /// Disables GB_Force until the timer runs out.
    void StartTimer();
};

/// The text of the version check when the server could not be asked.
QString VersionCheckFailedText();
/// The text of the version check when the server's answer (signature or control file) was refused.
QString VersionCheckRefusedText();

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    /// update: the main window's update component (not owned); appFolder with trailing "/".
    TFormAbout(TStartUpUpdate* update, const QString& appFolder, QWidget* parent = nullptr);

    /// The rounded panel that holds everything, and the logo on it.
    QWidget* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelDBVersion = nullptr;
    QPushButton* GB_OK = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;

    /// "Version prüfen": asks the update server and shows the answer; an accepted newer version
    /// closes the dialog with 4.
    void AdvGlowButton1Click();
    /// Shows the update question and returns its answer (default: modal). Tests replace it.
    std::function<int(TMsgDlgUpdate&)> ExecUpdateDialog;
    /// The answer of the last update question that offered an update (0 when none).
    int UAnswer() const { return uAnswer_; }

private:
    TStartUpUpdate* myWebUpdate;
    QString appFolder_;
    int uAnswer_ = 0;
};
