#include "downloader/engine/transfer/curl_options.h"

namespace engine {

void setCurlCertificates(CURL* curl, CurlCertificates certificates)
{
    if (certificates == CurlCertificates::kUnchecked) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
}

void applyCurlOptions(CURL* curl, const CurlTransferOptions& options)
{
    if (options.write != nullptr) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, options.write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, options.writeData);
    }
    if (options.read != nullptr) {
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, options.read);
        curl_easy_setopt(curl, CURLOPT_READDATA, options.readData);
    }
    if (options.progress != nullptr) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, options.progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, options.progressData);
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    if (options.maxRedirects >= 0) {
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
    }
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, options.forbidReuse ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, options.noSignal ? 1L : 0L);
    if (options.connectTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    }
    if (options.totalTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    }
    if (options.maxBytesPerSecond > 0) {
        curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, options.maxBytesPerSecond);
    }
    if (options.lowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    }
    setCurlCertificates(curl, options.certificates);
}

}  // namespace engine
