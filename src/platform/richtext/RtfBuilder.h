#pragma once
// Builds a QTextDocument from the events of the RTF parser: runs of text with their character
// properties, paragraph ends with their paragraph properties, table cells and rows, pictures.
// Internal to the RTF reader.

#include <QColor>
#include <QHash>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>

class QTextDocument;
class QTextTable;

namespace fs::richtext::detail {

/// Character properties of the RTF group state.
struct RtfCharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0;    ///< 1 superscript, -1 subscript
    int font = -1;       ///< font number; -1 = the document's default font (\deff)
    int halfPoints = 24; ///< \fs
    int foreground = 0;  ///< colour table index; 0 = automatic
    int background = 0;  ///< colour table index; 0 = none
    bool operator==(const RtfCharProps&) const = default;
};

/// Paragraph properties of the RTF group state (lengths in twips).
struct RtfParaProps {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;       ///< \sl: >0 at least (or multiple with \slmult1), <0 exactly
    bool lineMultiple = false; ///< \slmult1
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool inTable = false;      ///< \intbl
};

/// A border line of a table cell or row (\clbrdrt ..., \trbrdrt ... with \brdrs, \brdrw, \brdrcf).
struct RtfBorder {
    enum Style { None, Single, Thick, Double, Dotted, Dashed, Hairline };
    bool given = false;  ///< the cell or row names this side (a cell's "none" hides the row's line)
    Style style = None;  ///< None without a style word: a side without a line
    int widthTwips = 0;  ///< \brdrw; 0 = not given
    int colour = 0;      ///< colour table index; 0 = automatic (black)
};

/// Sides of a cell's borders, and further ones of a row: the lines between its cells.
enum RtfSide { SideTop, SideLeft, SideBottom, SideRight, SideInsideH, SideInsideV };

/// One cell of a row definition: its right boundary (\cellx), its merging with the cell before it
/// (\clmgf, \clmrg) and the cell above it (\clvmgf, \clvmrg), its borders.
struct RtfCellDef {
    int right = 0;
    bool mergeFirst = false;
    bool mergeNext = false;
    bool vMergeFirst = false;
    bool vMergeNext = false;
    RtfBorder borders[4]; ///< by RtfSide, top to right
};

/// A row definition (\trowd up to the row's end): its cells and the row's own borders.
struct RtfRowDef {
    QList<RtfCellDef> cells;
    RtfBorder borders[6]; ///< by RtfSide
};

class RtfBuilder {
public:
    explicit RtfBuilder(QTextDocument& document);

    QHash<int, QString> fonts;  ///< font number -> family
    QList<QColor> colours;      ///< colour table; an invalid colour is "automatic"
    int defaultFont = -1;       ///< \deff

    /// Text in the given character properties, inside a paragraph with the given properties.
    void text(QStringView text, const RtfCharProps& ch, const RtfParaProps& para);
    /// \par: ends the paragraph and gives it the paragraph properties.
    void paragraphEnd(const RtfParaProps& para, const RtfCharProps& ch);
    /// \cellx boundaries of the row being defined (\trowd starts a new definition), each kept
    /// within 0..kMaxRtfCellTwips; the cell properties read before a boundary belong to its cell.
    void rowDefinitionStart();
    void cellBoundary(int rightTwips);
    /// \clmgf, \clmrg, \clvmgf, \clvmrg of the cell being defined.
    enum class Merge { First, Next, VerticalFirst, VerticalNext };
    void cellMerge(Merge merge);
    /// The border that the border words after it describe: a side of the cell being defined
    /// (\clbrdrt ...), of the row (\trbrdrt ...), or none (a paragraph's border, \brdrt ...,
    /// which the reader does not show).
    enum class BorderOf { Nothing, Cell, Row };
    void borderTarget(BorderOf of, RtfSide side = SideTop);
    void borderStyle(RtfBorder::Style style);
    void borderWidth(int twips);
    void borderColour(int index);
    /// \cell and \row.
    void cellEnd(const RtfParaProps& para, const RtfCharProps& ch);
    void rowEnd(const RtfParaProps& para, const RtfCharProps& ch);
    /// A picture (PNG or JPEG bytes) shown width x height pixels. For a picture drawn from a
    /// metafile, metafile holds the metafile's bytes and metafileKind "emf" or "wmf"; both are
    /// kept with the picture (kRtfMetafileProperty, kRtfMetafileKindProperty).
    void picture(const QByteArray& encoded, double widthPx, double heightPx, const RtfCharProps& ch,
        const RtfParaProps& para, const QByteArray& metafile = {}, const char* metafileKind = nullptr);
    /// The end of the text: the last paragraph takes the paragraph properties in force.
    void finish(const RtfParaProps& para, const RtfCharProps& ch);

private:
    void flush();
    void place(const RtfParaProps& para, const RtfCharProps& ch);
    void startTable(const RtfCharProps& ch);
    void leaveTable();
    /// Gives the finished table its shape: columns on the boundaries of all its rows, merged
    /// cells merged, the borders its rows and cells name.
    void finishTable();
    RtfBorder* currentBorder();
    void moveToCell(int row, int column);
    void nextCell();
    QTextCharFormat charFormat(const RtfCharProps& ch);
    static QTextBlockFormat blockFormat(const RtfParaProps& para);

    QTextDocument& doc_;
    QTextCursor cursor_;
    QString pending_;
    RtfCharProps pendingChar_;
    RtfParaProps pendingPara_;
    bool needBlock_ = false; ///< a \par ended the paragraph; the next content opens a new one
    bool cachedValid_ = false;
    RtfCharProps cachedProps_;
    QTextCharFormat cachedFormat_;
    // Tables
    QTextTable* table_ = nullptr;
    int row_ = 0;
    int column_ = 0;
    bool rowClosed_ = false;   ///< \row seen: the next cell content opens a new row
    bool cellClosed_ = false;  ///< \cell seen: the next cell content goes into the next cell
    RtfRowDef rowDef_;         ///< the current row definition
    RtfCellDef cellDef_;       ///< the cell being defined (up to its \cellx)
    BorderOf borderOf_ = BorderOf::Nothing;
    RtfSide borderSide_ = SideTop;
    QList<RtfRowDef> tableRows_; ///< the definition in force at each row's end, by table row
};

} // namespace fs::richtext::detail
