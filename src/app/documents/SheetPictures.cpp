// The data sheet's pictures of a variant: read from the download folders without a download, and
// fetched beforehand in a step of their own.
#include "SheetPictures.h"

#include "AppData.h"
#include "ViewerDrawings.h"
#include "ViewerFileNames.h"
#include "base/WKPictures.h"
#include "fancomp/KesvanVariants.h"

#include <vector>

namespace {

/// Size of the viewer's fitted copies of drawing and wiring diagram, which the sheet does not use
/// (the sheet takes the pictures at their own size).
const QSize kFittedSize(300, 300);

} // namespace

TSheetPictures ReadSheetPictures(const TAppData& app, const TVariante& variant, const TFanListItem& fan)
{
    TSheetPictures p;
    const TPictureFolders folders = TPictureFolders::FromAppData(app);
    TViewerDrawings drawings(folders, app.DownloadURL);
    // The fetches a picture would need are collected and dropped: reading never downloads.
    std::vector<TFetchRequest> notFetched;
    drawings.SetFetchCollector(&notFetched);
    p.Category = drawings.ShowCategoryPictures(variant.CatPicture, &fan).print;
    // The drawing at its own size (the fitted copy is not used here, so it is kept small).
    const TDrawingPicture d = drawings.ShowDrawing(&variant, &fan, kFittedSize);
    if (d.shown())
        p.Drawing = d.full;
    // The wiring diagram from its file at its own size; the fitted copy when the file cannot be
    // read.
    const TWiringPicture w = drawings.ShowWiringDiagram(&variant, &fan, kFittedSize);
    if (w.shown) {
        const QString file = folders.WiringFolder + variant.SchaltBild;
        if (IsPlainFileName(variant.SchaltBild))
            p.Wiring = ReadRasterPicture(file);
        if (p.Wiring.isNull())
            p.Wiring = w.fitted;
    }
    return p;
}

void FetchSheetPictures(const TAppData& app, const TVariante& variant, const TFanListItem& fan)
{
    const TViewerDrawings drawings(TPictureFolders::FromAppData(app), app.DownloadURL);
    drawings.ShowDrawing(&variant, &fan, kFittedSize);
    drawings.ShowWiringDiagram(&variant, &fan, kFittedSize);
}
