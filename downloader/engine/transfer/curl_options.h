#pragma once

#include <curl/curl.h>

// The one way the engine's transfers set their libcurl options: each fills
// in what it asks for, and the block is applied in one go, so a transfer
// cannot forget one or set it differently from the others.
namespace engine {

// The certificate checks of every libcurl transfer, decided here for all of
// them: an HTTPS server's certificate must chain to a root the machine
// trusts and name the host (curl_peer_check.h); revocation as best effort.
void setCurlCertificateChecks(CURL* curl);

struct CurlTransferOptions {
    curl_write_callback write = nullptr;
    void* writeData = nullptr;
    curl_read_callback read = nullptr;
    void* readData = nullptr;
    curl_xferinfo_callback progress = nullptr;  // none: libcurl's progress meter stays off
    void* progressData = nullptr;
    bool followRedirects = false;
    long maxRedirects = -1;  // -1: no limit of our own
    bool forbidReuse = false;
    bool noSignal = false;
    long connectTimeoutMs = 0;  // 0: libcurl's default
    long totalTimeoutMs = 0;    // 0: none
    curl_off_t maxBytesPerSecond = 0;  // 0: no cap
    // A transfer slower than lowSpeedBytes a second for lowSpeedSeconds ends.
    long lowSpeedBytes = 0;
    long lowSpeedSeconds = 0;
};

// Applies every option of the block to the handle (the URL, headers and
// body stay with the caller).
void applyCurlOptions(CURL* curl, const CurlTransferOptions& options);

}  // namespace engine
