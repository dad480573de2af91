// The loopback server's handlers of a faulty server: a body sent whole, chunked, without a length,
// cut off or stalled, error statuses with a body, and redirects.
#include "HttpFaults.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

LoopbackHttpServer::Handler serveBody(std::string body, ServeMode mode)
{
    return [body = std::move(body), mode](const LoopbackHttpServer::Send& send) {
        const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
        // The lambda keeps its own body and mode, so the handler can answer every request on its
        // path after serveBody returns; half rounds down, so a 5-byte body sends 2 bytes under
        // CutOff and Stall.
        const size_t half = body.size() / 2;
        switch (mode) {
        case ServeMode::Length:
            LoopbackHttpServer::sendResponse(send, 200, body);
            break;
        case ServeMode::Chunked: {
            if (!LoopbackHttpServer::sendHead(send, 200, "Transfer-Encoding: chunked\r\n"))
                return;
            // Each chunk is its size in hex, CRLF, up to 1000 bytes and CRLF; a 2500-byte body
            // goes as 3e8, 3e8 and 1f4. A failed send returns at once, so no terminating chunk
            // follows.
            for (size_t at = 0; at < body.size(); at += 1000) {
                const std::string piece = body.substr(at, 1000);
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                if (!send(size, std::strlen(size)) || !send(piece.data(), piece.size()) || !send("\r\n", 2))
                    return;
            }
            // The zero-size chunk with an empty trailer ends the chunked stream.
            send("0\r\n\r\n", 5);
            break;
        }
        case ServeMode::CloseNoLength:
            // With no Content-Length, the client finds the end only when serve closes the socket
            // after this handler returns; the && skips the body when the head could not be sent.
            LoopbackHttpServer::sendHead(send, 200, "") && send(body.data(), body.size());
            break;
        case ServeMode::CutOff:
            LoopbackHttpServer::sendHead(send, 200, length) && send(body.data(), half);
            break;
        case ServeMode::Stall:
            // The silence holds the connection open with no bytes; since the server answers one
            // connection at a time, other requests wait too.
            if (LoopbackHttpServer::sendHead(send, 200, length) && send(body.data(), half))
                std::this_thread::sleep_for(std::chrono::seconds(2));
            break;
        case ServeMode::NotFound:
            LoopbackHttpServer::sendResponse(send, 404, body);
            break;
        case ServeMode::ServerError:
            LoopbackHttpServer::sendResponse(send, 500, body);
            break;
        }
    };
}

LoopbackHttpServer::Handler redirectTo(std::string location, int status)
{
    return [location = std::move(location), status](const LoopbackHttpServer::Send& send) {
        // sendHead labels any status of 300 or more " Error", so a redirect's status line reads
        // "302 Error".
        LoopbackHttpServer::sendResponse(send, status, "moved", "Location: " + location + "\r\n");
    };
}
