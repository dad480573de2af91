#pragma once
// The print options of the data sheet: project name and number (one line each), a comment of at
// most 100 characters, and whether the wiring diagram and the drawing are printed. The three
// texts drop, as they are typed or pasted, the characters no document may hold (control
// characters, U+FFFE, U+FFFF), which the printed pages would show as empty boxes. "Drucken"
// accepts, "Abbrechen" rejects; the caller copies the values from and back to its project data.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct TProjectData;

/// Longest project comment (characters).
inline constexpr int kProjectCommentMax = 100;

class TFormPrintOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrintOptions(QWidget* parent = nullptr);

    /// Fills the controls from Name, No, Comment, PrintSB and PrintDrawing.
    void Load(const TProjectData& Data);
    /// Writes those five values back; the other fields stay.
    void Store(TProjectData& Data) const;

    QLineEdit* EditProjekt() const { return editProjekt_; }
    QLineEdit* EditProjektNr() const { return editProjektNr_; }
    QPlainTextEdit* MemoComments() const { return memoComments_; }
    QCheckBox* ChBoxSchaltbild() const { return chSchaltbild_; }
    QCheckBox* ChBoxZeichnung() const { return chZeichnung_; }
    QPushButton* ButtonOK() const { return ok_; }
    QPushButton* ButtonCancel() const { return cancel_; }

private:
    QLineEdit* editProjekt_ = nullptr;
    QLineEdit* editProjektNr_ = nullptr;
    QPlainTextEdit* memoComments_ = nullptr;
    QCheckBox* chSchaltbild_ = nullptr;
    QCheckBox* chZeichnung_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
