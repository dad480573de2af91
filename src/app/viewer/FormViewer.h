#pragma once
// The fan viewer: the page of the main window that shows one fan type of the catalogue. It owns
// the program's fan component, loads the fan entry the user picks, lets the user enter an airflow
// and a pressure, computes the operating point 600 ms after the last change and shows the
// results, the variants, the nominal data and the sound spectra. The chart, the drawings, the
// tender text and the data sheet are plugged in through the seams of ViewerSeams.h.
//
// Everything runs on the user-interface thread. A selection never processes pending events; a
// fan selection requested while one runs (from a seam called inside it) is queued, the newest
// request wins, and it runs when the current one has finished.

#include "ViewerLists.h"
#include "ViewerParts.h"
#include "ViewerSeams.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class TAccessory;
class TFanListItem;
class TKesvan;
class TVariante;
class TWKListView;
struct TAppData;

/// The operating point is computed this long (ms) after the last change of the duty entries.
inline constexpr int kOPChangeDelayMs = 600;

class TFormViewer : public QWidget {
    Q_OBJECT
public:
    /// Builds the viewer on the shared application data (read at every use, never copied) and
    /// configures its component on Catalogue: read-only, density and sound system of the
    /// settings, metric units, fan count 1, normal curve set. Timer: the operating-point timer
    /// (nullptr: a QTimer of 600 ms).
    TFormViewer(TAppData& App, const TViewerCatalogue& Catalogue, QWidget* parent = nullptr,
                std::unique_ptr<TViewerTimer> Timer = nullptr);
    ~TFormViewer() override;

    // ---- selection -------------------------------------------------------------------------------
    /// Selects a fan entry of the catalogue tree (not owned; it must live while selected). A new
    /// entry is loaded, its first variant selected, its curves built (fan grids: the old curves
    /// are cleared), and the operating point of the two edits computed. The same entry again
    /// loads nothing. Database errors of the load reach the caller after the viewer has been
    /// left consistent (nothing selected).
    void SetSelFan(TFanListItem* Value);
    TFanListItem* SelFan() const { return FSelFan; }
    /// The selected variant; nullptr when none.
    TVariante* SelVar() const { return fSelVar; }
    /// Selects the variant in row Row of the variant list (-1: none).
    void SelectVariantRow(int Row);

    // ---- operating point -------------------------------------------------------------------------
    QLineEdit* EditAirflow() const { return editAirflow_; }
    QLineEdit* EditPressure() const { return editPressure_; }
    /// Computes and shows the operating point from the two edits (text that is no number is 0).
    void CalcOP();
    /// CalcOP when the chart has a series and the point is fixed.
    void SetOPPoint();
    /// The point is fixed: the entered airflow or pressure is above 0 (as of the last CalcOP).
    bool Arretiert() const { return fArretiert; }
    /// After the main window has written the last duty into the edits: stops the timer and marks
    /// the point as not fixed, so that nothing is computed before the first fan selection.
    void ResetOPEntry();
    /// The requested airflow and pressure of the component (for the settings file).
    double OPVol() const;
    double OPdp() const;
    /// The two entries have been read into the component (CalcOP ran) since ResetOPEntry; before,
    /// OPVol and OPdp are not the user's duty but the cleared component's 0.
    bool OPEntered() const { return opEntered_; }
    TProcessOPResult OPResult() const { return fOPResult; }
    TViewerTimer& OPTimer() const { return *timer_; }

    /// Takes over the air density and the sound unit system of the settings; on a change the
    /// curves are recomputed and rebuilt (a fan grid gets none), then the point is recomputed
    /// (fixed) or the sound list refilled (not fixed).
    void SetUnit();

    // ---- seams ---------------------------------------------------------------------------------
    /// The data sheet of the selected variant; empty: PrintDatasheet does nothing.
    std::function<void()> OnPrintDatasheet;
    void PrintDatasheet();
    /// Loads the tender text of a variant into the tender page; called on every fan and variant
    /// selection. nullptr (a fan type without variants, or no variant selected) empties the page.
    std::function<void(const TVariante*)> LoadTenderText;
    /// Rebuilds the tender text of the selected variant (after a change of its accessories);
    /// nothing without a variant or without LoadTenderText.
    void RebuildTenderText();
    /// Saves the selected variant's tender text as ".doc" (Tag 1) or ".txt" (Tag 2).
    std::function<void(int Tag)> SaveTenderText;
    /// Saves an accessory's tender text as ".doc" (Tag 11) or ".txt" (Tag 12).
    std::function<void(TAccessory& Accessory, int Tag)> SaveAccessoryTenderText;
    /// The short description of a text key of the short-text database (RTF); empty: none.
    std::function<QString(const QString& Key)> ShortDescriptionText;
    /// The RTF of the text module of a placeholder (markers included) in a language; empty: none.
    std::function<QString(const QString& Key, int Lang)> TextModules;
    /// Plugs in the chart (not owned; nullptr: the stand-in). Its widget goes into ChartArea().
    void SetChart(TViewerChart* Chart);
    TViewerChart& Chart() const { return *chart_; }
    void SetDocumentHooks(TViewerDocumentHooks Hooks) { hooks_ = std::move(Hooks); }
    /// The parts plugged into the viewer (ViewerParts.h).
    TViewerParts& Parts() { return parts_; }
    const TViewerParts& Parts() const { return parts_; }
    QFrame* ChartArea() const { return chartArea_; }
    QWidget* DrawingPage() const { return drawingPage_; }
    QWidget* TenderTextPage() const { return tenderPages_[0]; }
    QWidget* MountingSchemePage() const { return tenderPages_[1]; }
    QWidget* WiringPage() const { return tenderPages_[2]; }
    QWidget* DownloadPage() const { return tenderPages_[3]; }
    QWidget* AccessoryPage() const { return accessoryPage_; }

    TKesvan& Kesvan() const { return *kesvan_; }

    // ---- what is shown -------------------------------------------------------------------------
    /// The texts of one operating-point row by its suffix ("V", "dps", "dpd", "P", "seta", "teta",
    /// "n", "Con", "LW", "I", "tR").
    struct TOPLabelTexts {
        QString Title, Value, Unit;
    };
    TOPLabelTexts OPLabel(const QString& Suffix) const;
    bool OverloadVisible() const;
    /// Top of the result panel: 101, or 145 while the overload panel shows.
    int PanelDataTop() const;
    QString DensityText() const;
    TWKListView* VariantList() const { return variants_; }
    TWKListView* NominalList() const { return nominal_; }
    TWKListView* OctaveList() const { return octaves_; }
    bool CommentsShown() const;
    QString CommentsText() const;
    /// The sound rows of the last fill (the data sheet's octave table reads them).
    const std::vector<TOctaveRow>& OctaveRows() const { return octaveRows_; }
    /// Shows page Page (0 chart, 1 technical data, 2 drawing, 3 documentation, 4 accessories).
    void ShowPage(int Page);
    int CurrentPage() const;
    void ShowTenderPage(int Page);
    int CurrentTenderPage() const;
    /// The buttons of the documentation page (0 tender text, 1 mounting scheme, 2 wiring diagram,
    /// 3 downloads).
    QToolButton* TenderButton(int Index) const { return tenderButtons_[std::size_t(Index)]; }

    // ---- list fillers ------------------------------------------------------------------------------
    bool FillVariantList();
    void FillNominalData();
    void FillOctaveList();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TOPRow {
        QLabel* Title = nullptr;
        QLabel* Value = nullptr;
        QLabel* Unit = nullptr;
        QString UnitText; ///< the row's unit, shown only beside a value (UnitBesideValue)
    };
    enum TOPRowId { opV, opDps, opDpd, opP, opSeta, opTeta, opN, opCon, opLW, opI, opTR, opRowCount };

    void buildWindow();
    QWidget* buildOPPanel();
    QWidget* buildTecDataPage();
    QWidget* buildTenderPage();
    void runSelection(TFanListItem* V);
    void resetComponent();
    void variantSelected(int Row);
    void ClearVariant();
    void SetOPLabels();
    void ShowOperatingPoint(bool Flag);
    /// Sets a result row's value text and shows its unit beside it, none beside an empty value.
    void setOPValue(TOPRowId Id, const QString& Value);
    /// Sets a result row's unit (one blank before it), shown only while the row has a value.
    void setOPUnit(TOPRowId Id, const QString& Unit);
    void fillVariantRow(int Row, const TVariante& V);
    void arrangeColumns();
    void rebuildOrClearCurves();

    TAppData& app_;
    std::unique_ptr<TKesvan> kesvan_;
    std::unique_ptr<TViewerTimer> timer_;
    TViewerChartStandIn standIn_;
    TViewerChart* chart_ = &standIn_;
    TViewerDocumentHooks hooks_;
    TViewerParts parts_;

    TFanListItem* FSelFan = nullptr;
    TVariante* fSelVar = nullptr;
    bool fArretiert = false;
    bool opEntered_ = false;
    TProcessOPResult fOPResult = popNotReached;
    bool busy_ = false;
    bool hasPending_ = false;
    TFanListItem* pending_ = nullptr;
    bool fillingVariants_ = false;
    std::vector<TOctaveRow> octaveRows_;

    // Widgets.
    QWidget* listPanel_ = nullptr;
    QWidget* pagePanel_ = nullptr;
    TWKListView* variants_ = nullptr;
    std::array<QToolButton*, 5> pageButtons_{};
    QStackedWidget* pages_ = nullptr;
    QFrame* chartArea_ = nullptr;
    QLabel* densityLabel_ = nullptr;
    QLineEdit* editAirflow_ = nullptr;
    QLineEdit* editPressure_ = nullptr;
    QWidget* opPanel_ = nullptr;
    QWidget* panelOverload_ = nullptr;
    QWidget* panelData_ = nullptr;
    std::array<TOPRow, opRowCount> opRows_{};
    TWKListView* nominal_ = nullptr;
    QWidget* commentsPanel_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    TWKListView* octaves_ = nullptr;
    QWidget* drawingPage_ = nullptr;
    QWidget* accessoryPage_ = nullptr;
    std::array<QToolButton*, 4> tenderButtons_{};
    std::array<QWidget*, 4> tenderPages_{};
    QStackedWidget* tenderStack_ = nullptr;
};
