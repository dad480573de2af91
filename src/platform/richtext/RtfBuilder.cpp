// RtfBuilder: the RTF parser's text runs, paragraphs, table cells and rows turned into blocks,
// character formats and tables of a QTextDocument.
#include "platform/richtext/RtfBuilder.h"

#include "platform/richtext/RichTextUnits.h"
#include "platform/richtext/RtfReader.h"

#include <QAtomicInteger>
#include <QTextBlock>
#include <QTextDocument>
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
    const int columns = std::clamp(int(cellRights_.size()), 1, kMaxRtfTableColumns);
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    if (cellRights_.size() == columns) {
        QList<QTextLength> widths;
        int left = 0;
        for (const int right : cellRights_) {
            widths.append(QTextLength(QTextLength::FixedLength, px(std::max(right - left, 1))));
            left = std::max(left, right);
        }
        format.setColumnWidthConstraints(widths);
    }
    // A table that follows a finished paragraph stands right after it, without an empty one.
    table_ = cursor_.insertTable(1, columns, format);
    needBlock_ = false;
    rowClosed_ = false;
    cellClosed_ = false;
    moveToCell(0, 0);
}

void RtfBuilder::leaveTable()
{
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    needBlock_ = false;
}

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
    cellRights_.clear();
}

void RtfBuilder::cellBoundary(int rightTwips)
{
    if (cellRights_.size() < kMaxRtfTableColumns)
        cellRights_.append(std::clamp(rightTwips, 0, kMaxRtfCellTwips));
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
    if (!needBlock_ && !table_)
        cursor_.setBlockFormat(blockFormat(para));
    Q_UNUSED(ch);
}

} // namespace fs::richtext::detail
