#pragma once
// The viewer's picture pages filled from the drawings of the selected variant: the dimensioned
// drawing, the wiring diagram and the mounting scheme, each fitted into its page. Pictures come
// from the download folders and, when missing or stale, from the download server named in the
// shared application data.

#include "ViewerSeams.h"

struct TAppData;

/// Hooks for TFormViewer::SetDocumentHooks. The hooks keep what they need of app (folders and the
/// server address) as it is at this call.
TViewerDocumentHooks MakeViewerDocumentHooks(const TAppData& app);
