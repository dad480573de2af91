#pragma once
// What the fan viewer hands to other parts of the program: the characteristic chart, the
// drawings and documents of a variant, the tender text and the data sheet. Each is a seam the
// viewer calls at fixed points of a fan or variant selection; until a part is plugged in, the
// viewer shows an empty frame in its place.

#include "fancomp/KesvanTypes.h"

#include <QString>

#include <functional>

class QWidget;
class TFormViewer;
class TKesvan;
class TVariante;

/// The characteristic chart as the viewer drives it.
class TViewerChart {
public:
    virtual ~TViewerChart() = default;
    /// Replaces every curve series by those of the loaded fan type and sets the axes.
    virtual void BuildCurveSeries(TKesvan& Kesvan) = 0;
    /// Removes the curve series and resets the axes; the operating-point series stay.
    virtual void ClearSeries() = 0;
    /// Redraws the operating-point curve and the system parabola (visible when Fixed).
    virtual void ShowOperatingPoint(TKesvan& Kesvan, bool Fixed, TProcessOPResult Result) = 0;
    /// Series of the chart, the two operating-point series included.
    virtual int SeriesCount() const = 0;
};

/// Stand-in chart while none is plugged in: it keeps the series count only.
class TViewerChartStandIn : public TViewerChart {
public:
    void BuildCurveSeries(TKesvan& Kesvan) override;
    void ClearSeries() override { curves_ = 0; }
    void ShowOperatingPoint(TKesvan&, bool, TProcessOPResult) override {}
    int SeriesCount() const override { return 2 + curves_; }

private:
    int curves_ = 0;
};

/// The drawings part of the viewer: drawing, wiring diagram, mounting scheme and category
/// pictures of the selected variant. Each hook may be empty. The viewer passes itself so that a
/// hook can reach its component, its selection and its pages (DrawingPage, WiringPage,
/// MountingSchemePage, CategoryPicturePage). A null variant means "no variant": clear the view.
struct TViewerDocumentHooks {
    std::function<void(TFormViewer&, const TVariante*)> ShowDrawing;
    std::function<void(TFormViewer&, const TVariante*)> ShowWiringDiagram;
    std::function<void(TFormViewer&)> ShowMountingScheme;
    std::function<void(TFormViewer&, const QString& CatPicture)> ShowCategoryPictures;
    /// The documentation page's buttons and download panels (also on a switch to that page).
    std::function<void(TFormViewer&, const TVariante*)> ShowDocuments;
    /// The accessories page's list.
    std::function<void(TFormViewer&, TVariante*)> ShowAccessories;
};

/// The operating-point timer: started again by every change of an entry, it calls OnTimeout once
/// when its interval has passed without a further start.
class TViewerTimer {
public:
    virtual ~TViewerTimer() = default;
    /// (Re)starts the interval from now.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    std::function<void()> OnTimeout;
};

/// The catalogue the viewer's component reads: the main window's catalogue settings.
struct TViewerCatalogue {
    QString Provider;
    QString Source;
    QString Catalog;
    QString Password; ///< never logged or shown
};
