/*
 * Decides which of the viewer's four documentation buttons show and where they stand, keeps the
 * documentation sub-page on a visible one, and installs the ShowDocuments and ShowAccessories
 * hooks. Both hooks and every click handler share one context of download places, folders and
 * document services. When no services were passed, the first hook to run creates them from the
 * viewer. The download panel box and the accessory page are created as direct children of their
 * pages on first use and are found again on later calls. Their callbacks are set only once.
 */
#include "app/ViewerDocumentPages.h"

#include "app/AuxiliaryKFX.h"
#include "app/DownloadPanels.h"
#include "app/FormViewer.h"
#include "app/ViewerAccessories.h"
#include "base/WKLanguage.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace {

// kButtonStep is the horizontal distance between neighbouring visible buttons. kDocumentationPage
// is the viewer page on which the sub-page is kept valid.
constexpr int kButtonStep = 145;
constexpr int kDocumentationPage = 3;

// Held through a shared pointer, so services created later by one hook are seen by every hook and
// every handler.
struct TPlacesAndServices {
    TDocumentPlaces places;
    std::shared_ptr<TDocumentServices> services;
    QString iconFolder;
    QString printPicFolder;
};

TDownloadPanelBox* panelBox(TFormViewer& viewer)
{
    QWidget* page = viewer.DownloadPage();
    if (auto* box = page->findChild<TDownloadPanelBox*>(QString(), Qt::FindDirectChildrenOnly))
        return box;
    // The new box is only added to the page's layout when the page has one.
    auto* box = new TDownloadPanelBox(8, page);
    if (page->layout())
        page->layout()->addWidget(box);
    return box;
}

TAccessoryPage* accessoryPage(TFormViewer& viewer)
{
    QWidget* page = viewer.AccessoryPage();
    if (auto* p = page->findChild<TAccessoryPage*>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    auto* p = new TAccessoryPage(page);
    if (page->layout()) {
        page->layout()->setContentsMargins(0, 0, 0, 0);
        page->layout()->addWidget(p);
    }
    return p;
}

bool wiringShown(const TFormViewer& viewer)
{
    // False until the wiring page has a label named Image_SB holding a pixmap.
    const auto* label = viewer.WiringPage()->findChild<QLabel*>(QStringLiteral("Image_SB"));
    return label && !label->pixmap().isNull();
}

} // namespace

TDocumentationButtons DocumentationButtons(const TKesvan& kesvan, const TVariante* variant, bool wiring,
                                           bool tenderWasShown)
{
    TDocumentationButtons b;
    // With a variant, the tender button depends on the variant's text. Without one, the button
    // keeps the state it had.
    b.tender = variant ? !variant->AText.isEmpty() : tenderWasShown;
    b.mounting = !kesvan.Aufbauschema().isEmpty();
    b.wiring = wiring;
    // Downloads are offered when there are additional files, an operating manual or a
    // mounting-scheme PDF.
    b.downloads = kesvan.AddFileList.Count() > 0 || !kesvan.Betriebsanleitung().isEmpty()
        || !kesvan.AufbauschemaPDF().isEmpty();
    return b;
}

std::array<int, 4> DocumentationButtonLefts(const TDocumentationButtons& shown)
{
    // The order on screen: tender text, mounting scheme, wiring diagram, downloads.
    const std::array<bool, 4> visible = { shown.tender, shown.mounting, shown.wiring, shown.downloads };
    // A hidden button gets -1 and the visible ones are packed from 0. For example, with tender
    // hidden, the result is {-1, 0, 145, 290}.
    std::array<int, 4> lefts{};
    int left = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        lefts[i] = visible[i] ? left : -1;
        if (visible[i])
            left += kButtonStep;
    }
    return lefts;
}

int DocumentationPageAfter(const TDocumentationButtons& shown, int current)
{
    const std::array<bool, 4> visible = { shown.tender, shown.mounting, shown.wiring, shown.downloads };
    // The current sub-page is kept when its button is visible, otherwise the first visible one is
    // taken. For example, with current 0 hidden and mounting shown, the result is 1. With none
    // visible, the result is 0.
    if (current >= 0 && current < 4 && visible[std::size_t(current)])
        return current;
    for (int i = 0; i < 4; ++i)
        if (visible[std::size_t(i)])
            return i;
    return 0;
}

TDownloadPanelBox* DocumentationPanelBox(const TFormViewer& viewer)
{
    return viewer.DownloadPage()->findChild<TDownloadPanelBox*>(QString(), Qt::FindDirectChildrenOnly);
}

TAccessoryPage* AccessoryPageOf(const TFormViewer& viewer)
{
    return viewer.AccessoryPage()->findChild<TAccessoryPage*>(QString(), Qt::FindDirectChildrenOnly);
}

void AddDocumentPageHooks(TViewerDocumentHooks& hooks, const TAppData& app, std::shared_ptr<TDocumentServices> services)
{
    auto ctx = std::make_shared<TPlacesAndServices>();
    ctx->places.DataFolder = app.DataFolder;
    ctx->places.BaseUrl = app.DownloadURL;
    ctx->places.LanguageID = app.LanguageID;
    ctx->services = services;
    ctx->iconFolder = app.ResFolder;
    ctx->printPicFolder = app.PrintPicFolder;
    const auto translate = [](const QString& t) { return TranslateText(t); };

    hooks.ShowDocuments = [ctx, translate](TFormViewer& viewer, const TVariante* variant) {
        if (!ctx->services)
            ctx->services = std::make_shared<TDocumentServices>(DesktopDocumentServices(&viewer));
        const TDocumentationButtons shown = DocumentationButtons(
            viewer.Kesvan(), variant, wiringShown(viewer), !viewer.TenderButton(0)->isHidden());
        const std::array<bool, 4> visible = { shown.tender, shown.mounting, shown.wiring, shown.downloads };
        for (int i = 0; i < 4; ++i)
            viewer.TenderButton(i)->setVisible(visible[std::size_t(i)]);
        if (viewer.CurrentPage() == kDocumentationPage) {
            const int page = DocumentationPageAfter(shown, viewer.CurrentTenderPage());
            // Shows the page again even when it is unchanged but its button is hidden, which
            // happens when no button is visible and 0 comes back.
            if (page != viewer.CurrentTenderPage() || viewer.TenderButton(page)->isHidden())
                viewer.ShowTenderPage(page);
        }
        TDownloadPanelBox* box = panelBox(viewer);
        // The handler is set only on the first call. It reads ctx->services when clicked, so it
        // uses the services created later.
        if (!box->OnClick)
            box->OnClick = [ctx](const TDownloadPanel& panel, int tag, const QString& type, int button) {
                RunPanelClick(ctx->places, *ctx->services, panel.Data(), tag, type, button);
            };
        // Without a selected fan, the panel list is empty.
        box->SetPanels(viewer.SelFan() ? DocumentationPanels(viewer.Kesvan(), variant, translate)
                                       : std::vector<TDownloadPanelData>(),
                       ctx->iconFolder);
    };

    hooks.ShowAccessories = [ctx](TFormViewer& viewer, TVariante* variant) {
        if (!ctx->services)
            ctx->services = std::make_shared<TDocumentServices>(DesktopDocumentServices(&viewer));
        TAccessoryPage* page = accessoryPage(viewer);
        // An unset OnPanelClick marks a page that has not been set up yet, and all four callbacks
        // are then set together. The callbacks hold the viewer by reference, so they rely on the
        // page not outliving the viewer.
        if (!page->OnPanelClick) {
            page->IconFolder = ctx->iconFolder;
            page->OnPanelClick = [ctx](const TDownloadPanel& panel, int tag, const QString& type, int button) {
                RunPanelClick(ctx->places, *ctx->services, panel.Data(), tag, type, button);
            };
            page->RebuildTenderText = [&viewer] {
                if (viewer.RebuildTenderText)
                    viewer.RebuildTenderText();
            };
            page->ShortDescriptionText = [&viewer](const QString& key) {
                return viewer.ShortDescriptionText ? viewer.ShortDescriptionText(key) : QString();
            };
            page->FanCategoryPicture = [ctx, &viewer]() -> QString {
                const TFanListItem* fan = viewer.SelFan();
                // Empty when there is no selected fan, no parent, or no picture file. Otherwise
                // the parent's file is appended to the print-picture folder.
                if (!fan || !fan->FParent || fan->FParent->FPicFile.isEmpty())
                    return QString();
                return ctx->printPicFolder + fan->FParent->FPicFile;
            };
        }
        page->FillAccessoryList(variant);
    };
}
