// The fan viewer offscreen on the small sample catalogue: one fan entry of each kind, the labels
// against a second component at the same duty, unit and density changes, the queued selection,
// the operating-point timer and the sound list.

#include "AppData.h"
#include "FormViewer.h"
#include "base/WKNumbers.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "platform/core/FloatText.h"

#include "app/SampleFans.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using apptest::sampleCatalogue;
using apptest::sampleTree;

/// The first fan entry whose type name starts with Prefix (and that the filter accepts).
TFanListItem* findFan(const QString& prefix, const std::function<bool(const TFanListItem&)>& filter = {})
{
    return apptest::findFan(sampleTree(), prefix, filter);
}

/// A chart that records what the viewer asks of it.
class RecordingChart : public TViewerChart {
public:
    void BuildCurveSeries(TKesvan& k) override
    {
        calls << u"build"_s;
        curves = k.LineField().Count();
        if (onBuild)
            onBuild();
    }
    void ClearSeries() override
    {
        calls << u"clear"_s;
        curves = 0;
    }
    void ShowOperatingPoint(TKesvan&, bool, TProcessOPResult) override { ++opShown; }
    int SeriesCount() const override { return 2 + curves; }
    QStringList calls;
    int curves = 0;
    int opShown = 0;
    std::function<void()> onBuild;
};

/// A timer on a clock the test moves.
class FakeTimer : public TViewerTimer {
public:
    void Start() override
    {
        active = true;
        deadline = now + kOPChangeDelayMs;
    }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
    void Advance(int ms)
    {
        now += ms;
        if (active && now >= deadline && OnTimeout)
            OnTimeout();
    }
    int now = 0;
    int deadline = 0;
    bool active = false;
};

/// The component's own values at a duty, for comparison.
struct Reference : apptest::ReferenceComponent {
    Reference(const TFanListItem& fan, double density, int noise)
        : ReferenceComponent(sampleCatalogue(), fan, density, noise)
    {
    }
};

QString val(double x) { return fs::floatToStr(x) + u' '; }

class ViewerForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.Settings.AirDensity = 1.15;
        app.Settings.NoiseUnitSystem = 1;
        app.SoundPowerSymbol = u"LwA"_s;
        app.SoundUnitText = u"dB(A)"_s;
        auto t = std::make_unique<FakeTimer>();
        timer = t.get();
        viewer = std::make_unique<TFormViewer>(app, sampleCatalogue(), nullptr, std::move(t));
        viewer->SetChart(&chart);
        viewer->resize(1300, 700);
        viewer->LoadTenderText = [this](const TVariante* v) { tenderFor.push_back(v); };
        TViewerDocumentHooks hooks;
        hooks.ShowDrawing = [this](TFormViewer& f, const TVariante* v) {
            EXPECT_EQ(&f, viewer.get());
            drawingFor.push_back(v);
        };
        viewer->SetDocumentHooks(hooks);
    }
    void setDuty(double vol, double dp)
    {
        viewer->EditAirflow()->setText(fs::floatToStr(vol));
        viewer->EditPressure()->setText(fs::floatToStr(dp));
        viewer->ResetOPEntry();
    }

    TAppData app;
    RecordingChart chart;
    FakeTimer* timer = nullptr;
    std::unique_ptr<TFormViewer> viewer;
    std::vector<const TVariante*> tenderFor;
    std::vector<const TVariante*> drawingFor;
};

struct KindCase {
    const char* name;
    const char* prefix;
    bool ec;
    bool iec;
    bool grid;
};

class ViewerKinds : public ViewerForm, public ::testing::WithParamInterface<KindCase> {};

} // namespace

TEST_P(ViewerKinds, LabelsShowTheComponentsValuesWithTitlesAndUnits)
{
    const KindCase& c = GetParam();
    TFanListItem* fan = findFan(QString::fromLatin1(c.prefix), [&](const TFanListItem& f) {
        return (f.GridType() != fgtNone) == c.grid;
    });
    ASSERT_NE(fan, nullptr);
    Reference ref(*fan, 1.15, 1);
    ASSERT_TRUE(ref.k->DataLoaded());
    const auto [vol, dp] = ref.middleDuty();
    ASSERT_GT(vol, 0);
    ref.duty(vol, dp);
    setDuty(vol, dp);

    viewer->SetSelFan(fan);
    ASSERT_EQ(viewer->SelFan(), fan);
    ASSERT_TRUE(viewer->Kesvan().DataLoaded());
    EXPECT_TRUE(viewer->Arretiert());
    EXPECT_EQ(viewer->OPResult(), ref.result);
    EXPECT_NEAR(viewer->OPVol(), vol, 1e-9);
    EXPECT_NEAR(viewer->OPdp(), dp, 1e-9);

    const TOperatingPoint& r = ref.k->rMainOP();
    const auto check = [&](const char* suffix, const QString& title, const QString& value, const QString& unit) {
        const auto l = viewer->OPLabel(QString::fromLatin1(suffix));
        EXPECT_EQ(l.Title, title) << suffix;
        EXPECT_EQ(l.Value, value) << suffix;
        EXPECT_EQ(l.Unit, unit) << suffix;
    };
    check("V", u" Volumenstrom:"_s, val(r.Vol), u" m³/h"_s);
    check("dps", u" stat. Druck:"_s, val(r.dp), u" Pa"_s);
    check("dpd", u" dyn. Druck:"_s, val(r.dp_dyn), u" Pa"_s);
    check("n", u" Drehzahl:"_s, val(r.N), u" U/min"_s);
    check("seta", u" stat. Wirkungsgrad:"_s, val(r.eta_stat), u" %"_s);
    check("teta", u" tot. Wirkungsgrad:"_s, val(r.eta_tot), u" %"_s);
    // A row without a value shows no unit either.
    check("P", u" Eingangsleistung:"_s, r.P > 0 ? val(r.P) : QString(), r.P > 0 ? u" kW"_s : QString());
    if (c.iec)
        check("I", u" Wellenleistung:"_s, r.PShaft > 0 ? val(r.PShaft) : QString(),
              r.PShaft > 0 ? u" kW"_s : QString());
    else
        check("I", u" Strom:"_s, val(r.I), u" A"_s);
    if (c.ec)
        check("tR", u" Fördermitteltemp.:"_s, val(r.FMT), u" °C"_s);
    else
        check("tR", QString(), QString(), QString());
    const QString lwTitle = ref.k->MainLWA().isEmpty()
        ? u" Schallleistung:"_s
        : u" Schallleistung("_s + ref.k->MainOct().Typ + u',' + ref.k->MainLWA() + u"):"_s;
    check("LW", lwTitle, val(r.Lw), u" dB(A)"_s);

    // Control row by the nominal data's control type (EC types are always a control voltage).
    const TControlType ct = ref.k->NennDaten().ControlTyp;
    if (c.ec) {
        EXPECT_EQ(ct, ctConVolt);
    }
    const QString conTitle = ct == ctFrequenz ? u" Frequenz:"_s
        : ct == ctFUFreq                      ? u" FU-Frequenz:"_s
        : ct == ctConVolt || (ct == ctUnknown && c.ec) ? u" Steuer-Spg.:"_s
                                                       : u" Spannung:"_s;
    const QString conUnit = (ct == ctFrequenz || ct == ctFUFreq) ? u" Hz"_s : u" V"_s;
    const bool control = ref.k->MainOP().Control > 0;
    check("Con", conTitle, control ? val(r.Control) : QString(), control ? conUnit : QString());

    // The rounding of the display: flow to 3 significant digits, efficiencies to 1 decimal.
    EXPECT_NEAR(r.Vol, RoundToSignificant(3, 0, ref.k->MainOP().Vol), 1e-9);
    EXPECT_NEAR(r.eta_stat, RoundToDecimals(1, 0, ref.k->MainOP().eta_stat), 1e-9);

    // Variants listed, the first selected; fan grids built no curves.
    ASSERT_NE(viewer->SelVar(), nullptr);
    EXPECT_EQ(viewer->VariantList()->ItemCount(), ref.k->fVarianten->Count());
    EXPECT_EQ(viewer->VariantList()->Item(0)->text(0), ref.k->fVarianten->GetItem(0)->KdArtNr);
    EXPECT_EQ(chart.calls, QStringList{ c.grid ? u"clear"_s : u"build"_s });
    EXPECT_GT(viewer->NominalList()->ItemCount(), 0);
    // The variant's drawing and tender text were asked for with the selected variant.
    ASSERT_FALSE(drawingFor.empty());
    EXPECT_EQ(drawingFor.back(), viewer->SelVar());
    ASSERT_FALSE(tenderFor.empty());
    EXPECT_EQ(tenderFor.back(), viewer->SelVar());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ViewerKinds,
                         ::testing::Values(KindCase{ "ac", "RKA", false, false, false },
                                           KindCase{ "ec", "RKE 250", true, false, false },
                                           KindCase{ "ec_measured_areas", "RKE 400", true, false, false },
                                           KindCase{ "iec_motor", "RKN 400", false, true, false },
                                           KindCase{ "grid_ec", "FWE", true, false, true }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerForm, GridAfterFanClearsCurvesAndSetUnitKeepsGridWithout)
{
    TFanListItem* ec = findFan(u"RKE 250"_s);
    TFanListItem* grid = findFan(u"FWE"_s, [](const TFanListItem& f) { return f.GridType() != fgtNone; });
    ASSERT_TRUE(ec && grid);
    viewer->SetSelFan(ec);
    EXPECT_GT(chart.curves, 0);
    viewer->SetSelFan(grid);
    EXPECT_EQ(chart.calls, (QStringList{ u"build"_s, u"clear"_s }));
    EXPECT_EQ(chart.curves, 0);

    // A density change rebuilds nothing for a fan grid.
    app.Settings.AirDensity = 1.3;
    viewer->SetUnit();
    EXPECT_EQ(chart.calls, (QStringList{ u"build"_s, u"clear"_s, u"clear"_s }));
    // The same fan again loads nothing.
    viewer->SetSelFan(grid);
    EXPECT_EQ(chart.calls.size(), 3);
}

TEST_F(ViewerForm, DensityAndSoundUnitChangesRecompute)
{
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    Reference first(*fan, 1.15, 1);
    const auto [vol, dp] = first.middleDuty();
    setDuty(vol, dp);
    viewer->SetSelFan(fan);
    const int opBefore = chart.opShown;

    // Nothing changed: nothing runs.
    viewer->SetUnit();
    EXPECT_EQ(chart.calls.size(), 1);
    EXPECT_EQ(chart.opShown, opBefore);

    app.Settings.AirDensity = 1.3;
    viewer->SetUnit();
    EXPECT_DOUBLE_EQ(viewer->Kesvan().Density(), 1.3);
    EXPECT_EQ(viewer->DensityText(), u"ρ: "_s + fs::floatToStr(1.3) + u" kg/m³"_s);
    EXPECT_EQ(chart.calls, (QStringList{ u"build"_s, u"build"_s }));
    Reference denser(*fan, 1.3, 1);
    denser.duty(vol, dp);
    EXPECT_EQ(viewer->OPLabel(u"P"_s).Value, val(denser.k->rMainOP().P));
    EXPECT_EQ(viewer->OPLabel(u"dps"_s).Value, val(denser.k->rMainOP().dp));
    EXPECT_NE(val(denser.k->rMainOP().P), val(first.k->rMainOP().P)); // the change is visible at all

    // Unweighted sound: the sound rows follow the unweighted data.
    app.Settings.NoiseUnitSystem = 0;
    app.SoundPowerSymbol = u"Lw"_s;
    app.SoundUnitText = u"dB"_s;
    viewer->SetUnit();
    Reference unweighted(*fan, 1.3, 0);
    unweighted.duty(vol, dp);
    const auto rows = BuildOctaveRows(unweighted.k->SoundData(), unweighted.k->MainOP(), true, u"Lw"_s, u"dB"_s);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(viewer->OctaveRows().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(viewer->OctaveRows()[i].Caption, rows[i].Caption);
        EXPECT_EQ(viewer->OctaveRows()[i].Cells, rows[i].Cells);
    }
}

TEST_F(ViewerForm, SelectionRequestedDuringSelectionIsQueuedNewestWins)
{
    TFanListItem* a = findFan(u"RKE 250"_s);
    TFanListItem* b = findFan(u"RKA"_s);
    TFanListItem* c = findFan(u"RKN 400"_s);
    ASSERT_TRUE(a && b && c);
    QList<TFanListItem*> selectedAtBuild;
    chart.onBuild = [&] {
        selectedAtBuild << viewer->SelFan();
        if (selectedAtBuild.size() == 1) {
            // Keys pressed while the first fan loads: neither request may run inside it.
            viewer->SetSelFan(b);
            viewer->SetSelFan(c);
            EXPECT_EQ(viewer->SelFan(), a);
            EXPECT_EQ(viewer->Kesvan().vTyp(), a->FvTyp);
        }
    };
    viewer->SetSelFan(a);
    EXPECT_EQ(selectedAtBuild, (QList<TFanListItem*>{ a, c }));
    EXPECT_EQ(viewer->SelFan(), c);
    EXPECT_EQ(viewer->Kesvan().vTyp(), c->FvTyp);
    EXPECT_EQ(viewer->OPLabel(u"I"_s).Title, u" Wellenleistung:"_s);
}

TEST_F(ViewerForm, EntryComputesOnce600msAfterTheLastChange)
{
    TFanListItem* fan = findFan(u"RKE 250"_s);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    const int before = chart.opShown;
    viewer->EditAirflow()->setText(u"1"_s);
    timer->Advance(200);
    viewer->EditAirflow()->setText(u"10"_s);
    timer->Advance(200);
    viewer->EditPressure()->setText(u"5"_s);
    timer->Advance(599);
    EXPECT_EQ(chart.opShown, before);
    EXPECT_FALSE(viewer->Arretiert());
    timer->Advance(1);
    EXPECT_EQ(chart.opShown, before + 1);
    EXPECT_TRUE(viewer->Arretiert());
    EXPECT_FALSE(timer->Active());
    timer->Advance(5000);
    EXPECT_EQ(chart.opShown, before + 1);
}

TEST_F(ViewerForm, EntryTextsAgainstFixedPointAndOverloadPanel)
{
    TFanListItem* fan = findFan(u"RKE 250"_s);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    struct Case {
        const char* vol;
        const char* dp;
        bool fixed;
        bool overload;
    };
    const Case cases[] = {
        { "0", "0", false, false },
        { "abc", "", false, false },
        { "1,5", "0", true, true },      // a tiny airflow without pressure is off the curves
        { "1.5", "0", true, true },
        { "100000", "50000", true, true }, // far beyond the curves: not reached
    };
    auto* heading = viewer->findChild<QLabel*>(u"LTitle_Overload"_s);
    ASSERT_NE(heading, nullptr);
    for (const Case& c : cases) {
        viewer->EditAirflow()->setText(QString::fromLatin1(c.vol));
        viewer->EditPressure()->setText(QString::fromLatin1(c.dp));
        viewer->CalcOP();
        EXPECT_EQ(viewer->Arretiert(), c.fixed) << c.vol << "/" << c.dp;
        const bool overload = c.fixed && viewer->OPResult() != popReached;
        EXPECT_EQ(viewer->OverloadVisible(), overload) << c.vol << "/" << c.dp;
        EXPECT_EQ(viewer->PanelDataTop(), overload ? 145 : 101) << c.vol << "/" << c.dp;
        EXPECT_EQ(heading->isVisibleTo(viewer.get()), overload) << c.vol << "/" << c.dp;
    }
    EXPECT_EQ(viewer->OPResult(), popNotReached); // the last case
    EXPECT_TRUE(viewer->OverloadVisible());
    // The reached point is marked as such: the heading names it, fits its row, and the panel
    // stands out from the viewer's background under the heading and under the reached values.
    EXPECT_EQ(heading->text().trimmed(), u"Betriebspunkt nicht erreicht – erreichter Punkt:"_s);
    EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()), heading->width());
    auto* panel = heading->parentWidget();
    EXPECT_LE(panel->geometry().bottom(), viewer->PanelDataTop());
    const QImage shot = panel->grab().toImage();
    const QColor background = viewer->palette().color(QPalette::Window);
    for (const QPoint at : { QPoint(shot.width() - 3, 2), QPoint(shot.width() - 3, shot.height() - 3) }) {
        const QColor c = shot.pixelColor(at);
        EXPECT_GT(std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                      + std::abs(c.blue() - background.blue()),
                  60)
            << at.x() << "," << at.y() << " " << c.name().toStdString();
    }
}

TEST_F(ViewerForm, DutyNotReachedShowsNoNumbersWhereThePointHasNoResult)
{
    // 20,000 m³/h at 5,000 Pa, fixed: RKE 400-3EC finds no point at all (neither airflow nor
    // pressure), RKE 250-1EC reaches a point of its own below the duty. The first shows no values
    // in its result panel and no sound levels; the second shows the point it reached.
    // The IEC fan RKN 400 (an inverter) finds no point at 100 m³/h and 30,000 Pa; its rows
    // "Eingangsleistung" and "FU-Frequenz" stand without value and unit like the others.
    struct Case {
        const char* prefix;
        double vol, dp;
        bool result;
    };
    const Case cases[] = { { "RKE 400", 20000, 5000, false }, { "RKE 250", 20000, 5000, true },
                           { "RKN 400", 100, 30000, false } };
    const char* suffixes[] = { "V", "dps", "dpd", "P", "seta", "teta", "n", "Con", "LW", "I", "tR" };
    for (const Case& c : cases) {
        TFanListItem* fan = findFan(QString::fromLatin1(c.prefix));
        ASSERT_NE(fan, nullptr) << c.prefix;
        Reference ref(*fan, 1.15, 1);
        ref.duty(c.vol, c.dp);
        const TOperatingPoint& r = ref.k->rMainOP();
        ASSERT_EQ(IsOperatingPointResult(r.Vol, r.dp), c.result) << c.prefix;
        setDuty(c.vol, c.dp);
        viewer->SetSelFan(fan);
        ASSERT_TRUE(viewer->Arretiert()) << c.prefix;
        ASSERT_NE(viewer->OPResult(), popReached) << c.prefix;
        // The viewer still says that the duty is not reached.
        EXPECT_TRUE(viewer->OverloadVisible()) << c.prefix;

        if (c.result) {
            // The point reached instead shows its numbers with their units.
            const struct {
                const char* suffix;
                double value;
                QString unit;
            } rows[] = { { "V", r.Vol, u" m³/h"_s }, { "dps", r.dp, u" Pa"_s },       { "dpd", r.dp_dyn, u" Pa"_s },
                         { "seta", r.eta_stat, u" %"_s }, { "teta", r.eta_tot, u" %"_s }, { "n", r.N, u" U/min"_s },
                         { "LW", r.Lw, u" dB(A)"_s }, { "I", r.I, u" A"_s },        { "tR", r.FMT, u" °C"_s } };
            for (const auto& row : rows) {
                const auto l = viewer->OPLabel(QString::fromLatin1(row.suffix));
                EXPECT_EQ(l.Value, val(row.value)) << c.prefix << " " << row.suffix;
                EXPECT_EQ(l.Unit, row.unit) << c.prefix << " " << row.suffix;
            }
        } else {
            // Neither numbers nor units; the titles stay.
            for (const char* suffix : suffixes) {
                const auto l = viewer->OPLabel(QString::fromLatin1(suffix));
                EXPECT_EQ(l.Value, QString()) << c.prefix << " " << suffix;
                EXPECT_EQ(l.Unit, QString()) << c.prefix << " " << suffix;
            }
            EXPECT_EQ(viewer->OPLabel(u"dps"_s).Title, u" stat. Druck:"_s) << c.prefix;
            EXPECT_EQ(viewer->OPLabel(u"P"_s).Title, u" Eingangsleistung:"_s) << c.prefix;
            if (fan->FMotorID > 0) {
                EXPECT_EQ(viewer->OPLabel(u"Con"_s).Title, u" FU-Frequenz:"_s) << c.prefix;
            }
        }

        const auto expected = BuildOctaveRows(ref.k->SoundData(), ref.k->MainOP(), true, u"LwA"_s, u"dB(A)"_s);
        TWKListView* list = viewer->OctaveList();
        ASSERT_EQ(list->ItemCount(), int(expected.size())) << c.prefix;
        ASSERT_GT(list->ItemCount(), 0) << c.prefix;
        bool someNumber = false;
        for (int i = 0; i < list->ItemCount(); ++i) {
            EXPECT_EQ(list->Item(i)->text(0), expected[std::size_t(i)].Caption) << c.prefix;
            for (int cell = 1; cell <= kOctaveCells; ++cell) {
                const QString text = list->Item(i)->text(cell);
                bool number = false;
                text.toInt(&number);
                someNumber = someNumber || number;
                if (c.result)
                    EXPECT_EQ(text, expected[std::size_t(i)].Cells[std::size_t(cell - 1)]) << c.prefix << " " << i;
                else
                    EXPECT_TRUE(text.isEmpty() || text == u"-"_s) << c.prefix << " row " << i << " cell " << cell
                                                                  << ": " << text.toStdString();
            }
        }
        EXPECT_EQ(someNumber, c.result) << c.prefix;
        // The column headers stay: those of the columns the fan type has sound data for, as
        // when the point is not fixed.
        const auto catalogue = BuildOctaveRows(ref.k->SoundData(), ref.k->MainOP(), false, u"LwA"_s, u"dB(A)"_s);
        const auto columns = OctaveColumnsShown(catalogue);
        ASSERT_TRUE(columns[0] && columns[2]) << c.prefix; // the sample's fans have a total and 125 Hz
        const QStringList heads = OctaveHeaders();
        for (int cell = 0; cell < kOctaveCells; ++cell) {
            EXPECT_EQ(list->headerItem()->text(cell + 1), heads[cell + 1]) << c.prefix;
            EXPECT_EQ(list->isColumnHidden(cell + 1), !columns[std::size_t(cell)])
                << c.prefix << " " << heads[cell + 1].toStdString();
        }
    }
}

TEST_F(ViewerForm, SoundListShowsTheRowsAndHidesEmptyColumns)
{
    // The axial fan's sound data lack bands.
    TFanListItem* fan = findFan(u"AXA"_s);
    ASSERT_NE(fan, nullptr);
    setDuty(0, 0);
    viewer->SetSelFan(fan);
    Reference ref(*fan, 1.15, 1);
    const auto rows = BuildOctaveRows(ref.k->SoundData(), ref.k->MainOP(), false, u"LwA"_s, u"dB(A)"_s);
    ASSERT_FALSE(rows.empty());
    TWKListView* list = viewer->OctaveList();
    ASSERT_EQ(list->ItemCount(), int(rows.size()));
    bool someMissing = false;
    const auto shown = OctaveColumnsShown(rows);
    for (int i = 0; i < list->ItemCount(); ++i) {
        EXPECT_EQ(list->Item(i)->text(0), rows[std::size_t(i)].Caption);
        for (int c = 0; c < kOctaveCells; ++c) {
            const QString cell = list->Item(i)->text(c + 1);
            EXPECT_EQ(cell, rows[std::size_t(i)].Cells[std::size_t(c)]);
            EXPECT_NE(cell, u"-1000"_s);
            someMissing = someMissing || cell == u"-"_s;
        }
    }
    EXPECT_TRUE(someMissing);
    for (int c = 0; c < kOctaveCells; ++c)
        EXPECT_EQ(list->isColumnHidden(c + 1), !shown[std::size_t(c)]) << c;
}

TEST_F(ViewerForm, FanWithoutVariantsShowsNoNominalDataButItsSound)
{
    // The hand-made EC type of size 310 has no variants.
    TFanListItem* fan = findFan(u"RKE 310"_s);
    ASSERT_NE(fan, nullptr);
    viewer->SetSelFan(fan);
    EXPECT_EQ(viewer->SelVar(), nullptr);
    EXPECT_EQ(viewer->VariantList()->ItemCount(), 0);
    EXPECT_EQ(viewer->NominalList()->ItemCount(), 0);
    EXPECT_FALSE(viewer->CommentsShown());
    EXPECT_EQ(viewer->OPLabel(u"P"_s).Value, QString());
    EXPECT_EQ(viewer->OPLabel(u"P"_s).Unit, QString()); // no "kW" beside the missing input power
    ASSERT_FALSE(tenderFor.empty());
    EXPECT_EQ(tenderFor.back(), nullptr); // the tender page is emptied, not left to the last fan
    ASSERT_FALSE(drawingFor.empty());
    EXPECT_EQ(drawingFor.back(), nullptr); // the drawing view is cleared
    EXPECT_FALSE(viewer->OctaveRows().empty()); // the fan type's sound data still show
}

TEST_F(ViewerForm, EntryKeysPassDigitsAndOneDecimalSeparatorOnly)
{
    QLineEdit* edit = viewer->EditAirflow();
    edit->clear();
    const QChar sep = GetDecimalSeparator();
    const auto type = [edit](QChar c) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    };
    for (QChar c : { QChar(u'1'), QChar(u'a'), sep, QChar(u'5'), sep, QChar(u'-'), QChar(u'0') })
        type(c);
    EXPECT_EQ(edit->text(), u"1"_s + sep + u"50"_s);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &back);
    EXPECT_EQ(edit->text(), u"1"_s + sep + u"5"_s);
}

TEST_F(ViewerForm, DensityChangeWithoutFixedPointRefillsSoundOnly)
{
    TFanListItem* fan = findFan(u"RKE 400"_s);
    ASSERT_NE(fan, nullptr);
    setDuty(0, 0);
    viewer->SetSelFan(fan);
    ASSERT_FALSE(viewer->Arretiert());
    const int opBefore = chart.opShown;
    app.Settings.AirDensity = 1.0;
    viewer->SetUnit();
    EXPECT_EQ(chart.calls, (QStringList{ u"build"_s, u"build"_s }));
    EXPECT_EQ(chart.opShown, opBefore); // no operating point computed
    // Not fixed: the catalogue spectra, which the density does not change.
    Reference ref(*fan, 1.0, 1);
    const auto rows = BuildOctaveRows(ref.k->SoundData(), ref.k->MainOP(), false, u"LwA"_s, u"dB(A)"_s);
    ASSERT_EQ(viewer->OctaveRows().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(viewer->OctaveRows()[i].Cells, rows[i].Cells);
}

TEST_F(ViewerForm, LoadErrorReachesTheCallerAndLeavesNothingSelected)
{
    const auto broken = sampletest::copyOfSmallSample();
    sampletest::execute(*broken, { "DROP TABLE Kennlinien" });
    TViewerCatalogue c = sampleCatalogue();
    c.Source = broken->source();
    TFormViewer onBroken(app, c);
    TFanListItem* fan = findFan(u"RKE 250"_s);
    ASSERT_NE(fan, nullptr);
    EXPECT_ANY_THROW(onBroken.SetSelFan(fan));
    EXPECT_EQ(onBroken.SelFan(), nullptr);
    EXPECT_EQ(onBroken.SelVar(), nullptr);
    EXPECT_EQ(onBroken.VariantList()->ItemCount(), 0);
    // The same entry can be asked for again (it is tried again, not taken as already shown).
    EXPECT_ANY_THROW(onBroken.SetSelFan(fan));
}
