#pragma once
// The data sheet of the selected variant: its pages and bands, the preparation that decides
// which pages and bands print, and the adjustments made to each object while it prints
// (row colours, the requested-point block, the article colours). Values and data sets come from
// DatasheetValues.h.
//
// Pages in order: "PageProject" (only with a project comment), "PageDataSheet" (always),
// "PageArticleList" (with a fan article or an ordered accessory), "PageSchaltbild" (wiring
// diagram, when asked for and there is one), "Pagezeichnung" (drawing, likewise).

#include "DatasheetValues.h"
#include "platform/report/ReportEngine.h"

#include <QImage>

#include <functional>
#include <memory>

class QPainter;
class QRectF;

/// Pictures and the chart of the data sheet.
struct TDatasheetPictures {
    QImage Logo;     ///< page header (null: none)
    QImage Category; ///< the category picture of the type blocks
    QImage Drawing;  ///< the dimensioned drawing (null: its band and page are left out)
    QImage Wiring;   ///< the wiring diagram (null: likewise)
    /// Draws the characteristic chart into the rectangle; unset: the chart area stays empty.
    std::function<void(QPainter&, const QRectF&)> Chart;
};

class TDatasheet {
public:
    /// Builds the report and prepares it for state and pictures (both kept by the sheet).
    TDatasheet(TDatasheetState state, TDatasheetPictures pictures);
    TDatasheet(const TDatasheet&) = delete;
    TDatasheet& operator=(const TDatasheet&) = delete;

    fs::report::Report& Report() { return report_; }
    const TDatasheetState& State() const { return state_; }
    const TDatasheetPictures& Pictures() const { return pictures_; }
    /// Lays the sheets out (the report's values are computed now).
    fs::report::Layout Layout() const { return fs::report::layoutReport(report_); }

private:
    void build();
    void prepare();
    void beforePrint(fs::report::ReportObject& o);

    TDatasheetState state_;
    TDatasheetPictures pictures_;
    TOctaveDataSet octaves_;
    TAccessoryDataSet articles_;
    fs::report::Report report_;
};

/// What the user is told when a page asked for in the print options cannot print because its
/// picture is missing (the wiring diagram for "Schaltbild", the drawing for "Zeichnung"), with
/// the fan's type; empty when every page asked for prints.
QString MissingPicturePagesNote(const TProjectData& Project, const TDatasheetPictures& Pictures, const QString& Type);

/// Colours of the sheet (RGB): the table rows and the header row of the tables.
inline constexpr QRgb kSheetLightRow = 0xD2D6D9;  // catalogue colour $D9D6D2
inline constexpr QRgb kSheetDarkRow = 0xAAB1B6;   // $B6B1AA
inline constexpr QRgb kSheetHeaderRow = 0x666D72; // $726D66
