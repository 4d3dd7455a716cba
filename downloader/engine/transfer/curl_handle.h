#pragma once

#include "utility/scoped_resource.h"

#include <curl/curl.h>

#include <string>

// Owners of libcurl's easy handles, header lists, URL handles and texts, and
// the one way the engine makes an easy handle.
namespace engine {

struct CurlEasyTraits {
    using pointer = CURL*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer handle) noexcept { curl_easy_cleanup(handle); }
};

struct CurlHeaderListTraits {
    using pointer = curl_slist*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer list) noexcept { curl_slist_free_all(list); }
};

struct CurlUrlTraits {
    using pointer = CURLU*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer url) noexcept { curl_url_cleanup(url); }
};

// Text that libcurl allocated for its caller.
struct CurlTextTraits {
    using pointer = char*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer text) noexcept { curl_free(text); }
};

using ScopedCurl = utility::ScopedResource<CurlEasyTraits>;
using ScopedCurlHeaders = utility::ScopedResource<CurlHeaderListTraits>;
using ScopedCurlUrl = utility::ScopedResource<CurlUrlTraits>;
using ScopedCurlText = utility::ScopedResource<CurlTextTraits>;

// A new easy handle, after the process-wide start-up, that speaks HTTP and
// HTTPS only, also when following redirects: the library is built with every
// protocol it knows (LDAP, FILE, ...), and a redirect from a server must not
// reach any of them. Empty when libcurl cannot make one.
ScopedCurl openCurlEasy();

// Appends one complete header line. On failure (no memory) the list stays as
// it was and the result is false.
bool appendCurlHeader(ScopedCurlHeaders& list, const std::string& line);

}  // namespace engine
