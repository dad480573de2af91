#pragma once
// The page and band report layer: a report is a list of pages; each page has a page header and a
// page footer printed on every sheet it fills, and bands printed one below the other. A band that
// does not fit on the rest of a sheet moves to the next sheet. Master-data bands print once per row
// of a data set. Objects sit on a band in millimetres relative to the band's top left corner.
//
// Memo texts are templates: "[Name]" is replaced exactly once by the value the report's GetValue
// hook returns for Name ("[DataSet.Field]" by the current row's field of a data set); the
// replacement is never expanded again. The template itself is markup (a small HTML subset as
// QTextDocument reads it: <b>, <sub>, <sup>, <font color>, <br>); a value is markup only when the
// hook says so, every other value is escaped, so "<", "&" and "[" print as written. "[Page#]" and
// "[TotalPages#]" are the sheet number and the number of sheets.

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace fs::report {

/// Smallest font size a shrinking memo goes down to unless it names its own (pt).
inline constexpr double kMinShrinkFont_pt = 5.0;

/// One value handed to a memo template.
struct ReportValue {
    QString text;
    /// The text is markup of the program's own (tags are kept); otherwise it is escaped.
    bool markup = false;
    /// Rich text of the program's own, shown as the document holds it: character and paragraph
    /// formats, tab stops, tables with their merged cells and lines, pictures. Its lengths and
    /// font sizes count in the report's units (1/10 mm); text without a font of its own takes the
    /// memo's. A memo whose template is this value alone shows the document; inside a longer
    /// template the value stands as the document's HTML.
    std::shared_ptr<const QTextDocument> document;

    static ReportValue plain(QString t) { return { std::move(t), false, {} }; }
    static ReportValue html(QString t) { return { std::move(t), true, {} }; }
    static ReportValue rich(std::shared_ptr<const QTextDocument> d) { return { QString(), true, std::move(d) }; }
};

/// Escapes a plain text for memo markup: "<", ">", "&", quotes become entities; CR LF, LF and a
/// lone CR become line breaks.
QString escapeMarkup(const QString& text);

/// A data set delivering the rows of a master-data band.
class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() = 0;
    /// The current row's field; an unknown field is empty.
    virtual ReportValue value(const QString& field) = 0;
};

enum class ObjectKind { Memo, Picture, Line, Rect, Custom };

struct ReportObject {
    QString name;
    ObjectKind kind = ObjectKind::Memo;
    QRectF rect_mm; ///< relative to the band; a Line runs from the top left to the bottom right corner
    bool visible = true;

    // Memo.
    QString text; ///< template (see the top of this file)
    /// Set by the layout for a memo whose template is one rich-text value (ReportValue::document):
    /// the memo shows this document, and text is empty.
    std::shared_ptr<const QTextDocument> document;
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize_pt = 9.0;
    bool bold = false;
    QColor textColor = Qt::black;
    QColor fill; ///< invalid: no fill (also for Rect)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop; ///< AlignTop or AlignVCenter vertically
    bool wordWrap = true;
    /// The memo grows downwards with its text (and its band with it).
    bool grow = false;
    /// The font shrinks by 1 pt while the text is wider than the memo, down to minFontSize_pt; a
    /// text still wider then wraps when wordWrap is set (and takes more lines when grow is set).
    bool shrinkToFit = false;
    double minFontSize_pt = kMinShrinkFont_pt;
    Qt::Edges frame; ///< sides with a frame line
    QColor frameColor = QColor(0x80, 0x80, 0x80);
    double frameWidth_mm = 0.1;
    double padding_mm = 0.6; ///< inner space of the memo text

    /// The object moves down by as much as the objects above it in its band (ending at or above
    /// its top) have grown or moved: the rows below a memo that takes more lines stay below it.
    bool shiftWithGrowth = false;

    /// Set by the layout for a growing memo continued from the sheet before: the height of its
    /// text printed there (its text starts this much further down).
    double continuedFrom_mm = 0.0;

    // Picture: drawn scaled to fit, aspect kept, centred. A null picture draws nothing.
    QImage picture;

    // Line and Rect.
    QColor lineColor = Qt::black;
    double lineWidth_mm = 0.3;

    /// Custom: paints into the object's rectangle; the painter's coordinates are 1/10 mm.
    std::function<void(QPainter&, const QRectF&)> paint;
};

enum class BandKind { Child, MasterData };

struct ReportBand {
    QString name;
    BandKind kind = BandKind::Child;
    double height_mm = 10.0;
    bool visible = true;
    /// Child: a band taller than the rest of its sheet takes that rest when it is at least half
    /// the band's height, its objects ending lower moving their bottoms up with it (a picture
    /// then prints smaller); with less room left it starts the next sheet as any band.
    bool shrinkToSheet = false;
    std::vector<ReportObject> objects;
    /// MasterData: the data set whose rows the band prints.
    QString dataSet;
    /// MasterData: a band printed before the first row and again at the top of every further
    /// sheet the rows fill (empty name: none).
    std::vector<ReportBand> header;

    ReportObject* find(const QString& objectName);
};

struct ReportPage {
    QString name;
    QString title;
    bool visible = true;
    QSizeF size_mm = QSizeF(210.0, 297.0); ///< A4 portrait
    QMarginsF margins_mm = QMarginsF(15.0, 10.0, 10.0, 10.0);
    ReportBand pageHeader;
    ReportBand pageFooter;
    std::vector<ReportBand> bands;

    ReportBand* find(const QString& bandName);
};

struct Report {
    std::vector<ReportPage> pages;
    /// The value of a variable "[Name]"; empty hook or unknown name: empty text.
    std::function<ReportValue(const QString& name)> getValue;
    /// Called on a copy of every object just before its value is filled in (once per placement:
    /// changes stay with that placement). It may change the copy's visibility, colours, font,
    /// size or text.
    std::function<void(ReportObject&)> beforePrint;
    /// Data sets by name (not owned).
    std::map<QString, ReportDataSet*> dataSets;

    ReportPage* find(const QString& pageName);
};

} // namespace fs::report
