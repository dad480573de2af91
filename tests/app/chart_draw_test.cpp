// The characteristic chart of sample fans of each kind, filled from the component and drawn into
// images: the roles of the series, the operating point on its curve in pixels, nothing of a series
// outside the plot, a fan grid after a fan leaving no curve behind, and the labels kept off every
// line, circle and other label. With FS_CHART_PNG_DIR set the images are also written there for a
// look.

#include "AppData.h"
#include "FormViewer.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "chart/ChartScale.h"
#include "chart/ViewerChartWidget.h"
#include "base/WKChartMarker.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FormatSettings.h"

#include "app/SampleFans.h"
#include "samplegen/CataloguePlan.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

/// The fan-type count of a sample that ends with the first generated axial fan, "AXA1 250-2E" (an
/// AC fan with sound levels on its curves) and its 60 Hz twin: the small list, the chart's sample
/// types and the first generated series of the larger samples.
int countToFirstGeneratedAxial()
{
    const fs::samplegen::CataloguePlan plan = fs::samplegen::planCatalogue(fs::samplegen::kMediumFanTypeCount, 1);
    for (size_t i = 0; i < plan.types.size(); ++i)
        if (plan.types[i].vtyp == u"AXA1 250-2E"_s)
            return static_cast<int>(i) + 2;
    ADD_FAILURE() << "the medium sample plans no AXA1 250-2E";
    return fs::samplegen::smallFanTypeCount() + fs::samplegen::kChartSampleCount;
}

/// The small sample with the chart's sample types after it (logarithmic axes, stall dip) and the
/// first generated series up to the first axial fan, written once for this executable.
const sampletest::CatalogueFolder& chartSample()
{
    static const std::unique_ptr<sampletest::CatalogueFolder> folder = [] {
        auto f = std::make_unique<sampletest::CatalogueFolder>();
        QString error;
        const int count = countToFirstGeneratedAxial();
        if (!f->dir.isValid() || !fs::samplegen::generateSampleData({ f->dir.path(), count, 1 }, &error))
            ADD_FAILURE() << "sample data: " << error.toStdString();
        return f;
    }();
    return *folder;
}

TViewerCatalogue catalogue()
{
    return apptest::catalogueIn(chartSample().dir.path() + u'/');
}

TListOfFans& tree()
{
    static const std::unique_ptr<TListOfFans> t = apptest::loadFanTree(catalogue());
    return *t;
}

TFanListItem* findFan(const QString& prefix, bool grid = false)
{
    return apptest::findFan(tree(), prefix,
                            [grid](const TFanListItem& f) { return (f.GridType() != fgtNone) == grid; });
}

std::unique_ptr<TKesvan> load(const TFanListItem& fan)
{
    auto k = std::make_unique<TKesvan>();
    apptest::connectComponent(*k, catalogue());
    k->LoadData(fan.FvTyp, fan.FFrequency, fan.FMotorID);
    return k;
}

/// A duty on the maximum curve at a share of its points, with the pressure a little below it.
std::pair<double, double> dutyOnMaxCurve(TKesvan& k, int point, int of)
{
    k.GoToMaxCurve();
    const int keep = k.CurvePoints();
    k.SetCurvePoints(of);
    k.SetPointIndex(point);
    const std::pair<double, double> d{ k.Airflow(), k.statPressure() * 0.85 };
    k.SetCurvePoints(keep);
    k.SetCurveIndex(-1);
    return d;
}

/// Shows in the chart the operating point of a duty on the maximum curve (half way along it, at
/// 85 % of its pressure); returns the component's result for it.
TProcessOPResult showDutyOnMaxCurve(chart::TChartModel& m, TKesvan& k)
{
    const auto [vol, dp] = dutyOnMaxCurve(k, 5, 10);
    k.SetOPVol(vol);
    k.SetOPdp(dp);
    const TProcessOPResult result = k.ProcessOP(false);
    chart::ShowOperatingPoint(m, k, true, result == popReached, true);
    return result;
}

constexpr QSize kImageSize(1000, 700);

QImage draw(const chart::TChartModel& m, chart::TChartFrame* frame = nullptr)
{
    QImage img(kImageSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const chart::TChartPainter painter(m);
    if (frame)
        *frame = painter.Layout(p, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    painter.Draw(p, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    return img;
}

void keep(const QImage& img, const char* name)
{
    const QByteArray dir = qgetenv("FS_CHART_PNG_DIR");
    if (!dir.isEmpty())
        img.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + u".png"_s));
}

/// Whether a pixel has a series colour: close to it and clearly not a grey of antialiased text.
bool hasColour(QRgb px, const QColor& c)
{
    const int r = qRed(px), g = qGreen(px), b = qBlue(px);
    const bool chromatic = std::max({ r, g, b }) - std::min({ r, g, b }) > 40;
    return chromatic && std::abs(r - c.red()) <= 12 && std::abs(g - c.green()) <= 12 && std::abs(b - c.blue()) <= 12;
}

struct ColourCount {
    int inside = 0;
    int outside = 0;
};

ColourCount countColour(const QImage& img, const QRectF& plot, const QColor& c)
{
    // Pen widths reach a pixel or two past the frame line.
    const QRectF allowed = plot.adjusted(-2.5, -2.5, 2.5, 2.5);
    ColourCount n;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (hasColour(img.pixel(x, y), c))
                (allowed.contains(QPointF(x + 0.5, y + 0.5)) ? n.inside : n.outside)++;
    return n;
}

double distanceToPolyline(const QPointF& p, const std::vector<QPointF>& line)
{
    double best = 1e300;
    for (size_t i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], b = line[i];
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

struct FanCase {
    const char* name;
    const char* prefix;
    bool logarithmic;
    int limits;      // limit parabolas: one per "BP" area of the sample's areas
    int areas;       // "FIELD" areas drawn
    bool infoCurve;  // the sample gave the type an info curve
    bool stallDip;   // the nominal curve has the axial stall dip
};

class ChartOfFan : public ::testing::TestWithParam<FanCase> {};

} // namespace

TEST_P(ChartOfFan, SeriesRolesOperatingPointAndPlotBounds)
{
    const FanCase& c = GetParam();
    TFanListItem* fan = findFan(QString::fromLatin1(c.prefix));
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    ASSERT_TRUE(k->DataLoaded());

    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});
    const TProcessOPResult result = showDutyOnMaxCurve(m, *k);

    // Roles: the curves, the limit parabolas, then the two operating-point series.
    ASSERT_GE(m.SeriesCount(), 3);
    EXPECT_EQ(m.Series[m.Series.size() - 2].Role, chart::TSeriesRole::OpCurve);
    EXPECT_EQ(m.Series.back().Role, chart::TSeriesRole::SysParabola);
    EXPECT_EQ(m.CountRole(chart::TSeriesRole::Limit), c.limits);
    EXPECT_EQ(static_cast<int>(m.Areas.size()), c.areas);
    int info = 0;
    for (const chart::TChartSeries& s : m.Series) {
        if (s.Role != chart::TSeriesRole::Curve)
            continue;
        EXPECT_FALSE(s.Points.empty()) << "every sample curve reaches the permitted areas";
        EXPECT_EQ(s.Style, s.InfoSet ? Qt::DashLine : Qt::SolidLine);
        EXPECT_EQ(s.Color, s.InfoSet ? chart::kInfoCurveColor : chart::kNormalCurveColor);
        info += s.InfoSet ? 1 : 0;
    }
    EXPECT_EQ(info > 0, c.infoCurve);
    EXPECT_GE(m.CountRole(chart::TSeriesRole::Curve), 2);
    EXPECT_EQ(m.Bottom.Logarithmic, c.logarithmic);
    EXPECT_EQ(m.Left.Logarithmic, c.logarithmic);
    EXPECT_EQ(m.Bottom.Title, u"qV [m³/h]"_s);
    EXPECT_EQ(m.PressureTitle, u"pfs [Pa]"_s);
    // The axes hold every curve point (limit parabolas may run off).
    for (const chart::TChartSeries& s : m.Series)
        if (s.Role == chart::TSeriesRole::Curve)
            for (const QPointF& p : s.Points) {
                EXPECT_LE(p.x(), m.Bottom.Max);
                EXPECT_LE(p.y(), m.Left.Max);
            }

    if (c.stallDip) {
        // Along the nominal curve the pressure falls from shut-off into the dip and rises again
        // to the peak before it falls to free delivery.
        const std::vector<QPointF>& pts = m.Series.front().Points;
        ASSERT_GE(pts.size(), 5u);
        size_t peak = 0, dip = 0;
        for (size_t i = 1; i < pts.size(); ++i)
            if (pts[i].y() > pts[peak].y())
                peak = i;
        for (size_t i = 1; i < peak; ++i)
            if (pts[i].y() < pts[dip].y())
                dip = i;
        EXPECT_GT(dip, 0u);
        EXPECT_LT(pts[dip].y(), 0.9 * pts.front().y()) << "a dip below the shut-off pressure";
        EXPECT_LT(pts[dip].y(), 0.8 * pts[peak].y());
    }

    // The operating point lies on its curve in pixels.
    ASSERT_NE(result, popNotReached) << "the duty lies below the maximum curve";
    ASSERT_GE(m.OpCurve().Points.size(), 2u);
    EXPECT_EQ(m.OpCurve().Color, chart::kOperatingPointColor);
    chart::TChartFrame frame;
    const QImage img = draw(m, &frame);
    keep(img, c.name);
    ASSERT_TRUE(frame.Valid());
    // The drawn line of the operating-point curve, flattened.
    std::vector<QPointF> line;
    for (const QPolygonF& poly : chart::SeriesPath(m.OpCurve(), frame).toSubpathPolygons())
        line.insert(line.end(), poly.begin(), poly.end());
    const QPointF op = frame.ToPixel(QPointF(k->MainOP().Vol, k->MainOP().dp));
    EXPECT_TRUE(frame.Plot().contains(op));
    EXPECT_LE(distanceToPolyline(op, line), 1.0);
    // The drawn image shows the operating-point colour there.
    // The drawn image shows the operating-point mark there: its cross is drawn on whole pixels.
    const QPoint centre(int(std::lround(op.x())), int(std::lround(op.y())));
    int marked = 0;
    for (int d = -3; d <= 3; ++d) {
        marked += hasColour(img.pixel(centre.x() + d, centre.y()), chart::kOperatingPointColor) ? 1 : 0;
        marked += hasColour(img.pixel(centre.x(), centre.y() + d), chart::kOperatingPointColor) ? 1 : 0;
    }
    EXPECT_GE(marked, 12) << "both arms of the cross";

    // Nothing of a series lies outside the plot (the marks' ticks on the axes are left out).
    chart::TChartModel noMarks = m;
    noMarks.Marks.clear();
    const QImage plain = draw(noMarks);
    const ColourCount curves = countColour(plain, frame.Plot(), chart::kNormalCurveColor);
    EXPECT_GT(curves.inside, 200) << "the curves are drawn";
    EXPECT_EQ(curves.outside, 0);
    const ColourCount limits = countColour(plain, frame.Plot(), chart::kLimitColor);
    EXPECT_EQ(limits.inside > 0, c.limits > 0);
    EXPECT_EQ(limits.outside, 0);
    const ColourCount opSeries = countColour(plain, frame.Plot(), chart::kOperatingPointColor);
    EXPECT_GT(opSeries.inside, 50);
    EXPECT_EQ(opSeries.outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChartOfFan,
    ::testing::Values(FanCase{ "ec_with_areas", "RKE 400", false, 1, 3, false, false },
                      FanCase{ "ec_plain", "RKE 250", false, 0, 0, false, false },
                      FanCase{ "ac_info_curve", "RKA 200", false, 0, 0, true, false },
                      FanCase{ "axial_with_areas", "AXA 355", false, 1, 3, false, false },
                      FanCase{ "axial_stall_dip", "AXA 500", false, 0, 0, false, true },
                      FanCase{ "iec_motor", "RKN 400", false, 1, 3, false, false },
                      FanCase{ "ec_logarithmic", "RKE 225", true, 1, 3, false, false },
                      FanCase{ "iec_logarithmic", "RKN 560", true, 0, 0, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartOfFanChange, ClearLeavesNoCurveAndARebuildDoesNotPileUp)
{
    TFanListItem* first = findFan(u"RKE 400"_s);
    TFanListItem* second = findFan(u"RKA 200"_s);
    ASSERT_TRUE(first && second);
    auto a = load(*first);
    auto b = load(*second);
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *a, chart::TChartUnits{});
    a->SetOPVol(dutyOnMaxCurve(*a, 5, 10).first);
    a->ProcessOP(false);
    chart::ShowOperatingPoint(m, *a, true, true, true);
    ASSERT_GT(m.SeriesCount(), 2);

    // A fan grid: no curve, no limit, no area, no sound level, the two OP series empty.
    m.Clear();
    EXPECT_EQ(m.SeriesCount(), 2);
    EXPECT_TRUE(m.OpCurve().Points.empty());
    EXPECT_TRUE(m.SysParabola().Points.empty());
    EXPECT_TRUE(m.Areas.empty());
    EXPECT_TRUE(m.Noise.empty());
    EXPECT_DOUBLE_EQ(m.Bottom.Max, 0.0);
    const QImage cleared = draw(m);
    keep(cleared, "cleared");
    EXPECT_EQ(countColour(cleared, QRectF(QPointF(0, 0), QSizeF(kImageSize)), chart::kNormalCurveColor).inside, 0);
    EXPECT_EQ(countColour(cleared, QRectF(QPointF(0, 0), QSizeF(kImageSize)), chart::kLimitColor).inside, 0);

    // Building another fan twice gives its own series once.
    chart::BuildCurveSeries(m, *b, chart::TChartUnits{});
    const int once = m.SeriesCount();
    chart::BuildCurveSeries(m, *b, chart::TChartUnits{});
    EXPECT_EQ(m.SeriesCount(), once);
    b->SetCurveType(ctNormal);
    const int normal = b->CurveCount();
    // The sample gives the 50 Hz forward-curved fan its normal curves and one info curve.
    EXPECT_EQ(m.CountRole(chart::TSeriesRole::Curve), normal + 1);
    EXPECT_EQ(m.CountRole(chart::TSeriesRole::Limit), 0);
}

TEST(ChartOfFanChange, PointNotFixedDrawsNoOperatingPointSeries)
{
    TFanListItem* fan = findFan(u"RKE 250"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});
    k->SetOPVol(0);
    k->SetOPdp(0);
    const TProcessOPResult r = k->ProcessOP(false);
    chart::ShowOperatingPoint(m, *k, false, r == popReached, true);
    EXPECT_FALSE(m.MarkColor.isValid());
    EXPECT_TRUE(m.SysParabola().Points.empty()) << "no system parabola through a point at zero airflow";
    chart::TChartFrame frame;
    const QImage img = draw(m, &frame);
    EXPECT_EQ(countColour(img, QRectF(QPointF(0, 0), QSizeF(kImageSize)), chart::kOperatingPointColor).inside, 0);
}

TEST(ChartOfFanChange, PointWithoutResultLeavesNoMarkInThePlotsCorner)
{
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});
    // Far beyond the fan: the component finds no point at all and leaves its results at zero.
    const TProcessOPResult r = k->ProcessOP(20000, 5000, false);
    ASSERT_NE(r, popReached);
    ASSERT_DOUBLE_EQ(k->MainOP().Vol, 0.0);
    ASSERT_DOUBLE_EQ(k->MainOP().dp, 0.0);
    chart::ShowOperatingPoint(m, *k, true, false, true);
    // Only the requested point is marked.
    ASSERT_EQ(m.Marks.size(), 1u);
    EXPECT_DOUBLE_EQ(m.Marks[0].X, 20000.0);
    EXPECT_DOUBLE_EQ(m.Marks[0].Y, 5000.0);
    chart::TChartFrame frame;
    const QImage img = draw(m, &frame);
    keep(img, "point_without_result");
    const QRectF corner(frame.Plot().bottomLeft() - QPointF(25, 25), QSizeF(50, 50));
    EXPECT_EQ(countColour(img, corner, chart::kOperatingPointColor).inside, 0);
}

TEST(ChartInViewer, FanThenFanGridThroughTheViewer)
{
    TAppData app;
    app.Settings.AirDensity = 1.15;
    app.Settings.NoiseUnitSystem = 1;
    app.SoundUnitText = u"dB(A)"_s;
    TFormViewer viewer(app, catalogue());
    TViewerChartWidget* w = PlugViewerChart(viewer, app);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(&viewer.Chart(), static_cast<TViewerChart*>(w));
    EXPECT_EQ(w->parentWidget(), viewer.ChartArea());
    viewer.resize(1300, 700);
    TFanListItem* fan = findFan(u"RKE 400"_s);
    TFanListItem* grid = findFan(u"FWE"_s, true);
    ASSERT_TRUE(fan && grid);
    viewer.EditAirflow()->setText(u"0"_s);
    viewer.SetSelFan(fan);
    EXPECT_GT(w->SeriesCount(), 2);
    EXPECT_GT(w->Model().CountRole(chart::TSeriesRole::Curve), 0);
    // The data sheet's drawing function draws the chart as it stood when asked.
    const auto drawer = w->Drawer();
    viewer.SetSelFan(grid);
    EXPECT_EQ(w->SeriesCount(), 2);
    QImage img(kImageSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        drawer(p, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    }
    keep(img, "drawer_copy");
    EXPECT_GT(countColour(img, QRectF(QPointF(0, 0), QSizeF(kImageSize)), chart::kNormalCurveColor).inside, 200);
}

namespace {

/// Whether two lists of the plot's texts are the same texts at the same places.
::testing::AssertionResult sameTexts(const std::vector<chart::TChartText>& a, const std::vector<chart::TChartText>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " texts against " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Kind != b[i].Kind || a[i].Text != b[i].Text || a[i].Box != b[i].Box) {
            return ::testing::AssertionFailure()
                   << "text " << i << ": \"" << a[i].Text.toStdString() << "\" at " << a[i].Box.x() << ',' << a[i].Box.y()
                   << " against \"" << b[i].Text.toStdString() << "\" at " << b[i].Box.x() << ',' << b[i].Box.y();
        }
    }
    return ::testing::AssertionSuccess();
}

/// A chart drawn again and again with its kept text places, as a window repaints it: the model,
/// the image it goes into and the rectangle there.
struct KeptDrawing {
    chart::TChartModel model;
    QImage image{ kImageSize, QImage::Format_RGB32 };
    QRectF rect{ QPointF(0, 0), QSizeF(kImageSize) };
    chart::TChartTextPlaces places;

    void draw()
    {
        QPainter p(&image);
        chart::TChartPainter(model).Draw(p, rect, &places);
    }
    /// The texts placed anew for the drawing as it stands.
    std::vector<chart::TChartText> fresh()
    {
        QPainter p(&image);
        return chart::TChartPainter(model).Texts(p, rect);
    }
};

/// A change to a kept drawing after which its texts must be placed anew.
struct PlacesChange {
    const char* name;
    std::function<void(KeptDrawing&, TKesvan&)> change;
};

std::ostream& operator<<(std::ostream& os, const PlacesChange& c)
{
    return os << c.name;
}

class ChartTextPlaces : public ::testing::TestWithParam<PlacesChange> {};

} // namespace

TEST_P(ChartTextPlaces, RepaintKeepsThePlacesAndAChangeTheyDependOnPlacesThemAnew)
{
    const QFont appFont = QGuiApplication::font();
    const auto restoreFont = qScopeGuard([appFont] { QGuiApplication::setFont(appFont); });
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    ASSERT_TRUE(k->DataLoaded());
    KeptDrawing d;
    chart::BuildCurveSeries(d.model, *k, chart::TChartUnits{});
    showDutyOnMaxCurve(d.model, *k);
    ASSERT_FALSE(d.model.Areas.empty());

    d.draw();
    ASSERT_EQ(d.places.Placements(), 1);
    ASSERT_FALSE(d.places.Texts().empty());
    // Repaints with nothing changed keep the places.
    d.draw();
    d.draw();
    EXPECT_EQ(d.places.Placements(), 1);
    EXPECT_TRUE(sameTexts(d.places.Texts(), d.fresh()));

    GetParam().change(d, *k);
    d.draw();
    EXPECT_EQ(d.places.Placements(), 2) << "placed again after the change";
    // What is drawn now is what a new placement gives, and the next repaint keeps it.
    EXPECT_TRUE(sameTexts(d.places.Texts(), d.fresh()));
    d.draw();
    EXPECT_EQ(d.places.Placements(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChartTextPlaces,
    ::testing::Values(
        PlacesChange{ "smaller_rectangle", [](KeptDrawing& d, TKesvan&) { d.rect.setSize(QSizeF(900, 640)); } },
        PlacesChange{ "moved_rectangle", [](KeptDrawing& d, TKesvan&) { d.rect.translate(12, 8); } },
        PlacesChange{ "device_resolution",
                      [](KeptDrawing& d, TKesvan&) {
                          // The same pixels at 144 dpi: fonts and pens grow by half.
                          d.image.setDotsPerMeterX(5669);
                          d.image.setDotsPerMeterY(5669);
                      } },
        PlacesChange{ "air_density",
                      [](KeptDrawing& d, TKesvan& k) {
                          k.SetDensity(1.35);
                          k.RecalcLineData();
                          chart::BuildCurveSeries(d.model, k, chart::TChartUnits{});
                          showDutyOnMaxCurve(d.model, k);
                      } },
        PlacesChange{ "operating_point",
                      [](KeptDrawing& d, TKesvan& k) {
                          const auto [vol, dp] = dutyOnMaxCurve(k, 7, 10);
                          k.SetOPVol(vol);
                          k.SetOPdp(dp * 0.8);
                          chart::ShowOperatingPoint(d.model, k, true, k.ProcessOP(false) == popReached, true);
                      } },
        PlacesChange{ "curve_hidden",
                      [](KeptDrawing& d, TKesvan&) { d.model.Series.front().Color = QColor(Qt::transparent); } },
        PlacesChange{ "field_label", [](KeptDrawing& d, TKesvan&) { d.model.Areas.front().Label += u" (neu)"_s; } },
        PlacesChange{ "field_label_size", [](KeptDrawing& d, TKesvan&) { d.model.Areas.front().LabelSize += 4; } },
        PlacesChange{ "application_font",
                      [](KeptDrawing&, TKesvan&) {
                          // The chart's fonts take weight and stretch from the application's font.
                          QFont bold = QGuiApplication::font();
                          bold.setWeight(QFont::Black);
                          bold.setStretch(QFont::Expanded);
                          QGuiApplication::setFont(bold);
                      } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartTextPlacesOfThePlot, ANumberFormatThatWidensTheTickTextsPlacesThemAnew)
{
    // A pressure axis in tenths (a unit such as kPa): its tick texts carry the decimal separator,
    // and their width decides where the plot begins. The curve's label sits at the pressure axis.
    KeptDrawing d;
    chart::TChartSeries curve;
    curve.Legend = u"1400 U/min"_s;
    curve.Color = chart::kNormalCurveColor;
    curve.Points = { QPointF(0, 2.4), QPointF(1000, 2.1), QPointF(2000, 1.3), QPointF(2600, 0) };
    d.model.Series.insert(d.model.Series.begin(), curve);
    d.model.ScaleAxes(false);
    ASSERT_LT(d.model.Left.Increment, 1.0) << "the pressure ticks have decimals";
    const auto plot = [&d] {
        QPainter p(&d.image);
        return chart::TChartPainter(d.model).Layout(p, d.rect).Plot();
    };

    const fs::ScopedFormatSettings german(fs::FormatSettings::german());
    d.draw();
    ASSERT_EQ(d.places.Placements(), 1);
    const QRectF germanPlot = plot();
    // The Arabic decimal separator "٫" is wider than the comma: the same rectangle, a narrower plot.
    const fs::ScopedFormatSettings arabic(fs::FormatSettings::fromLocale(QLocale(QLocale::Arabic, QLocale::Egypt)));
    ASSERT_EQ(fs::formatSettings().decimalSeparator, QChar(0x066B));
    ASSERT_NE(plot(), germanPlot);
    d.draw();
    EXPECT_EQ(d.places.Placements(), 2) << "placed again for the new plot";
    EXPECT_TRUE(sameTexts(d.places.Texts(), d.fresh()));
}

TEST(ChartInViewer, RepaintsKeepTheTextPlacesUntilTheChartOrItsSizeChanges)
{
    TAppData app;
    app.Settings.AirDensity = 1.2;
    app.Settings.NoiseUnitSystem = 1;
    app.SoundUnitText = u"dB(A)"_s;
    TFormViewer viewer(app, catalogue());
    TViewerChartWidget* w = PlugViewerChart(viewer, app);
    ASSERT_NE(w, nullptr);
    viewer.resize(1300, 700);
    viewer.show();
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    viewer.SetSelFan(fan);
    ASSERT_GT(w->SeriesCount(), 2);
    QApplication::processEvents();
    ASSERT_TRUE(w->isVisible());
    // The texts as a new placement puts them for the widget as it stands.
    const auto fresh = [w] {
        QImage img(w->size(), QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(w->logicalDpiX() / 0.0254));
        img.setDotsPerMeterY(qRound(w->logicalDpiY() / 0.0254));
        EXPECT_EQ(img.logicalDpiY(), w->logicalDpiY());
        QPainter p(&img);
        return chart::TChartPainter(w->Model()).Texts(p, QRectF(w->rect()));
    };

    w->repaint();
    const int first = w->TextPlaces().Placements();
    ASSERT_GE(first, 1);
    for (int i = 0; i < 3; ++i)
        w->repaint();
    EXPECT_EQ(w->TextPlaces().Placements(), first) << "repaints of the same chart place nothing";
    EXPECT_TRUE(sameTexts(w->TextPlaces().Texts(), fresh()));

    // A new size: placed once more, then kept again.
    viewer.resize(1100, 650);
    QApplication::processEvents();
    w->repaint();
    w->repaint();
    EXPECT_EQ(w->TextPlaces().Placements(), first + 1);
    EXPECT_TRUE(sameTexts(w->TextPlaces().Texts(), fresh()));

    // A duty entered: the operating point's series and mark change the chart.
    viewer.EditAirflow()->setText(u"1500"_s);
    viewer.EditPressure()->setText(u"200"_s);
    viewer.CalcOP();
    w->repaint();
    w->repaint();
    EXPECT_EQ(w->TextPlaces().Placements(), first + 2);
    EXPECT_TRUE(sameTexts(w->TextPlaces().Texts(), fresh()));

    // Another air density in the settings: every curve is rebuilt.
    app.Settings.AirDensity = 1.35;
    viewer.SetUnit();
    w->repaint();
    w->repaint();
    EXPECT_EQ(w->TextPlaces().Placements(), first + 3);
    EXPECT_TRUE(sameTexts(w->TextPlaces().Texts(), fresh()));

    // A fan grid has no curves and the chart no texts; the fan again places its texts anew.
    TFanListItem* grid = findFan(u"FWE"_s, true);
    ASSERT_NE(grid, nullptr);
    viewer.SetSelFan(grid);
    w->repaint();
    EXPECT_TRUE(w->TextPlaces().Texts().empty());
    viewer.SetSelFan(fan);
    w->repaint();
    w->repaint();
    EXPECT_EQ(w->TextPlaces().Placements(), first + 4);
    EXPECT_FALSE(w->TextPlaces().Texts().empty());
    EXPECT_TRUE(sameTexts(w->TextPlaces().Texts(), fresh()));
}

TEST(ChartOnPaper, PrintResolutionKeepsTheScreenLayout)
{
    // The same chart on a 96 dpi screen image and on a 300 dpi page image of the same size in
    // inches: fonts, gaps and pens grow with the resolution, so the plot takes the same share.
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});
    const auto frameAt = [&](int dpi, QImage& img) {
        const double scale = dpi / 96.0;
        img = QImage(QSize(int(1000 * scale), int(700 * scale)), QImage::Format_RGB32);
        img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        img.fill(Qt::white);
        QPainter p(&img);
        const chart::TChartPainter painter(m);
        painter.Draw(p, QRectF(img.rect()));
        const chart::TChartFrame f = painter.Layout(p, QRectF(img.rect()));
        const QRectF r = f.Plot();
        return QRectF(r.x() / img.width(), r.y() / img.height(), r.width() / img.width(), r.height() / img.height());
    };
    QImage screen, paper;
    const QRectF a = frameAt(96, screen);
    const QRectF b = frameAt(300, paper);
    keep(paper, "paper_300dpi");
    EXPECT_NEAR(a.left(), b.left(), 0.01);
    EXPECT_NEAR(a.top(), b.top(), 0.01);
    EXPECT_NEAR(a.width(), b.width(), 0.01);
    EXPECT_NEAR(a.height(), b.height(), 0.01);
    // The curves' pens grow too: about (300/96)² times the coloured pixels of the screen image.
    const int onScreen = countColour(screen, QRectF(screen.rect()), chart::kNormalCurveColor).inside;
    const int onPaper = countColour(paper, QRectF(paper.rect()), chart::kNormalCurveColor).inside;
    ASSERT_GT(onScreen, 0);
    EXPECT_GT(onPaper, 5 * onScreen);
}

TEST(ChartOnPaper, WithoutAxisTitlesThePlotTakesTheirRoom)
{
    // The data sheet prints the axis titles beside the chart: drawn without its own, the plot
    // grows into the room the titles took.
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    chart::TChartModel titled;
    chart::BuildCurveSeries(titled, *k, chart::TChartUnits{});
    ASSERT_FALSE(titled.Bottom.Title.isEmpty());
    ASSERT_FALSE(titled.PressureTitle.isEmpty());
    chart::TChartModel bare = titled;
    bare.Bottom.Title.clear();
    bare.PressureTitle.clear();
    QImage img(QSize(1000, 700), QImage::Format_RGB32);
    QPainter p(&img);
    const QRectF withTitles = chart::TChartPainter(titled).Layout(p, QRectF(img.rect())).Plot();
    const QRectF without = chart::TChartPainter(bare).Layout(p, QRectF(img.rect())).Plot();
    EXPECT_LT(without.left(), withTitles.left() - 5);
    EXPECT_GT(without.bottom(), withTitles.bottom() + 5);
    EXPECT_EQ(without.top(), withTitles.top());
    EXPECT_EQ(without.right(), withTitles.right());
}

TEST(ChartOnPaper, PdfPageKeepsTheScreenLayout)
{
    // A PDF writer works at 1200 dpi: the chart drawn into a page rectangle of the same size in
    // inches as a 1000 × 700 screen chart takes the same share of it, and the file is written.
    TFanListItem* fan = findFan(u"RKA 200"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});

    QImage screen(kImageSize, QImage::Format_RGB32);
    chart::TChartFrame onScreen;
    {
        QPainter p(&screen);
        onScreen = chart::TChartPainter(m).Layout(p, QRectF(screen.rect()));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"chart.pdf"_s);
    chart::TChartFrame onPaper;
    QRectF page;
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QSizeF(1000 / 96.0 * 25.4 + 20, 700 / 96.0 * 25.4 + 20), QPageSize::Millimeter));
        QPainter p(&pdf);
        const double scale = pdf.resolution() / 96.0;
        page = QRectF(0, 0, 1000 * scale, 700 * scale);
        const chart::TChartPainter painter(m);
        painter.Draw(p, page);
        onPaper = painter.Layout(p, page);
    }
    const auto share = [](const QRectF& plot, const QRectF& all) {
        return QRectF(plot.x() / all.width(), plot.y() / all.height(), plot.width() / all.width(), plot.height() / all.height());
    };
    const QRectF a = share(onScreen.Plot(), QRectF(screen.rect()));
    const QRectF b = share(onPaper.Plot(), page);
    EXPECT_NEAR(a.left(), b.left(), 0.01);
    EXPECT_NEAR(a.top(), b.top(), 0.01);
    EXPECT_NEAR(a.width(), b.width(), 0.01);
    EXPECT_NEAR(a.height(), b.height(), 0.01);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 2000);
}

TEST(ChartSeriesRoles, CatalogueCurveTypesNeverTurnACurveIntoAChartSeries)
{
    // The largest curve of a fan without defined areas gets the catalogue type 4 (the type a limit
    // parabola would have had), two others 5 and 6 (the operating-point series' types). They stay
    // curves: scaled, labelled, complete and not piled up by a rebuild.
    auto f = std::make_unique<sampletest::CatalogueFolder>();
    ASSERT_TRUE(QDir().mkpath(f->source()));
    ASSERT_TRUE(QFile::copy(chartSample().file(), f->file()));
    QFile::setPermissions(f->file(), QFile::ReadOwner | QFile::WriteOwner);
    TFanListItem* fan = findFan(u"RKE 250"_s);
    ASSERT_NE(fan, nullptr);
    sampletest::execute(*f, { "UPDATE Kennlinien SET cTyp = 4 WHERE Kennung LIKE \"KL_RKE 250%\" AND ID = 1",
                              "UPDATE Kennlinien SET cTyp = 5 WHERE Kennung LIKE \"KL_RKE 250%\" AND ID = 2",
                              "UPDATE Kennlinien SET cTyp = 6 WHERE Kennung LIKE \"KL_RKE 250%\" AND ID = 3" });
    TKesvan k;
    k.SetProvider(u"Microsoft.JET.OLEDB.4.0"_s);
    k.SetSource(f->source());
    k.SetCatalog(u"KFX.mdb"_s);
    k.SetDBPW(catalogue().Password);
    k.SetDBMode(dbmRead);
    k.SetFixedActiveCode(u"TAR"_s);
    k.LoadData(fan->FvTyp, fan->FFrequency, fan->FMotorID);
    ASSERT_TRUE(k.DataLoaded());
    k.SetCurveType(ctNormal);
    const int curves = k.CurveCount();
    ASSERT_GE(curves, 3);

    chart::TChartModel m;
    chart::BuildCurveSeries(m, k, chart::TChartUnits{});
    chart::BuildCurveSeries(m, k, chart::TChartUnits{});
    EXPECT_EQ(m.SeriesCount(), curves + 2);
    EXPECT_EQ(m.CountRole(chart::TSeriesRole::Curve), curves);
    EXPECT_EQ(m.CountRole(chart::TSeriesRole::Limit), 0);
    std::set<int> types;
    for (const chart::TChartSeries& s : m.Series) {
        if (s.Role != chart::TSeriesRole::Curve)
            continue;
        types.insert(s.CurveType);
        EXPECT_FALSE(s.Legend.isEmpty());
        // Without defined areas every point of the curve is drawn: CurvePoints intervals.
        EXPECT_EQ(static_cast<int>(s.Points.size()), k.CurvePoints() + 1);
    }
    EXPECT_TRUE(types.count(4) && types.count(5) && types.count(6));
    // The largest curve (type 4 now) sets the axes.
    EXPECT_NEAR(m.Bottom.Max, chart::ChartMaxValue(k.maxAirFlow()), 1e-9);
    EXPECT_NEAR(m.Left.Max, chart::ChartMaxValue(k.maxStatPressure()), 1e-9);
}

// ---- texts on the plot -------------------------------------------------------------------------

namespace {

struct LabelCase {
    const char* name;
    const char* prefix;
    double density; // kg/m³
    QSize size;     // the chart's rectangle: the viewer at 1024 × 640 and at 1600 × 900, the sheet
    /// A field that lies wholly off this chart's plot (above its pressure scale), or nothing.
    const char* hiddenField = nullptr;
};

std::ostream& operator<<(std::ostream& os, const LabelCase& c)
{
    return os << c.name;
}

class ChartLabels : public ::testing::TestWithParam<LabelCase> {};

/// The part of a field the plot shows, in device pixels.
QPainterPath shownPart(const chart::TChartArea& a, const chart::TChartFrame& f)
{
    QPolygonF outline;
    for (const QPointF& v : a.Points)
        outline << f.ToPixel(v);
    QPainterPath field, plot;
    field.addPolygon(outline);
    field.closeSubpath();
    plot.addRect(f.Plot());
    return field.intersected(plot);
}

/// Checks that each field's label lies on the part of its field that the plot shows or right
/// beside it (within a text height), that a field the plot does not show has no label, and that a
/// field shown over 200 × 60 px has its label. Returns the number of labels.
int checkAreaLabels(const chart::TChartModel& m, const chart::TChartFrame& f, const std::vector<chart::TChartText>& texts)
{
    int labels = 0;
    for (const chart::TChartArea& a : m.Areas) {
        if (a.Label.isEmpty())
            continue;
        const QPainterPath shown = shownPart(a, f);
        const chart::TChartText* label = nullptr;
        for (const chart::TChartText& t : texts)
            if (t.Kind == chart::TChartText::AreaLabel && t.Text == a.Label)
                label = &t;
        const std::string name = a.Label.toStdString();
        if (shown.isEmpty() || shown.boundingRect().isEmpty()) {
            EXPECT_EQ(label, nullptr) << '"' << name << "\" is labelled, but its field is not drawn";
            continue;
        }
        const QRectF box = shown.boundingRect();
        if (!label) {
            EXPECT_FALSE(box.width() > 200 && box.height() > 60) << '"' << name << "\" has no label in its field of "
                                                                 << box.width() << " x " << box.height() << " px";
            continue;
        }
        ++labels;
        const double h = label->Box.height();
        EXPECT_TRUE(shown.intersects(label->Box.adjusted(-h, -h, h, h)))
            << '"' << name << "\" at " << label->Box.x() << ',' << label->Box.y() << " lies away from its field";
    }
    return labels;
}

} // namespace

TEST_P(ChartLabels, AreaLabelsCoverNoOtherLabelAndStayOnThePlot)
{
    const LabelCase& c = GetParam();
    TFanListItem* fan = findFan(QString::fromLatin1(c.prefix));
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    ASSERT_TRUE(k->DataLoaded());
    k->SetDensity(c.density);
    k->RecalcLineData();
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});

    QImage img(c.size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const chart::TChartPainter painter(m);
    const QRectF rect(QPointF(0, 0), QSizeF(c.size));
    const chart::TChartFrame frame = painter.Layout(p, rect);
    const std::vector<chart::TChartText> texts = painter.Texts(p, rect);
    painter.Draw(p, rect);
    p.end();
    keep(img, c.name);

    int areaLabels = 0, curveLabels = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const chart::TChartText& a = texts[i];
        curveLabels += a.Kind == chart::TChartText::CurveLabel ? 1 : 0;
        if (a.Kind != chart::TChartText::AreaLabel)
            continue;
        ++areaLabels;
        EXPECT_TRUE(c.hiddenField == nullptr || a.Text != QString::fromUtf8(c.hiddenField))
            << c.hiddenField << " is labelled, but lies above the pressure scale";
        EXPECT_TRUE(frame.Plot().contains(a.Box)) << a.Text.toStdString();
        for (size_t j = 0; j < texts.size(); ++j) {
            if (j != i) {
                EXPECT_FALSE(a.Box.intersects(texts[j].Box))
                    << '"' << a.Text.toStdString() << "\" over \"" << texts[j].Text.toStdString() << '"';
            }
        }
    }
    // The sample's three fields ("Einsatzbereich", "Nicht zulässig", "ErP") are labelled where
    // the plot shows them.
    ASSERT_EQ(m.Areas.size(), 3u);
    EXPECT_EQ(checkAreaLabels(m, frame, texts), areaLabels);
    EXPECT_GE(areaLabels, 1);
    EXPECT_GE(curveLabels, 2);
    if (c.hiddenField) {
        // The field lies wholly above the pressure scale: not drawn.
        const auto hidden = std::find_if(m.Areas.begin(), m.Areas.end(),
                                         [&](const chart::TChartArea& a) { return a.Label == QString::fromUtf8(c.hiddenField); });
        ASSERT_NE(hidden, m.Areas.end());
        double lowest = std::numeric_limits<double>::infinity();
        for (const QPointF& v : hidden->Points)
            lowest = std::min(lowest, v.y());
        EXPECT_GT(lowest, m.Left.Max);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SampleFans, ChartLabels,
    ::testing::Values(LabelCase{ "iec_viewer_small", "RKN 400", 1.2, QSize(560, 400) },
                      LabelCase{ "iec_viewer_large", "RKN 400", 1.2, QSize(1150, 620) },
                      LabelCase{ "iec_dense_air", "RKN 400", 1.35, QSize(560, 400) },
                      LabelCase{ "ec_light_air", "RKE 400", 1.0, QSize(800, 500) },
                      LabelCase{ "axial", "AXA 355", 1.2, QSize(560, 400) },
                      LabelCase{ "ec_logarithmic", "RKE 225", 1.2, QSize(800, 500) },
                      // The viewer at 1024 × 640 and the data sheet's chart in air of 1.15 kg/m³.
                      LabelCase{ "iec_thin_air_viewer", "RKN 400", 1.15, QSize(356, 348) },
                      LabelCase{ "iec_thin_air_sheet", "RKN 400", 1.15, QSize(748, 517) },
                      LabelCase{ "ec_thin_air_viewer", "RKE 400", 1.15, QSize(356, 348), "Nicht zulässig" },
                      LabelCase{ "ec_thin_air_sheet", "RKE 400", 1.15, QSize(748, 517), "Nicht zulässig" },
                      LabelCase{ "ec_log_thin_air_viewer", "RKE 225", 1.15, QSize(356, 348) },
                      LabelCase{ "axial_thin_air_viewer", "AXA 355", 1.15, QSize(356, 348) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartLabels, AreaLabelsStayWithTheirFieldsWhenTheDensityChanges)
{
    // The sample places each field's label at the field's first point (at the fields' density 1.2).
    TFanListItem* fan = findFan(u"RKN 400"_s);
    ASSERT_NE(fan, nullptr);
    auto k = load(*fan);
    for (double density : { 1.2, 1.0, 1.35 }) {
        k->SetDensity(density);
        k->RecalcLineData();
        chart::TChartModel m;
        chart::BuildCurveSeries(m, *k, chart::TChartUnits{});
        ASSERT_EQ(m.Areas.size(), 3u);
        for (const chart::TChartArea& a : m.Areas) {
            ASSERT_FALSE(a.Points.isEmpty());
            EXPECT_NEAR(a.LabelAt.x(), a.Points.front().x(), 1e-6) << a.Label.toStdString() << " at " << density;
            EXPECT_NEAR(a.LabelAt.y(), a.Points.front().y(), 1e-6) << a.Label.toStdString() << " at " << density;
        }
    }
}

TEST(ChartLabels, AreaLabelMovesOffACurveLabelAtItsPlace)
{
    // A field whose label's place is a curve label's place: the area label goes elsewhere.
    chart::TChartModel m;
    chart::TChartSeries curve;
    curve.Legend = u"3340 U/min"_s;
    curve.LabelAt = QPointF(200, 800);
    curve.Color = chart::kNormalCurveColor;
    curve.Points = { QPointF(0, 1000), QPointF(500, 900), QPointF(1000, 600), QPointF(1500, 0) };
    m.Series.insert(m.Series.begin(), curve);
    chart::TChartArea forbidden;
    forbidden.Kind = chart::TChartArea::Forbidden;
    forbidden.Points << QPointF(0, 700) << QPointF(600, 700) << QPointF(600, 1200) << QPointF(0, 1200);
    forbidden.Color = QColor(Qt::red);
    forbidden.Label = u"Nicht zulässig"_s;
    forbidden.LabelAt = QPointF(200, 780); // just below the curve label's top left corner
    forbidden.LabelSize = 8;
    forbidden.LabelColor = QColor(Qt::black);
    m.Areas.push_back(forbidden);
    chart::TChartArea second = forbidden;
    second.Label = u"Zweites Feld"_s; // at the same place again
    m.Areas.push_back(second);
    m.ScaleAxes(false);

    QImage img(kImageSize, QImage::Format_RGB32);
    QPainter p(&img);
    const std::vector<chart::TChartText> texts = chart::TChartPainter(m).Texts(p, QRectF(QPointF(0, 0), QSizeF(kImageSize)));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].Kind, chart::TChartText::CurveLabel);
    for (size_t i = 1; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].Kind, chart::TChartText::AreaLabel);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(texts[i].Box.intersects(texts[j].Box)) << i << " over " << j;
    }
}

namespace {

/// A fan of the sample whose chart's texts are checked: a name for the test and its type's prefix.
struct TextFan {
    const char* name;
    const char* prefix;
    /// Whether the viewer's chart in the 1024 × 640 window (a plot of about 290 × 290 px) leaves
    /// every label a place that no line meets. Where it does not, a label may meet a limit
    /// parabola, the operating point's lines or another field's border, but still no
    /// characteristic curve, no circle, no other label, not its own border, not the frame.
    bool roomInSmallWindow;
    /// Whether that chart leaves every curve label a place off the curves; where it does not, a
    /// label without one is left out.
    bool curveLabelsInSmallWindow = true;
};

std::ostream& operator<<(std::ostream& os, const TextFan& f)
{
    return os << f.prefix;
}

/// The viewer's chart in a window of the size.
struct ChartRect {
    const char* window;
    QSize size;
    bool small;
};

std::ostream& operator<<(std::ostream& os, const ChartRect& r)
{
    return os << "window " << r.window;
}

/// The fan, the chart's rectangle and the air density (kg/m³).
using TextsCase = std::tuple<TextFan, ChartRect, double>;

class ChartTextsOffTheLines : public ::testing::TestWithParam<TextsCase> {};

/// White a label keeps around it, px: no stroke the chart draws comes nearer to its box.
constexpr double kLabelMargin = 2.0;

/// A line as drawn with a pen of the width (dashed lines taken whole: a label in a gap between
/// dashes still sits on the line).
QPainterPath stroked(const QPainterPath& line, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::SquareCap);
    return stroker.createStroke(line);
}

/// One axis of the plot as the operating-point marks read it.
class FrameAxis : public TChartAxisMapping {
public:
    FrameAxis(const chart::TChartFrame& f, const chart::TChartAxis& a, bool horizontal)
        : f_(f), a_(a), h_(horizontal)
    {
    }
    double Minimum() const override { return a_.ShownMin(); }
    double Maximum() const override { return a_.Max; }
    int ValueToPixel(double v) const override { return int(std::lround(h_ ? f_.XToPixel(v) : f_.YToPixel(v))); }

private:
    const chart::TChartFrame& f_;
    const chart::TChartAxis& a_;
    bool h_;
};

struct DrawnShape {
    std::string what;
    QPainterPath shape;
    /// Kept clear by every label in every chart: the frame and the circles.
    bool always = false;
    /// The label whose own line or field border this is.
    QString owner;
    /// A characteristic curve: no curve label comes near it in any chart.
    bool curve = false;
};

/// Everything the chart draws on its plot besides the labels, as the area it covers: the frame,
/// the series, the borders of the fields drawn with one, the operating-point marks and the sound
/// levels' circles.
std::vector<DrawnShape> drawnShapes(const chart::TChartModel& m, const chart::TChartFrame& f,
                                    const std::vector<chart::TChartText>& texts)
{
    std::vector<DrawnShape> out;
    QPainterPath frame;
    frame.addRect(f.Plot());
    out.push_back({ "the plot's frame", stroked(frame, 1.0), true, {} });
    for (const chart::TChartSeries& s : m.Series) {
        if (!s.Color.isValid() || s.Color.alpha() == 0 || s.Points.size() < 2)
            continue;
        const std::string name = s.Role == chart::TSeriesRole::OpCurve        ? std::string("operating-point curve")
                                 : s.Role == chart::TSeriesRole::SysParabola ? std::string("system parabola")
                                                                             : s.Legend.toStdString();
        out.push_back({ "the line of " + name, stroked(chart::SeriesPath(s, f), s.Width), false, s.Legend,
                        s.Role == chart::TSeriesRole::Curve });
    }
    for (const chart::TChartArea& a : m.Areas) {
        if (a.Kind == chart::TChartArea::Permitted) // filled only
            continue;
        QPolygonF border;
        for (const QPointF& v : a.Points)
            border << f.ToPixel(v);
        QPainterPath path;
        path.addPolygon(border);
        path.closeSubpath();
        out.push_back({ "the border of " + a.Label.toStdString(), stroked(path, 1.0), false, a.Label });
    }
    if (m.MarkColor.isValid()) {
        const FrameAxis h(f, m.Bottom, true), v(f, m.Left, false);
        for (const chart::TOPMark& mark : m.Marks)
            for (const QLine& l : ChartCrosshairGeometry(h, v, mark.X, mark.Y, mark.Factor).segments) {
                QPainterPath path(QPointF(l.p1()));
                path.lineTo(QPointF(l.p2()));
                out.push_back({ "an operating-point mark", stroked(path, 1.0), false, {} });
            }
    }
    for (const chart::TChartText& t : texts) {
        if (t.Kind != chart::TChartText::NoiseMark)
            continue;
        QPainterPath circle;
        circle.addEllipse(t.Box);
        out.push_back({ "the circle of " + t.Text.toStdString(), circle, true, {} });
    }
    return out;
}

} // namespace

TEST_P(ChartTextsOffTheLines, CurveAndAreaLabelsMeetNoLineCircleFrameOrOtherLabel)
{
    const auto& [fan, chartRect, density] = GetParam();
    const QSize size = chartRect.size;
    TFanListItem* item = findFan(QString::fromLatin1(fan.prefix));
    ASSERT_NE(item, nullptr);
    auto k = load(*item);
    ASSERT_TRUE(k->DataLoaded());
    k->SetDensity(density);
    k->RecalcLineData();
    chart::TChartModel m;
    chart::BuildCurveSeries(m, *k, chart::TChartUnits{});
    showDutyOnMaxCurve(m, *k);
    ASSERT_GE(m.OpCurve().Points.size(), 2u) << "the operating-point curve crosses the chart";

    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const chart::TChartPainter painter(m);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    const chart::TChartFrame frame = painter.Layout(p, rect);
    const std::vector<chart::TChartText> texts = painter.Texts(p, rect);
    painter.Draw(p, rect);
    p.end();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    keep(img, test.substr(test.rfind('/') + 1).c_str());

    // Every labelled series and field has its label.
    size_t labelledSeries = 0, labelledAreas = 0, curveLabels = 0, areaLabels = 0;
    for (const chart::TChartSeries& s : m.Series) {
        labelledSeries += s.Role != chart::TSeriesRole::OpCurve && !s.Points.empty() && !s.Legend.isEmpty()
                          && s.Color.isValid();
    }
    for (const chart::TChartArea& a : m.Areas)
        labelledAreas += !a.Label.isEmpty();
    for (const chart::TChartText& t : texts) {
        curveLabels += t.Kind == chart::TChartText::CurveLabel;
        areaLabels += t.Kind == chart::TChartText::AreaLabel;
    }
    EXPECT_GE(labelledSeries, 3u);
    if (!chartRect.small || fan.curveLabelsInSmallWindow) {
        EXPECT_EQ(curveLabels, labelledSeries);
    } else {
        EXPECT_GE(curveLabels + 1, labelledSeries);
    }
    EXPECT_LE(areaLabels, labelledAreas);
    EXPECT_EQ(checkAreaLabels(m, frame, texts), static_cast<int>(areaLabels));

    const std::vector<DrawnShape> drawn = drawnShapes(m, frame, texts);
    const bool everyLine = !chartRect.small || fan.roomInSmallWindow;
    for (size_t i = 0; i < texts.size(); ++i) {
        const chart::TChartText& t = texts[i];
        if (t.Kind == chart::TChartText::NoiseMark)
            continue;
        const std::string label = '"' + t.Text.toStdString() + '"';
        EXPECT_TRUE(frame.Plot().contains(t.Box)) << label << " leaves the plot";
        const QRectF around = t.Box.adjusted(-kLabelMargin, -kLabelMargin, kLabelMargin, kLabelMargin);
        const bool curveLabel = t.Kind == chart::TChartText::CurveLabel;
        for (const DrawnShape& d : drawn) {
            if (everyLine || d.always || d.owner == t.Text || (curveLabel && d.curve)) {
                EXPECT_FALSE(d.shape.intersects(around)) << label << " meets " << d.what;
            }
        }
        // A label away from its curve is joined to it: the leader runs from the text's box to a
        // point of its own line.
        if (!t.Leader.isNull()) {
            EXPECT_TRUE(curveLabel) << label;
            EXPECT_TRUE(t.Box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.Leader.p1())) << label << "'s leader starts off it";
            const auto own = std::find_if(m.Series.begin(), m.Series.end(), [&](const chart::TChartSeries& s) { return s.Legend == t.Text; });
            ASSERT_NE(own, m.Series.end()) << label;
            EXPECT_TRUE(stroked(chart::SeriesPath(*own, frame), 2.0).contains(t.Leader.p2())) << label << "'s leader ends off its line";
        }
        for (size_t j = 0; j < texts.size(); ++j) {
            if (j != i && texts[j].Kind != chart::TChartText::NoiseMark) {
                EXPECT_FALSE(texts[j].Box.intersects(around))
                    << label << " meets \"" << texts[j].Text.toStdString() << '"';
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SampleFans, ChartTextsOffTheLines,
    ::testing::Combine(
        ::testing::Values(TextFan{ "ec_with_areas", "RKE 400", true },
                          // Five speed curves with 17 sound levels.
                          TextFan{ "iec_sound_levels", "RKN 400", false, false },
                          // Four voltage curves about 35 px apart at the pressure axis, closer further right.
                          TextFan{ "ac_axial_sound_levels", "AXA1 250", false },
                          // The ErP field, about 20 × 12 px, between a sound level, three lines and the mark.
                          TextFan{ "ec_logarithmic", "RKE 225", false },
                          // Four voltage curves with the stall dip, two of them about 25 px apart.
                          TextFan{ "axial_stall_dip", "AXA 630", false }),
        ::testing::Values(ChartRect{ "1024x640", QSize(356, 348), true }, ChartRect{ "1600x900", QSize(912, 608), false }),
        ::testing::Values(1.15, 1.2, 1.3)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_window" + std::get<1>(info.param).window + "_rho"
               + std::to_string(std::lround(std::get<2>(info.param) * 100));
    });

TEST(ChartNoise, SoundLevelCirclesAtTheTopEdgeAreWhole)
{
    chart::TChartModel m;
    chart::TChartSeries curve;
    curve.Legend = u"100 %"_s;
    curve.Color = chart::kInfoCurveColor; // not the circles' colour
    curve.Points = { QPointF(0, 1000), QPointF(1000, 800), QPointF(2000, 0) };
    m.Series.insert(m.Series.begin(), curve);
    m.ScaleAxes(false);
    ASSERT_DOUBLE_EQ(m.Left.Max, 1000.0);
    m.Noise.push_back({ 500, 995, 71 }); // its circle reaches above the plot's top
    chart::TChartFrame frame;
    const QImage img = draw(m, &frame);
    const QPointF c = frame.ToPixel(QPointF(500, 995));
    ASSERT_LT(c.y() - 8, frame.Plot().top() - 2) << "the circle reaches past the top edge";
    // The circle's top arc above the frame line is drawn (nothing else is drawn there).
    int above = 0;
    for (int y = int(c.y() - 10); y < int(frame.Plot().top()) - 1; ++y)
        for (int x = int(c.x() - 4); x <= int(c.x() + 4); ++x)
            above += qGray(img.pixel(x, y)) < 220 ? 1 : 0;
    EXPECT_GT(above, 2);
}

namespace {

struct LogCutCase {
    const char* name;
    std::vector<QPointF> points;
    bool endsOnAxis;   // the last drawn point lies on the pressure axis's lower end
    bool startsOnAxis; // the first drawn point does
    QPointF inside;    // the neighbour inside the plot
    QPointF outside;   // the point at 0 Pa next to it
};

std::ostream& operator<<(std::ostream& os, const LogCutCase& c)
{
    return os << c.name;
}

class LogAxisCut : public ::testing::TestWithParam<LogCutCase> {};

} // namespace

TEST_P(LogAxisCut, CurveRunsToTheAxisInsteadOfStoppingAbove)
{
    const LogCutCase& c = GetParam();
    chart::TChartModel m;
    chart::TChartSeries s;
    s.Color = chart::kNormalCurveColor;
    s.Points = c.points;
    m.Series.insert(m.Series.begin(), s);
    m.ScaleAxes(true);
    chart::TChartFrame frame;
    draw(m, &frame);
    ASSERT_TRUE(frame.Valid());
    const double lo = m.Left.ShownMin();
    ASSERT_GT(lo, 0.0);
    ASSERT_LT(lo, c.inside.y());
    // Where the straight line from the neighbour to the point at 0 Pa reaches the lower end.
    const double t = (c.inside.y() - lo) / (c.inside.y() - c.outside.y());
    const QPointF cut(c.inside.x() + t * (c.outside.x() - c.inside.x()), lo);
    const QPainterPath path = chart::SeriesPath(m.Series.front(), frame);
    ASSERT_FALSE(path.isEmpty());
    const QPointF first = path.elementAt(0);
    const QPointF last = path.currentPosition();
    const QPointF atAxis = frame.ToPixel(cut);
    EXPECT_NEAR(atAxis.y(), frame.Plot().bottom(), 1e-6);
    if (c.endsOnAxis) {
        EXPECT_NEAR(last.x(), atAxis.x(), 1e-6);
        EXPECT_NEAR(last.y(), atAxis.y(), 1e-6);
    }
    if (c.startsOnAxis) {
        EXPECT_NEAR(first.x(), atAxis.x(), 1e-6);
        EXPECT_NEAR(first.y(), atAxis.y(), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, LogAxisCut,
    ::testing::Values(
        // A curve falling to free delivery at 0 Pa.
        LogCutCase{ "falls_to_zero",
                    { QPointF(100, 900), QPointF(1000, 600), QPointF(2000, 300), QPointF(3000, 0) }, true, false,
                    QPointF(2000, 300), QPointF(3000, 0) },
        // A curve that starts at 0 Pa and rises.
        LogCutCase{ "rises_from_zero", { QPointF(200, 0), QPointF(400, 500), QPointF(800, 700) }, false, true,
                    QPointF(400, 500), QPointF(200, 0) }),
    [](const auto& info) { return std::string(info.param.name); });
