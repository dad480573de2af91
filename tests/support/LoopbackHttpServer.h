#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests. It runs on its own thread and serves
// one connection at a time; each path is answered by a handler that writes the raw response, so a
// test can send exactly what a faulty server would (a short body, a broken chunked stream, ...).

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackHttpServer {
public:
    /// Writes bytes to the client; false once the client is gone.
    using Send = std::function<bool(const void* data, size_t size)>;
    using Handler = std::function<void(const Send& send)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// Registers the handler of a path ("/file.bin", or a full address when asked as a proxy).
    void on(const std::string& path, Handler handler);
    /// Starts listening on a free port; false when that fails.
    bool start();
    int port() const { return port_; }
    /// Request line and headers of the last request received.
    std::string lastRequest() const;
    std::string url(const std::string& path) const;

    /// Helpers for handlers: a complete answer with Content-Length, and a status line with headers.
    static bool sendResponse(const Send& send, int status, const std::string& body,
                             const std::string& extraHeaders = std::string());
    static bool sendHead(const Send& send, int status, const std::string& headers);

private:
    void serve();
    void handle(int client);

    std::map<std::string, Handler> handlers_;
    mutable std::mutex requestMutex_;
    std::string lastRequest_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

/// A port on 127.0.0.1 where nothing listens (bound once, then released).
int closedLoopbackPort();
