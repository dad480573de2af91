#pragma once
// A loopback HTTP server for a test suite whose answers count, path by path, the requests they
// served: the download tests check that a cached file is not fetched again.

#include "support/LoopbackHttpServer.h"

#include <atomic>
#include <map>
#include <string>

namespace apptest {

class CountingServer {
public:
    /// Answers the requests for path with answer, counting each.
    void counted(const std::string& path, LoopbackHttpServer::Handler answer)
    {
        server_.on(path, [this, path, answer](const LoopbackHttpServer::Send& send) {
            ++hits_[path];
            answer(send);
        });
    }
    bool start() { return server_.start(); }
    std::string url(const std::string& path) const { return server_.url(path); }

    /// The requests served for path since the last clearHits().
    int hits(const char* path) { return hits_.count(path) ? hits_[path].load() : 0; }
    void clearHits() { hits_.clear(); }

private:
    std::map<std::string, std::atomic<int>> hits_;
    LoopbackHttpServer server_; // after hits_: its threads stop before the counts go
};

} // namespace apptest
