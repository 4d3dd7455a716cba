/*
 * Writes an HTTP reply body to a file, either from the start or appended to an earlier partial
 * download. The header callback settles which, and opens the file; each piece of data then passes
 * the cancel check, the limit and the progress receiver before it is written. A false from any of
 * them is returned to the transfer, which ends it.
 */
#include "utility/net/http_download_file_sink.h"

#include "utility/net/http_status.h"
#include "utility/log/log.h"
#include "utility/tasks/runable_thread.h"

namespace utility {

CHttpDownload2FileSink::CHttpDownload2FileSink(const std::wstring& path, const RunableThread* cancelToken,
                                               CHttpDownloader::IHttpDownloadSink* progress,
                                               std::int64_t resumeOffset, IDownloadBodyLimit* limit)
    : path_(path), cancelToken_(cancelToken), progress_(progress), limit_(limit), resumeOffset_(resumeOffset)
{
}

void CHttpDownload2FileSink::onHttpError(int stage, unsigned long code)
{
    closeFile();
    WRITE_LOG(L"onHttpErro %d, %d", stage, static_cast<int>(code));
}

bool CHttpDownload2FileSink::onHttpRecvHeader(std::int64_t contentLength, int status)
{
    // Checked before the file is opened, so an error page never touches what is on disk.
    if (!isSuccessStatus(status)) {
        WRITE_LOG(L"onHttpErro status = %d", status);
        return false;
    }
    total_ = contentLength > 0 ? contentLength : kAssumedTotalBytes;
    received_ = 0;
    if (resumeOffset_ > 0 && status != kHttpPartialContent) {
        // A server that ignores the Range header sends the whole body;
        // appending it would put the start of the file in twice.
        WRITE_LOG(L"range not honoured (status %d), starting over", status);
        // Cleared before the length is computed below, so the limit and the totals see a full
        // download.
        resumeOffset_ = 0;
    }
    // A partial reply declares only the remainder: 500 bytes after an offset of 1000 make a file
    // of 1500. A negative length stays as it is, meaning unknown.
    const std::int64_t fileLength = contentLength < 0 ? contentLength : contentLength + resumeOffset_;
    if (limit_ != nullptr && !limit_->admitsDeclaredLength(fileLength)) {
        return false;
    }
    if (resumeOffset_ <= 0) {
        return createFile();
    }
    // Progress and limit count the whole file, including the bytes already there.
    received_ = resumeOffset_;
    total_ += resumeOffset_;
    return openForAppend();
}

bool CHttpDownload2FileSink::onHttpRecvData(const void* bytes, unsigned count)
{
    if (cancelToken_ != nullptr && cancelToken_->isStopRequested()) {
        return false;
    }
    received_ += count;
    if (limit_ != nullptr && !limit_->admitsReceived(static_cast<std::uint64_t>(received_))) {
        return false;
    }
    // Progress is reported before the write, so received_ already includes a piece that may still
    // fail to reach the file.
    if (progress_ != nullptr && !progress_->onDownloadProgress(bytes, count, received_, total_)) {
        return false;
    }
    if (!file_.write(bytes, count)) {
        // Taken first, because logging may change the thread's last error before the limit is
        // told.
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"write file error %lu: %s", error, path_.c_str());
        if (limit_ != nullptr) {
            limit_->onWriteFailed(error);
        }
        return false;
    }
    return true;
}

void CHttpDownload2FileSink::onHttpComplete()
{
    closeFile();
}

void CHttpDownload2FileSink::closeFile()
{
    file_.close();
}

bool CHttpDownload2FileSink::createFile()
{
    if (!file_.create(path_)) {
        WRITE_LOG(L"create file error; filename %s lasterror:%d", path_.c_str(), static_cast<int>(::GetLastError()));
        return false;
    }
    return true;
}

bool CHttpDownload2FileSink::openForAppend()
{
    if (!file_.openWrite(path_, true)) {
        WRITE_LOG(L"onHttpErro create file error  %d", static_cast<int>(::GetLastError()));
        return false;
    }
    // New data must follow the existing bytes, not overwrite them from the start.
    file_.seekToEnd();
    return true;
}

}  // namespace utility
