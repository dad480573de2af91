#pragma once
// The fan viewer's assembly: the viewer form with every part plugged in (TFormViewer::Parts) and
// the parts wired to each other, in one place.

#include "base/WKDBConn.h"

class QWidget;
class TFormViewer;
struct TAppData;
struct TViewerCatalogue;

/// Creates the fan viewer as a child of host on app (read at every use) and the catalogue, and
/// plugs in its parts: the picture pages, the download panels and the accessories page with their
/// hooks, the chart, the data sheet (printed over dialogParent, with the chart as it stands and the
/// accessories' comment; the selected variant's missing pictures are fetched before the sheet reads
/// them) and the tender page on the tender-text and text-module databases (null: none), whose save
/// commands the download panels call. The caller adds the viewer to host's layout.
TFormViewer* AssembleFanViewer(TAppData& app, const TViewerCatalogue& catalogue, TADOConnection* tenderTexts,
                               TADOConnection* textModules, QWidget* host, QWidget* dialogParent);
