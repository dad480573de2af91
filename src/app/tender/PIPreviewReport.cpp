// The report of the text-block preview: one block or a product information (title page, content
// page, then its used blocks one below the other) with the page texts of the product
// information, shown in the report preview or written as PDF. The blocks come from the data set
// "Bloecke", whose field "Text" is the rich text of the block as the report prints it.
#include "PIPreview.h"

#include "base/WKLanguage.h"
#include "platform/core/Units.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPreview.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using fs::report::ObjectKind;
using fs::report::ReportBand;
using fs::report::ReportObject;
using fs::report::ReportPage;
using fs::report::ReportValue;

namespace {

// The report paints in 1/10 mm; documents count in pixels at 96 dpi and fonts in points.
constexpr double kUnitsPerPixel = fs::report::kUnitsPerMm * fs::kMmPerInch / 96.0;
constexpr double kUnitsPerPoint = fs::report::kUnitsPerMm * fs::kMmPerInch / 72.0;
constexpr double kMmPerPixel = fs::kMmPerInch / 96.0;

void scaleFrameTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat f = table->format();
            QList<QTextLength> widths = f.columnWidthConstraints();
            for (QTextLength& w : widths)
                if (w.type() == QTextLength::FixedLength)
                    w = QTextLength(QTextLength::FixedLength, w.rawValue() * kUnitsPerPixel);
            f.setColumnWidthConstraints(widths);
            f.setCellPadding(f.cellPadding() * kUnitsPerPixel);
            f.setBorder(f.border() * kUnitsPerPixel);
            table->setFormat(f);
            // The cells' own lines and paddings (a merged cell is one cell: once).
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c)
                        continue;
                    QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    bool changed = false;
                    for (const int property : {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                             QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder,
                             QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
                             QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding})
                        if (cf.hasProperty(property)) {
                            cf.setProperty(property, cf.doubleProperty(property) * kUnitsPerPixel);
                            changed = true;
                        }
                    if (changed)
                        cell.setFormat(cf);
                }
        }
        scaleFrameTables(child);
    }
}

/// A picture with the size it is drawn in (pixels of 96 dpi).
using SizedPicture = QPair<QSizeF, QImage>;

/// The document's rich text as the report prints it: fonts in pixels of the report's 1/10 mm
/// units, lengths (indents, tab stops, table columns and lines) and picture sizes scaled to them,
/// pictures inline; the pictures after, in a paragraph of their own at the end, side by side as
/// far as the width allows. The report lays out this document itself (not HTML made of it), so
/// that the tab stops, merged cells and table lines print as the preview shows them.
std::shared_ptr<const QTextDocument> reportDocument(const QTextDocument& doc, const QList<SizedPicture>& after = {})
{
    std::shared_ptr<QTextDocument> copy(doc.clone());
    const double defaultPoints = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 10.0;
    // Text in the report's units; text without a font of its own in the preview's font.
    const auto reportText = [&doc, defaultPoints](QTextCharFormat f) {
        const double points =
            f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize() : defaultPoints;
        f.clearProperty(QTextFormat::FontPointSize);
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, int(std::lround(points * kUnitsPerPoint))));
        if (f.fontFamilies().toStringList().isEmpty())
            f.setFontFamilies(QStringList{doc.defaultFont().family()});
        return f;
    };
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat bf = b.blockFormat();
        bf.setLeftMargin(bf.leftMargin() * kUnitsPerPixel);
        bf.setRightMargin(bf.rightMargin() * kUnitsPerPixel);
        bf.setTextIndent(bf.textIndent() * kUnitsPerPixel);
        bf.setTopMargin(bf.topMargin() * kUnitsPerPixel);
        bf.setBottomMargin(bf.bottomMargin() * kUnitsPerPixel);
        if (bf.lineHeightType() == QTextBlockFormat::FixedHeight || bf.lineHeightType() == QTextBlockFormat::MinimumHeight)
            bf.setLineHeight(bf.lineHeight() * kUnitsPerPixel, bf.lineHeightType());
        QList<QTextOption::Tab> tabs = bf.tabPositions();
        for (QTextOption::Tab& t : tabs)
            t.position *= kUnitsPerPixel;
        bf.setTabPositions(tabs);
        QTextCursor(b).setBlockFormat(bf);
        // An empty paragraph is as high as the font of its paragraph mark.
        QTextCursor(b).setBlockCharFormat(reportText(b.charFormat()));
        struct Run {
            int position, length;
            QTextCharFormat format;
        };
        QList<Run> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs.append({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
        for (Run& r : runs) {
            QTextCharFormat f = r.format;
            if (f.isImageFormat()) {
                QTextImageFormat img = f.toImageFormat();
                copy->addResource(QTextDocument::ImageResource, QUrl(img.name()),
                    doc.resource(QTextDocument::ImageResource, QUrl(img.name())));
                img.setWidth(img.width() * kUnitsPerPixel);
                img.setHeight(img.height() * kUnitsPerPixel);
                f = img;
            } else {
                f = reportText(f);
            }
            QTextCursor c(copy.get());
            c.setPosition(r.position);
            c.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        }
    }
    scaleFrameTables(copy->rootFrame());
    if (!after.isEmpty()) {
        QTextCursor c(copy.get());
        c.movePosition(QTextCursor::End);
        c.insertBlock(QTextBlockFormat());
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (i > 0)
                c.insertText(u" "_s);
            const QString name = u"report-picture-%1"_s.arg(i);
            copy->addResource(QTextDocument::ImageResource, QUrl(name), after[i].second);
            QTextImageFormat f;
            f.setName(name);
            f.setWidth(after[i].first.width() * kUnitsPerPixel);
            f.setHeight(after[i].first.height() * kUnitsPerPixel);
            c.insertImage(f);
        }
    }
    return copy;
}

/// The report object that paints a block's pictures at their places relative to its text.
void setPictures(ReportObject& o, const QList<QPair<QRectF, QImage>>& pictures)
{
    double bottom = 0;
    for (const auto& p : pictures)
        bottom = std::max(bottom, p.first.bottom());
    o.rect_mm.setHeight(std::max(o.rect_mm.height(), bottom));
    o.paint = [pictures](QPainter& painter, const QRectF& r) {
        for (const auto& p : pictures) {
            const QRectF target(r.left() + p.first.left() * fs::report::kUnitsPerMm,
                r.top() + p.first.top() * fs::report::kUnitsPerMm, p.first.width() * fs::report::kUnitsPerMm,
                p.first.height() * fs::report::kUnitsPerMm);
            painter.drawImage(target, p.second);
        }
    };
}

// The text of a report page is 185 mm wide: A4 less the margins.
constexpr double kTextWidth_mm = 185.0;
constexpr double kTextWidth_px = kTextWidth_mm / kMmPerPixel;

/// Whether a picture lies within the text's width where the view puts it (its place is in pixels
/// relative to the text): there it prints in its place, over the text as on screen.
bool withinTextWidth(const TPic& pic)
{
    return pic.FLeft >= 0 && pic.FLeft + pic.FWidth <= kTextWidth_px;
}

/// The pictures that reach beyond the text's width where the view puts them (beside the text of a
/// wide view): on paper they follow the text instead of covering it, in reading order (top, then
/// left), in their size or scaled down to the text's width. imageOf gives a picture's image; a
/// missing one prints nothing.
template <class ImageOf>
QList<SizedPicture> picturesAfterText(const TPics& pics, ImageOf imageOf)
{
    std::vector<const TPic*> beyond;
    for (int i = 0; i < pics.Count(); ++i)
        if (!withinTextWidth(pics.getItem(i)))
            beyond.push_back(&pics.getItem(i));
    std::stable_sort(beyond.begin(), beyond.end(),
        [](const TPic* a, const TPic* b) { return std::pair(a->FTop, a->FLeft) < std::pair(b->FTop, b->FLeft); });
    QList<SizedPicture> out;
    for (const TPic* p : beyond) {
        const QImage image = imageOf(*p);
        if (image.isNull() || p->FWidth <= 0 || p->FHeight <= 0)
            continue;
        QSizeF size(p->FWidth, p->FHeight);
        if (size.width() > kTextWidth_px)
            size *= kTextWidth_px / size.width();
        out.append({size, image});
    }
    return out;
}

ReportObject memo(const char* name, const QRectF& rect, const char* text, double points = 9.0, bool bold = false)
{
    ReportObject o;
    o.name = QString::fromUtf8(name);
    o.rect_mm = rect;
    o.text = QString::fromUtf8(text);
    o.fontFamily = u"Arial"_s;
    o.fontSize_pt = points;
    o.bold = bold;
    return o;
}

ReportObject pictures(const char* name, const QRectF& rect)
{
    ReportObject o;
    o.name = QString::fromUtf8(name);
    o.kind = ObjectKind::Custom;
    o.rect_mm = rect;
    return o;
}

ReportObject line(const char* name, double y, double width)
{
    ReportObject o;
    o.name = QString::fromUtf8(name);
    o.kind = ObjectKind::Line;
    o.rect_mm = QRectF(0, y, width, 0);
    o.lineColor = QColor(0xA0, 0xA0, 0xA0);
    o.lineWidth_mm = 0.2;
    return o;
}

} // namespace

/// The data set "Bloecke": in block mode the block shown, once; for a product information its
/// used blocks in order, each loaded into the preview (modules without the operating-point rules,
/// the line breaks of the print) when its text is asked for.
class TBloeckeDataSet : public fs::report::ReportDataSet {
public:
    explicit TBloeckeDataSet(TFormPIPreview& form)
        : form_(form)
    {
    }

    void first() override
    {
        form_.BlockPrinted = false;
        index_ = 0;
    }
    void next() override
    {
        if (!form_.OnlyBlockPrint)
            ++index_;
    }
    bool eof() override
    {
        if (form_.OnlyBlockPrint)
            return form_.BlockPrinted;
        return !form_.FmyPI || index_ >= form_.FmyPI->UsedBlocks.Count();
    }
    ReportValue value(const QString& field) override
    {
        if (field != u"Text"_s)
            return {};
        if (form_.OnlyBlockPrint) {
            form_.BlockPrinted = true;
        } else if (form_.FmyPI && index_ < form_.FmyPI->UsedBlocks.Count()) {
            form_.LoadBlock(form_.FmyPI->UsedBlocks.getItem(index_), ntPrint);
        }
        const QList<SizedPicture> after = form_.IgnorePics
            ? QList<SizedPicture>()
            : picturesAfterText(form_.pics_, [this](const TPic& p) { return form_.pictureImage(p); });
        return ReportValue::rich(reportDocument(form_.RichEditor().document(), after));
    }

private:
    TFormPIPreview& form_;
    int index_ = 0;
};

QString TFormPIPreview::ReportVariable(const QString& Name) const
{
    const quint16 lang = quint16(Language);
    const auto tr = [lang](const QString& text) { return TranslateTo(text, lang); };
    if (Name == u"lng"_s)
        return LangShortCut(lang);
    if (Name == u"SheetTitle"_s)
        return tr(u"Produktinformation"_s);
    if (Name == u"Seite"_s)
        return tr(u"Seite"_s) + u"<b>"_s;
    if (Name == u"from"_s)
        return u"</b>"_s + tr(u"von"_s) + u"<b>"_s;
    if (Name == u"Inhalt"_s)
        return tr(u"Inhalt"_s);
    if (Name == u"AnyQuestions"_s)
        return tr(u"Sie haben weitere Fragen?"_s);
    if (Name == u"CallUs"_s)
        return Address.CallUs(tr(u"Rufen Sie uns an unter"_s));
    if (Name == u"AddressLine"_s)
        return Address.AddressLine(tr(u"Tel"_s), tr(u"EMail"_s));
    if (Name == u"Version"_s) {
        const int version = OnlyBlockPrint ? (FmyBlock ? FmyBlock->Version : 0) : (FmyPI ? FmyPI->Version : 0);
        return tr(u"Version"_s) + u" "_s + QString::number(version);
    }
    if (Name == u"PageTitle"_s)
        return tr(PageTitle);
    if (Name == u"ProgVersion"_s)
        return VersionInfo;
    if (Name == u"Today"_s)
        return TranslateConstant(u"$CN_TODAY"_s, lang);
    if (Name == u"Title_ProjectPosition"_s)
        return TranslateText(u"Position"_s) + u":"_s;
    if (Name == u"ProjectPosition"_s)
        return ProjectPos;
    if (Name == u"TitleText"_s && FmyPI && !OnlyBlockPrint)
        return FmyPI->TitleBlock.Texte.GetTranslation(lang);
    if (Name == u"ContentText"_s && FmyPI && !OnlyBlockPrint)
        return FmyPI->ContentBlock.Texte.GetTranslation(lang);
    return {};
}

bool TFormPIPreview::prepareReport(bool BlockMode)
{
    if (BlockMode ? !FmyBlock : !FmyPI)
        return false;
    OnlyBlockPrint = BlockMode;
    report_ = std::make_unique<fs::report::Report>();
    bloecke_ = std::make_unique<TBloeckeDataSet>(*this);
    fs::report::Report& r = *report_;
    const double width = kTextWidth_mm;

    auto pictureList = [this](const TPics& pics, int offsetY) {
        QList<QPair<QRectF, QImage>> out;
        if (IgnorePics)
            return out;
        for (int i = 0; i < pics.Count(); ++i) {
            const TPic& p = pics.getItem(i);
            if (!withinTextWidth(p))
                continue; // printed after the text
            const QImage image = pictureImage(p);
            if (image.isNull())
                continue; // a missing file prints nothing
            out.append({QRectF(p.FLeft * kMmPerPixel, (p.FTop + offsetY) * kMmPerPixel, p.FWidth * kMmPerPixel,
                            p.FHeight * kMmPerPixel),
                image});
        }
        return out;
    };

    // Title and content pages of a product information.
    const bool pi = !BlockMode;
    for (int k = 0; k < 2; ++k) {
        const bool title = k == 0;
        ReportPage page;
        page.name = title ? u"PageTitle"_s : u"PageContent"_s;
        const TBlock* block = pi ? (title ? &FmyPI->TitleBlock : &FmyPI->ContentBlock) : nullptr;
        page.visible = block && !block->Kennung.isEmpty() && FirstPageIndex == 0
            && !(title ? IgnoreTitlePage : IgnoreContentPage);
        ReportBand band;
        band.name = title ? u"BandTitle"_s : u"BandContent"_s;
        band.height_mm = 30;
        band.objects.push_back(memo(title ? "MemoSheetTitle" : "MemoContentTitle", QRectF(0, 0, width, 12),
            title ? "[SheetTitle]" : "[Inhalt]", 16, true));
        ReportObject rich = memo(title ? "TitleRich" : "ContentRich", QRectF(0, 14, width, 10),
            title ? "[TitleText]" : "[ContentText]");
        rich.grow = true;
        band.objects.push_back(rich);
        band.objects.push_back(pictures(title ? "TitlePictures" : "ContentPictures", QRectF(0, 14, width, 1)));
        page.bands.push_back(band);
        r.pages.push_back(page);
    }

    // The blocks.
    ReportPage page;
    page.name = u"PageBlocks"_s;
    page.pageHeader.name = u"PageHeader"_s;
    page.pageHeader.height_mm = 24;
    ReportObject logo;
    logo.name = u"Pic_KV10Logo"_s;
    logo.kind = ObjectKind::Picture;
    logo.rect_mm = QRectF(width - 40, 0, 40, 14);
    logo.picture = Logo;
    page.pageHeader.objects.push_back(logo);
    page.pageHeader.objects.push_back(memo("MemoSheetTitle", QRectF(0, 0, width - 45, 9), "[SheetTitle]", 14, true));
    page.pageHeader.objects.push_back(memo("MemoPageTitle", QRectF(0, 9, width - 45, 6), "[PageTitle]", 10));
    page.pageHeader.objects.push_back(
        memo("ProjectData", QRectF(0, 15, width, 6), "[Title_ProjectPosition] [ProjectPosition]", 9));
    page.pageHeader.objects.push_back(line("LineHeader", 22, width));

    ReportBand blocks;
    blocks.name = u"BandBloecke"_s;
    blocks.kind = fs::report::BandKind::MasterData;
    blocks.dataSet = u"Bloecke"_s;
    blocks.height_mm = 10;
    ReportObject blockRich = memo("BlockRich", QRectF(0, 0, width, 8), "[Bloecke.Text]");
    blockRich.grow = true;
    blocks.objects.push_back(blockRich);
    // After the text: by then the data set has loaded the block whose pictures these are.
    blocks.objects.push_back(pictures("BlockPictures", QRectF(0, 0, width, 1)));
    page.bands.push_back(blocks);

    page.pageFooter.name = u"PageFooter"_s;
    page.pageFooter.height_mm = 22;
    page.pageFooter.objects.push_back(line("LineFooter", 0, width));
    page.pageFooter.objects.push_back(memo("MemoQuestions", QRectF(0, 1.5, 90, 5), "[AnyQuestions]", 9, true));
    page.pageFooter.objects.push_back(memo("MemoCallUs", QRectF(0, 6.5, 90, 5), "[CallUs]", 8));
    page.pageFooter.objects.push_back(memo("MemoAddress", QRectF(0, 11.5, width, 9), "[AddressLine]", 7));
    page.pageFooter.objects.push_back(memo("MemoVersion", QRectF(95, 1.5, 45, 5), "[Version]", 8));
    page.pageFooter.objects.push_back(memo("MemoProgVersion", QRectF(95, 6.5, 45, 5), "[ProgVersion]", 7));
    page.pageFooter.objects.push_back(memo("MemoToday", QRectF(140, 6.5, 45, 5), "[Today]", 7));
    ReportObject pageNo = memo("MemoPage", QRectF(140, 1.5, 45, 5), "[Seite] [Page#] [from] [TotalPages#]</b>", 8);
    pageNo.alignment = Qt::AlignRight | Qt::AlignTop;
    page.pageFooter.objects.push_back(pageNo);
    r.pages.push_back(page);

    r.dataSets[u"Bloecke"_s] = bloecke_.get();
    r.getValue = [this](const QString& name) {
        if (name == u"Seite"_s || name == u"from"_s)
            return ReportValue::html(ReportVariable(name));
        if (name == u"TitleText"_s || name == u"ContentText"_s) {
            fs::richtext::RichText text;
            LoadRTFWithTextModules(text, ReportVariable(name), Language, false, Modules);
            QList<SizedPicture> after;
            if (FmyPI && !IgnorePics)
                after = picturesAfterText(name == u"TitleText"_s ? FmyPI->TitleBlock.Pics : FmyPI->ContentBlock.Pics,
                    [this](const TPic& p) { return pictureImage(p); });
            return ReportValue::rich(reportDocument(text.document(), after));
        }
        return ReportValue::plain(ReportVariable(name));
    };
    r.beforePrint = [this, pictureList](ReportObject& o) {
        const bool inDocument = FirstPageIndex > 0;
        if (o.name == u"Pic_KV10Logo"_s || o.name == u"MemoPageTitle"_s || o.name == u"MemoProgVersion"_s
            || o.name == u"MemoToday"_s)
            o.visible = inDocument;
        else if (o.name == u"MemoCallUs"_s || o.name == u"MemoQuestions"_s)
            o.visible = !inDocument;
        else if (o.name == u"ProjectData"_s)
            o.visible = !ProjectPos.isEmpty();
        else if (o.name == u"BlockPictures"_s)
            setPictures(o, pictureList(pics_, 0));
        else if (o.name == u"TitlePictures"_s && FmyPI)
            setPictures(o, pictureList(FmyPI->TitleBlock.Pics, 0));
        else if (o.name == u"ContentPictures"_s && FmyPI)
            setPictures(o, pictureList(FmyPI->ContentBlock.Pics, 0));
    };
    return true;
}

namespace {

/// Lays the prepared report out; a product information's blocks pass through the preview while
/// the report reads them, so the preview shows the product information again afterwards.
fs::report::Layout layoutAndRestore(const fs::report::Report& report, bool pi, const std::function<void()>& restore)
{
    fs::report::Layout layout = fs::report::layoutReport(report);
    if (pi)
        restore();
    return layout;
}

QString pdfName(const QString& fileName)
{
    return fileName.endsWith(u".pdf"_s, Qt::CaseInsensitive) ? fileName : fileName + u".pdf"_s;
}

} // namespace

bool TFormPIPreview::PrintPI(bool ShowReport)
{
    if (!prepareReport(false))
        return false;
    if (!ShowReport) {
        layoutAndRestore(*report_, true, [this] { LoadPI(*FmyPI, lastNLType_); });
        return true;
    }
    return showReport();
}

bool TFormPIPreview::PrintBlock(bool ShowReport)
{
    if (!prepareReport(true))
        return false;
    if (!ShowReport) {
        fs::report::layoutReport(*report_);
        return true;
    }
    return showReport();
}

bool TFormPIPreview::showReport()
{
    const bool pi = !OnlyBlockPrint;
    fs::report::Layout layout =
        layoutAndRestore(*report_, pi, [this] { LoadPI(*FmyPI, lastNLType_); });
    const QString title = ReportVariable(u"SheetTitle"_s);
    auto* preview = new fs::report::ReportPreview(std::move(layout), title, this);
    preview->AskPdfPath
        = [this] { return askFile(u"Als PDF exportieren"_s, u"PDF-Dateien (*.pdf)"_s, proposedFileName(u".pdf"_s)); };
    preview->ShowError = [this](const QString& why) { showError(why); };
    preview->setAttribute(Qt::WA_DeleteOnClose);
    if (ModalReport) {
        preview->exec();
    } else {
        preview->show();
    }
    return true;
}

bool TFormPIPreview::ExportPI(const QString& FileName, QString* Error)
{
    if (!prepareReport(false)) {
        if (Error)
            *Error = u"Keine Produktinformation geladen."_s;
        return false;
    }
    const fs::report::Layout layout =
        layoutAndRestore(*report_, true, [this] { LoadPI(*FmyPI, lastNLType_); });
    return fs::report::exportPdf(layout, pdfName(FileName), Error, ReportVariable(u"SheetTitle"_s));
}

bool TFormPIPreview::ExportBlock(const QString& FileName, QString* Error)
{
    if (!prepareReport(true)) {
        if (Error)
            *Error = u"Kein Textbaustein geladen."_s;
        return false;
    }
    const fs::report::Layout layout = fs::report::layoutReport(*report_);
    return fs::report::exportPdf(layout, pdfName(FileName), Error, ReportVariable(u"SheetTitle"_s));
}
