// TWebUpdate: the update client set up with the program's folders, version, accepted keys and the
// libcurl fetcher, and the start-up's update seam passed on to it.
#include "UpdateFromServer.h"

#include "ProgramRestart.h"
#include "base/WKAppInfo.h"
#include "base/update/UpdateClient.h"
#include "base/update/UpdateVerify.h"

#include <QCoreApplication>

using namespace fs::update;

TWebUpdate::TWebUpdate(const QString& appFolder, const QString& dataFolder, std::shared_ptr<IHttpFetcher> fetcher,
    std::function<void()> restart)
{
    UpdateClientConfig config;
    config.appFolder = appFolder;
    config.dataFolder = dataFolder;
    config.exePath = OwnExecutablePath();
    config.programVersion = TWKAppInfo().GetAppVersion();
    QString why;
    // Any note from reading the keys is stored trimmed in the configuration, and it is also logged
    // as a warning when it is non-empty.
    config.publicKeys = acceptedPublicKeys(appFolder, &why);
    config.keysNote = why.trimmed();
    if (!why.isEmpty())
        qWarning("%s", qPrintable(why));
    // A null fetcher is replaced by the libcurl one here, so the pump below is always installed on
    // a real fetcher.
    if (!fetcher)
        fetcher = std::make_shared<CurlFetcher>();
    // The splash repaints while files arrive, and its cancel ends the transfer.
    fetcher->pump = [this] {
        QCoreApplication::processEvents();
        // Returning false stops the transfer. That happens only when a Cancelled callback is set
        // and answers true; without one the transfer continues.
        return !(Cancelled && Cancelled());
    };
    if (!restart)
        restart = [] { RequestProgramRestart(true); };
    client_ = std::make_unique<UpdateClient>(config, std::move(fetcher), std::move(restart));
    // The forwarder reads OnFileDownloaded at each call, so the callback may be set after
    // construction; while it is unset, file names are dropped.
    client_->setOnFileDownloaded([this](const QString& name) {
        if (OnFileDownloaded)
            OnFileDownloaded(name);
    });
}

TWebUpdate::~TWebUpdate() = default;

void TWebUpdate::Prepare(const QString& tempFolder, const QString& url)
{
    // An empty folder switches to the system's temporary directory; the folder is passed to the
    // client either way.
    client_->setUseSystemTempDir(tempFolder.isEmpty());
    client_->setTempDirectory(tempFolder);
    client_->setUrl(url);
}

TUpdateCheck TWebUpdate::CheckVersion()
{
    switch (client_->check()) {
    case UpdateCheck::Newer:
        return TUpdateCheck::Newer;
    case UpdateCheck::Current:
        return TUpdateCheck::Current;
    case UpdateCheck::Failed:
        break;
    }
    // A failed check is split by the client's refusal flag: Refused when the answer did not pass
    // its checks, Failed otherwise.
    return client_->lastCheckRefused() ? TUpdateCheck::Refused : TUpdateCheck::Failed;
}

bool TWebUpdate::ForceUpdate()
{
    return client_->forceUpdate();
}

int TWebUpdate::GetFileCount()
{
    return client_->fileCount();
}

bool TWebUpdate::DoUpdate()
{
    return client_->doUpdate();
}

bool TWebUpdate::AppNeedsRestart()
{
    return client_->appNeedsRestart();
}

void TWebUpdate::CheckForSelfReplacement(const QString& exePath)
{
    client_->checkForSelfReplacement(exePath);
}

QString TWebUpdate::LastError() const
{
    return client_->lastError();
}

bool TWebUpdate::CheckCutShort() const
{
    return client_->lastCheckCutShort();
}
