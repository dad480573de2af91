#pragma once
// Answers of a faulty or hostile server for the loopback HTTP server: the body with a length,
// chunked, without a length, cut off, stalled; error statuses with a body; redirects.

#include "LoopbackHttpServer.h"

#include <string>

enum class ServeMode {
    Length, ///< 200 with Content-Length
    Chunked, ///< 200, chunked in pieces of 1000 bytes
    CloseNoLength, ///< 200 without length, the end marked by closing
    CutOff, ///< 200 with the full Content-Length, closed after half the body
    Stall, ///< 200 with the full Content-Length, half the body, then 2 s of silence
    NotFound, ///< 404 with the body
    ServerError, ///< 500 with the body
};

LoopbackHttpServer::Handler serveBody(std::string body, ServeMode mode = ServeMode::Length);
/// A redirect (status 301..308) to location.
LoopbackHttpServer::Handler redirectTo(std::string location, int status = 302);
