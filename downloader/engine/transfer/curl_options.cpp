#include "downloader/engine/transfer/curl_options.h"

#include "downloader/engine/transfer/curl_peer_check.h"

namespace engine {

void setCurlCertificateChecks(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Schannel asks for the certificate's revocation status. When no answer
    // can be had (no revocation list named, its server unreachable, a network
    // that blocks it) the transfer goes on, as browsers do; a certificate
    // reported revoked is refused. Failing hard would fail every transfer on
    // such networks and under Wine, which cannot fetch the lists.
    curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    checkPeerBeforeEachRequest(curl);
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
    setCurlCertificateChecks(curl);
}

}  // namespace engine
