#pragma once

#include "utility/net/download_body_limit.h"
#include "utility/net/http_client.h"
#include "utility/tasks/runable_thread.h"

#include <cstdint>
#include <string>

namespace utility {

// Fetches a URL into a string or a file over CHttpClient, with progress
// reports and cancellation from another thread. One transfer at a time, on
// the caller's (worker) thread; only cancel() comes from elsewhere.
class CHttpDownloader : public CHttpClient {
public:
    class IHttpDownloadSink {
    public:
        // Runs on the downloading thread for every chunk, before the chunk
        // is written; received includes this chunk (and a resumed file's
        // earlier bytes). False aborts the download.
        virtual bool onDownloadProgress(const void* bytes, unsigned count, std::int64_t received,
                                        std::int64_t total) = 0;

    protected:
        ~IHttpDownloadSink() = default;
    };

    CHttpDownloader() = default;

    // The body as it comes: a failed request can leave part of it in out.
    // Fails for a body beyond kMaxInMemoryReplyBytes or a transfer beyond
    // 30 s (or the client's time limit, when shorter).
    [[nodiscard]] bool download2mem(std::string& out, const std::wstring& url);

    // True only for the whole body written to path. On failure a partly
    // written file stays behind for the caller to delete or resume. With
    // resume, the bytes already in the file are kept and only the rest is
    // asked for (a Range request); a file of 2 GiB or more cannot be resumed.
    // The transfer gets the client's time limit (setTimeLimit). A limit
    // (not owned, may be null) is asked about the body before it is written
    // (download_body_limit.h); its sizes count the resumed bytes too.
    [[nodiscard]] bool download2file(const std::wstring& url, const std::wstring& path, IHttpDownloadSink* progress,
                                     bool resume, IDownloadBodyLimit* limit = nullptr);

    // From another thread: makes the running transfer fail soon and leaves
    // the downloader ready for the next one.
    void cancel();

private:
    bool prepareResume(const std::wstring& path);

    // Used only for its stop flag; no thread is ever started on it.
    RunableThread cancelToken_;
    std::int32_t resumeOffset_ = 0;
};

}  // namespace utility
