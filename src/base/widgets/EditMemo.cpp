// TFormEditMemo: the comment dialog's controls, its lines, the line limit (Enter refused on the
// last allowed line) and the length limit.
#include "base/widgets/EditMemo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TFormEditMemo::TFormEditMemo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Kommentar für Stückliste bearbeiten"));
    resize(554, 290);

    Memo1 = new QPlainTextEdit(this);
    // Filtering the edit's own events lets eventFilter see each key press before the edit inserts
    // a line break.
    Memo1->installEventFilter(this);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TFormEditMemo::enforceMaxLength);

    Panel1 = new QWidget(this);
    GB_Close = new QPushButton(QString::fromUtf8("übernehmen"), Panel1);
    GB_Cancel = new QPushButton(QStringLiteral("abbrechen"), Panel1);
    // The cancel button starts hidden, so the dialog normally ends with result 1 from the
    // take-over button, or with QDialog's rejected result 0 on Esc or when the window is closed.
    GB_Cancel->hide();
    connect(GB_Close, &QPushButton::clicked, this, [this] { done(1); });
    connect(GB_Cancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch(1);
    buttons->addWidget(GB_Cancel);
    buttons->addWidget(GB_Close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Panel1);
}

int TFormEditMemo::MemoLineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // One more line than there are line breaks, minus a break at the very end: "a\nb" gives 2,
    // "a\nb\n" also gives 2, and "\n" gives 1.
    int n = int(text.count(QLatin1Char('\n'))) + 1;
    if (text.endsWith(QLatin1Char('\n')))
        --n;
    return n;
}

QStringList TFormEditMemo::Lines() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // split leaves an empty last element after a final break; dropping it keeps the list in step
    // with MemoLineCount.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void TFormEditMemo::SetLines(const QStringList& lines)
{
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TFormEditMemo::Memo1KeyPress(int key) const
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // With maxLines 5, Enter is refused once the text holds 4 or more lines; maxLines 0 never
    // refuses.
    return enter && maxLines > 0 && MemoLineCount(Memo1->toPlainText()) >= maxLines - 1;
}

bool TFormEditMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress &&
        Memo1KeyPress(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFormEditMemo::enforceMaxLength()
{
    const QString text = Memo1->toPlainText();
    if (maxLength <= 0 || text.size() <= maxLength)
        return;
    // The blocker keeps setPlainText from emitting textChanged and re-entering this slot; the
    // cursor goes to the end because setPlainText resets it. With maxLength 10, a 15-character
    // paste keeps its first 10 characters.
    const QSignalBlocker block(Memo1);
    Memo1->setPlainText(text.left(maxLength));
    Memo1->moveCursor(QTextCursor::End);
}
