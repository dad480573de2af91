#pragma once
// Validators of the program's entry fields and the limit of its comment fields. A line edit asks
// its validator about the whole text after every change, typed or pasted, and keeps its old text
// when the validator refuses; so a paste is judged exactly as the keys that would type it, once
// the blanks and line breaks around a pasted value are gone.

#include <QValidator>

class QPlainTextEdit;

/// A number entry: digits and at most one decimal separator, which may be "," or "." whatever the
/// format settings say (readers such as TextToFloatDef take both). Nothing else passes: no sign,
/// no exponent, no blank, no letter (so neither "inf" nor "nan"), and no text longer than
/// maxLength characters, so the value is always a finite number of at most that many digits.
/// The empty text is accepted (it reads as 0).
/// Blanks, tabs and line breaks around what was just typed or pasted are removed before the text
/// is judged (a spreadsheet cell is copied as "4400\r\n"); inside a number they are refused, and a
/// blank typed alone changes nothing. This needs a line edit as parent, which tells where the
/// change went in; without one such a text is refused.
class TWKNumberValidator : public QValidator {
public:
    enum TKind {
        Decimal, ///< digits with one optional decimal separator
        Whole,   ///< digits only (counts of pieces)
    };
    /// With a line edit as parent, its text is the text before the first change judged, and its
    /// selection and caret tell where each change goes in.
    TWKNumberValidator(TKind kind, int maxLength, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

    /// The judgement of validate on a text, for callers without an edit.
    static bool Accepts(TKind kind, int maxLength, const QString& text);

private:
    TKind kind_;
    int maxLength_;
    /// The text last accepted: what the edit holds before the change being judged.
    mutable QString accepted_;
    /// Where the change being judged went in: the start of the edit's selection, or its caret when
    /// nothing was selected, and the length of the selection it replaced. The edit reports its
    /// selection and caret after it has asked the validator, so these are still the ones from
    /// before the change. -1: no edit to tell.
    int changeAt_ = -1;
    int replaced_ = 0;
};

/// A single-line text entry: a line break (CR, LF, CR LF, the Unicode line and paragraph
/// separators) or a tab, typed or pasted, becomes one blank, and the characters no document may
/// hold (fs::withoutForbiddenChars: other control characters, U+FFFE, U+FFFF, lone surrogate
/// halves), which a printed page shows as empty boxes, are dropped. Every text is accepted.
class TWKSingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    /// text without the characters no document may hold, and with every line break and tab
    /// replaced by one blank (CR LF counts as one break).
    static QString SingleLine(const QString& text);
};

/// What an edit that turned Before into After inserted: After's characters [Head, End), between
/// the text both share at the start and the text both share at the end (neither overlapping in
/// either text).
struct TWKInsertion {
    qsizetype Head = 0;
    qsizetype End = 0;
};
TWKInsertion InsertionOf(const QString& Before, const QString& After);

/// The text after an edit turned Before into After, held to Max characters and, when MaxLines is
/// above 0, to MaxLines lines ("\n" separates them): of what the edit inserted (InsertionOf) only
/// as much is kept as fits; the text around it stays. Caret: where the kept insertion ends. A
/// text within the limits comes back unchanged; text around the insertion beyond them (a text set
/// longer by the program) is cut.
QString LimitInsertedText(const QString& Before, const QString& After, int Max, int* Caret = nullptr, int MaxLines = 0);

/// Holds a plain-text edit to MaxChars characters and, when MaxLines is above 0, MaxLines lines:
/// input beyond them, typed or pasted anywhere in the text, is refused where it goes in
/// (LimitInsertedText); the text around it is never cut and the caret stays behind what went in.
/// A text set by the program is cut to the limits. The characters no document may hold
/// (fs::withoutForbiddenChars), which a printed page shows as empty boxes, are dropped wherever
/// they go in, before the limits count; line breaks and tabs stay.
void LimitPlainTextInput(QPlainTextEdit* Edit, int MaxChars, int MaxLines = 0);
