#include "utility/net/http_download_mem_sink.h"

#include "utility/net/http_status.h"
#include "utility/tasks/runable_thread.h"

namespace utility {

CHttpDownload2MemSink::CHttpDownload2MemSink(std::string* out, const RunableThread* cancelToken)
    : out_(out), cancelToken_(cancelToken)
{
}

void CHttpDownload2MemSink::onHttpError(int, unsigned long) {}

bool CHttpDownload2MemSink::onHttpRecvHeader(std::int64_t, int status)
{
    return isSuccessStatus(status);
}

bool CHttpDownload2MemSink::onHttpRecvData(const void* bytes, unsigned count)
{
    if (cancelToken_ != nullptr && cancelToken_->isStopRequested()) {
        return false;
    }
    out_->append(static_cast<const char*>(bytes), count);
    return true;
}

void CHttpDownload2MemSink::onHttpComplete() {}

}  // namespace utility
