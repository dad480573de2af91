// The report engine: the layout pass (memo templates filled in, memos grown or shrunk to fit,
// bands broken across sheets) and the painting of the laid-out sheets to a printer, PDF or picture.
#include "platform/report/ReportEngine.h"

#include "platform/core/SafeFile.h"
#include "platform/core/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <map>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace fs::report {

namespace {

// Sheet numbers are filled in while painting; until then these private-use characters stand for
// them in the markup (values never carry them: they are removed from every value).
constexpr char16_t kPageMark = 0xE000;
constexpr char16_t kTotalMark = 0xE001;

constexpr double kPointsPerInch = 72.0;
using fs::kMmPerInch;

int fontPixels(double size_pt) { return std::max(1, int(std::lround(size_pt * kMmPerInch / kPointsPerInch * kUnitsPerMm))); }

QFont memoFont(const ReportObject& o, double size_pt)
{
    QFont f(o.fontFamily);
    f.setPixelSize(fontPixels(size_pt));
    f.setBold(o.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

QString stripMarks(QString s)
{
    s.remove(QChar(kPageMark));
    s.remove(QChar(kTotalMark));
    return s;
}

/// A value as markup for a memo.
QString valueMarkup(const ReportValue& v) { return v.markup ? stripMarks(v.text) : escapeMarkup(stripMarks(v.text)); }

/// A value as markup; a rich-text value in a template with more than itself stands as its HTML.
QString valueMarkup(const ReportValue& v, bool whole, std::shared_ptr<const QTextDocument>* document)
{
    if (!v.document)
        return valueMarkup(v);
    if (whole) {
        *document = v.document;
        return {};
    }
    return stripMarks(v.document->toHtml());
}

/// Fills the template's variables exactly once. A template that is one rich-text value alone
/// gives that value's document in document and no markup.
QString expand(const QString& templ, const Report& report, std::shared_ptr<const QTextDocument>* document)
{
    document->reset();
    QString out;
    qsizetype i = 0;
    while (i < templ.size()) {
        const qsizetype open = templ.indexOf(u'[', i);
        if (open < 0) {
            out += templ.mid(i);
            break;
        }
        const qsizetype close = templ.indexOf(u']', open + 1);
        if (close < 0) {
            out += templ.mid(i);
            break;
        }
        out += templ.mid(i, open - i);
        const QString name = templ.mid(open + 1, close - open - 1);
        const bool whole = open == 0 && close == templ.size() - 1;
        if (name == u"Page#")
            out += QChar(kPageMark);
        else if (name == u"TotalPages#")
            out += QChar(kTotalMark);
        else {
            const qsizetype dot = name.indexOf(u'.');
            const auto ds = dot > 0 ? report.dataSets.find(name.left(dot)) : report.dataSets.end();
            if (ds != report.dataSets.end() && ds->second) {
                QString field = name.mid(dot + 1);
                if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
                    field = field.mid(1, field.size() - 2);
                out += valueMarkup(ds->second->value(field), whole, document);
            } else if (report.getValue) {
                out += valueMarkup(report.getValue(name), whole, document);
            }
        }
        i = close + 1;
    }
    return out;
}

std::unique_ptr<QTextDocument> makeDocument(const ReportObject& o, const QString& markup, double size_pt, double width_units)
{
    // A memo of rich text lays out a copy of its document, markup the document Qt reads of it.
    std::unique_ptr<QTextDocument> doc(o.document ? o.document->clone() : new QTextDocument);
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(memoFont(o, size_pt));
    QTextOption opt(o.alignment & Qt::AlignHorizontal_Mask);
    opt.setWrapMode(o.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc->setDefaultTextOption(opt);
    if (!o.document)
        doc->setHtml(markup);
    doc->setTextWidth(std::max(1.0, width_units));
    return doc;
}

/// The font size a shrinking memo prints with: 1 pt less while its text is wider than the memo,
/// down to the memo's smallest size.
double shrunkSize(const ReportObject& o, const QString& markup)
{
    double size = o.fontSize_pt;
    const double smallest = std::min(o.minFontSize_pt, o.fontSize_pt);
    const double avail = (o.rect_mm.width() - 2 * o.padding_mm) * kUnitsPerMm;
    while (size > smallest) {
        ReportObject probe = o;
        probe.wordWrap = false;
        const auto doc = makeDocument(probe, markup, size, avail);
        if (doc->idealWidth() <= avail)
            break;
        size -= 1.0;
    }
    return std::max(size, smallest);
}

/// Pictures as the sheets print them, made once per layout: the same picture on several sheets
/// stays one picture (a PDF then holds it once).
class PictureCache {
public:
    /// image at no more than kPictureDpi of its printed size, grey pictures in one channel.
    QImage printed(const QImage& image, const QRectF& rect_mm)
    {
        if (image.isNull() || rect_mm.isEmpty())
            return image;
        const QSizeF fit = QSizeF(image.size()).scaled(rect_mm.size(), Qt::KeepAspectRatio);
        const int maxWidth = std::max(1, int(std::lround(fit.width() / kMmPerInch * kPictureDpi)));
        const auto key = std::make_pair(image.cacheKey(), maxWidth);
        if (const auto it = cache_.find(key); it != cache_.end())
            return it->second;
        QImage out = image.width() > maxWidth ? image.scaledToWidth(maxWidth, Qt::SmoothTransformation) : image;
        if (!out.hasAlphaChannel() && out.format() != QImage::Format_Grayscale8 && out.allGray())
            out = out.convertToFormat(QImage::Format_Grayscale8);
        cache_.emplace(key, out);
        return out;
    }

private:
    // A picture is handed to the devices at no more than this resolution of its printed size:
    // drawings stay sharp on paper while the PDF stays small and quick to write.
    static constexpr double kPictureDpi = 200.0;
    std::map<std::pair<qint64, int>, QImage> cache_;
};

/// Moves the objects that shift with growth down by as much as the objects above them (ending at
/// or above their top, as placed before growing) have grown or moved. before holds each object's
/// rectangle before it grew.
void shiftBelowGrowth(std::vector<ReportObject>& objects, const std::vector<QRectF>& before)
{
    if (std::none_of(objects.begin(), objects.end(), [](const ReportObject& o) { return o.shiftWithGrowth; }))
        return;
    // From the top down, so that a row that moved passes its move on to the rows below it.
    std::vector<std::size_t> order(objects.size());
    std::iota(order.begin(), order.end(), std::size_t{ 0 });
    std::stable_sort(order.begin(), order.end(), [&before](std::size_t a, std::size_t b) {
        return std::pair(before[a].top(), before[a].bottom()) < std::pair(before[b].top(), before[b].bottom());
    });
    std::vector<double> lowered(objects.size(), 0.0); // how far each object's bottom went down
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        double shift = 0.0;
        if (objects[i].shiftWithGrowth)
            for (std::size_t m = 0; m < k; ++m)
                if (before[order[m]].bottom() <= before[i].top() + 1e-6)
                    shift = std::max(shift, lowered[order[m]]);
        objects[i].rect_mm.translate(0, shift);
        lowered[i] = shift + objects[i].rect_mm.height() - before[i].height();
    }
}

/// Copies the band's objects, lets the hook adjust each, fills in values, grows memos and moves
/// the objects below them; the band's height follows the lowest object.
PlacedBand resolveBand(const ReportBand& band, const Report& report, PictureCache& pictures)
{
    PlacedBand placed;
    placed.name = band.name;
    placed.height_mm = band.height_mm;
    placed.objects.reserve(band.objects.size());
    std::vector<QRectF> before;
    before.reserve(band.objects.size());
    for (const ReportObject& source : band.objects) {
        ReportObject o = source;
        if (report.beforePrint)
            report.beforePrint(o);
        if (!o.visible)
            continue;
        before.push_back(o.rect_mm);
        if (o.kind == ObjectKind::Memo) {
            o.text = expand(o.text, report, &o.document);
            if (o.shrinkToFit)
                o.fontSize_pt = shrunkSize(o, o.text);
            if (o.grow) {
                const double need = memoContentHeight_mm(o, o.text);
                if (need > o.rect_mm.height())
                    o.rect_mm.setHeight(need);
            }
        }
        if (o.kind == ObjectKind::Picture)
            o.picture = pictures.printed(o.picture, o.rect_mm);
        placed.objects.push_back(std::move(o));
    }
    shiftBelowGrowth(placed.objects, before);
    for (const ReportObject& o : placed.objects)
        placed.height_mm = std::max(placed.height_mm, o.rect_mm.bottom());
    // Memos and frames that end at the band's bottom stay there when the band grows, so that the
    // cells of a table row keep one height.
    if (placed.height_mm > band.height_mm + 1e-6)
        for (ReportObject& o : placed.objects)
            if ((o.kind == ObjectKind::Memo || o.kind == ObjectKind::Rect)
                && std::abs(o.rect_mm.bottom() - band.height_mm) < 1e-6)
                o.rect_mm.setBottom(placed.height_mm);
    return placed;
}

/// Breaks band b inside its growing memo so that its first part is at most room_mm high: b keeps
/// the lines that fit, the result holds the memo's remaining lines alone. Empty when the band has
/// no growing memo or not even one line of it fits.
std::optional<PlacedBand> splitBand(PlacedBand& b, double room_mm)
{
    ReportObject* memo = nullptr;
    for (ReportObject& o : b.objects)
        if (o.kind == ObjectKind::Memo && o.grow && (!memo || o.rect_mm.bottom() > memo->rect_mm.bottom()))
            memo = &o;
    if (!memo)
        return std::nullopt;
    const double pad = memo->padding_mm * kUnitsPerMm;
    const auto doc = makeDocument(*memo, memo->text, memo->fontSize_pt, memo->rect_mm.width() * kUnitsPerMm - 2 * pad);
    const double from = memo->continuedFrom_mm * kUnitsPerMm;
    const double limit = from + (room_mm - memo->rect_mm.top()) * kUnitsPerMm - pad;
    // The lowest line end within the room.
    double cut = from;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* tl = block.layout();
        const double blockTop = doc->documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; tl && i < tl->lineCount(); ++i) {
            const double end = blockTop + tl->lineAt(i).y() + tl->lineAt(i).height();
            if (end <= limit + 1e-6 && end > cut)
                cut = end;
        }
    }
    if (cut <= from + 1e-6)
        return std::nullopt;
    PlacedBand rest;
    rest.name = b.name;
    ReportObject tail = *memo;
    tail.continuedFrom_mm = cut / kUnitsPerMm;
    tail.rect_mm.moveTop(0);
    tail.rect_mm.setHeight((doc->size().height() - cut + pad) / kUnitsPerMm);
    rest.height_mm = tail.rect_mm.bottom();
    rest.objects.push_back(std::move(tail));

    memo->rect_mm.setHeight((cut - from + pad) / kUnitsPerMm);
    b.height_mm = 0;
    for (const ReportObject& o : b.objects)
        b.height_mm = std::max(b.height_mm, std::min(o.rect_mm.bottom(), room_mm));
    for (ReportObject& o : b.objects)
        if (o.rect_mm.bottom() > b.height_mm)
            o.rect_mm.setBottom(b.height_mm);
    return rest;
}

struct Placer {
    explicit Placer(Layout& l)
        : layout(l)
    {
    }
    Layout& layout;
    int page = 0;
    const ReportPage* rp = nullptr;
    PlacedBand header, footer;
    double y = 0, bottom = 0, top = 0;
    bool open = false;

    void newSheet()
    {
        Sheet s;
        s.page = page;
        s.size_mm = rp->size_mm;
        s.header = header;
        s.header.top_mm = rp->margins_mm.top();
        s.header.left_mm = rp->margins_mm.left();
        s.footer = footer;
        s.footer.left_mm = rp->margins_mm.left();
        s.footer.top_mm = rp->size_mm.height() - rp->margins_mm.bottom() - footer.height_mm;
        layout.sheets.push_back(std::move(s));
        top = rp->margins_mm.top() + header.height_mm;
        y = top;
        bottom = rp->size_mm.height() - rp->margins_mm.bottom() - footer.height_mm;
        open = true;
    }

    /// A band that may shrink to the rest of the sheet: when at least half of it is left, the band
    /// and its objects ending below that rest are cut to it.
    void shrinkToRest(PlacedBand& b)
    {
        if (!open)
            newSheet();
        const double room = bottom - y;
        if (b.height_mm <= room + 1e-6 || room < b.height_mm / 2)
            return;
        const double cut = b.height_mm - room;
        for (ReportObject& o : b.objects)
            if (o.rect_mm.bottom() > room + 1e-6)
                o.rect_mm.setBottom(std::max(o.rect_mm.top(), o.rect_mm.bottom() - cut));
        b.height_mm = room;
    }

    /// Places a band; one that does not fit on the rest of the sheet starts the next sheet. A band
    /// taller than a whole sheet breaks inside its growing memo, between two lines, and goes on
    /// at the top of the next sheets.
    void place(PlacedBand b)
    {
        if (!open || (y + b.height_mm > bottom + 1e-6 && !layout.sheets.back().bands.empty()))
            newSheet();
        while (y + b.height_mm > bottom + 1e-6) {
            std::optional<PlacedBand> rest = splitBand(b, bottom - y);
            if (!rest)
                break;
            b.top_mm = y;
            b.left_mm = rp->margins_mm.left();
            layout.sheets.back().bands.push_back(std::move(b));
            newSheet();
            b = std::move(*rest);
        }
        if (y + b.height_mm > bottom + 1e-6) {
            layout.warnings << QStringLiteral("band %1 of page %2 is %3 mm high, taller than a sheet: cut")
                                   .arg(b.name, rp->name)
                                   .arg(b.height_mm, 0, 'f', 1);
            b.height_mm = bottom - y;
        }
        b.top_mm = y;
        b.left_mm = rp->margins_mm.left();
        y += b.height_mm;
        layout.sheets.back().bands.push_back(std::move(b));
    }
};

/// The pictures that stand in one line of a paragraph, drawn where the layout puts them (their
/// bottom on the line's baseline, as the layout aligns them).
void drawLinePictures(QPainter& p, const QTextDocument& doc, const QTextBlock& block, const QTextLine& line, const QPointF& at)
{
    const int lineStart = block.position() + line.textStart();
    const int lineEnd = lineStart + line.textLength();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.charFormat().isImageFormat() || f.position() < lineStart || f.position() >= lineEnd)
            continue;
        const QTextImageFormat img = f.charFormat().toImageFormat();
        const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(img.name()));
        QImage image;
        if (v.userType() == QMetaType::QImage)
            image = v.value<QImage>();
        else if (v.userType() == QMetaType::QByteArray)
            image.loadFromData(v.toByteArray());
        if (image.isNull())
            continue;
        const double w = img.width() > 0 ? img.width() : image.width();
        const double h = img.height() > 0 ? img.height() : image.height();
        for (int k = 0; k < f.length(); ++k) {
            const double x = line.cursorToX(f.position() - block.position() + k);
            p.drawImage(QRectF(at.x() + x, at.y() + line.y() + line.ascent() - h, w, h), image);
        }
    }
}

/// The paint engine of ShapesOnlyDevice: lines, rectangles, polygons, paths and points go to the
/// target painter with the pen, brush and transform they were drawn with (on top of the target's
/// own transform and clip); text and pictures are dropped.
class ShapesOnlyEngine final : public QPaintEngine {
public:
    explicit ShapesOnlyEngine(QPainter& target)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , target_(target)
    {
    }

    bool begin(QPaintDevice*) override
    {
        base_ = target_.worldTransform();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& now) override
    {
        const QPaintEngine::DirtyFlags dirty = now.state();
        if (dirty & DirtyPen)
            pen_ = now.pen();
        if (dirty & DirtyBrush)
            brush_ = now.brush();
        if (dirty & DirtyBrushOrigin)
            origin_ = now.brushOrigin();
        if (dirty & DirtyTransform)
            transform_ = now.transform();
        if (dirty & DirtyOpacity)
            opacity_ = now.opacity();
        if (dirty & DirtyHints)
            hints_ = now.renderHints();
    }

    void drawRects(const QRectF* rects, int count) override { forward([&] { target_.drawRects(rects, count); }); }
    void drawLines(const QLineF* lines, int count) override { forward([&] { target_.drawLines(lines, count); }); }
    void drawPath(const QPainterPath& path) override { forward([&] { target_.drawPath(path); }); }
    void drawPoints(const QPointF* points, int count) override { forward([&] { target_.drawPoints(points, count); }); }
    void drawEllipse(const QRectF& rect) override { forward([&] { target_.drawEllipse(rect); }); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        forward([&] {
            if (mode == PolylineMode)
                target_.drawPolyline(points, count);
            else
                target_.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        });
    }
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

private:
    template <class Draw>
    void forward(const Draw& draw)
    {
        target_.save();
        target_.setWorldTransform(transform_ * base_);
        target_.setPen(pen_);
        target_.setBrush(brush_);
        target_.setBrushOrigin(origin_);
        target_.setOpacity(opacity_);
        target_.setRenderHints(hints_);
        draw();
        target_.restore();
    }

    QPainter& target_;
    QTransform base_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    QPointF origin_;
    qreal opacity_ = 1.0;
    QPainter::RenderHints hints_;
};

/// A device whose painter draws a document's shapes alone (its tables' lines and cell
/// backgrounds) on another painter, leaving out its text and pictures.
class ShapesOnlyDevice final : public QPaintDevice {
public:
    explicit ShapesOnlyDevice(QPainter& target)
        : engine_(target)
        , target_(target)
    {
    }
    ~ShapesOnlyDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric which) const override
    {
        const QPaintDevice& d = *target_.device();
        switch (which) {
        case PdmWidth: return d.width();
        case PdmHeight: return d.height();
        case PdmWidthMM: return d.widthMM();
        case PdmHeightMM: return d.heightMM();
        case PdmNumColors: return d.colorCount();
        case PdmDepth: return d.depth();
        case PdmDpiX: return d.logicalDpiX();
        case PdmDpiY: return d.logicalDpiY();
        case PdmPhysicalDpiX: return d.physicalDpiX();
        case PdmPhysicalDpiY: return d.physicalDpiY();
        case PdmDevicePixelRatio: return int(d.devicePixelRatio());
        case PdmDevicePixelRatioScaled: return int(d.devicePixelRatio() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable ShapesOnlyEngine engine_;
    QPainter& target_;
};

void drawMemo(QPainter& p, const ReportObject& o, const QRectF& r, const QString& markup)
{
    const double pad = o.padding_mm * kUnitsPerMm;
    const QRectF inner = r.adjusted(pad, pad * 0.5, -pad, -pad * 0.5);
    const auto doc = makeDocument(o, markup, o.fontSize_pt, inner.width());
    const double h = doc->size().height();
    double dy = -o.continuedFrom_mm * kUnitsPerMm;
    if (o.alignment & Qt::AlignVCenter)
        dy = (inner.height() - h) / 2;
    else if (o.alignment & Qt::AlignBottom)
        dy = inner.height() - h;
    p.save();
    // A memo broken across sheets shows whole lines only: its text is clipped to the inner space.
    p.setClipRect(o.grow ? r.adjusted(0, pad * 0.5, 0, -pad * 0.5) : r, Qt::IntersectClip);
    p.translate(inner.left(), inner.top() + dy);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, o.textColor);
    // Of a growing memo broken across sheets only the lines whose middle lies in this part are
    // drawn, line by line: a PDF would otherwise hold the hidden lines as text too; its tables'
    // lines are drawn by the layout through a device that leaves the text out. Lines are
    // placed where the document's layout puts their paragraph (table cells included), and the
    // pictures standing in a drawn line are drawn with it. A memo that fits whole is drawn by the
    // layout itself (table frames included).
    const bool whole = o.continuedFrom_mm <= 0.0 && h <= inner.height() + 0.5;
    if (o.grow && !whole) {
        const double from = -dy, to = -dy + inner.height();
        // The tables' lines and cell backgrounds of this part, as the layout draws them, without
        // their text: that follows line by line.
        {
            ShapesOnlyDevice shapes(p);
            QPainter shapesPainter(&shapes);
            QAbstractTextDocumentLayout::PaintContext part = ctx;
            part.clip = QRectF(0, from, inner.width(), to - from);
            doc->documentLayout()->draw(&shapesPainter, part);
        }
        p.setPen(o.textColor);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* tl = block.layout();
            const QPointF at = doc->documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; tl && i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const double mid = at.y() + line.y() + line.height() / 2;
                if (mid < from || mid > to)
                    continue;
                line.draw(&p, at);
                drawLinePictures(p, *doc, block, line, at);
            }
        }
        p.restore();
        return;
    }
    doc->documentLayout()->draw(&p, ctx);
    p.restore();
}

void drawPicture(QPainter& p, const QImage& image, const QRectF& r)
{
    if (image.isNull() || r.isEmpty())
        return;
    const QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    const QRectF target(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(),
                        s.height());
    p.drawImage(target, image);
}

void drawObject(QPainter& p, const ReportObject& o, double bandLeft_mm, double bandTop_mm, int pageNo, int total)
{
    const QRectF r((bandLeft_mm + o.rect_mm.left()) * kUnitsPerMm, (bandTop_mm + o.rect_mm.top()) * kUnitsPerMm,
                   o.rect_mm.width() * kUnitsPerMm, o.rect_mm.height() * kUnitsPerMm);
    switch (o.kind) {
    case ObjectKind::Memo: {
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        QString markup = o.text;
        markup.replace(QChar(kPageMark), QString::number(pageNo));
        markup.replace(QChar(kTotalMark), QString::number(total));
        if (!markup.isEmpty() || o.document)
            drawMemo(p, o, r, markup);
        if (o.frame) {
            p.save();
            p.setPen(QPen(o.frameColor, o.frameWidth_mm * kUnitsPerMm));
            if (o.frame & Qt::TopEdge)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frame & Qt::BottomEdge)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            if (o.frame & Qt::LeftEdge)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame & Qt::RightEdge)
                p.drawLine(r.topRight(), r.bottomRight());
            p.restore();
        }
        break;
    }
    case ObjectKind::Picture: drawPicture(p, o.picture, r); break;
    case ObjectKind::Line:
        p.save();
        p.setPen(QPen(o.lineColor, o.lineWidth_mm * kUnitsPerMm));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.restore();
        break;
    case ObjectKind::Rect:
        p.save();
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        if (o.lineWidth_mm > 0) {
            p.setPen(QPen(o.lineColor, o.lineWidth_mm * kUnitsPerMm));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        p.restore();
        break;
    case ObjectKind::Custom:
        if (o.paint) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            o.paint(p, r);
            p.restore();
        }
        break;
    }
}

void drawBand(QPainter& p, const PlacedBand& b, int pageNo, int total)
{
    for (const ReportObject& o : b.objects)
        drawObject(p, o, b.left_mm, b.top_mm, pageNo, total);
}

} // namespace

double memoContentHeight_mm(const ReportObject& memo, const QString& markup)
{
    const double pad = memo.padding_mm * kUnitsPerMm;
    const double width = memo.rect_mm.width() * kUnitsPerMm - 2 * pad;
    const auto doc = makeDocument(memo, markup, memo.fontSize_pt, width);
    return (doc->size().height() + pad) / kUnitsPerMm;
}

Layout layoutReport(const Report& report)
{
    Layout layout;
    Placer placer(layout);
    PictureCache pictures;
    for (std::size_t pi = 0; pi < report.pages.size(); ++pi) {
        const ReportPage& page = report.pages[pi];
        if (!page.visible)
            continue;
        placer.page = int(pi);
        placer.rp = &page;
        placer.open = false;
        placer.header = page.pageHeader.visible ? resolveBand(page.pageHeader, report, pictures) : PlacedBand{};
        placer.footer = page.pageFooter.visible ? resolveBand(page.pageFooter, report, pictures) : PlacedBand{};
        for (const ReportBand& band : page.bands) {
            if (!band.visible)
                continue;
            if (band.kind == BandKind::Child) {
                PlacedBand placed = resolveBand(band, report, pictures);
                if (band.shrinkToSheet)
                    placer.shrinkToRest(placed);
                placer.place(std::move(placed));
                continue;
            }
            const auto ds = report.dataSets.find(band.dataSet);
            if (ds == report.dataSets.end() || !ds->second)
                continue;
            ReportDataSet& data = *ds->second;
            std::vector<PlacedBand> headers;
            for (const ReportBand& h : band.header)
                if (h.visible)
                    headers.push_back(resolveBand(h, report, pictures));
            bool first = true;
            for (data.first(); !data.eof(); data.next()) {
                PlacedBand row = resolveBand(band, report, pictures);
                if (first) {
                    for (const PlacedBand& h : headers)
                        placer.place(h);
                    first = false;
                }
                // A row that does not fit starts the next sheet below a repeated header.
                if (placer.open && placer.y + row.height_mm > placer.bottom + 1e-6 && !headers.empty()) {
                    placer.newSheet();
                    for (const PlacedBand& h : headers)
                        placer.place(h);
                }
                placer.place(std::move(row));
            }
        }
        if (!placer.open) // a visible page without visible bands still prints its header and footer
            placer.newSheet();
    }
    return layout;
}

void paintSheet(QPainter& p, const Layout& layout, int index, double dpiX, double dpiY)
{
    if (index < 0 || index >= int(layout.sheets.size()))
        return;
    const Sheet& s = layout.sheets[std::size_t(index)];
    const int total = int(layout.sheets.size());
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(dpiX / kMmPerInch / kUnitsPerMm, dpiY / kMmPerInch / kUnitsPerMm);
    drawBand(p, s.header, index + 1, total);
    for (const PlacedBand& b : s.bands)
        drawBand(p, b, index + 1, total);
    drawBand(p, s.footer, index + 1, total);
    p.restore();
}

bool paintLayout(const Layout& layout, QPagedPaintDevice& device, QString* error)
{
    if (layout.sheets.empty())
        return true;
    QPainter p;
    if (!p.begin(&device)) {
        if (error)
            *error = QStringLiteral("the output device cannot be painted on");
        return false;
    }
    for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
        if (i > 0 && !device.newPage()) {
            if (error)
                *error = QStringLiteral("the output device refused page %1").arg(i + 1);
            p.end();
            return false;
        }
        paintSheet(p, layout, int(i), device.logicalDpiX(), device.logicalDpiY());
    }
    return p.end();
}

bool exportPdf(const Layout& layout, const QString& path, QString* error, const QString& title)
{
    fs::SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorText();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("KFX"));
        const QSizeF size = layout.sheets.empty() ? QSizeF(210, 297) : layout.sheets.front().size_mm;
        writer.setPageSize(QPageSize(size, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QString why;
        if (!paintLayout(layout, writer, &why)) {
            file.cancel();
            if (error)
                *error = QStringLiteral("Die Datei „%1“ konnte nicht gespeichert werden: %2").arg(path, why);
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorText();
        return false;
    }
    return true;
}

QImage renderSheet(const Layout& layout, int index, double dpi)
{
    if (index < 0 || index >= int(layout.sheets.size()))
        return {};
    const QSizeF mm = layout.sheets[std::size_t(index)].size_mm;
    QImage image(int(std::lround(mm.width() / kMmPerInch * dpi)), int(std::lround(mm.height() / kMmPerInch * dpi)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter p(&image);
    paintSheet(p, layout, index, dpi, dpi);
    p.end();
    return image;
}

} // namespace fs::report
