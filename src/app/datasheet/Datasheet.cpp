// TDatasheet: building the data sheet's pages and bands with their objects, deciding which pages
// and bands print, and the adjustments of each object while it prints.
#include "Datasheet.h"

#include "fancomp/KesvanVariants.h"
#include "platform/core/Units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
using fs::report::BandKind;
using fs::report::ObjectKind;
using fs::report::ReportBand;
using fs::report::ReportObject;
using fs::report::ReportPage;

namespace {

constexpr double kWidth = 185.0; // printable width between the margins (mm)
const QString kFont = u"DejaVu Sans"_s;

// Nominal-data table: a title row over one or two value rows.
constexpr double kNDTop = 5.5, kNDRow = 4.7;
constexpr double kNDBandSingle = 17.4, kNDBandDouble = 21.9;
// Sheet body: 297 mm less the margins (10 + 10), the page header (20) and footer (14); the
// wiring diagram and drawing fill what the project (12.5) and type (31) blocks leave of it.
constexpr double kBody = 297.0 - 20.0 - 20.0 - 14.0;
constexpr double kPictureBand = kBody - 12.5 - 31.0;
// Left edge of the type block's texts, beside the category picture.
constexpr double kTypeTextLeft = 46.0;

ReportObject memo(const QString& name, double x, double y, double w, double h, const QString& text, double size = 9,
                  bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Memo;
    o.rect_mm = QRectF(x, y, w, h);
    o.text = text;
    o.fontFamily = kFont;
    o.fontSize_pt = size;
    o.bold = bold;
    o.alignment = align;
    return o;
}

ReportObject picture(const QString& name, double x, double y, double w, double h, const QImage& image)
{
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Picture;
    o.rect_mm = QRectF(x, y, w, h);
    o.picture = image;
    return o;
}

ReportObject line(const QString& name, double x, double y, double w, QColor colour, double width_mm)
{
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Line;
    o.rect_mm = QRectF(x, y, w, 0);
    o.lineColor = colour;
    o.lineWidth_mm = width_mm;
    return o;
}

ReportBand band(const QString& name, double height, std::vector<ReportObject> objects = {})
{
    ReportBand b;
    b.name = name;
    b.height_mm = height;
    b.objects = std::move(objects);
    return b;
}

/// The warning sign shown beside a requested point the fan does not reach.
void paintAttention(QPainter& p, const QRectF& r)
{
    const double s = std::min(r.width(), r.height());
    const QRectF q(r.left() + (r.width() - s) / 2, r.top() + (r.height() - s) / 2, s, s);
    QPainterPath tri;
    tri.moveTo(q.center().x(), q.top() + s * 0.05);
    tri.lineTo(q.right() - s * 0.03, q.bottom() - s * 0.08);
    tri.lineTo(q.left() + s * 0.03, q.bottom() - s * 0.08);
    tri.closeSubpath();
    p.setPen(QPen(Qt::black, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xFF, 0xCC, 0x00));
    p.drawPath(tri);
    p.setPen(QPen(Qt::black, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(q.center().x(), q.top() + s * 0.35), QPointF(q.center().x(), q.top() + s * 0.62));
    p.drawPoint(QPointF(q.center().x(), q.top() + s * 0.76));
}

/// Chart drawn as on screen at 1.8 times the size of its place (in pixels of 96 dpi) and scaled
/// down into it, so its fonts appear smaller on paper.
void paintChart(const std::function<void(QPainter&, const QRectF&)>& chart, QPainter& p, const QRectF& r)
{
    constexpr double kChartScale = 1.8;
    // The chart is recorded as a picture at the screen resolution, so that its fonts and pens come
    // out as on screen, then replayed scaled into its place.
    QPicture pic;
    const double screenDpi = pic.logicalDpiX();
    const double unitsPerPx = fs::report::kUnitsPerMm * fs::kMmPerInch / screenDpi / kChartScale;
    const QRectF logical(0, 0, std::round(r.width() / unitsPerPx), std::round(r.height() / unitsPerPx));
    if (logical.isEmpty())
        return;
    {
        QPainter pp(&pic);
        pp.setRenderHint(QPainter::Antialiasing, true);
        chart(pp, logical);
    }
    p.translate(r.topLeft());
    p.scale(r.width() / logical.width(), r.height() / logical.height());
    // Replaying scales by the device's resolution over the picture's; that is undone here, the
    // painter's own transformation already maps the report's units to the device.
    const QPaintDevice* device = p.device();
    if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
        p.scale(screenDpi / device->logicalDpiX(), double(pic.logicalDpiY()) / device->logicalDpiY());
    p.drawPicture(0, 0, pic);
}

QColor rowFill(QChar c)
{
    if (c == u'H')
        return QColor::fromRgb(kSheetLightRow);
    if (c == u'D')
        return QColor::fromRgb(kSheetDarkRow);
    return QColor();
}

// ---- the blocks every page shares ----

/// The page header: the logo, the page's title on the right, a grey line below.
ReportBand pageHeader(const QString& title, const QImage& logo)
{
    ReportBand b = band(u"PageHeader"_s, 20);
    b.objects.push_back(picture(u"Picture_Logo"_s, 0, 0, 45, 15, logo));
    b.objects.push_back(
        memo(u"Memo_PageTitle"_s, 50, 3, kWidth - 50, 10, title, 16, true, Qt::AlignRight | Qt::AlignVCenter));
    b.objects.push_back(line(u"Line_Header"_s, 0, 16.5, kWidth, QColor::fromRgb(kSheetHeaderRow), 0.5));
    return b;
}

/// The page footer: data version and date, the user's address, the sheet number.
ReportBand pageFooter()
{
    ReportBand b = band(u"PageFooter"_s, 14);
    b.objects.push_back(line(u"Line_Footer"_s, 0, 1, kWidth, QColor::fromRgb(kSheetHeaderRow), 0.3));
    b.objects.push_back(memo(u"Memo_Version"_s, 0, 2.5, 45, 4.5, u"[Version]"_s, 7));
    b.objects.push_back(memo(u"Memo_Today"_s, 0, 7, 45, 4.5, u"[Today]"_s, 7));
    b.objects.push_back(
        memo(u"Memo_Address"_s, 45, 2.5, 100, 9, u"[AddressLine]"_s, 7, false, Qt::AlignHCenter | Qt::AlignTop));
    b.objects.push_back(memo(u"Memo_PageNo"_s, 145, 2.5, kWidth - 145, 4.5, u"[Seite] [Page#] [von] [TotalPages#]"_s, 8,
                             false, Qt::AlignRight | Qt::AlignTop));
    return b;
}

/// Smallest font of a project name or number that is longer than its line (pt).
constexpr double kProjectMinFont_pt = 7.0;

/// A project name or number longer than its line gets a smaller font, down to 7 pt; a text still
/// longer wraps onto further lines, and the rows below it move down: nothing of it is cut.
ReportObject fitted(ReportObject o)
{
    o.shrinkToFit = true;
    o.minFontSize_pt = kProjectMinFont_pt;
    o.grow = true;
    return o;
}

/// An object that stays below a project row that takes more lines.
ReportObject below(ReportObject o)
{
    o.shiftWithGrowth = true;
    return o;
}

/// The project block: project name and number, the user's initials.
ReportBand projectBand(const QString& name)
{
    return band(name, 12.5,
                { memo(u"Memo_ProjectLabel"_s, 0, 1, 28, 5, u"Projekt:"_s, 9, true),
                  fitted(memo(u"Memo_Project"_s, 28, 1, 105, 5, u"[Project]"_s, 9)),
                  below(memo(u"Memo_ProjectNoLabel"_s, 0, 6, 28, 5, u"Projekt-Nr.:"_s, 9, true)),
                  below(fitted(memo(u"Memo_ProjectNo"_s, 28, 6, 105, 5, u"[ProjectNo]"_s, 9))),
                  memo(u"Memo_Initials"_s, 135, 1, kWidth - 135, 5, u"[Initials]"_s, 9, false, Qt::AlignRight | Qt::AlignTop),
                  below(line(u"Line_Project"_s, 0, 11.8, kWidth, QColor::fromRgb(kSheetDarkRow), 0.2)) });
}

/// The type block: the category picture beside the type, its article number and the series.
ReportBand typeBand(const QString& name, const QString& picName, const QImage& category)
{
    ReportObject type =
        memo(u"Memo_Type"_s, 75, 2, kWidth - 75, 8, u"[Type]"_s, 14, true, Qt::AlignLeft | Qt::AlignVCenter);
    type.wordWrap = false;
    type.shrinkToFit = true;
    return band(name, 31,
                { picture(picName, 0, 1.5, 42, 28, category),
                  memo(u"Memo_TitleType"_s, kTypeTextLeft, 3, 29, 6, u"[Title_Type]"_s, 10, false, Qt::AlignLeft | Qt::AlignVCenter),
                  type,
                  memo(u"Memo_TitleArtNo"_s, kTypeTextLeft, 12, 29, 6, u"[Title_ArtNo]"_s, 10, false,
                       Qt::AlignLeft | Qt::AlignVCenter),
                  memo(u"Memo_ArtNo"_s, 75, 12, kWidth - 75, 6, u"[ArtNo]"_s, 10, false, Qt::AlignLeft | Qt::AlignVCenter),
                  memo(u"Memo_Series"_s, kTypeTextLeft, 20, kWidth - kTypeTextLeft, 6, u"[Series_Name]"_s, 9, false,
                       Qt::AlignLeft | Qt::AlignVCenter) });
}

/// A band holding only a bold caption.
ReportBand caption(const QString& name, const QString& text, double height = 7)
{
    return band(name, height, { memo(name + u"_Caption"_s, 0, 1.5, kWidth, 5, text, 10, true) });
}

/// Every page opens alike: its header with the title, its footer, then the project block.
ReportPage openPage(const QString& name, const QString& title, const QString& projectBandName, const QImage& logo)
{
    ReportPage p;
    p.name = name;
    p.title = title;
    p.pageHeader = pageHeader(title, logo);
    p.pageFooter = pageFooter();
    p.bands.push_back(projectBand(projectBandName));
    return p;
}

// ---- the pages ----

/// "PageProject": the project block and the project comment.
ReportPage projectPage(const TDatasheetPictures& pictures)
{
    ReportPage project = openPage(u"PageProject"_s, u"Projektdaten"_s, u"ChildProjectData_Project"_s, pictures.Logo);
    ReportObject comment = memo(u"MemoProjComment"_s, 0, 8, kWidth, 6, u"[ProjectComment]"_s, 9);
    comment.grow = true;
    project.bands.push_back(band(u"ChildProjectComment"_s, 15,
                                 { memo(u"MemoProjCommentLabel"_s, 0, 2, kWidth, 5, u"Bemerkung:"_s, 9, true), comment }));
    return project;
}

/// The nominal-data table: a title row over one value row per column, or two for the columns
/// that can have a second data set (prepare decides which rows show).
ReportBand nominalDataBand()
{
    ReportBand tech = band(u"ChildTechData"_s, kNDBandSingle);
    tech.objects.push_back(memo(u"Memo_TechData"_s, 0, 0, kWidth, 5, u"[TechnischeDaten]"_s, 10, true));
    struct Column {
        const char* key;
        double width;
        bool pair;
    };
    static constexpr std::array<Column, 12> columns = { { { "U", 16, true },
                                                          { "f", 13, true },
                                                          { "C", 18, true },
                                                          { "P", 15, true },
                                                          { "I", 14, true },
                                                          { "N", 16, true },
                                                          { "tR", 18, true },
                                                          { "dI", 9, false },
                                                          { "IAIN", 17, false },
                                                          { "IP", 11, false },
                                                          { "W", 14, false },
                                                          { "KFact", 24, true } } };
    double x = 0;
    for (const Column& c : columns) {
        const QString key = QString::fromLatin1(c.key);
        const auto cell = [&](const QString& name, double y, const QString& text) {
            ReportObject o = memo(name, x, y, c.width, kNDRow, text, 7.5, false, Qt::AlignHCenter | Qt::AlignTop);
            o.frame = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge;
            o.padding_mm = 0.4;
            return o;
        };
        ReportObject title = cell(u"ND_"_s + key + u"_Title"_s, kNDTop, u"[ND_"_s + key + u"_Title]"_s);
        title.fill = QColor::fromRgb(kSheetLightRow);
        tech.objects.push_back(title);
        if (c.pair) {
            tech.objects.push_back(cell(u"ND_"_s + key + u'1', kNDTop + kNDRow, u"[ND_"_s + key + u"1_Value]"_s));
            tech.objects.push_back(cell(u"ND_"_s + key + u'2', kNDTop + 2 * kNDRow, u"[ND_"_s + key + u"2_Value]"_s));
        } else {
            tech.objects.push_back(cell(u"ND_"_s + key, kNDTop + kNDRow, u"[ND_"_s + key + u"_Value]"_s));
        }
        x += c.width;
    }
    return tech;
}

/// The characteristic chart with its axis titles, beside it the twelve operating-point rows, the
/// requested point and the warning sign for a point the fan does not reach.
ReportBand curveBand()
{
    ReportBand curve = band(u"ChildCurve"_s, 100);
    curve.objects.push_back(memo(u"Memo_LineTitle"_s, 0, 1.5, kWidth, 5, u"[ID_Line_Title]"_s, 10, true));
    curve.objects.push_back(memo(u"Memo_dpTitle"_s, 0, 7, 70, 4.5, u"[ID_dp_Title]"_s, 8));
    ReportObject chart;
    chart.name = u"Pic_Linefield"_s;
    chart.kind = ObjectKind::Custom;
    chart.rect_mm = QRectF(0, 11.5, 110, 76);
    curve.objects.push_back(chart);
    curve.objects.push_back(memo(u"Memo_VTitle"_s, 40, 88, 70, 4.5, u"[ID_V_Title]"_s, 8, false, Qt::AlignRight | Qt::AlignTop));
    curve.objects.push_back(memo(u"Memo_CurveDensity"_s, 0, 93, 110, 4.5, u"[CurveDensity]"_s, 7.5));
    constexpr double opX = 114, opT = 27, opV = 24, opRow = 5, opTop = 11.5;
    const double opU = kWidth - opX - opT - opV;
    for (int n = 1; n <= 12; ++n) {
        const QString suffix = QString::number(n) + (n % 2 ? u"_H"_s : u"_D"_s);
        const double y = opTop + (n - 1) * opRow;
        const QString num = QString::number(n);
        curve.objects.push_back(memo(u"BPTI"_s + suffix, opX, y, opT, opRow, u"[BPT_"_s + num + u']', 8, false,
                                     Qt::AlignLeft | Qt::AlignVCenter));
        curve.objects.push_back(memo(u"BPVI"_s + suffix, opX + opT, y, opV, opRow, u"[BPV_"_s + num + u']', 8, true,
                                     Qt::AlignRight | Qt::AlignVCenter));
        curve.objects.push_back(memo(u"BPUI"_s + suffix, opX + opT + opV, y, opU, opRow, u"[BPU_"_s + num + u']', 8, false,
                                     Qt::AlignLeft | Qt::AlignVCenter));
    }
    const double sbpTop = opTop + 12 * opRow + 2;
    curve.objects.push_back(memo(u"SBPTitle"_s, opX, sbpTop, kWidth - opX, 5, u"Soll - Betriebspunkt:"_s, 8, true,
                                 Qt::AlignLeft | Qt::AlignVCenter));
    const std::array<std::pair<QString, QString>, 2> sbp = { { { u"H_Vol"_s, u"Vol"_s }, { u"D_dp"_s, u"dp"_s } } };
    for (std::size_t i = 0; i < sbp.size(); ++i) {
        const double y = sbpTop + 5 + double(i) * opRow;
        const QString& nameEnd = sbp[i].first;
        const QString& var = sbp[i].second;
        curve.objects.push_back(memo(u"SBPT_"_s + nameEnd, opX, y, opT, opRow, u"[SBPT_"_s + var + u']', 8, false,
                                     Qt::AlignLeft | Qt::AlignVCenter));
        curve.objects.push_back(memo(u"SBPV_"_s + nameEnd, opX + opT, y, opV, opRow, u"[SBPV_"_s + var + u']', 8, true,
                                     Qt::AlignRight | Qt::AlignVCenter));
        curve.objects.push_back(memo(u"SBPU_"_s + nameEnd, opX + opT + opV, y, opU, opRow, u"[SBPU_"_s + var + u']', 8,
                                     false, Qt::AlignLeft | Qt::AlignVCenter));
    }
    ReportObject attention;
    attention.name = u"PictureAttention"_s;
    attention.kind = ObjectKind::Custom;
    attention.rect_mm = QRectF(opX, sbpTop + 5 + 2 * opRow + 1.5, 9, 9);
    attention.paint = paintAttention;
    curve.objects.push_back(attention);
    return curve;
}

/// One row per sound spectrum of data set "Oktaven": its kind, the total and the eight octave
/// bands.
ReportBand octaveBand()
{
    ReportBand oct = band(u"MasterOctaves"_s, 5);
    oct.kind = BandKind::MasterData;
    oct.dataSet = u"Oktaven"_s;
    static const std::array<const char*, 10> fields = { "LWA_Typ", "Summe", "63Hz",  "125Hz", "250Hz",
                                                        "500Hz",   "1KHz",  "2KHz", "4KHz",  "8KHz" };
    double ox = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString f = QString::fromLatin1(fields[i]);
        const double w = i == 0 ? 41.0 : 16.0;
        ReportObject o = memo(u"OCT_"_s + f, ox, 0, w, 5, u"[Oktaven.\""_s + f + u"\"]"_s, 8, false,
                              (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        o.frame = Qt::RightEdge | Qt::BottomEdge;
        o.frameColor = Qt::white;
        o.frameWidth_mm = 0.3;
        oct.objects.push_back(o);
        ox += w;
    }
    return oct;
}

/// "PageDataSheet": type block, nominal data, chart with the operating point, sound data and the
/// catalogue's description of the fan.
ReportPage dataSheetPage(const TDatasheetPictures& pictures)
{
    ReportPage sheet = openPage(u"PageDataSheet"_s, u"Datenblatt"_s, u"ChildProjectData"_s, pictures.Logo);
    sheet.bands.push_back(typeBand(u"Child1"_s, u"Pic_Type_DataSheet"_s, pictures.Category));
    sheet.bands.push_back(nominalDataBand());
    sheet.bands.push_back(curveBand());
    sheet.bands.push_back(caption(u"ChildSoundData"_s, u"[Noise]"_s));
    sheet.bands.push_back(octaveBand());
    ReportObject fanComment = memo(u"MemoFanComment"_s, 0, 8, kWidth, 5, u"[FanComment]"_s, 8.5);
    fanComment.grow = true;
    sheet.bands.push_back(band(u"Footer3"_s, 14,
                               { memo(u"Memo_DescriptionLabel"_s, 0, 3, kWidth, 5, u"Beschreibung:"_s, 9, true), fanComment }));
    return sheet;
}

/// One row per article of data set "Accessories" (number, name, quantity) under a grey header
/// row that repeats on every further sheet.
ReportBand articleBand()
{
    ReportBand articles = band(u"MasterAccessories"_s, 5.5);
    articles.kind = BandKind::MasterData;
    articles.dataSet = u"Accessories"_s;
    const auto head = [](const QString& name, double hx, double w, const QString& text, Qt::Alignment a) {
        ReportObject o = memo(name, hx, 0, w, 6, text, 9, true, a | Qt::AlignVCenter);
        o.fill = QColor::fromRgb(kSheetHeaderRow);
        o.textColor = Qt::white;
        return o;
    };
    articles.header.push_back(band(u"ArticleHeader"_s, 7,
                                   { head(u"Memo_ArticleNo"_s, 0, 40, u"[ArticleNo]"_s, Qt::AlignLeft),
                                     head(u"Memo_ArticleName"_s, 40, 120, u"[ArticleName]"_s, Qt::AlignLeft),
                                     head(u"Memo_ArticleQuantity"_s, 160, kWidth - 160, u"[ArticleQuantity]"_s,
                                          Qt::AlignRight) }));
    const auto cell = [](const QString& name, double cx, double w, const QString& text, Qt::Alignment a) {
        ReportObject o = memo(name, cx, 0, w, 5.5, text, 9, false, a | Qt::AlignTop);
        o.frame = Qt::BottomEdge;
        o.frameColor = QColor::fromRgb(kSheetDarkRow);
        return o;
    };
    ReportObject name = cell(u"MEMOARTNAME"_s, 40, 120, u"[Accessories.\"ArtName\"]"_s, Qt::AlignLeft);
    name.grow = true;
    articles.objects = { cell(u"MEMO81"_s, 0, 40, u"[Accessories.\"ArtNo\"]"_s, Qt::AlignLeft), name,
                         cell(u"MEMO87"_s, 160, kWidth - 160, u"[Accessories.\"Quantity\"]"_s, Qt::AlignRight) };
    return articles;
}

/// "PageArticleList": type block, the bill of materials and its comment.
ReportPage articleListPage(const TDatasheetPictures& pictures)
{
    ReportPage list = openPage(u"PageArticleList"_s, u"Stückliste"_s, u"ChildProjectData_List"_s, pictures.Logo);
    list.bands.push_back(typeBand(u"Child7"_s, u"PIC_TYPE_LIST"_s, pictures.Category));
    list.bands.push_back(articleBand());
    ReportObject offer = memo(u"Memo_OfferComment"_s, 0, 8, kWidth, 5, u"[OfferComment]"_s, 9);
    offer.grow = true;
    list.bands.push_back(band(u"ChildOfferComment"_s, 14,
                              { memo(u"Memo_CommentsLabel"_s, 0, 3, kWidth, 5, u"[Comments]:"_s, 9, true), offer }));
    return list;
}

/// A page of one picture (wiring diagram or drawing) under the type block; suffix names its
/// bands.
ReportPage picturePage(const TDatasheetPictures& pictures, const QString& name, const QString& title, const QString& suffix,
                       const QString& picName, const QImage& image)
{
    ReportPage p = openPage(name, title, u"ChildProjectData_"_s + suffix, pictures.Logo);
    p.bands.push_back(typeBand(u"Child_"_s + suffix, u"PIC_TYPE_"_s + suffix, pictures.Category));
    // The picture takes what the project and type blocks leave of the sheet, a little less when a
    // long project name takes more lines.
    ReportBand pictureBand =
        band(u"Band_"_s + suffix, kPictureBand, { picture(picName, 0, 3, kWidth, kPictureBand - 4, image) });
    pictureBand.shrinkToSheet = true;
    p.bands.push_back(std::move(pictureBand));
    return p;
}

} // namespace

TDatasheet::TDatasheet(TDatasheetState state, TDatasheetPictures pictures)
    : state_(std::move(state))
    , pictures_(std::move(pictures))
    , octaves_(state_)
    , articles_(state_)
{
    build();
    prepare();
    report_.getValue = [this](const QString& name) { return DatasheetValue(state_, name); };
    report_.beforePrint = [this](ReportObject& o) { beforePrint(o); };
    report_.dataSets[u"Oktaven"_s] = &octaves_;
    report_.dataSets[u"Accessories"_s] = &articles_;
}

void TDatasheet::build()
{
    report_.pages.push_back(projectPage(pictures_));
    report_.pages.push_back(dataSheetPage(pictures_));
    report_.pages.push_back(articleListPage(pictures_));
    report_.pages.push_back(
        picturePage(pictures_, u"PageSchaltbild"_s, u"Schaltbild"_s, u"SB"_s, u"Picture_SB"_s, pictures_.Wiring));
    report_.pages.push_back(
        picturePage(pictures_, u"Pagezeichnung"_s, u"Zeichnung"_s, u"Drawing"_s, u"Picture_Drawing"_s, pictures_.Drawing));
}

void TDatasheet::prepare()
{
    const TDatasheetState& s = state_;
    const TProjectData& pd = s.Project;
    const TNominalData& nd = s.ND;

    const bool hasArticles = s.Variant
        && ((s.Variant->fFans && s.Variant->SelFan()) || (s.Variant->fAccessories && s.Variant->AccessorieCount() > 0));
    report_.find(u"PageProject"_s)->visible = !pd.Comment.isEmpty();
    report_.find(u"PageDataSheet"_s)->visible = true;
    report_.find(u"PageArticleList"_s)->visible = hasArticles;
    // A wiring diagram or drawing that is missing leaves its band out, and with it its page.
    report_.find(u"PageSchaltbild"_s)->visible = pd.PrintSB && !pictures_.Wiring.isNull();
    report_.find(u"Pagezeichnung"_s)->visible = pd.PrintDrawing && !pictures_.Drawing.isNull();

    const bool anyProject = !pd.Name.isEmpty() || !pd.No.isEmpty() || !pd.Contact.isEmpty() || !pd.Street.isEmpty()
        || !pd.Country.isEmpty() || !pd.HouseNo.isEmpty() || !pd.City.isEmpty() || !pd.Comment.isEmpty()
        || !pd.PostCode.isEmpty();
    for (ReportPage& page : report_.pages)
        for (ReportBand& b : page.bands)
            if (b.name.startsWith(u"ChildProjectData"))
                b.visible = anyProject;

    // Without a category picture the type block's texts start at the left edge.
    if (pictures_.Category.isNull())
        for (ReportPage& page : report_.pages)
            for (ReportBand& b : page.bands)
                if (b.name == u"Child1" || b.name == u"Child7" || b.name.startsWith(u"Child_"))
                    for (ReportObject& o : b.objects)
                        if (o.kind == ObjectKind::Memo) {
                            const bool toTheEdge = std::abs(o.rect_mm.right() - kWidth) < 1e-9;
                            o.rect_mm.translate(-kTypeTextLeft, 0);
                            if (toTheEdge)
                                o.rect_mm.setRight(kWidth);
                        }

    ReportPage& sheet = *report_.find(u"PageDataSheet"_s);
    sheet.find(u"Footer3"_s)->visible = !nd.Comments.isEmpty();
    report_.find(u"PageArticleList"_s)->find(u"ChildOfferComment"_s)->visible = !s.BOMComment.isEmpty();

    // Nominal data: with a second data set the band has two value rows; a value without a second
    // value spans both rows.
    const bool w = HasSecondNominalData(nd);
    ReportBand& tech = *sheet.find(u"ChildTechData"_s);
    tech.height_mm = w ? kNDBandDouble : kNDBandSingle;
    const auto setRow = [&](const QString& name, bool second) {
        ReportObject* first = tech.find(u"ND_"_s + name + u'1');
        ReportObject* two = tech.find(u"ND_"_s + name + u'2');
        two->visible = second;
        const bool single = second || !w;
        first->rect_mm.setHeight(single ? kNDRow : 2 * kNDRow);
        first->alignment = Qt::AlignHCenter | (single ? Qt::AlignTop : Qt::AlignVCenter);
    };
    setRow(u"U"_s, !nd.U2.isEmpty());
    setRow(u"f"_s, !nd.f2.isEmpty());
    setRow(u"C"_s, nd.C2 > 0 || !nd.VoltAtI2.isEmpty());
    setRow(u"P"_s, nd.P2 > 0);
    setRow(u"I"_s, nd.I2 > 0);
    setRow(u"N"_s, nd.N2 > 0);
    // One condition for both memos of the permissible temperature, so they never overlap.
    setRow(u"tR"_s, nd.FMT2 > 0 || HasValue(nd.minT2));
    setRow(u"KFact"_s, nd.dpst2 > 0);
    for (const char* single : { "ND_dI", "ND_IAIN", "ND_IP", "ND_W" }) {
        ReportObject* o = tech.find(QString::fromLatin1(single));
        o->rect_mm.setHeight(w ? 2 * kNDRow : kNDRow);
        o->alignment = Qt::AlignHCenter | (w ? Qt::AlignVCenter : Qt::AlignTop);
    }

    ReportBand& curve = *sheet.find(u"ChildCurve"_s);
    curve.find(u"PictureAttention"_s)->visible = s.ShowRequestedPoint();
    if (pictures_.Chart) {
        auto chart = pictures_.Chart;
        curve.find(u"Pic_Linefield"_s)->paint = [chart](QPainter& p, const QRectF& r) { paintChart(chart, p, r); };
    }
}

void TDatasheet::beforePrint(ReportObject& o)
{
    const QString name = o.name.toUpper();
    if (name.startsWith(u"BP") || name.startsWith(u"SBP")) {
        const qsizetype us = name.indexOf(u'_');
        o.fill = us >= 0 && us + 1 < name.size() ? rowFill(name[us + 1]) : QColor();
        if (name.startsWith(u"SBP"))
            o.visible = state_.ShowRequestedPoint();
    } else if (name.startsWith(u"OCT")) {
        if (octaves_.Row() < 0) {
            o.fill = QColor::fromRgb(kSheetHeaderRow);
            o.textColor = Qt::white;
            o.bold = true;
        } else {
            o.fill = QColor::fromRgb(octaves_.Row() % 2 ? kSheetDarkRow : kSheetLightRow);
            o.textColor = Qt::black;
        }
    } else if (name.startsWith(u"MEMOPROJCOMMENT")) {
        o.visible = !state_.Project.Comment.isEmpty();
    } else if (name == u"MEMO81" || name == u"MEMO87" || name == u"MEMOARTNAME") {
        o.textColor = articles_.PrintColor();
    }
}

QString MissingPicturePagesNote(const TProjectData& Project, const TDatasheetPictures& Pictures, const QString& Type)
{
    const bool noWiring = Project.PrintSB && Pictures.Wiring.isNull();
    const bool noDrawing = Project.PrintDrawing && Pictures.Drawing.isNull();
    const QString fan = Type.isEmpty() ? u"diesen Ventilator"_s : Type;
    if (noWiring && noDrawing)
        return u"Für %1 sind weder Schaltbild noch Zeichnung vorhanden (weder im Datenordner noch auf dem "
               "Server). Die Seiten „Schaltbild“ und „Zeichnung“ fehlen im Datenblatt."_s.arg(fan);
    if (noWiring)
        return u"Für %1 ist kein Schaltbild vorhanden (weder im Datenordner noch auf dem Server). Die Seite "
               "„Schaltbild“ fehlt im Datenblatt."_s.arg(fan);
    if (noDrawing)
        return u"Für %1 ist keine Zeichnung vorhanden (weder im Datenordner noch auf dem Server). Die Seite "
               "„Zeichnung“ fehlt im Datenblatt."_s.arg(fan);
    return {};
}
