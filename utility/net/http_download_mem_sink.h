#pragma once

#include "utility/net/http_client.h"

#include <cstddef>
#include <string>

class RunableThread;

namespace utility {

// Appends a 2xx body to a string; stops when the cancel token is set, and
// refuses a body longer than kMaxInMemoryReplyBytes (declared or sent).
class CHttpDownload2MemSink : public CHttpClient::IHttpClientSink {
public:
    // Neither is owned; cancelToken may be null.
    CHttpDownload2MemSink(std::string* out, const RunableThread* cancelToken);

    void onHttpError(int stage, unsigned long code) override;
    bool onHttpRecvHeader(std::int64_t contentLength, int status) override;
    bool onHttpRecvData(const void* bytes, unsigned count) override;
    void onHttpComplete() override;

private:
    std::string* out_;
    const RunableThread* cancelToken_;
    std::size_t received_ = 0;
};

}  // namespace utility
