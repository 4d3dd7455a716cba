#include "utility/net/http_downloader.h"

#include "utility/net/http_download_file_sink.h"
#include "utility/net/http_download_mem_sink.h"
#include "utility/log/log.h"
#include "utility/files/ufile.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace utility {

namespace {

constexpr wchar_t kRangeHeader[] = L"Range";
constexpr DWORD kResetTimeoutMs = 1000;
constexpr DWORD kCancelTimeoutMs = 2000;
// A reply read into memory is a few kilobytes; the file downloads (pictures,
// game packages) keep the client's longer bound.
constexpr DWORD kMemoryTimeLimitMs = 30000;

}  // namespace

bool CHttpDownloader::download2mem(std::string& out, const std::wstring& url)
{
    close();
    CHttpDownload2MemSink sink(&out, &cancelToken_);
    const DWORD ownLimit = timeLimit();
    setTimeLimit(ownLimit == 0 ? kMemoryTimeLimitMs : std::min(ownLimit, kMemoryTimeLimitMs));
    const bool result = open(url, &sink) && sendRequest();
    setTimeLimit(ownLimit);
    close();
    return result;
}

bool CHttpDownloader::download2file(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress,
                                    bool resume, IDownloadBodyLimit* limit)
{
    close();
    removeHeader(kRangeHeader);
    resumeOffset_ = 0;
    if (resume && !prepareResume(path)) {
        return false;
    }
    cancelToken_.stop(kResetTimeoutMs);

    CHttpDownload2FileSink sink(path, &cancelToken_, progress, resumeOffset_, limit);
    const bool result = open(url, &sink) && sendRequest();
    close();
    sink.closeFile();
    // The range belongs to this file; a later request of this object must
    // not get a partial body without asking for one.
    removeHeader(kRangeHeader);
    return result;
}

void CHttpDownloader::cancel()
{
    cancelToken_.requestStop();
    close();
    cancelToken_.stop(kCancelTimeoutMs);
}

bool CHttpDownloader::prepareResume(const std::wstring& path)
{
    std::uint64_t size = 0;
    if (!ufile::getFileSize(path, size)) {
        size = 0;
    }
    // The offset is 32 bits wide; cutting a larger size down would append
    // to the wrong place.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        WRITE_LOG(L"cannot resume %s: %llu bytes is beyond the resume limit", path.c_str(),
                  static_cast<unsigned long long>(size));
        return false;
    }
    resumeOffset_ = static_cast<std::int32_t>(size);
    WRITE_LOG(L"start size %d", static_cast<int>(resumeOffset_));
    if (size > 0) {
        setHeader(kRangeHeader, L"bytes=" + std::to_wstring(size) + L"-");
    }
    return true;
}

}  // namespace utility
