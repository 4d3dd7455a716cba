/*
 * Makes easy handles limited to two protocols and grows header lists one line at a time.
 */
#include "downloader/engine/transfer/curl_handle.h"

#include "downloader/engine/transfer/curl_global.h"

namespace engine {

namespace {

constexpr char kAllowedProtocols[] = "http,https";

}  // namespace

ScopedCurl openCurlEasy()
{
    if (!ensureCurlGlobalInit()) {
        return ScopedCurl();
    }
    ScopedCurl handle(curl_easy_init());
    if (handle) {
        curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
        curl_easy_setopt(handle.get(), CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    }
    return handle;
}

bool appendCurlHeader(ScopedCurlHeaders& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
        return false;
    }
    // Appending to a non-empty list returns the same head, so ownership is released first;
    // otherwise reset could free the nodes that grown points to.
    list.release();
    list.reset(grown);
    return true;
}

}  // namespace engine
