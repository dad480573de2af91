#pragma once
// Validators of the program's entry fields. A line edit asks its validator about the whole text
// after every change, typed or pasted, and keeps its old text when the validator refuses; so a
// paste is judged exactly as the keys that would type it.

#include <QValidator>

/// A number entry: digits and at most one decimal separator, which may be "," or "." whatever the
/// format settings say (readers such as TextToFloatDef take both). Nothing else passes: no sign,
/// no exponent, no blank, no letter (so neither "inf" nor "nan"), and no text longer than
/// maxLength characters, so the value is always a finite number of at most that many digits.
/// The empty text is accepted (it reads as 0).
class TWKNumberValidator : public QValidator {
public:
    enum TKind {
        Decimal, ///< digits with one optional decimal separator
        Whole,   ///< digits only (counts of pieces)
    };
    TWKNumberValidator(TKind kind, int maxLength, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

    /// The judgement of validate on a text, for callers without an edit.
    static bool Accepts(TKind kind, int maxLength, const QString& text);

private:
    TKind kind_;
    int maxLength_;
};

/// A single-line text entry: a line break (CR, LF, CR LF, the Unicode line and paragraph
/// separators) or a tab, typed or pasted, becomes one blank. Every text is accepted.
class TWKSingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    /// text with every line break and tab replaced by one blank (CR LF counts as one break).
    static QString SingleLine(const QString& text);
};
