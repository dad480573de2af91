// The fan viewer's window: variant list, page buttons, chart page with the operating-point panel,
// technical-data page, drawing, documentation and accessory pages.

#include "FormViewer.h"

#include "AppData.h"
#include "base/WKLanguage.h"
#include "base/WKNumbers.h"
#include "base/widgets/WKInputValidators.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Kesvan_Comp.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

/// The operating-point timer on a single-shot QTimer.
class TQtViewerTimer : public TViewerTimer {
public:
    // Single-shot with the 600 ms delay: the edits call Stop and then Start on every change, so
    // OnTimeout fires once, 600 ms after the last keystroke.
    TQtViewerTimer()
    {
        timer_.setSingleShot(true);
        timer_.setInterval(kOPChangeDelayMs);
        // OnTimeout may still be unset, so it is checked before the call.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (OnTimeout)
                OnTimeout();
        });
    }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

// Geometry of the operating-point panel (pixels).
constexpr int kPanelWidth = 360;
constexpr int kRowHeight = 22;
constexpr int kTitleWidth = 190;
constexpr int kValueWidth = 95;
constexpr int kUnitWidth = 70;
// Top of the result panel while no overload shows, where its first row sits right below the
// separator line at 80.
constexpr int kPanelDataTop = 101;
// Where the overload panel ends: it starts at 79, with a 22 px heading and two 22 px rows, so 79 +
// 22 + 2 × 22 = 145; the result panel moves down by the two rows.
constexpr int kPanelDataTopOverload = 145;
constexpr int kOverloadTop = 79; // the overload panel's heading starts here, over the line
constexpr int kListRowHeight = 20; // room for descenders of the list font

// Colours of the lists' rows.
const QColor kOddRowColour(0xAA, 0xB1, 0xB6);
// Also the window's background (buildWindow).
const QColor kEvenRowColour(0xD2, 0xD6, 0xD9);
// The overload panel: amber under the reached point, its heading in dark red.
const QColor kOverloadColour(0xFF, 0xD5, 0x80);
const QColor kOverloadTextColour(0x9B, 0x1C, 0x1C);

} // namespace

void TViewerChartStandIn::BuildCurveSeries(TKesvan& Kesvan) { curves_ = Kesvan.LineField().Count(); }

// A null Timer gets the QTimer-based timer, so timer_ is never null.
TFormViewer::TFormViewer(TAppData& App, const TViewerCatalogue& Catalogue, QWidget* parent,
                         std::unique_ptr<TViewerTimer> Timer)
    : QWidget(parent)
    , app_(App)
    , kesvan_(std::make_unique<TKesvan>())
    , timer_(Timer ? std::move(Timer) : std::make_unique<TQtViewerTimer>())
{
    TKesvan& k = *kesvan_;
    k.SetProvider(Catalogue.Provider);
    k.SetSource(Catalogue.Source);
    k.SetCatalog(Catalogue.Catalog);
    k.SetDBPW(Catalogue.Password);
    k.SetDBMode(dbmRead);
    k.SetDensity(app_.Settings.AirDensity);
    k.SetUnitSystem(usMetric);
    // Settings value 0 selects nps_NW and any other value nps_AW; SetUnit uses the same mapping,
    // so its change test compares like with like.
    k.SetNoiseSystem(app_.Settings.NoiseUnitSystem == 0 ? nps_NW : nps_AW);
    k.SetFanCount(1);
    k.SetCurveType(ctNormal);
    k.SetFixedActiveCode(app_.ReleaseCode);
    k.SetDrawingPath(app_.DrawingFolder);
    k.SetWDPath(app_.WiringFolder);

    // Runs once the duty entries have been left alone for the timer's delay.
    timer_->OnTimeout = [this] {
        timer_->Stop();
        CalcOP();
        // The tender text quotes the duty's values: rebuilt so that it never shows an old duty.
        RebuildTenderText();
    };
    // buildWindow comes first because SetUnit writes densityLabel_. Here the component already has
    // the settings' density and noise system, so SetUnit only sets the density text and returns.
    buildWindow();
    SetUnit();
}

TFormViewer::~TFormViewer() = default;

void TFormViewer::buildWindow()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kEvenRowColour);
    setPalette(pal);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(4);

    // Variant list with its header labels above it.
    listPanel_ = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPanel_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* headers = new QWidget(listPanel_);
    headers->setFixedHeight(20);
    // The labels are placed by hand at x 5, 155 and 455, over the list's first three columns of
    // 150, 300 and 350 px.
    const std::array<std::pair<QString, int>, 3> heads = { { { u"Art.-Nr."_s, 150 }, { u"Bezeichnung"_s, 300 },
                                                             { u"Beschreibung"_s, 350 } } };
    int x = 5;
    for (const auto& [text, width] : heads) {
        auto* l = new QLabel(TranslateText(text), headers);
        l->setGeometry(x, 0, width, 20);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        x += width;
    }
    listLayout->addWidget(headers);
    variants_ = new TWKListView(listPanel_);
    variants_->header()->hide();
    variants_->setRootIsDecorated(false);
    variants_->setSelectionMode(QAbstractItemView::SingleSelection);
    variants_->setSelectionBehavior(QAbstractItemView::SelectRows);
    variants_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    variants_->SetItemHeight(kListRowHeight);
    // Five rows of 20 px plus 6 px for the frame.
    variants_->setFixedHeight(5 * kListRowHeight + 6);
    variants_->BeginUpdate();
    // The fourth column starts at 40 px; arrangeColumns later gives it the width the first three
    // leave.
    for (int width : { 150, 300, 350, 40 })
        variants_->AddColumn(QString(), width);
    variants_->EndUpdate();
    // Changes while fillingVariants_ is set are ignored, so filling the list in code does not
    // select a variant; a null item (list emptied) is ignored too.
    connect(variants_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (!fillingVariants_ && item)
            variantSelected(variants_->indexOfTopLevelItem(item));
    });
    listLayout->addWidget(variants_);
    top->addWidget(listPanel_);

    // Page buttons and pages.
    pagePanel_ = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pagePanel_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    const std::array<QString, 5> captions = { u"Kennlinie"_s, u"Technische Daten"_s, u"Zeichnung"_s,
                                              u"Dokumentation"_s, u"Zubehör"_s };
    // Button i shows page i of pages_, so the captions must follow the order in which the pages
    // are added below. The buttons share pagePanel_ as parent, so autoExclusive keeps one of them
    // checked.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(pagePanel_);
        b->setText(TranslateText(captions[std::size_t(i)]));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(140);
        connect(b, &QToolButton::clicked, this, [this, i] { ShowPage(i); });
        buttons->addWidget(b);
        pageButtons_[std::size_t(i)] = b;
    }
    buttons->addStretch(1);
    pageLayout->addLayout(buttons);
    pages_ = new QStackedWidget(pagePanel_);

    // Page 0: chart and operating point.
    auto* chartPage = new QWidget(pages_);
    auto* chartLayout = new QHBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* chartColumn = new QVBoxLayout;
    densityLabel_ = new QLabel(chartPage);
    chartColumn->addWidget(densityLabel_);
    chartArea_ = new QFrame(chartPage);
    chartArea_->setFrameShape(QFrame::StyledPanel);
    chartArea_->setMinimumSize(300, 200);
    chartArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The chart plugged in later puts its widget into this layout (ChartArea).
    new QVBoxLayout(chartArea_);
    chartArea_->layout()->setContentsMargins(0, 0, 0, 0);
    chartColumn->addWidget(chartArea_, 1);
    chartLayout->addLayout(chartColumn, 1);
    chartLayout->addWidget(buildOPPanel());
    pages_->addWidget(chartPage);

    // Added in page order: 1 technical data, 2 drawing, 3 documentation, 4 accessories.
    pages_->addWidget(buildTecDataPage());
    drawingPage_ = new QWidget(pages_);
    new QVBoxLayout(drawingPage_);
    pages_->addWidget(drawingPage_);
    pages_->addWidget(buildTenderPage());
    accessoryPage_ = new QWidget(pages_);
    new QVBoxLayout(accessoryPage_);
    pages_->addWidget(accessoryPage_);
    pageLayout->addWidget(pages_, 1);
    top->addWidget(pagePanel_, 1);

    // Both panels appear with the first fan selection.
    listPanel_->hide();
    pagePanel_->hide();
    // Checks and bolds the chart button so that a page button is marked from the start.
    ShowPage(0);
}

QWidget* TFormViewer::buildOPPanel()
{
    opPanel_ = new QWidget(this);
    opPanel_->setObjectName(u"PanelOP"_s);
    opPanel_->setFixedWidth(kPanelWidth);
    // 145 + 9 × 22 + 8 = 351 px: room for the nine result rows even while the result panel is
    // moved down for an overload.
    opPanel_->setMinimumHeight(kPanelDataTopOverload + 9 * kRowHeight + 8);

    // The two entries.
    const auto entry = [this](int y, const QString& title, QLineEdit*& edit, const QString& unit) {
        auto* t = new QLabel(u' ' + TranslateText(title) + u':', opPanel_);
        t->setGeometry(0, y, kTitleWidth, 26);
        edit = new QLineEdit(u"0"_s, opPanel_);
        edit->setGeometry(kTitleWidth, y, kValueWidth, 26);
        edit->setAlignment(Qt::AlignRight);
        // Digits and one decimal separator ("," or "."), typed or pasted alike.
        edit->setValidator(new TWKNumberValidator(TWKNumberValidator::Decimal, kSettingsNumberChars, edit));
        auto* u = new QLabel(u' ' + unit, opPanel_);
        u->setGeometry(kTitleWidth + kValueWidth, y, kUnitWidth, 26);
        // Every change, typed or set in code, restarts the delay, so the point is computed only
        // after the entries have been left alone.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            timer_->Stop();
            timer_->Start();
        });
    };
    entry(8, u"Volumenstrom"_s, editAirflow_, app_.VolumeUnitText);
    entry(40, u"stat. Druck"_s, editPressure_, app_.PressureUnitText);
    auto* line = new QFrame(opPanel_);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, 80, kPanelWidth, 8);

    // Rows follow each other every 22 px from y, each stored in opRows_ at its id; the panel is
    // then sized to end below its last row.
    const auto makeRows = [this](QWidget* panel, int y, std::initializer_list<TOPRowId> ids) {
        for (TOPRowId id : ids) {
            TOPRow& r = opRows_[std::size_t(id)];
            r.Title = new QLabel(panel);
            r.Title->setGeometry(0, y, kTitleWidth, kRowHeight);
            r.Value = new QLabel(panel);
            r.Value->setGeometry(kTitleWidth, y, kValueWidth, kRowHeight);
            r.Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            r.Unit = new QLabel(panel);
            r.Unit->setGeometry(kTitleWidth + kValueWidth, y, kUnitWidth, kRowHeight);
            y += kRowHeight;
        }
        panel->resize(kPanelWidth, y);
    };
    // A duty the fan does not reach: the point it reaches instead, under a heading, on a colour
    // that sets it apart from a result. The heading covers the line above the results, so the
    // reached point's rows keep their place and the result panel moves down by those rows only.
    panelOverload_ = new QWidget(opPanel_);
    panelOverload_->setObjectName(u"PanelOverload"_s);
    panelOverload_->setAutoFillBackground(true);
    QPalette overloadColours = panelOverload_->palette();
    overloadColours.setColor(QPalette::Window, kOverloadColour);
    overloadColours.setColor(QPalette::WindowText, Qt::black);
    panelOverload_->setPalette(overloadColours);
    auto* heading = new QLabel(u' ' + TranslateText(u"Betriebspunkt nicht erreicht – erreichter Punkt:"_s), panelOverload_);
    heading->setObjectName(u"LTitle_Overload"_s);
    // The heading is 101 − 79 = 22 px high, so the reached point's rows start at 79 + 22 = 101,
    // the place the result panel's first row has without an overload.
    heading->setGeometry(0, 0, kPanelWidth, kPanelDataTop - kOverloadTop);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    QPalette headingColours = heading->palette();
    headingColours.setColor(QPalette::WindowText, kOverloadTextColour);
    heading->setPalette(headingColours);
    makeRows(panelOverload_, kPanelDataTop - kOverloadTop, { opV, opDps });
    panelOverload_->move(0, kOverloadTop);
    panelOverload_->hide();
    panelData_ = new QWidget(opPanel_);
    // Nine rows, 9 × 22 = 198 px high, from y 101.
    makeRows(panelData_, 0, { opDpd, opP, opSeta, opTeta, opN, opCon, opLW, opI, opTR });
    panelData_->move(0, kPanelDataTop);
    return opPanel_;
}

QWidget* TFormViewer::buildTecDataPage()
{
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* box = new QWidget(scroll);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(3);
    layout->setContentsMargins(0, 0, 0, 0);

    const auto makeList = [box](int height) {
        auto* l = new TWKListView(box);
        l->setRootIsDecorated(false);
        l->setSelectionMode(QAbstractItemView::NoSelection);
        l->setFocusPolicy(Qt::NoFocus);
        l->SetItemHeight(kListRowHeight);
        l->SetOddItemColor(kOddRowColour);
        l->SetEvenItemColor(kEvenRowColour);
        l->setMinimumHeight(height);
        return l;
    };
    // 16 × 20 + 30 = 350 px.
    nominal_ = makeList(16 * kListRowHeight + 30); // every nominal row without scrolling
    nominal_->AddColumn(TranslateText(u"Bezeichnung"_s), 260);
    nominal_->AddColumn(TranslateText(u"Wert"_s), 160);
    nominal_->AddColumn(TranslateText(u"Einheit"_s), 100);
    layout->addWidget(nominal_);

    commentsPanel_ = new QWidget(box);
    auto* cl = new QVBoxLayout(commentsPanel_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(TranslateText(u"Informationen:"_s), commentsPanel_));
    comments_ = new QPlainTextEdit(commentsPanel_);
    comments_->setReadOnly(true);
    comments_->setFixedHeight(70);
    cl->addWidget(comments_);
    // Hidden until there are comments to show; CommentsShown reports this state.
    commentsPanel_->hide();
    layout->addWidget(commentsPanel_);

    // Three rows of 20 px plus 30 px for the header and frame.
    octaves_ = makeList(3 * kListRowHeight + 30);
    const QStringList heads = OctaveHeaders();
    for (int i = 0; i < heads.size(); ++i)
        octaves_->AddColumn(heads[i], i == 0 ? 150 : 70, i == 0 ? Qt::AlignLeft : Qt::AlignRight);
    layout->addWidget(octaves_);
    layout->addStretch(1);
    scroll->setWidget(box);
    return scroll;
}

QWidget* TFormViewer::buildTenderPage()
{
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    tenderStack_ = new QStackedWidget(page);
    const std::array<QString, 4> captions = { u"Ausschreibungstext"_s, u"Aufbauschema"_s, u"Schaltbild"_s,
                                              u"Downloadbereich"_s };
    for (int i = 0; i < 4; ++i) {
        // These buttons have page as parent, not pagePanel_, so autoExclusive keeps them apart
        // from the main page buttons and each group has its own checked button.
        auto* b = new QToolButton(page);
        b->setText(TranslateText(captions[std::size_t(i)]));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setMinimumWidth(140);
        connect(b, &QToolButton::clicked, this, [this, i] { ShowTenderPage(i); });
        buttons->addWidget(b);
        tenderButtons_[std::size_t(i)] = b;
        auto* p = new QWidget(tenderStack_);
        new QVBoxLayout(p);
        // Each tender button i is paired with stack page i; the public accessors give out these
        // empty pages for the parts to fill.
        tenderPages_[std::size_t(i)] = p;
        tenderStack_->addWidget(p);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(tenderStack_, 1);
    ShowTenderPage(0);
    return page;
}

void TFormViewer::ShowPage(int Page)
{
    // An index outside the five pages is ignored, so pageButtons_ is never read out of range.
    if (Page < 0 || Page >= pages_->count())
        return;
    // setChecked emits no clicked signal, so calling it here does not call ShowPage again.
    pageButtons_[std::size_t(Page)]->setChecked(true);
    for (std::size_t i = 0; i < pageButtons_.size(); ++i) {
        QFont f = pageButtons_[i]->font();
        f.setBold(int(i) == Page);
        pageButtons_[i]->setFont(f);
    }
    pages_->setCurrentIndex(Page);
    // Each time the documentation page is shown, the hook is asked to show the documents of the
    // selected variant, which may be nullptr.
    if (Page == 3 && hooks_.ShowDocuments)
        hooks_.ShowDocuments(*this, fSelVar);
}

int TFormViewer::CurrentPage() const { return pages_->currentIndex(); }

void TFormViewer::ShowTenderPage(int Page)
{
    if (Page < 0 || Page >= tenderStack_->count())
        return;
    tenderButtons_[std::size_t(Page)]->setChecked(true);
    tenderStack_->setCurrentIndex(Page);
}

int TFormViewer::CurrentTenderPage() const { return tenderStack_->currentIndex(); }

void TFormViewer::SetChart(TViewerChart* Chart) { chart_ = Chart ? Chart : &standIn_; }

void TFormViewer::PrintDatasheet()
{
    if (OnPrintDatasheet)
        OnPrintDatasheet();
}

void TFormViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The variant list's width has changed, so its last column is sized again.
    arrangeColumns();
}

// 800 = 150 + 300 + 350. Example: a list 1000 px wide gives the last column 200 px; one below 800
// px gives 0.
void TFormViewer::arrangeColumns()
{
    // The last column of the variant list takes what the first three leave.
    variants_->setColumnWidth(3, std::max(0, variants_->width() - 800));
}

TFormViewer::TOPLabelTexts TFormViewer::OPLabel(const QString& Suffix) const
{
    // The suffixes in TOPRowId order, so index i names opRows_[i]; an unknown suffix gives empty
    // texts.
    static const std::array<QString, opRowCount> names = { u"V"_s, u"dps"_s, u"dpd"_s, u"P"_s, u"seta"_s, u"teta"_s,
                                                           u"n"_s, u"Con"_s, u"LW"_s, u"I"_s, u"tR"_s };
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == Suffix)
            return { opRows_[i].Title->text(), opRows_[i].Value->text(), opRows_[i].Unit->text() };
    return {};
}

// isHidden reports the viewer's own show/hide decision, even while the window itself is not shown;
// isVisible would report false then.
bool TFormViewer::OverloadVisible() const { return !panelOverload_->isHidden(); }
int TFormViewer::PanelDataTop() const { return panelData_->y(); }
QString TFormViewer::DensityText() const { return densityLabel_->text(); }
// Same test as OverloadVisible, for the comments panel.
bool TFormViewer::CommentsShown() const { return !commentsPanel_->isHidden(); }
QString TFormViewer::CommentsText() const { return comments_->toPlainText(); }
