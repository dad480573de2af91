// LoopbackHttpServer: binding a free port on 127.0.0.1, the serving thread that reads each request
// and hands it to the handler of its path, and a port on which nothing listens.
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 lets bind pick a free port; port and address are put in network byte order.
sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A failed getsockname gives 0, which start reports as failure.
int boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer()
{
    // stopping_ is set first so that serve's loop ends at its next 100 ms poll; shutdown wakes it,
    // and the thread is joined before the descriptor is closed so it never polls a closed one.
    stopping_ = true;
    if (listenFd_ >= 0)
        ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void LoopbackHttpServer::on(const std::string& path, Handler handler)
{
    // The lock guards handlers_ against handle reading it on the serving thread; a second handler
    // for the same path replaces the first.
    const std::lock_guard<std::mutex> lock(requestMutex_);
    handlers_[path] = std::move(handler);
}

bool LoopbackHttpServer::start()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return false;
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopback(0);
    // On failure no thread is started, and the open descriptor is closed by the destructor; the
    // backlog of 16 queues connections while one is being served.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0)
        return false;
    port_ = boundPort(listenFd_);
    // start is for one call only: assigning to a joinable std::thread calls std::terminate.
    thread_ = std::thread([this] { serve(); });
    return port_ > 0;
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackHttpServer::lastRequest() const
{
    const std::lock_guard<std::mutex> lock(requestMutex_);
    return lastRequest_;
}

void LoopbackHttpServer::serve()
{
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The timeout bounds how long a stop waits. Connections are served one after another, each
        // closed once handle returns.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handle(client);
        ::close(client);
    }
}

void LoopbackHttpServer::handle(int client)
{
    std::string request;
    char buf[4096];
    // Reads until the blank line ending the headers or at least 64 KiB; a request body is never
    // read, and a client that leaves early gets no answer and leaves lastRequest_ as it was.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        request.append(buf, size_t(n));
    }
    {
        const std::lock_guard<std::mutex> lock(requestMutex_);
        // Without a blank line (the 64 KiB cap), find gives npos and the whole text is kept.
        lastRequest_ = request.substr(0, request.find("\r\n\r\n"));
    }
    // "GET /path HTTP/1.1", or "GET http://host/path HTTP/1.1" when asked as a proxy
    const size_t sp1 = request.find(' ');
    const size_t sp2 = request.find(' ', sp1 + 1);
    // The path is the second word: "GET /a.bin HTTP/1.1" gives "/a.bin".
    const std::string path = sp1 == std::string::npos ? std::string() : request.substr(sp1 + 1, sp2 - sp1 - 1);
    const Send send = [client](const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            // MSG_NOSIGNAL makes a departed client a failed send, returning false, instead of a
            // SIGPIPE ending the test process.
            const ssize_t n = ::send(client, p, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    };
    // The handler is copied under the lock and run outside it, so on and lastRequest don't wait on
    // a stalling handler.
    Handler handler;
    {
        const std::lock_guard<std::mutex> lock(requestMutex_);
        const auto it = handlers_.find(path);
        if (it != handlers_.end())
            handler = it->second;
    }
    if (handler)
        handler(send);
    else
        sendResponse(send, 404, "no such path");
}

bool LoopbackHttpServer::sendHead(const Send& send, int status, const std::string& headers)
{
    // Each header in headers must end with CRLF; the last CRLF ends the head.
    const std::string head = "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Error") +
                             "\r\nConnection: close\r\n" + headers + "\r\n";
    return send(head.data(), head.size());
}

bool LoopbackHttpServer::sendResponse(const Send& send, int status, const std::string& body,
                                      const std::string& extraHeaders)
{
    return sendHead(send, status, "Content-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders) &&
           send(body.data(), body.size());
}

int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel picks a free port; closing the socket releases it, so while no one takes it,
    // connecting there is refused.
    sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int port = boundPort(fd);
    ::close(fd);
    return port;
}
