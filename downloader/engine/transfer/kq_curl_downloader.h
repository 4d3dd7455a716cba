#pragma once

#include "downloader/engine/transfer/kq_curl_progress.h"
#include "utility/net/download_body_limit.h"

#include <list>
#include <string>

// The engine's one-shot HTTP(S) transfers over libcurl's easy interface. Each
// call runs synchronously on the calling worker thread with its own handle
// (no connection is kept for later), shares nothing with other calls and
// answers true or false with a log line; callers retry by other routes.
// An HTTPS server must show a certificate the machine trusts for its name
// (curl_options.h). Only http and https are spoken.
class KQCurlDownloader {
public:
    // Complete header lines ("Name: value"), sent after the fixed ones.
    using HeaderLines = std::list<std::string>;

    // GET into memory with 8000 ms to connect and 8000 ms in all, at most
    // kMaxHttpRedirects redirects and a reply of at most
    // kMaxInMemoryReplyBytes (a longer one fails). Any HTTP
    // status is a success: the error page becomes the reply, for the caller
    // to judge. On failure the reply is left as it was.
    [[nodiscard]] static bool downloadMemory(std::string& reply, const std::string& url,
                                             const HeaderLines& headers = {});

    // POST of a JSON body given in the ANSI code page, sent as UTF-8; 8000 ms
    // to connect and 30 s in all. Redirects and replies as downloadMemory.
    [[nodiscard]] static bool postRequest(const std::string& ansiBody, std::string& reply, const std::string& url,
                                          const HeaderLines& headers = {});

    // The same for a body that is UTF-8 already (analytics batches and other
    // JSON the engine writes itself), sent byte for byte: converting it from
    // the ANSI code page would garble every character outside ASCII.
    [[nodiscard]] static bool postUtf8Request(const std::string& utf8Body, std::string& reply, const std::string& url,
                                              const HeaderLines& headers = {});

    // GET into a file created anew, with progress at most once a second (see
    // kq_curl_progress.h) and up to 5 redirects; it fails when nothing
    // arrives for a minute, and after two hours in any case. On failure
    // the partly written file stays for the caller to delete or reuse. A
    // limit (not owned, may be null) is asked about the body before its
    // first byte and each piece is written (download_body_limit.h).
    [[nodiscard]] static bool downloadFile(const std::wstring& path, const std::string& url,
                                           const engine::KQCurlProgressFunction& progress,
                                           utility::IDownloadBodyLimit* limit = nullptr);

    // HTTP PUT of a file's bytes with the given content type; succeeds only
    // when the server answers exactly 200. Ten minutes at most, and a
    // minute without progress ends it.
    [[nodiscard]] static bool uploadFile(const std::wstring& path, const std::string& url,
                                         const std::string& contentType);
};
