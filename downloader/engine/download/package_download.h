#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The package download driver's decisions: whether a package on disk is
// reused, the order of the download attempts, and the progress figures.
namespace engine {

// A package already at path is reused when its signature passes; one that
// fails is deleted so that the download starts clean. False: download it.
bool reuseCachedPackage(const std::wstring& path);

struct PackageAttempt {
    bool curl;              // libcurl segmented download, else WinINet
    std::wstring url;
    bool keepCache;         // WinINet only: keep part files of an earlier run
    const wchar_t* logLine; // logged before the attempt (null for the first)
};

// WinINet on url (keeping parts only when a version is known), WinINet on
// the spare URL, libcurl on url, libcurl on the spare URL.
std::vector<PackageAttempt> packageAttempts(const std::wstring& url, const std::wstring& urlSpare,
                                            const std::wstring& ver);

// Runs the attempts in order until one succeeds. After a failure the next
// attempt runs only while quit() is false: a stopped engine starts no new
// transfer.
bool runPackageAttempts(const std::vector<PackageAttempt>& attempts,
                        const std::function<bool(const PackageAttempt&)>& attempt,
                        const std::function<bool()>& quit);

// Transfers that announce no size are shown against 300,000,000 bytes, or
// just above what arrived once that much has.
constexpr std::int64_t kAssumedPackageBytes = 300000000;

struct ProgressFigures {
    int percent;
    std::int64_t total;
};
ProgressFigures progressFigures(std::int64_t received, std::int64_t total);

// The download failure's reason text: the two numbers joined by "_".
std::wstring downloadFailReason(int errorCode, int lastError);

}  // namespace engine
