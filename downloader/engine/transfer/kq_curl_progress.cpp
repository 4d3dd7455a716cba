/*
 * Turns a transfer's byte counts into a capped percentage and passes it on to the caller's
 * function.
 */
#include "downloader/engine/transfer/kq_curl_progress.h"

namespace engine {

void onCurlProgress(KQCurlProgress& progress, double total, double received, DWORD now)
{
    // Leaving here also keeps the division below from dividing by zero.
    if (total > -0.1 && total < 0.1) {
        return;
    }
    int percent = static_cast<int>(received / total * 100);
    if (percent >= 100) {
        percent = 99;
    }
    if (now - progress.lastReportTick <= kCurlProgressIntervalMs) {
        return;
    }
    progress.lastReportTick = now;
    if (!progress.function) {
        return;
    }
    progress.function(percent, received, total);
}

}  // namespace engine
