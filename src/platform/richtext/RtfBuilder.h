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
    /// within 0..kMaxRtfCellTwips.
    void rowDefinitionStart();
    void cellBoundary(int rightTwips);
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
    QList<int> cellRights_;    ///< \cellx of the current row definition (twips)
};

} // namespace fs::richtext::detail
