// TWKNumberValidator and TWKSingleLineValidator: the texts the number entries accept (with the
// blanks around a pasted value removed), line breaks of single-line entries turned into blanks,
// characters no document may hold dropped from text entries, and the character and line limits
// of plain-text comment fields.
#include "base/widgets/WKInputValidators.h"

#include "base/WKNumbers.h"
#include "platform/core/TextChars.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <memory>

TWKNumberValidator::TWKNumberValidator(TKind kind, int maxLength, QObject* parent)
    : QValidator(parent)
    , kind_(kind)
    , maxLength_(maxLength)
{
    auto* edit = qobject_cast<QLineEdit*>(parent);
    if (!edit)
        return;
    accepted_ = edit->text();
    const auto keepPlace = [this, edit] {
        replaced_ = int(edit->selectedText().size());
        changeAt_ = replaced_ > 0 ? edit->selectionStart() : edit->cursorPosition();
    };
    keepPlace();
    connect(edit, &QLineEdit::selectionChanged, this, keepPlace);
    connect(edit, &QLineEdit::cursorPositionChanged, this, keepPlace);
}

bool TWKNumberValidator::Accepts(TKind kind, int maxLength, const QString& text)
{
    return IsNumberEntryText(text, maxLength, kind == Whole);
}

QValidator::State TWKNumberValidator::validate(QString& input, int& pos) const
{
    if (!Accepts(kind_, maxLength_, input)) {
        // A value copied from a spreadsheet cell ends with a line break, one copied out of a text
        // often has blanks around it: they go before the value is judged. Whitespace inside the
        // value stays, and so refuses it.
        // What went in lies between where the selection (or the caret) was and the caret now. The
        // text around it must be the old text as it stood around the selection; when it is not,
        // where the change went in is unknown and the text is judged as it stands.
        const qsizetype head = changeAt_;
        const qsizetype behind = accepted_.size() - head - replaced_;
        if (head < 0 || behind < 0 || pos < head || input.size() - pos != behind
            || QStringView(input).left(head) != QStringView(accepted_).left(head)
            || QStringView(input).right(behind) != QStringView(accepted_).right(behind))
            return Invalid;
        const QString inserted = input.mid(head, pos - head).trimmed();
        const QString trimmed = input.left(head) + inserted + input.mid(pos);
        // Nothing but whitespace typed or pasted: refused like any other key a number cannot
        // hold, so a selection it would replace stays.
        if (inserted.isEmpty() || !Accepts(kind_, maxLength_, trimmed))
            return Invalid;
        input = trimmed;
        pos = int(head + inserted.size());
    }
    accepted_ = input;
    return Acceptable;
}

QString TWKSingleLineValidator::SingleLine(const QString& entered)
{
    // The characters a printed page shows as empty boxes go, as the document writers drop them;
    // the settings file's address is read through the same rule.
    return fs::singleLineText(entered);
}

QValidator::State TWKSingleLineValidator::validate(QString& input, int& pos) const
{
    // The part before the cursor and the part after it are cleaned apart, so the cursor stays
    // behind what was just typed or pasted.
    const QString before = SingleLine(input.left(pos));
    input = before + SingleLine(input.mid(pos));
    pos = int(before.size());
    return Acceptable;
}

void TWKSingleLineValidator::fixup(QString& input) const
{
    input = SingleLine(input);
}

TWKInsertion InsertionOf(const QString& Before, const QString& After)
{
    const qsizetype shorter = std::min(Before.size(), After.size());
    qsizetype head = 0;
    while (head < shorter && Before[head] == After[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && Before[Before.size() - 1 - tail] == After[After.size() - 1 - tail])
        ++tail;
    return { head, After.size() - tail };
}

namespace {

/// text up to its MaxLines-th line break (the whole text when it has fewer lines).
QString firstLines(const QString& text, int MaxLines)
{
    qsizetype at = -1;
    for (int line = 0; line < MaxLines; ++line) {
        at = text.indexOf(u'\n', at + 1);
        if (at < 0)
            return text;
    }
    return text.left(at);
}

} // namespace

QString LimitInsertedText(const QString& Before, const QString& After, int Max, int* Caret, int MaxLines)
{
    const auto lineCount = [](QStringView text) { return text.count(u'\n') + 1; };
    if (After.size() <= Max && (MaxLines <= 0 || lineCount(After) <= MaxLines)) {
        if (Caret)
            *Caret = int(After.size());
        return After;
    }
    // What the edit left alone at the start and at the end; the rest of After is its insertion.
    const TWKInsertion at = InsertionOf(Before, After);
    const qsizetype head = at.Head;
    const qsizetype tail = After.size() - at.End;
    qsizetype kept = std::clamp<qsizetype>(Max - head - tail, 0, at.End - head);
    if (MaxLines > 0) {
        // The lines of the text around the insertion leave the rest to it.
        const QStringView around[] = { QStringView(After).left(head), QStringView(After).right(tail) };
        qsizetype breaksLeft = MaxLines - (lineCount(around[0]) + lineCount(around[1]) - 1);
        for (qsizetype i = 0; i < kept; ++i)
            if (After[head + i] == u'\n' && --breaksLeft < 0) {
                kept = i;
                break;
            }
    }
    // Text around the insertion beyond the limits can only come from a text set longer before: cut it.
    QString out = (After.left(head + kept) + After.right(tail)).left(Max);
    if (MaxLines > 0)
        out = firstLines(out, MaxLines);
    if (Caret)
        *Caret = int(std::min(head + kept, out.size()));
    return out;
}

void LimitPlainTextInput(QPlainTextEdit* Edit, int MaxChars, int MaxLines)
{
    auto before = std::make_shared<QString>(Edit->toPlainText());
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [Edit, MaxChars, MaxLines, before] {
        const QString text = Edit->toPlainText();
        // Characters no document may hold are dropped before they count against the limits.
        const QString entered = fs::withoutForbiddenChars(text);
        int caret = 0;
        const QString kept = LimitInsertedText(*before, entered, MaxChars, &caret, MaxLines);
        if (kept == entered && entered != text)
            caret = int(InsertionOf(*before, entered).End); // within the limits: behind what went in
        if (kept != text) {
            const QSignalBlocker block(Edit);
            Edit->setPlainText(kept);
            QTextCursor c = Edit->textCursor();
            c.setPosition(caret);
            Edit->setTextCursor(c);
        }
        *before = kept;
    });
}
