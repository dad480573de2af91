#pragma once
// Lays a report out on sheets and paints the sheets on any paged device: the preview's printer,
// a printer, a PDF file, or a picture for tests.
//
// Two passes: layoutReport places every band (values filled in, memos grown, sheets broken) and
// so knows the number of sheets; painting then only draws, filling in the sheet numbers.
// Coordinates of the painting are 1/10 mm (kUnitsPerMm); fonts are sized in those units, so a
// sheet looks the same on every device.

#include "platform/report/ReportModel.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

namespace fs::report {

/// Painter units per millimetre.
inline constexpr double kUnitsPerMm = 10.0;

/// A band as placed on a sheet: its objects with their values filled in (memo texts are markup).
struct PlacedBand {
    QString name;
    double left_mm = 0.0; ///< the page's left margin
    double top_mm = 0.0;
    double height_mm = 0.0;
    std::vector<ReportObject> objects;
};

struct Sheet {
    int page = 0; ///< index of the report page it belongs to
    QSizeF size_mm;
    PlacedBand header, footer;
    std::vector<PlacedBand> bands;
};

struct Layout {
    std::vector<Sheet> sheets;
    /// Bands taller than a whole sheet are cut at the sheet's end; each such cut is named here.
    QStringList warnings;
};

/// Places the visible pages' bands on sheets. Calls the report's hooks and walks its data sets.
Layout layoutReport(const Report& report);

/// Paints sheet number index (0-based) with painter whose device has dpi dots per inch; the
/// painter's state is restored afterwards.
void paintSheet(QPainter& painter, const Layout& layout, int index, double dpiX, double dpiY);

/// Paints every sheet on device, starting a new page for each sheet after the first. False with
/// error when the device cannot be painted on. A layout without sheets paints nothing.
bool paintLayout(const Layout& layout, QPagedPaintDevice& device, QString* error = nullptr);

/// The report as a PDF file at path (written through a safe write: an existing file is replaced
/// only when the whole PDF was written). False with error otherwise.
bool exportPdf(const Layout& layout, const QString& path, QString* error = nullptr, const QString& title = QString());

/// One sheet as a picture at dpi dots per inch on white.
QImage renderSheet(const Layout& layout, int index, double dpi);

/// The height a memo needs for its text at its width (mm), padding included.
double memoContentHeight_mm(const ReportObject& memo, const QString& markup);

} // namespace fs::report
