// RtfBuilder: the RTF parser's text runs, paragraphs, table cells and rows turned into blocks,
// character formats and tables of a QTextDocument, the tables with their merged cells and lines.
#include "platform/richtext/RtfBuilder.h"

#include "platform/richtext/RichTextUnits.h"
#include "platform/richtext/RtfReader.h"

#include <QAtomicInteger>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace fs::richtext::detail {

namespace {

QAtomicInteger<quint64> gPictureCounter;

double px(int twips)
{
    return twips / kTwipsPerPixel;
}

} // namespace

RtfBuilder::RtfBuilder(QTextDocument& document)
    : doc_(document)
    , cursor_(&document)
{
}

QTextCharFormat RtfBuilder::charFormat(const RtfCharProps& ch)
{
    if (cachedValid_ && ch == cachedProps_)
        return cachedFormat_;
    QTextCharFormat f;
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    f.setFontPointSize(ch.halfPoints / 2.0);
    const int font = ch.font >= 0 ? ch.font : defaultFont;
    const auto family = fonts.constFind(font);
    if (family != fonts.constEnd() && !family->isEmpty())
        f.setFontFamilies(QStringList{*family});
    if (ch.foreground > 0 && ch.foreground < colours.size() && colours[ch.foreground].isValid())
        f.setForeground(colours[ch.foreground]);
    if (ch.background > 0 && ch.background < colours.size() && colours[ch.background].isValid())
        f.setBackground(colours[ch.background]);
    if (ch.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    cachedProps_ = ch;
    cachedFormat_ = f;
    cachedValid_ = true;
    return f;
}

QTextBlockFormat RtfBuilder::blockFormat(const RtfParaProps& para)
{
    QTextBlockFormat f;
    f.setAlignment(para.alignment);
    f.setLeftMargin(px(para.leftIndent));
    f.setRightMargin(px(para.rightIndent));
    f.setTextIndent(px(para.firstIndent));
    f.setTopMargin(px(para.spaceBefore));
    f.setBottomMargin(px(para.spaceAfter));
    if (para.lineSpacing != 0) {
        if (para.lineMultiple && para.lineSpacing > 0)
            f.setLineHeight(para.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (para.lineSpacing > 0)
            f.setLineHeight(px(para.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(px(-para.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (!para.tabs.isEmpty())
        f.setTabPositions(para.tabs);
    return f;
}

void RtfBuilder::text(QStringView text, const RtfCharProps& ch, const RtfParaProps& para)
{
    if (text.isEmpty())
        return;
    if (!pending_.isEmpty() && (!(ch == pendingChar_) || para.inTable != pendingPara_.inTable))
        flush();
    if (pending_.isEmpty()) {
        pendingChar_ = ch;
        pendingPara_.inTable = para.inTable;
    }
    pending_ += text;
}

void RtfBuilder::flush()
{
    if (pending_.isEmpty())
        return;
    place(pendingPara_, pendingChar_);
    cursor_.insertText(pending_, charFormat(pendingChar_));
    pending_.clear();
}

void RtfBuilder::place(const RtfParaProps& para, const RtfCharProps& ch)
{
    if (para.inTable) {
        if (!table_) {
            startTable(ch);
            return;
        }
        if (rowClosed_) {
            // The first content after \row opens the next row.
            table_->appendRows(1);
            rowClosed_ = false;
            cellClosed_ = false;
            moveToCell(row_ + 1, 0);
            needBlock_ = false;
            return;
        }
        if (cellClosed_) {
            // The first content after \cell goes into the next cell.
            cellClosed_ = false;
            nextCell();
            needBlock_ = false;
            return;
        }
    } else if (table_) {
        leaveTable();
        return;
    }
    if (needBlock_) {
        cursor_.insertBlock(QTextBlockFormat(), charFormat(ch));
        needBlock_ = false;
    }
}

void RtfBuilder::startTable(const RtfCharProps& ch)
{
    Q_UNUSED(ch);
    const QList<RtfCellDef>& cells = rowDef_.cells;
    const int columns = std::clamp(int(cells.size()), 1, kMaxRtfTableColumns);
    // No lines of the table's own: the lines are the borders its rows and cells name (finishTable).
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    if (cells.size() == columns) {
        QList<QTextLength> widths;
        int left = 0;
        for (const RtfCellDef& cell : cells) {
            widths.append(QTextLength(QTextLength::FixedLength, px(std::max(cell.right - left, 1))));
            left = std::max(left, cell.right);
        }
        format.setColumnWidthConstraints(widths);
    }
    // A table that follows a finished paragraph stands right after it, without an empty one.
    table_ = cursor_.insertTable(1, columns, format);
    tableRows_.clear();
    needBlock_ = false;
    rowClosed_ = false;
    cellClosed_ = false;
    moveToCell(0, 0);
}

void RtfBuilder::leaveTable()
{
    finishTable();
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    needBlock_ = false;
}

namespace {

bool cellEmpty(const QTextTableCell& cell)
{
    return cell.firstPosition() == cell.lastPosition();
}

/// Moves the content of one cell behind the content of another (its paragraphs as paragraphs of
/// their own there, with their formats); the first cell is left with one empty paragraph.
void moveCellContent(QTextTable& table, int fromRow, int fromColumn, int toRow, int toColumn)
{
    const QTextTableCell from = table.cellAt(fromRow, fromColumn);
    if (cellEmpty(from))
        return;
    QList<QTextBlockFormat> formats;
    for (QTextBlock b = from.firstCursorPosition().block(); b.isValid() && b.position() <= from.lastPosition();
         b = b.next())
        formats.append(b.blockFormat());
    QTextCursor source = from.firstCursorPosition();
    source.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
    const QTextDocumentFragment content = source.selection();
    source.removeSelectedText();
    const QTextTableCell to = table.cellAt(toRow, toColumn);
    QTextCursor target = to.lastCursorPosition();
    if (!cellEmpty(to))
        target.insertBlock();
    const int start = target.position();
    target.insertFragment(content);
    // The fragment's text goes into the paragraph at the cursor, which keeps its own format: the
    // moved paragraphs get theirs back.
    QTextBlock b = target.document()->findBlock(start);
    for (const QTextBlockFormat& f : formats) {
        if (!b.isValid())
            break;
        QTextCursor(b).setBlockFormat(f);
        b = b.next();
    }
}

QTextFrameFormat::BorderStyle qtStyle(RtfBorder::Style style)
{
    switch (style) {
    case RtfBorder::Double: return QTextFrameFormat::BorderStyle_Double;
    case RtfBorder::Dotted: return QTextFrameFormat::BorderStyle_Dotted;
    case RtfBorder::Dashed: return QTextFrameFormat::BorderStyle_Dashed;
    default: return QTextFrameFormat::BorderStyle_Solid;
    }
}

// A border without \brdrw is half a point wide, as word processors draw it by default.
constexpr int kDefaultBorderTwips = 10;
// \brdrw goes up to 75 twips; a thick border (\brdrth) is twice as wide.
constexpr int kMaxBorderTwips = 150;
// A hairline (\brdrhair) is the thinnest line: half a pixel.
constexpr int kHairlineTwips = 8;

/// One cell of the finished table: where it lies in the table's grid, how many rows and columns
/// it covers.
struct Region {
    int row, column, rows, columns;
};

} // namespace

void RtfBuilder::moveToCell(int row, int column)
{
    row_ = row;
    column_ = column;
    cursor_ = table_->cellAt(row, column).firstCursorPosition();
}

void RtfBuilder::paragraphEnd(const RtfParaProps& para, const RtfCharProps& ch)
{
    flush();
    place(para, ch);
    cursor_.setBlockFormat(blockFormat(para));
    needBlock_ = true;
}

void RtfBuilder::rowDefinitionStart()
{
    rowDef_ = RtfRowDef();
    cellDef_ = RtfCellDef();
    borderOf_ = BorderOf::Nothing;
}

void RtfBuilder::cellBoundary(int rightTwips)
{
    if (rowDef_.cells.size() < kMaxRtfTableColumns) {
        cellDef_.right = std::clamp(rightTwips, 0, kMaxRtfCellTwips);
        rowDef_.cells.append(cellDef_);
    }
    cellDef_ = RtfCellDef();
    borderOf_ = BorderOf::Nothing;
}

void RtfBuilder::cellMerge(Merge merge)
{
    switch (merge) {
    case Merge::First: cellDef_.mergeFirst = true; break;
    case Merge::Next: cellDef_.mergeNext = true; break;
    case Merge::VerticalFirst: cellDef_.vMergeFirst = true; break;
    case Merge::VerticalNext: cellDef_.vMergeNext = true; break;
    }
}

void RtfBuilder::borderTarget(BorderOf of, RtfSide side)
{
    borderOf_ = of;
    borderSide_ = side;
    if (RtfBorder* b = currentBorder()) {
        *b = RtfBorder();
        b->given = true;
    }
}

RtfBorder* RtfBuilder::currentBorder()
{
    switch (borderOf_) {
    case BorderOf::Cell: return borderSide_ <= SideRight ? &cellDef_.borders[borderSide_] : nullptr;
    case BorderOf::Row: return &rowDef_.borders[borderSide_];
    case BorderOf::Nothing: break;
    }
    return nullptr;
}

void RtfBuilder::borderStyle(RtfBorder::Style style)
{
    if (RtfBorder* b = currentBorder())
        b->style = style;
}

void RtfBuilder::borderWidth(int twips)
{
    if (RtfBorder* b = currentBorder())
        b->widthTwips = std::clamp(twips, 0, kMaxBorderTwips);
}

void RtfBuilder::borderColour(int index)
{
    if (RtfBorder* b = currentBorder())
        b->colour = std::max(index, 0);
}

void RtfBuilder::finishTable()
{
    QTextTable& table = *table_;
    const int rows = table.rows();
    int columns = table.columns();
    // Each row has the definition in force at its end; a row the text ends in, the current one.
    QList<RtfRowDef> defs = tableRows_;
    while (defs.size() < rows)
        defs.append(rowDef_);

    // The table's columns are the cell boundaries of all its rows together, where every row's
    // boundaries rise from cell to cell and every cell with content has one. A row with fewer
    // boundaries than another then has wider cells (as word processors write cells merged across).
    std::vector<int> bounds;
    bool onBounds = true;
    for (int r = 0; r < rows && onBounds; ++r) {
        const QList<RtfCellDef>& cells = defs[r].cells;
        onBounds = !cells.isEmpty();
        for (qsizetype i = 0; i < cells.size() && onBounds; ++i) {
            onBounds = i == 0 || cells[i].right > cells[i - 1].right;
            bounds.push_back(cells[i].right);
        }
        for (int c = int(cells.size()); c < columns && onBounds; ++c)
            onBounds = cellEmpty(table.cellAt(r, c));
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    onBounds = onBounds && int(bounds.size()) >= columns && int(bounds.size()) <= kMaxRtfTableColumns;
    // Where each row's cells lie: [start, end) of the grid's columns; without boundaries to go by,
    // cell i is column i.
    std::vector<std::vector<int>> starts(static_cast<std::size_t>(rows)), ends(static_cast<std::size_t>(rows));
    bool moved = false;
    for (int r = 0; r < rows; ++r) {
        const QList<RtfCellDef>& cells = defs[r].cells;
        const int count = onBounds ? int(cells.size()) : columns;
        int start = 0;
        for (int i = 0; i < count; ++i) {
            const int end = onBounds
                ? int(std::lower_bound(bounds.begin(), bounds.end(), cells[i].right) - bounds.begin()) + 1
                : i + 1;
            starts[std::size_t(r)].push_back(start);
            ends[std::size_t(r)].push_back(end);
            moved = moved || start != i;
            start = end;
        }
    }
    if (moved) {
        if (int(bounds.size()) > columns)
            table.appendColumns(int(bounds.size()) - columns);
        columns = table.columns();
        // From the right: a cell's place lies at or right of its column, and the cells right of
        // it have already left theirs.
        for (int r = 0; r < rows; ++r)
            for (int i = int(starts[std::size_t(r)].size()) - 1; i >= 0; --i)
                if (const int to = starts[std::size_t(r)][std::size_t(i)]; to != i)
                    moveCellContent(table, r, i, r, to);
    }
    // The columns' widths: between the boundaries (also where the rows define their cells only
    // at their ends, after the table began).
    if (onBounds && int(bounds.size()) == columns) {
        QTextTableFormat format = table.format();
        QList<QTextLength> widths;
        int left = 0;
        for (const int right : bounds) {
            widths.append(QTextLength(QTextLength::FixedLength, px(std::max(right - left, 1))));
            left = right;
        }
        format.setColumnWidthConstraints(widths);
        table.setFormat(format);
    }

    // The cells as they are merged: a cell marked \clmrg joins the one before it, a cell marked
    // \clvmrg the one above it when that covers the same columns.
    std::vector<Region> regions;
    std::vector<std::vector<int>> defAt(std::size_t(rows), std::vector<int>(std::size_t(columns), -1));
    std::vector<int> above(std::size_t(columns), -1); // region ending in the row above, by its first column
    const RtfCellDef none;
    auto defOf = [&](int r, int i) -> const RtfCellDef& {
        return i >= 0 && i < defs[r].cells.size() ? defs[r].cells[i] : none;
    };
    for (int r = 0; r < rows; ++r) {
        std::vector<int> here(std::size_t(columns), -1);
        const std::vector<int>& st = starts[std::size_t(r)];
        const std::vector<int>& en = ends[std::size_t(r)];
        for (std::size_t i = 0; i < st.size();) {
            std::size_t j = i + 1;
            while (j < st.size() && defOf(r, int(j)).mergeNext)
                ++j;
            const int begin = st[i];
            const int end = en[j - 1];
            for (std::size_t k = i; k < j; ++k)
                for (int c = st[k]; c < en[k] && c < columns; ++c)
                    defAt[std::size_t(r)][std::size_t(c)] = int(k);
            const int up = begin < columns ? above[std::size_t(begin)] : -1;
            if (defOf(r, int(i)).vMergeNext && up >= 0
                && regions[std::size_t(up)].columns == std::min(end, columns) - begin) {
                ++regions[std::size_t(up)].rows;
                here[std::size_t(begin)] = up;
            } else if (begin < columns) {
                regions.push_back({r, begin, 1, std::min(end, columns) - begin});
                here[std::size_t(begin)] = int(regions.size()) - 1;
            }
            i = j;
        }
        above = std::move(here);
    }
    for (const Region& g : regions) {
        if (g.rows == 1 && g.columns == 1)
            continue;
        // The text of the cells merged away follows the text of the first one.
        for (int r = g.row; r < g.row + g.rows; ++r)
            for (int c = g.column; c < g.column + g.columns; ++c)
                if (r != g.row || c != g.column)
                    moveCellContent(table, r, c, g.row, g.column);
        table.mergeCells(g.row, g.column, g.rows, g.columns);
    }

    // Each side's line: the cell's own where it names one, else the row's (its outer line at the
    // table's edge, its inner line between cells).
    auto sideOf = [&](int r, int c, RtfSide side, RtfSide rowSide) -> const RtfBorder& {
        const RtfBorder& own = defOf(r, defAt[std::size_t(r)][std::size_t(c)]).borders[side];
        return own.given ? own : defs[r].borders[rowSide];
    };
    for (const Region& g : regions) {
        const int lastRow = g.row + g.rows - 1;
        const int lastColumn = g.column + g.columns - 1;
        const RtfBorder* sides[4] = {
            &sideOf(g.row, g.column, SideTop, g.row == 0 ? SideTop : SideInsideH),
            &sideOf(g.row, g.column, SideLeft, g.column == 0 ? SideLeft : SideInsideV),
            &sideOf(lastRow, g.column, SideBottom, lastRow == rows - 1 ? SideBottom : SideInsideH),
            &sideOf(g.row, lastColumn, SideRight, lastColumn == columns - 1 ? SideRight : SideInsideV),
        };
        if (std::all_of(std::begin(sides), std::end(sides), [](const RtfBorder* b) { return b->style == RtfBorder::None; }))
            continue;
        QTextTableCell cell = table.cellAt(g.row, g.column);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        for (int side = SideTop; side <= SideRight; ++side) {
            const RtfBorder& b = *sides[side];
            if (b.style == RtfBorder::None)
                continue;
            int twips = b.widthTwips > 0 ? b.widthTwips : kDefaultBorderTwips;
            if (b.style == RtfBorder::Thick)
                twips *= 2;
            else if (b.style == RtfBorder::Hairline)
                twips = kHairlineTwips;
            const double width = px(std::clamp(twips, 1, kMaxBorderTwips));
            const QBrush brush(b.colour > 0 && b.colour < colours.size() && colours[b.colour].isValid()
                    ? colours[b.colour]
                    : QColor(Qt::black));
            const QTextFrameFormat::BorderStyle style = qtStyle(b.style);
            switch (side) {
            case SideTop:
                f.setTopBorder(width);
                f.setTopBorderStyle(style);
                f.setTopBorderBrush(brush);
                break;
            case SideLeft:
                f.setLeftBorder(width);
                f.setLeftBorderStyle(style);
                f.setLeftBorderBrush(brush);
                break;
            case SideBottom:
                f.setBottomBorder(width);
                f.setBottomBorderStyle(style);
                f.setBottomBorderBrush(brush);
                break;
            default:
                f.setRightBorder(width);
                f.setRightBorderStyle(style);
                f.setRightBorderBrush(brush);
                break;
            }
        }
        cell.setFormat(f);
    }
    tableRows_.clear();
}

void RtfBuilder::cellEnd(const RtfParaProps& para, const RtfCharProps& ch)
{
    flush();
    RtfParaProps inCell = para;
    inCell.inTable = true;
    place(inCell, ch);
    cursor_.setBlockFormat(blockFormat(inCell));
    needBlock_ = false;
    cellClosed_ = true;
}

void RtfBuilder::nextCell()
{
    if (column_ + 1 < table_->columns()) {
        moveToCell(row_, column_ + 1);
    } else if (table_->columns() < kMaxRtfTableColumns) {
        table_->appendColumns(1);
        moveToCell(row_, column_ + 1);
    } else {
        // Cells beyond the column limit share the last column, separated by a blank.
        cursor_ = table_->cellAt(row_, column_).lastCursorPosition();
        cursor_.insertText(QStringLiteral(" "));
    }
}

void RtfBuilder::rowEnd(const RtfParaProps& para, const RtfCharProps& ch)
{
    flush();
    if (!table_) {
        RtfParaProps inCell = para;
        inCell.inTable = true;
        place(inCell, ch);
    }
    if (table_) {
        while (tableRows_.size() <= row_)
            tableRows_.append(rowDef_);
        tableRows_[row_] = rowDef_;
    }
    rowClosed_ = true;
    cellClosed_ = false;
    needBlock_ = false;
}

void RtfBuilder::picture(const QByteArray& encoded, double widthPx, double heightPx, const RtfCharProps& ch,
    const RtfParaProps& para, const QByteArray& metafile, const char* metafileKind)
{
    flush();
    place(para, ch);
    const QString name = QStringLiteral("rtfpict:%1").arg(gPictureCounter.fetchAndAddRelaxed(1) + 1);
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), encoded);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(widthPx);
    f.setHeight(heightPx);
    if (metafileKind) {
        f.setProperty(kRtfMetafileProperty, metafile);
        f.setProperty(kRtfMetafileKindProperty, QString::fromLatin1(metafileKind));
    }
    cursor_.insertImage(f);
}

void RtfBuilder::finish(const RtfParaProps& para, const RtfCharProps& ch)
{
    flush();
    if (table_) {
        // The text ends inside the table.
        finishTable();
        table_ = nullptr;
    } else if (!needBlock_) {
        cursor_.setBlockFormat(blockFormat(para));
    }
    Q_UNUSED(ch);
}

} // namespace fs::richtext::detail
