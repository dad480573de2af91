// PerformPolling: the transfer on a multi handle of its own, polled in short waits.
#include "base/CurlPolling.h"

#include <memory>

namespace {

struct CurlMultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

} // namespace

CURLcode PerformPolling(CURL* curl, const std::function<bool()>& keepGoing)
{
    // The deleter cleans up the multi handle on every return, after curl has been removed from it
    // further down.
    std::unique_ptr<CURLM, CurlMultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running) {
        // A failure of the multi handle itself ends the loop with CURLE_RECV_ERROR.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running) {
            // The poll returns on activity or after the interval. keepGoing is asked only while
            // the transfer still runs.
            curl_multi_poll(multi.get(), nullptr, 0, kCurlPollIntervalMs, nullptr);
            if (keepGoing && !keepGoing()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
    }
    int pending = 0;
    // A DONE message replaces the loop's result with the transfer's own code.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &pending)) {
        if (msg->msg == CURLMSG_DONE)
            result = msg->data.result;
    }
    // Detaches curl before the multi handle is cleaned up, leaving the easy handle to the caller.
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}
