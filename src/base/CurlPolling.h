#pragma once
// One libcurl transfer that comes up for air while it waits on the network. curl_easy_perform
// wakes about once a second while a server stays silent, so a window that processes its events
// between wake-ups (a progress window, the splash) would answer its cancel button that late.

#include <curl/curl.h>

#include <functional>

/// How often PerformPolling wakes while the transfer waits, in milliseconds.
inline constexpr int kCurlPollIntervalMs = 50;

/// Runs the transfer set up on curl to its end, as curl_easy_perform does, and calls keepGoing
/// after each wait of at most kCurlPollIntervalMs; when it returns false, the transfer ends there
/// with CURLE_ABORTED_BY_CALLBACK. The result is curl's for the transfer; CURLE_FAILED_INIT when
/// the polling could not be set up.
CURLcode PerformPolling(CURL* curl, const std::function<bool()>& keepGoing);
