#pragma once
// A small tender text with the table features every output must keep: a line with tab stops, a
// table with lines round its cells, a cell merged across and one merged down, and a table without
// any lines; and a short picture of a QTextTable's cells (their spans, texts and lines) to compare
// a document with what the RTF says.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>

namespace fs::test {

// Cell lines: all four sides of half a point (10 twips); the first row's bottom 1.5 pt (30
// twips) in red (colour 1); the cell "Drehzahl" without its left line.
#define FS_RTF_ALL_SIDES R"(\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \clbrdrb\brdrs\brdrw10 \clbrdrr\brdrs\brdrw10 )"
#define FS_RTF_HEAD_SIDES R"(\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \clbrdrb\brdrs\brdrw30\brdrcf1 \clbrdrr\brdrs\brdrw10 )"

/// The text: "Volumenstrom<tab>qV<tab>1.250 m³/h" with a left tab stop at 2835 twips (5 cm) and a
/// right one at 6804 twips (12 cm); a table of three columns (boundaries 2000, 4000, 6000 twips):
///   Kopf (merged across the first two columns) | Einheit
///   Druck | 250 | Pa (merged down into the row below)
///   Drehzahl | 1400 |
/// then an empty paragraph, a table of two columns (3000, 6000 twips) without lines:
///   ohne | Linien
///   zweite | Zeile
/// and "Ende".
inline const char* const kRtfTables =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red200\green0\blue0;})"
    "\n"
    R"(\pard\tx2835\tqr\tx6804 Volumenstrom\tab qV\tab 1.250 m\'b3/h\par)"
    "\n"
    R"(\trowd\trgaph70\clmgf)" FS_RTF_HEAD_SIDES R"(\cellx2000\clmrg)" FS_RTF_HEAD_SIDES
    R"(\cellx4000)" FS_RTF_HEAD_SIDES R"(\cellx6000)"
    "\n"
    R"(\pard\intbl Kopf\cell\cell Einheit\cell\row)"
    "\n"
    R"(\trowd\trgaph70)" FS_RTF_ALL_SIDES R"(\cellx2000)" FS_RTF_ALL_SIDES R"(\cellx4000\clvmgf)" FS_RTF_ALL_SIDES
    R"(\cellx6000)"
    "\n"
    R"(\pard\intbl Druck\cell 250\cell Pa\cell\row)"
    "\n"
    R"(\trowd\trgaph70\clbrdrt\brdrs\brdrw10 \clbrdrb\brdrs\brdrw10 \clbrdrr\brdrs\brdrw10 \cellx2000)"
    FS_RTF_ALL_SIDES R"(\cellx4000\clvmrg)" FS_RTF_ALL_SIDES R"(\cellx6000)"
    "\n"
    R"(\pard\intbl Drehzahl\cell 1400\cell\cell\row)"
    "\n"
    R"(\pard\par)"
    "\n"
    R"(\trowd\trgaph70\cellx3000\cellx6000\pard\intbl ohne\cell Linien\cell\row)"
    "\n"
    R"(\trowd\trgaph70\cellx3000\cellx6000\pard\intbl zweite\cell Zeile\cell\row)"
    "\n"
    R"(\pard Ende\par})";

#undef FS_RTF_ALL_SIDES
#undef FS_RTF_HEAD_SIDES

/// What the RTF above says of its tables, in the words of describeTable.
inline const char* const kRtfTablesBordered =
    "[Kopf →2|t10 l10 b30#c80000 r10] [Einheit|t10 l10 b30#c80000 r10] / "
    "[Druck|t10 l10 b10 r10] [250|t10 l10 b10 r10] [Pa ↓2|t10 l10 b10 r10] / "
    "[Drehzahl|t10 b10 r10] [1400|t10 l10 b10 r10]";
inline const char* const kRtfTablesBorderless = "[ohne] [Linien] / [zweite] [Zeile]";

/// The tables of the document (nested ones too) in document order.
inline QList<QTextTable*> tablesOf(const QTextDocument& doc)
{
    QList<QTextTable*> out;
    QList<QTextFrame*> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        if (auto* table = qobject_cast<QTextTable*>(frame))
            out << table;
        frames = frame->childFrames() + frames;
    }
    return out;
}

/// The cells of a table row by row (" / " between rows), each cell once where it starts:
/// "[text spans|lines]" with its paragraphs joined by "¶", "→n" for a cell merged across n
/// columns, "↓n" for one merged down n rows, and its lines as side letter (t, l, b, r) and width
/// in twips, then "=" for a double line, ":" for a dotted and "-" for a dashed one, "#rrggbb" for a
/// colour other than black; a cell without lines has no "|".
inline QString describeTable(const QTextTable& table)
{
    QStringList rows;
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            QStringList paragraphs;
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b.position() <= cell.lastPosition();
                 b = b.next())
                paragraphs << b.text();
            QString text = paragraphs.join(QStringLiteral("¶"));
            if (cell.columnSpan() > 1)
                text += QStringLiteral(" →%1").arg(cell.columnSpan());
            if (cell.rowSpan() > 1)
                text += QStringLiteral(" ↓%1").arg(cell.rowSpan());
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            struct Side {
                char letter;
                double width;
                QTextFrameFormat::BorderStyle style;
                QBrush brush;
            };
            const Side sides[] = {{'t', f.topBorder(), f.topBorderStyle(), f.topBorderBrush()},
                {'l', f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush()},
                {'b', f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush()},
                {'r', f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush()}};
            QStringList lines;
            for (const Side& s : sides) {
                if (!(s.width > 0) || s.style == QTextFrameFormat::BorderStyle_None)
                    continue;
                QString line = QLatin1Char(s.letter) + QString::number(std::lround(s.width * 15.0));
                if (s.style == QTextFrameFormat::BorderStyle_Double)
                    line += u'=';
                else if (s.style == QTextFrameFormat::BorderStyle_Dotted)
                    line += u':';
                else if (s.style == QTextFrameFormat::BorderStyle_Dashed)
                    line += u'-';
                if (s.brush.style() != Qt::NoBrush && s.brush.color() != QColor(Qt::black))
                    line += s.brush.color().name();
                lines << line;
            }
            cells << QStringLiteral("[") + text + (lines.isEmpty() ? QString() : QStringLiteral("|") + lines.join(u' '))
                    + QStringLiteral("]");
        }
        rows << cells.join(u' ');
    }
    return rows.join(QStringLiteral(" / "));
}

} // namespace fs::test
