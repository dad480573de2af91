#pragma once
// A single-line edit that, while it does not have the focus, shows its text dressed: grouped with
// thousand separators, with a prefix and a suffix, or a placeholder for an empty field; aligned
// vertically and optionally transparent or borderless. With the focus it edits the plain text.

#include <QColor>
#include <QLineEdit>
#include <QPoint>
#include <QSize>

enum TVAlignment { vtaCenter, vtaTop, vtaBottom };
enum TTransMode { tmNone, tmBkgrnd, tmBorder, tmAll };

/// Start of the face text inside a client area of the given size, for a text block of the given
/// size: vertically 1 from the top (vtaTop), centred (vtaCenter) or flush with the bottom
/// (vtaBottom); horizontally 1 from the left (left alignment), flush right, or centred (halves
/// rounded toward zero).
QPoint WKEditTextOrigin(QSize client, QSize text, TVAlignment vertical, Qt::Alignment horizontal);

/// How far a borderless mode moves the edit so that its text stays where the border had it: +2
/// right for left alignment, −2 for right, 0 centred; +2 down for vtaTop, −2 for vtaBottom, 0
/// centred.
QPoint WKEditBorderShift(Qt::Alignment horizontal, TVAlignment vertical);

/// True for the modes that show the single border (tmNone, tmBkgrnd).
bool WKEditModeHasBorder(TTransMode mode);

class TWKEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TWKEdit(QWidget* parent = nullptr);

    TVAlignment AlignVertical() const { return vAlignment_; }
    /// Stores a changed value, moves a borderless edit by the new rule and repaints.
    void SetAlignVertical(TVAlignment value);
    TTransMode TransparentMode() const { return transparentMode_; }
    /// Stores a changed value; going from a bordered to a borderless mode moves the edit by
    /// WKEditBorderShift, going back restores its old position. tmBkgrnd and tmAll draw no
    /// background of their own.
    void SetTransparentMode(TTransMode value);

    QColor SelColor() const { return selColor_; }
    void SetSelColor(const QColor& c);
    QColor SelTxtColor() const { return selTxtColor_; }
    void SetSelTxtColor(const QColor& c);
    QColor DisableColor() const { return disableColor_; }
    void SetDisableColor(const QColor& c);
    QString Prefix() const { return prefix_; }
    void SetPrefix(const QString& s);
    QString Suffix() const { return suffix_; }
    void SetSuffix(const QString& s);
    bool ShowPrefixWhenEmpty() const { return showPrefixWhenEmpty_; }
    void SetShowPrefixWhenEmpty(bool on);
    bool ShowSuffixWhenEmpty() const { return showSuffixWhenEmpty_; }
    void SetShowSuffixWhenEmpty(bool on);
    QString EmptyStr() const { return emptyStr_; }
    void SetEmptyStr(const QString& s);
    bool ShowThousandSeparator() const { return showThousandSeparator_; }
    void SetShowThousandSeparator(bool on);

    /// The text as shown without focus: grouped when ShowThousandSeparator is set, the prefix in
    /// front and the suffix behind when they are set and the text is not empty (or the matching
    /// "when empty" flag is set).
    QString ShownText() const;
    /// What the face shows now: the plain text while focused; otherwise ShownText, with EmptyStr
    /// in place of an empty text.
    QString FaceText(bool focused) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Alignment horizontalAlignment() const;
    void applyPalette();
    void moveForMode(TTransMode oldMode, TVAlignment oldAlign);
    QString dressed(const QString& core, bool textEmpty) const;

    TVAlignment vAlignment_ = vtaTop;
    TTransMode transparentMode_ = tmNone;
    QPoint oldPos_;
    QColor selColor_;
    QColor defaultBase_;
    QColor selTxtColor_ = Qt::white;
    QColor disableColor_ = QColor(0x80, 0x80, 0x80);
    QString prefix_;
    QString suffix_;
    bool showPrefixWhenEmpty_ = false;
    bool showSuffixWhenEmpty_ = false;
    QString emptyStr_;
    bool showThousandSeparator_ = false;
};
