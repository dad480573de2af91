// The fan viewer built with its parts and their wiring.
#include "ViewerAssembly.h"

#include "AppData.h"
#include "DatasheetPrint.h"
#include "DownloadAndAccessoryPages.h"
#include "FormViewer.h"
#include "PicturePages.h"
#include "SheetPictures.h"
#include "ViewerAccessories.h"
#include "ViewerTenderPage.h"
#include "chart/ViewerChartWidget.h"

TFormViewer* AssembleFanViewer(TAppData& app, const TViewerCatalogue& catalogue, TADOConnection* tenderTexts,
                               TADOConnection* textModules, QWidget* host, QWidget* dialogParent)
{
    auto* viewer = new TFormViewer(app, catalogue, host);
    TViewerParts& parts = viewer->Parts();

    // The documents: picture pages, download panels and accessories page, and the hooks that fill them.
    PlugPicturePages(*viewer);
    PlugDownloadAndAccessoryPages(*viewer);
    viewer->SetDocumentHooks(MakeViewerDocumentHooks(app));

    TViewerChartWidget* chart = PlugViewerChart(*viewer, app);

    // The data sheet draws the chart as it stands when printing, with the accessories' comment;
    // the pictures it prints are fetched first when missing, as the viewer's pages would.
    TDatasheetSources sheetSources;
    sheetSources.Chart = [chart](QPainter& p, const QRectF& r) { chart->SheetDrawer()(p, r); };
    sheetSources.OfferComment = [accessories = parts.Accessories]() { return accessories->CommentText(); };
    sheetSources.FetchPictures = [viewer, &app] {
        if (viewer->SelVar() && viewer->SelFan())
            FetchSheetPictures(app, *viewer->SelVar(), *viewer->SelFan());
    };
    viewer->OnPrintDatasheet = [viewer, &app, dialogParent, sheetSources] {
        PrintDatasheet(*viewer, app, dialogParent, sheetSources);
    };
    DatasheetReportOf(*viewer);

    TViewerTenderPage* tender = InstallViewerTenderPage(*viewer, app, tenderTexts, textModules);
    // Tags 1/2 and 11/12 of the download panels: the tender text as ".doc" or ".txt".
    viewer->SaveTenderText = [tender](int tag) {
        tender->SaveClick(tag == 2 ? TViewerTenderPage::skTxt : TViewerTenderPage::skDoc);
    };
    viewer->SaveAccessoryTenderText = [tender](TAccessory& acc, int tag) {
        tender->SaveAccessoryClick(acc, tag == 12 ? TViewerTenderPage::skTxt : TViewerTenderPage::skDoc);
    };
    return viewer;
}
