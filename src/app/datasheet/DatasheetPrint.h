#pragma once
// The data sheet of the viewer's selected variant: gathered from the viewer's current state,
// shown in the preview (print options first), or written straight to a PDF file.

#include "Datasheet.h"
#include "base/WKReportButtons.h"

#include <QObject>

#include <functional>
#include <memory>

class QPainter;
class QRectF;
class QWidget;
class TFormViewer;
struct TAppData;

/// What other parts of the program add to the data sheet; each may be unset.
struct TDatasheetSources {
    /// Draws the characteristic chart of the viewer into the rectangle (both axes logarithmic
    /// when the fan type's curves are; operating-point series only when the point is fixed).
    std::function<void(QPainter&, const QRectF&)> Chart;
    /// The bill of materials' comment.
    std::function<QString()> OfferComment;
    /// Fetches the selected variant's pictures that are missing before the sheet reads them (the
    /// sheet itself only reads what is there); unset: the sheet prints what is there.
    std::function<void()> FetchPictures;
    /// Tells the user something before the preview opens (a page asked for that cannot print);
    /// unset: a message box over the parent.
    std::function<void(const QString&)> ShowNote;
};

/// The data sheet's report component on the viewer: it keeps which commands its preview offers
/// (base's preview-button interface; print, zoom, navigator and PDF export unless set otherwise).
class TDatasheetReport : public QObject, public TWKReportPreviewButtons {
    Q_OBJECT
public:
    using QObject::QObject;
    void SetPreviewButtons(TPreviewButtons buttons) override { buttons_ = buttons; }
    TPreviewButtons PreviewButtons() const override { return buttons_; }

private:
    TPreviewButtons buttons_ = kDefaultPreviewButtons;
};

/// The viewer's data sheet component, created on first use as a child of the viewer.
TDatasheetReport& DatasheetReportOf(TFormViewer& viewer);

/// The sheet's state from the viewer (selected fan entry and variant, operating point, sound
/// rows) and the application data (project, address, units, versions).
TDatasheetState GatherDatasheetState(const TFormViewer& viewer, const TAppData& app);
/// The sheet's pictures: category picture, drawing and wiring diagram of the selected variant as
/// they are in the download folders (never downloaded here), the logo of the program's resources.
TDatasheetPictures GatherDatasheetPictures(const TFormViewer& viewer, const TAppData& app);

/// The data sheet of the selected variant; nullptr without a selected fan entry and variant.
std::unique_ptr<TDatasheet> MakeDatasheet(const TFormViewer& viewer, const TAppData& app,
                                          const TDatasheetSources& sources = {});

/// Writes the data sheet of the selected variant to path as PDF (safe write). False with error
/// without a selected variant or when the file cannot be written.
bool SaveDatasheetPdf(const TFormViewer& viewer, const TAppData& app, const QString& path, QString* error = nullptr,
                      const TDatasheetSources& sources = {});

/// The whole print sequence: nothing without a selected variant and fan entry; the print
/// options are shown filled from the project data; "Drucken" stores them back, prepares the sheet
/// (mouse input blocked meanwhile), tells the user when the wiring diagram or drawing asked for
/// is missing (MissingPicturePagesNote) and opens the preview; "Abbrechen" changes nothing.
void PrintDatasheet(TFormViewer& viewer, TAppData& app, QWidget* parent, const TDatasheetSources& sources = {});
