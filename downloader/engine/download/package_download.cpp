/*
 * Decides how a package is obtained. A file on disk is accepted only when its signature passes;
 * otherwise a fixed list of attempts is walked in order until one succeeds. The transfer and the
 * stop condition are callbacks from the caller, so the code here holds only order and arithmetic.
 */
#include "downloader/engine/download/package_download.h"

#include "downloader/engine/download/package_signature.h"
#include "utility/log/log.h"
#include "utility/files/ufile.h"

namespace engine {

bool reuseCachedPackage(const std::wstring& path)
{
    if (!utility::ufile::isExist(path)) {
        WRITE_LOG(L"no cache");
        return false;
    }
    WRITE_LOG(L"installer has downloaded");
    if (verifyEmbeddedSigner(path)) {
        WRITE_LOG(L"file sign ok");
        return true;
    }
    utility::ufile::removeFile(path);
    return false;
}

std::vector<PackageAttempt> packageAttempts(const std::wstring& url, const std::wstring& urlSpare,
                                            const std::wstring& ver)
{
    return {
        {false, url, !ver.empty(), nullptr},
        {false, urlSpare, true, L"download by spare"},
        {true, url, false, L"download by curl"},
        {true, urlSpare, false, L"download by curl spare"},
    };
}

bool runPackageAttempts(const std::vector<PackageAttempt>& attempts,
                        const std::function<bool(const PackageAttempt&)>& attempt,
                        const std::function<bool()>& quit)
{
    for (size_t i = 0; i < attempts.size(); ++i) {
        // The first attempt runs without asking quit(); an empty list falls through to false.
        if (i > 0 && quit()) {
            return false;
        }
        if (attempts[i].logLine != nullptr) {
            WRITE_LOG(L"%s", attempts[i].logLine);
        }
        if (attempt(attempts[i])) {
            return true;
        }
    }
    return false;
}

ProgressFigures progressFigures(std::int64_t received, std::int64_t total)
{
    if (total == -1) {
        // The total stays above what was received: at 300,000,000 bytes it becomes 300,001,024,
        // and the cast cuts 99.9997 to 99, so an unannounced size does not show 100 percent.
        total = received >= kAssumedPackageBytes ? received + 1024 : kAssumedPackageBytes;
    }
    // A total of 0 yields 0 percent instead of a division by zero.
    const int percent = total > 0 ? static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100)
                                  : 0;
    return {percent, total};
}

std::wstring downloadFailReason(int errorCode, int lastError)
{
    return std::to_wstring(errorCode) + L"_" + std::to_wstring(lastError);
}

}  // namespace engine
