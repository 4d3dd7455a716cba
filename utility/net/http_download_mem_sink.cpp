/*
 * Collects a reply body in the caller's string, with the size limit checked twice: against the
 * declared length, then against the bytes that arrive. Returning false from either receive
 * callback refuses the transfer; bytes appended earlier stay in the string.
 */
#include "utility/net/http_download_mem_sink.h"

#include "utility/log/log.h"
#include "utility/net/http_limits.h"
#include "utility/net/http_status.h"
#include "utility/tasks/runable_thread.h"

namespace utility {

CHttpDownload2MemSink::CHttpDownload2MemSink(std::string* out, const RunableThread* cancelToken)
    : out_(out), cancelToken_(cancelToken)
{
}

void CHttpDownload2MemSink::onHttpError(int, unsigned long) {}

bool CHttpDownload2MemSink::onHttpRecvHeader(std::int64_t contentLength, int status)
{
    // Counts this reply only, whatever the string already holds.
    received_ = 0;
    if (contentLength > static_cast<std::int64_t>(kMaxInMemoryReplyBytes)) {
        WRITE_LOG(L"reply of %lld bytes refused: larger than a reply can be", static_cast<long long>(contentLength));
        return false;
    }
    return isSuccessStatus(status);
}

bool CHttpDownload2MemSink::onHttpRecvData(const void* bytes, unsigned count)
{
    if (cancelToken_ != nullptr && cancelToken_->isStopRequested()) {
        return false;
    }
    // Subtracting cannot wrap, since received_ never passes the limit: with 4194000 bytes in, 304
    // more fit and 305 are refused.
    if (count > kMaxInMemoryReplyBytes - received_) {
        WRITE_LOG(L"reply refused: runs past %u bytes", static_cast<unsigned>(kMaxInMemoryReplyBytes));
        return false;
    }
    received_ += count;
    out_->append(static_cast<const char*>(bytes), count);
    return true;
}

void CHttpDownload2MemSink::onHttpComplete() {}

}  // namespace utility
