#include "downloader/engine/download/segment_thread_count.h"

#include "utility/log/log.h"
#include "utility/files/file_name_check.h"
#include "utility/files/path_confinement.h"
#include "utility/files/ufile.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace engine {

namespace {

constexpr int kDefaultCount = 2;
// A probe slower than this means a poor line, where parallel parts only
// compete with each other.
constexpr DWORD kSlowProbeMs = 400;
constexpr DWORD kCacheTextChars = 1024;
constexpr wchar_t kSection[] = L"setting";
constexpr wchar_t kKey[] = L"threadcount";

int systemProcessorCount()
{
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

// The leading decimal number of the text, or kNoCount when it lies outside
// the valid counts (a text without digits reads as 0).
int parseCount(const std::wstring& text)
{
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    if (value < SegmentThreadCount::kMinCount || value > SegmentThreadCount::kMaxCount) {
        return SegmentThreadCount::kNoCount;
    }
    return static_cast<int>(value);
}

}  // namespace

SegmentThreadCount::SegmentThreadCount(ProcessorCount processors) : processors_(std::move(processors))
{
    if (!processors_) {
        processors_ = systemProcessorCount;
    }
}

void SegmentThreadCount::setCacheLocation(const std::wstring& installPath, const std::wstring& version)
{
    installPath_ = installPath;
    version_.clear();
    // A version that is no plain name, or a file that would not lie in the
    // install folder, keeps the count for the run only.
    if (version.empty() || !utility::ufile::acceptFileNameComponent(version, L"thread-count cache version")) {
        return;
    }
    version_ = version;
    if (!utility::ufile::confinePathToFolder(cacheFilePath(), installPath_, L"thread-count cache")) {
        version_.clear();
    }
}

std::wstring SegmentThreadCount::cacheFilePath() const
{
    return installPath_ + L"\\th_count_" + version_ + L".ini";
}

int SegmentThreadCount::calcThreadCount(DWORD probeMs)
{
    int count = kDefaultCount;
    const int cached = getThreadCount();
    if (cached != kNoCount) {
        count = cached;
    } else if (probeMs > kSlowProbeMs) {
        WRITE_LOG(L"use one thread");
        count = 1;
    }
    const int processors = processors_();
    WRITE_LOG(L"number of processors is %d", processors);
    // A single-processor machine keeps the count: the parts wait on the
    // network, not on the processor.
    if (processors >= 2) {
        count = std::min(count, processors);
    }
    setThreadCount(count);
    WRITE_LOG(L"count is %d", count);
    return count;
}

int SegmentThreadCount::getThreadCount()
{
    if (count_ != kNoCount || version_.empty()) {
        return count_;
    }
    const std::wstring path = cacheFilePath();
    if (!utility::ufile::isExist(path)) {
        return count_;
    }
    std::vector<wchar_t> text(kCacheTextChars + 1, L'\0');
    ::GetPrivateProfileStringW(kSection, kKey, L"", text.data(), kCacheTextChars, path.c_str());
    const std::wstring value(text.data());
    if (!value.empty()) {
        count_ = parseCount(value);
        if (count_ == kNoCount) {
            WRITE_LOG(L"error buffer %s", value.c_str());
        }
        WRITE_LOG(L"read thread count from cache : %d", count_);
    }
    return count_;
}

void SegmentThreadCount::setThreadCount(int count)
{
    count_ = count;
    if (version_.empty()) {
        return;
    }
    // A file that cannot be written leaves the count for this run only.
    ::WritePrivateProfileStringW(kSection, kKey, std::to_wstring(count).c_str(), cacheFilePath().c_str());
}

}  // namespace engine
