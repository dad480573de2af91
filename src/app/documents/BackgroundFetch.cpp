// FetchInBackground: the fetches on a worker of the fetches' own thread pool, the results handed
// back through a queued call on the application object.
#include "BackgroundFetch.h"

#include "base/WKDownload.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

/// The picture pages that fetch at once for one variant (drawing, wiring diagram, mounting scheme).
constexpr int kPicturePages = 3;

/// The pool the fetches run on, made at the first fetch. Not Qt's global pool: the raster painter
/// and the image scaling hand parts of their work to that one and wait for them, so a fetch
/// waiting there on a silent server (up to its deadline) would hold every repaint of the window.
/// A fetch waits on the network rather than on a processor, so the pool has at least a thread for
/// each picture page also on a machine with one processor.
QThreadPool& fetchPool()
{
    static QThreadPool* pool = nullptr;
    if (!pool) {
        pool = new QThreadPool;
        pool->setMaxThreadCount(std::max(QThread::idealThreadCount(), kPicturePages));
        // Before the application object goes, the fetches not yet begun are dropped (their pictures
        // would go to no page), those under way are aborted (the window aborts them as it closes;
        // this also ends any asked for since) and the pool waits for them to end (the pool's end
        // waits for its threads), so that each of them still has the application to post its
        // results to.
        qAddPostRoutine([] {
            pool->clear();
            AbortDownloads();
            delete std::exchange(pool, nullptr);
        });
    }
    return *pool;
}

} // namespace

void FetchInBackground(std::vector<TFetchRequest> requests, TFileDownloader download, QObject* context,
                       std::function<void(const std::vector<TFetchResult>&)> done)
{
    // The guard is made here, on the window's thread, and read only there again.
    QPointer<QObject> guard(context);
    // The downloads count as begun now: the window's close ends them also when the worker
    // starts them after it.
    const std::uint64_t asked = DownloadAborts();
    fetchPool().start(
        [requests = std::move(requests), download = std::move(download), guard, done = std::move(done), asked]() mutable {
            const TDownloadsBegunAt begun(asked);
            std::vector<TFetchResult> results;
            results.reserve(requests.size());
            for (const TFetchRequest& r : requests)
                results.push_back(FetchIfMissing(download, r));
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            QMetaObject::invokeMethod(
                app,
                [guard = std::move(guard), done = std::move(done), results = std::move(results)] {
                    if (guard)
                        done(results);
                },
                Qt::QueuedConnection);
        });
}

bool WaitForBackgroundFetches(std::chrono::milliseconds Timeout)
{
    return fetchPool().waitForDone(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(Timeout.count(), 0, INT_MAX)));
}
