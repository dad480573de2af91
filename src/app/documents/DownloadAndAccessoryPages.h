#pragma once
// The viewer's documentation buttons and download panels and its accessories page, plugged into
// the viewer's document hooks.

#include "ViewerDownloads.h"
#include "ViewerSeams.h"

#include <memory>

#include <array>

struct TAppData;
class TAccessoryPage;
class TDownloadPanelBox;

/// Which buttons of the documentation page show, in the order tender text, mounting scheme,
/// wiring diagram, downloads.
struct TDocumentationButtons {
    bool tender = false, mounting = false, wiring = false, downloads = false;
};

/// The tender-text button shows with a selected variant that has a tender-text key (without a
/// variant it keeps wasShown); the mounting-scheme button when the fan type names a scheme; the
/// wiring-diagram button when a diagram is shown; the downloads button when the fan type has
/// additional files, operating instructions or a mounting-scheme PDF.
TDocumentationButtons DocumentationButtons(const TKesvan& kesvan, const TVariante* variant, bool wiringShown,
                                           bool tenderWasShown);

/// The left edges of the visible buttons, from 0 in steps of 145 pixels; -1 for a hidden one.
std::array<int, 4> DocumentationButtonLefts(const TDocumentationButtons& shown);

/// The page to show when the current one's button is hidden: the first with a visible button,
/// page 0 when none; current when its button shows.
int DocumentationPageAfter(const TDocumentationButtons& shown, int current);

/// Adds the documentation panels and the accessories page to hooks, on the folders, server
/// address and language of app (kept as they are at this call) and the given services (empty:
/// the desktop's).
void AddDocumentPageHooks(TViewerDocumentHooks& hooks, const TAppData& app,
                          std::shared_ptr<TDocumentServices> services = nullptr);

/// Creates the documentation page's panel box and the accessories page into the viewer's parts
/// (those already there stay); the hooks create a missing one on first use.
void PlugDownloadAndAccessoryPages(TFormViewer& viewer);

/// The documentation page's panel box and the accessories page of a viewer (its parts); nullptr
/// until plugged in or until the hooks have run once.
TDownloadPanelBox* DocumentationPanelBox(const TFormViewer& viewer);
TAccessoryPage* AccessoryPageOf(const TFormViewer& viewer);
