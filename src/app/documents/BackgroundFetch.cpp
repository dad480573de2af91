// FetchInBackground: the fetches on a worker of the global thread pool, the results handed back
// through a queued call on the application object.
#include "BackgroundFetch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <utility>

void FetchInBackground(std::vector<TFetchRequest> requests, TFileDownloader download, QObject* context,
                       std::function<void(const std::vector<TFetchResult>&)> done)
{
    // The guard is made here, on the window's thread, and read only there again.
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [requests = std::move(requests), download = std::move(download), guard, done = std::move(done)]() mutable {
            std::vector<TFetchResult> results;
            results.reserve(requests.size());
            for (const TFetchRequest& r : requests)
                results.push_back(FetchIfMissing(download, r));
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            // The application waits for this pool when it ends, so it is still there to post to.
            QMetaObject::invokeMethod(
                app,
                [guard = std::move(guard), done = std::move(done), results = std::move(results)] {
                    if (guard)
                        done(results);
                },
                Qt::QueuedConnection);
        });
}
