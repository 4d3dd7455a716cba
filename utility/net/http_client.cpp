#include "utility/net/http_client.h"

#include "utility/log/log.h"
#include "utility/net/body_read_planner.h"
#include "utility/net/internet_handle_closer.h"
#include "utility/net/wininet_redirects.h"
#include "utility/net/wininet_reply.h"

#include <wininet.h>

#include <chrono>
#include <memory>
#include <utility>

namespace utility {

namespace {

constexpr wchar_t kDefaultContentType[] = L"application/x-www-form-urlencoded";
constexpr wchar_t kUserAgent[] =
    L"Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    L"Chrome/69.0.2228.0 Safari/537.36";

constexpr DWORD kReceiveTimeoutMs = 15000;
constexpr DWORD kAskedReadBytes = BodyReadPlanner::kAskedReadBytes;

int stageOf(WinInetRequestFailure failure)
{
    switch (failure) {
    case WinInetRequestFailure::kUrl:
        return CHttpClient::kStageCrackUrl;
    case WinInetRequestFailure::kConnect:
        return CHttpClient::kStageConnect;
    case WinInetRequestFailure::kStatus:
        return CHttpClient::kStageStatus;
    default:
        return CHttpClient::kStageRequest;
    }
}

// A synchronous read returns only once its whole buffer is filled or the body
// has ended, and a cancellation cannot break it off: from a slow server one
// chunk can take longer than the owner grants a thread to end after a quit.
// Asking for what has arrived waits only for the next bytes, so a cancellation
// is seen within one arrival. Where the amount is unknown, a whole chunk.
DWORD readSizeFor(HINTERNET request)
{
    DWORD available = 0;
    if (::InternetQueryDataAvailable(request, &available, 0, 0) == FALSE || available == 0) {
        return kAskedReadBytes;
    }
    return available < kAskedReadBytes ? available : kAskedReadBytes;
}

double steadyNowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CHttpClient::~CHttpClient()
{
    close();
}

void CHttpClient::setHeader(const std::wstring& name, const std::wstring& value)
{
    headers_[name] = value;
}

void CHttpClient::removeHeader(const std::wstring& name)
{
    headers_.erase(name);
}

bool CHttpClient::open(const std::wstring& url, IHttpClientSink* sink)
{
    // An earlier root may have requests left behind under it (see close()).
    close();
    sink_ = sink;
    HINTERNET internet = adopt(internet_, ::InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (internet == nullptr) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"InternetOpenW failed, error = %lu", error);
        if (sink_ != nullptr) {
            sink_->onHttpError(kStageOpen, error);
        }
        return false;
    }
    HttpUrlParts parts;
    if (!crackHttpUrl(url, parts)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"cannot take the URL apart: %s, error = %lu", url.c_str(), error);
        if (sink_ != nullptr) {
            sink_->onHttpError(kStageCrackUrl, error);
        }
        return false;
    }
    url_ = url;
    return true;
}

bool CHttpClient::sendRequest()
{
    deadline_ = timeLimitMs_ != 0 ? ::GetTickCount64() + timeLimitMs_ : 0;
    {
        CriticalSectionLock lock(handleLock_);
        replyUnread_ = true;
    }
    const bool result = sendAndDispatch();
    bool closeAsked = false;
    {
        CriticalSectionLock lock(handleLock_);
        closeAsked = closeAsked_;
        closeAsked_ = false;
    }
    if (closeAsked) {
        close();
    } else {
        closeRequest();
    }
    return result;
}

bool CHttpClient::sendAndDispatch()
{
    WinInetRequest request;
    request.headers = buildHeaders();
    request.deadline = deadline_;
    DWORD status = 0;
    const WinInetRequestFailure failure =
        sendFollowingRedirects(current(internet_), url_, request, {&connection_, &request_, &handleLock_, &leftBehind_},
                               status);
    if (failure != WinInetRequestFailure::kNone) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"request for %s failed, error = %lu", url_.c_str(), error);
        if (sink_ != nullptr) {
            sink_->onHttpError(stageOf(failure), error);
        }
        return false;
    }
    contentLength_ = queryContentLength(current(request_));
    if (sink_ != nullptr && !sink_->onHttpRecvHeader(contentLength_, static_cast<int>(status))) {
        return false;
    }
    WRITE_LOG(L"total %lld", static_cast<long long>(contentLength_));
    return readResponse();
}

bool CHttpClient::pastDeadline() const
{
    return deadline_ != 0 && ::GetTickCount64() >= deadline_;
}

bool CHttpClient::readResponse()
{
    HINTERNET request = current(request_);
    DWORD timeout = kReceiveTimeoutMs;
    ::InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    const std::unique_ptr<char[]> buffer(new char[BodyReadPlanner::kMaxReadBytes]);
    BodyReadPlanner planner(steadyNowMs());
    std::int64_t received = 0;
    for (;;) {
        DWORD count = 0;
        if (!beginRead()) {
            return false;
        }
        const DWORD wanted = planner.readWithoutAsking() != 0 ? planner.readWithoutAsking() : readSizeFor(request);
        const bool read = ::InternetReadFile(request, buffer.get(), wanted, &count) != FALSE;
        const DWORD error = ::GetLastError();
        if (!endRead()) {
            WRITE_LOG(L"request closed after %lld bytes", static_cast<long long>(received));
            return false;
        }
        if (!read) {
            WRITE_LOG(L"read failed after %lld bytes, error = %lu", static_cast<long long>(received), error);
            return false;
        }
        if (count == 0) {
            {
                CriticalSectionLock lock(handleLock_);
                replyUnread_ = false;
            }
            // WinINet ends a body that the server cut short like a complete
            // one; only the declared length tells the two apart.
            if (contentLength_ != kUnknownLength && received != contentLength_) {
                WRITE_LOG(L"body ended after %lld of %lld bytes", static_cast<long long>(received),
                          static_cast<long long>(contentLength_));
                return false;
            }
            if (sink_ != nullptr) {
                sink_->onHttpComplete();
            }
            return true;
        }
        received += count;
        planner.recordRead(count, steadyNowMs());
        if (sink_ != nullptr && !sink_->onHttpRecvData(buffer.get(), count)) {
            return false;
        }
        // A reply that never ends, or arrives a byte at a time, must not
        // hold the transfer beyond its bound.
        if (pastDeadline()) {
            WRITE_LOG(L"reply still running after %lu ms, %lld bytes in", timeLimitMs_,
                      static_cast<long long>(received));
            return false;
        }
    }
}

std::wstring CHttpClient::buildHeaders()
{
    headers_.emplace(L"Content-Type", kDefaultContentType);
    headers_.emplace(L"User-Agent", kUserAgent);
    std::wstring text;
    for (const auto& header : headers_) {
        text += header.first + L": " + header.second + L"\r\n";
    }
    return text;
}

void CHttpClient::close()
{
    CriticalSectionLock lock(handleLock_);
    if (deferWhileReading()) {
        return;
    }
    closeRequest();
    if (leftBehind_.empty()) {
        internet_.reset();
        return;
    }
    // Closed here, the root would close what it left behind with it, and
    // this thread could be the one to read a body to its end.
    leftBehind_.push_back(std::move(internet_));
    closeInternetHandlesLater(std::move(leftBehind_));
    leftBehind_.clear();
}

bool CHttpClient::deferWhileReading()
{
    CriticalSectionLock lock(handleLock_);
    if (readInFlight_) {
        closeAsked_ = true;
    }
    return readInFlight_;
}

bool CHttpClient::beginRead()
{
    CriticalSectionLock lock(handleLock_);
    if (closeAsked_ || !request_) {
        return false;
    }
    readInFlight_ = true;
    return true;
}

bool CHttpClient::endRead()
{
    CriticalSectionLock lock(handleLock_);
    readInFlight_ = false;
    return !closeAsked_;
}

void* CHttpClient::adopt(ScopedInternetHandle& slot, void* handle)
{
    CriticalSectionLock lock(handleLock_);
    slot.reset(handle);
    return handle;
}

void* CHttpClient::current(const ScopedInternetHandle& slot) const
{
    CriticalSectionLock lock(handleLock_);
    return slot.get();
}

void CHttpClient::closeRequest()
{
    CriticalSectionLock lock(handleLock_);
    if (deferWhileReading()) {
        return;
    }
    if (replyUnread_ && request_) {
        // Closing a request whose reply was not read to its end may read the
        // rest of it first: it stays open until the root goes, and then the
        // closer takes them all (see internet_handle_closer.h).
        leftBehind_.push_back(std::move(request_));
        leftBehind_.push_back(std::move(connection_));
    } else {
        request_.reset();
        connection_.reset();
    }
    replyUnread_ = false;
}

}  // namespace utility
