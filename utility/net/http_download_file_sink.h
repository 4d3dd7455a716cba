#pragma once

#include "utility/files/file_handle.h"
#include "utility/net/download_body_limit.h"
#include "utility/net/http_client.h"
#include "utility/net/http_downloader.h"

#include <cstdint>
#include <string>

class RunableThread;

namespace utility {

// Writes a 2xx body straight to a file, chunk by chunk, with progress
// reports. With a resume offset the body is appended to the bytes already in
// the file. A failed transfer leaves the partly written file behind; a body
// the limit refuses is not written from the refused piece on (before its
// first byte, when its declared length is refused).
class CHttpDownload2FileSink : public CHttpClient::IHttpClientSink {
public:
    // Reported as the total when the server sends no length; the received
    // count may pass it.
    static constexpr std::int64_t kAssumedTotalBytes = 0xA00000;

    // cancelToken, progress and limit are not owned and may be null.
    CHttpDownload2FileSink(const std::wstring& path, const RunableThread* cancelToken,
                           CHttpDownloader::IHttpDownloadSink* progress, std::int64_t resumeOffset,
                           IDownloadBodyLimit* limit = nullptr);

    void onHttpError(int stage, unsigned long code) override;
    bool onHttpRecvHeader(std::int64_t contentLength, int status) override;
    bool onHttpRecvData(const void* bytes, unsigned count) override;
    void onHttpComplete() override;

    void closeFile();

private:
    bool createFile();
    bool openForAppend();

    ufile::FileHandle file_;
    std::wstring path_;
    const RunableThread* cancelToken_;
    CHttpDownloader::IHttpDownloadSink* progress_;
    IDownloadBodyLimit* limit_;
    std::int64_t received_ = 0;
    std::int64_t total_ = 0;
    std::int64_t resumeOffset_;
};

}  // namespace utility
