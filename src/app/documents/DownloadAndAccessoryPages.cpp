// The viewer's documentation buttons (their places and the page after one), the download panels
// and the accessories page, plugged into the viewer's document hooks with their click handling.
#include "DownloadAndAccessoryPages.h"

#include "AppData.h"
#include "DownloadPanels.h"
#include "FormViewer.h"
#include "ViewerAccessories.h"
#include "ViewerPictureControls.h"
#include "base/WKLanguage.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Accessories.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace {

// Horizontal distance between the left edges of neighbouring visible documentation buttons; with
// all four shown the lefts are 0, 145, 290 and 435.
constexpr int kButtonStep = 145;
// Index of the viewer page (CurrentPage) on which ShowDocuments also corrects the shown tender
// sub-page.
constexpr int kDocumentationPage = 3;

// State shared by the hooks and click handlers of one AddDocumentPageHooks call; each captures the
// shared_ptr, so it lives as long as any of them.
struct TPlacesAndServices {
    TDocumentPlaces places;
    std::shared_ptr<TDocumentServices> services;
    QString iconFolder;
    QString printPicFolder;
    /// A click is being served: the progress window of its download processes events, and a
    /// second click meanwhile is ignored rather than started inside the first.
    bool busy = false;
};

// Every click on a panel or accessory button ends here, so the busy flag covers the download
// panels and the accessories page together.
void RunClick(TPlacesAndServices& ctx, const TDownloadPanel& panel, int tag, const QString& type, int button)
{
    if (ctx.busy)
        return;
    ctx.busy = true;
    const TDownloadPanelData data = panel.Data(); // the panel may be replaced meanwhile
    try {
        RunPanelClick(ctx.places, *ctx.services, data, tag, type, button);
    } catch (...) {
        // The flag is reset before rethrowing, so a click that throws does not block every later
        // click.
        ctx.busy = false;
        throw;
    }
    ctx.busy = false;
}

// The program's services, with the tender texts of the viewer.
void EnsureServices(TPlacesAndServices& ctx, TFormViewer& viewer)
{
    // Services passed to AddDocumentPageHooks are used as they are, without the two tender-text
    // handlers set below; only an empty one gets the desktop's.
    if (ctx.services)
        return;
    ctx.services = std::make_shared<TDocumentServices>(DesktopDocumentServices(&viewer));
    // Both handlers capture the viewer by reference, so they may only run while that viewer
    // exists.
    ctx.services->TenderText = [&viewer](int tag) {
        if (viewer.SaveTenderText)
            viewer.SaveTenderText(tag);
    };
    ctx.services->AccessoryTenderText = [&viewer](int tag) {
        const TAccessoryPage* page = AccessoryPageOf(viewer);
        // The selected article is the one at the list's current top-level item; with no accessory
        // page, no article there or an empty tender-text key, nothing is saved.
        TAccessory* selected = page ? page->ArticleAt(page->List()->indexOfTopLevelItem(page->List()->currentItem())) : nullptr;
        if (selected && !selected->AText.isEmpty() && viewer.SaveAccessoryTenderText)
            viewer.SaveAccessoryTenderText(*selected, tag);
    };
}

// The download page's panel box in the viewer's parts, created there when the viewer has none.
TDownloadPanelBox* panelBox(TFormViewer& viewer)
{
    // A reference to the viewer's own slot, so the box created below is stored there and later
    // calls and DocumentationPanelBox find it.
    TDownloadPanelBox*& box = viewer.Parts().Downloads;
    if (box)
        return box;
    QWidget* page = viewer.DownloadPage();
    // 8 is the left margin every panel keeps inside the box.
    box = new TDownloadPanelBox(8, page);
    if (page->layout())
        page->layout()->addWidget(box);
    return box;
}

// The accessories page in the viewer's parts, created there when the viewer has none.
TAccessoryPage* accessoryPage(TFormViewer& viewer)
{
    TAccessoryPage*& p = viewer.Parts().Accessories;
    if (p)
        return p;
    QWidget* page = viewer.AccessoryPage();
    p = new TAccessoryPage(page);
    if (page->layout()) {
        // Zero margins let the accessories page fill its tab.
        page->layout()->setContentsMargins(0, 0, 0, 0);
        page->layout()->addWidget(p);
    }
    return p;
}

bool wiringShown(const TFormViewer& viewer)
{
    const QLabel* label = viewer.Parts().WiringDiagram;
    // The wiring diagram counts as shown only when its label exists and holds a picture.
    return label && !label->pixmap().isNull();
}

} // namespace

TDocumentationButtons DocumentationButtons(const TKesvan& kesvan, const TVariante* variant, bool wiring,
                                           bool tenderWasShown)
{
    TDocumentationButtons b;
    // With a variant the button follows its tender-text key; without one it keeps its current
    // visibility.
    b.tender = variant ? !variant->AText.isEmpty() : tenderWasShown;
    b.mounting = !kesvan.Aufbauschema().isEmpty();
    b.wiring = wiring;
    // One additional file alone, or only operating instructions, or only a mounting-scheme PDF is
    // enough for the downloads button.
    b.downloads = kesvan.AddFileList.Count() > 0 || !kesvan.Betriebsanleitung().isEmpty()
        || !kesvan.AufbauschemaPDF().isEmpty();
    return b;
}

std::array<int, 4> DocumentationButtonLefts(const TDocumentationButtons& shown)
{
    // The order on screen: tender text, mounting scheme, wiring diagram, downloads.
    const std::array<bool, 4> visible = { shown.tender, shown.mounting, shown.wiring, shown.downloads };
    std::array<int, 4> lefts{};
    int left = 0;
    // Hidden buttons take no place: with the tender text hidden and the rest shown the result is
    // {-1, 0, 145, 290}.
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
    // A current page outside 0..3 is treated like a hidden one. Example: only mounting and
    // downloads shown, current 0, gives 1; nothing shown gives 0.
    if (current >= 0 && current < 4 && visible[std::size_t(current)])
        return current;
    for (int i = 0; i < 4; ++i)
        if (visible[std::size_t(i)])
            return i;
    return 0;
}

TDownloadPanelBox* DocumentationPanelBox(const TFormViewer& viewer)
{
    return viewer.Parts().Downloads;
}

TAccessoryPage* AccessoryPageOf(const TFormViewer& viewer)
{
    return viewer.Parts().Accessories;
}

void PlugDownloadAndAccessoryPages(TFormViewer& viewer)
{
    panelBox(viewer);
    accessoryPage(viewer);
}

void AddDocumentPageHooks(TViewerDocumentHooks& hooks, const TAppData& app, std::shared_ptr<TDocumentServices> services)
{
    auto ctx = std::make_shared<TPlacesAndServices>();
    // These values are copied now; later changes to app are not seen by the hooks.
    ctx->places.DataFolder = app.DataFolder;
    ctx->places.BaseUrl = app.DownloadURL;
    ctx->places.LanguageID = app.LanguageID;
    ctx->services = services;
    ctx->iconFolder = app.ResFolder;
    ctx->printPicFolder = app.PrintPicFolder;
    const auto translate = [](const QString& t) { return TranslateText(t); };

    hooks.ShowDocuments = [ctx, translate](TFormViewer& viewer, const TVariante* variant) {
        EnsureServices(*ctx, viewer);
        const TDocumentationButtons shown = DocumentationButtons(
            viewer.Kesvan(), variant, wiringShown(viewer), !viewer.TenderButton(0)->isHidden());
        const std::array<bool, 4> visible = { shown.tender, shown.mounting, shown.wiring, shown.downloads };
        for (int i = 0; i < 4; ++i)
            viewer.TenderButton(i)->setVisible(visible[std::size_t(i)]);
        // Only while the documentation page is in front; elsewhere the sub-page stays until the
        // next call made while it is.
        if (viewer.CurrentPage() == kDocumentationPage) {
            const int page = DocumentationPageAfter(shown, viewer.CurrentTenderPage());
            // Also shown again when the page is unchanged but its button is hidden, the case where
            // no button is visible and page 0 is chosen.
            if (page != viewer.CurrentTenderPage() || viewer.TenderButton(page)->isHidden())
                viewer.ShowTenderPage(page);
        }
        TDownloadPanelBox* box = panelBox(viewer);
        // The handler is installed once; later calls leave an existing one in place.
        if (!box->OnClick)
            box->OnClick = [ctx](const TDownloadPanel& panel, int tag, const QString& type, int button) {
                RunClick(*ctx, panel, tag, type, button);
            };
        // Without a selected fan the box is emptied.
        box->SetPanels(viewer.SelFan() ? DocumentationPanels(viewer.Kesvan(), variant, translate)
                                       : std::vector<TDownloadPanelData>(),
                       ctx->iconFolder);
    };

    hooks.ShowAccessories = [ctx](TFormViewer& viewer, TVariante* variant) {
        EnsureServices(*ctx, viewer);
        TAccessoryPage* page = accessoryPage(viewer);
        // The page's handlers and settings are set on first use only; every call refills the list.
        if (!page->OnPanelClick) {
            page->IconFolder = ctx->iconFolder;
            page->OnPanelClick = [ctx](const TDownloadPanel& panel, int tag, const QString& type, int button) {
                RunClick(*ctx, panel, tag, type, button);
            };
            page->RebuildTenderText = [&viewer] {
                viewer.RebuildTenderText();
            };
            page->ShortDescriptionText = [&viewer](const QString& key) {
                return viewer.ShortDescriptionText ? viewer.ShortDescriptionText(key) : QString();
            };
            page->TextModules = [&viewer](const QString& key, int lang) {
                return viewer.TextModules ? viewer.TextModules(key, lang) : QString();
            };
            page->Language = ctx->places.LanguageID;
            // Empty when no fan is selected, the fan has no parent or the parent names no picture;
            // otherwise the print picture folder plus that name.
            page->FanCategoryPicture = [ctx, &viewer]() -> QString {
                const TFanListItem* fan = viewer.SelFan();
                if (!fan || !fan->FParent || fan->FParent->FPicFile.isEmpty())
                    return QString();
                return ctx->printPicFolder + fan->FParent->FPicFile;
            };
        }
        page->FillAccessoryList(variant);
    };
}
