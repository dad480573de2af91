#pragma once
// The program's update component (UpdateComponent.h) over the update server: the verified update
// layer (base/update) with the libcurl fetcher and the accepted keys of the program.

#include "UpdateComponent.h"

#include <functional>
#include <memory>

namespace fs::update {
class UpdateClient;
class IHttpFetcher;
} // namespace fs::update

class TWebUpdate : public TStartUpUpdate {
public:
    /// appFolder and dataFolder with trailing "/". fetcher: null for the libcurl one; restart:
    /// null for RequestProgramRestart(true).
    TWebUpdate(const QString& appFolder, const QString& dataFolder,
        std::shared_ptr<fs::update::IHttpFetcher> fetcher = {}, std::function<void()> restart = {});
    ~TWebUpdate() override;

    void Prepare(const QString& tempFolder, const QString& url) override;
    TUpdateCheck CheckVersion() override;
    bool ForceUpdate() override;
    int GetFileCount() override;
    bool DoUpdate() override;
    bool AppNeedsRestart() override;
    void CheckForSelfReplacement(const QString& exePath) override;
    QString LastError() const override;
    bool CheckCutShort() const override;

    fs::update::UpdateClient& Client() { return *client_; }

private:
    std::unique_ptr<fs::update::UpdateClient> client_;
};
