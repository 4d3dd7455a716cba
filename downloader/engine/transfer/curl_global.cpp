/*
 * Starts libcurl once per process and keeps the outcome in a static, so a failed start is logged
 * once and is not retried.
 */
#include "downloader/engine/transfer/curl_global.h"

#include "utility/log/log.h"

#include <curl/curl.h>

#include <mutex>

namespace engine {

bool ensureCurlGlobalInit()
{
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] {
        result = curl_global_init(CURL_GLOBAL_ALL);
        if (result != CURLE_OK) {
            WRITE_LOG(L"curl_global_init failed: %d", static_cast<int>(result));
        }
    });
    return result == CURLE_OK;
}

}  // namespace engine
