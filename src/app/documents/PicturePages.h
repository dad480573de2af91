#pragma once
// The viewer's picture pages filled from the drawings of the selected variant: the dimensioned
// drawing, the wiring diagram and the mounting scheme, each fitted into its page. Pictures come
// from the download folders and, when missing or stale, from the download server named in the
// shared application data.

#include "ViewerSeams.h"

class TFormViewer;
struct TAppData;

/// Creates the picture controls of the drawing, wiring-diagram and mounting-scheme pages into the
/// viewer's parts (those already there stay); the hooks create a missing one on first use.
void PlugPicturePages(TFormViewer& viewer);

/// Hooks for TFormViewer::SetDocumentHooks. The hooks keep what they need of app (folders and the
/// server address) as it is at this call.
TViewerDocumentHooks MakeViewerDocumentHooks(const TAppData& app);
