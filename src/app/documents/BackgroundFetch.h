#pragma once
// Fetching files from the download server without holding the window: the requests run one after
// the other on a worker thread of the fetches' own thread pool (never Qt's global pool, whose
// workers the window's painting waits for), and the results come back on the window's thread
// through its event loop. The window stays usable meanwhile; a picture page shows
// that its picture is being loaded and puts it in when it arrives.

#include "FileFetch.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

/// Runs FetchIfMissing(download, r) for every request r on a worker thread, then calls done with
/// the results (in request order) on the thread of context, through its event loop. When context
/// is destroyed before, done is not called. download must be safe to call on any thread (the
/// program's DownloadFile without a progress window is); the requests' checks likewise. The
/// downloads count as begun at this call: AbortDownloads (base/WKDownload.h) after it ends them,
/// also those the worker starts later (they end as cancelled, kFetchCancelled).
void FetchInBackground(std::vector<TFetchRequest> requests, TFileDownloader download, QObject* context,
                       std::function<void(const std::vector<TFetchResult>&)> done);

/// Waits until no fetch is under way or waiting, at most Timeout; true when none is left. The
/// program's end waits so, without a limit, before the application object goes.
bool WaitForBackgroundFetches(std::chrono::milliseconds Timeout);
