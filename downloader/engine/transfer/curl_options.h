#pragma once

#include <curl/curl.h>

// The one way the engine's transfers set their libcurl options: each fills
// in what it asks for, and the block is applied in one go, so a transfer
// cannot forget one or set it differently from the others.
namespace engine {

// Certificate checking on libcurl transfers, decided here for all of them.
enum class CurlCertificates {
    // The engine's transfers: peer and host are not verified. What they
    // fetch is judged by its content (the package by its signature).
    kUnchecked,
    // libcurl's own default (verified); the segmented download's size probe
    // keeps it.
    kLibraryDefault,
};

// Sets the certificate checks of one handle.
void setCurlCertificates(CURL* curl, CurlCertificates certificates);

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
    CurlCertificates certificates = CurlCertificates::kUnchecked;
};

// Applies every option of the block to the handle (the URL, headers and
// body stay with the caller).
void applyCurlOptions(CURL* curl, const CurlTransferOptions& options);

}  // namespace engine
