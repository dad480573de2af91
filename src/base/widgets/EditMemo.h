#pragma once
// Modal dialog for editing a multi-line comment with an optional line limit
// ("Kommentar für Stückliste bearbeiten"). Result 1: take over the text; 2: cancel.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TFormEditMemo : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditMemo(QWidget* parent = nullptr);

    /// Most lines the memo may hold (0: no limit): Enter is refused once it holds maxLines − 1.
    int maxLines = 0;
    /// Most characters the memo may hold (0: no limit); longer input is cut.
    int maxLength = 0;

    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    /// Line count of a memo text as the user sees it: 0 for an empty text; a line break at the
    /// very end opens no further line.
    static int MemoLineCount(const QString& text);

    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* GB_Close = nullptr;
    QPushButton* GB_Cancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// True when the key must be swallowed (Enter at the line limit).
    bool Memo1KeyPress(int key) const;
    void enforceMaxLength();
};
