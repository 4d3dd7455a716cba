#include "utility/net/http_client.h"

#include "utility/log/log.h"
#include "utility/net/wininet_request_flags.h"

#include <wininet.h>

namespace utility {

namespace {

constexpr wchar_t kDefaultContentType[] = L"application/x-www-form-urlencoded";
constexpr wchar_t kUserAgent[] =
    L"Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    L"Chrome/69.0.2228.0 Safari/537.36";

constexpr DWORD kReceiveTimeoutMs = 15000;
constexpr DWORD kReadChunkBytes = 0x8000;
constexpr DWORD kHostChars = 255;
constexpr DWORD_PTR kContext = 1;

// The Content-Length header as a 64-bit number (the numeric query flag is
// 32 bits wide); kUnknownLength when absent or not a plain decimal number.
std::int64_t queryContentLength(HINTERNET request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr) || text[0] == L'\0') {
        return CHttpClient::kUnknownLength;
    }
    std::int64_t length = 0;
    for (const wchar_t* digit = text; *digit != L'\0'; ++digit) {
        if (*digit < L'0' || *digit > L'9' || length > (INT64_MAX - 9) / 10) {
            return CHttpClient::kUnknownLength;
        }
        length = length * 10 + (*digit - L'0');
    }
    return length;
}

}  // namespace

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

    wchar_t host[kHostChars + 1] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = kHostChars;
    // Non-zero lengths with null pointers: path and query point into url.
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    const bool cracked = ::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) != FALSE;
    if (!cracked || (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        const DWORD error = cracked ? static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME) : ::GetLastError();
        WRITE_LOG(L"cannot take the URL apart: %s, error = %lu", url.c_str(), error);
        if (sink_ != nullptr) {
            sink_->onHttpError(kStageCrackUrl, error);
        }
        return false;
    }
    host_.assign(host, parts.dwHostNameLength);
    port_ = parts.nPort;
    path_.clear();
    if (parts.lpszUrlPath != nullptr) {
        path_.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    }
    if (parts.lpszExtraInfo != nullptr) {
        path_.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    }
    if (path_.empty()) {
        path_ = L"/";
    }
    requestFlags_ = winInetRequestFlags(url);
    return true;
}

bool CHttpClient::sendRequest()
{
    const bool result = sendAndDispatch();
    closeRequest();
    return result;
}

bool CHttpClient::sendAndDispatch()
{
    HINTERNET connection = adopt(connection_, ::InternetConnectW(current(internet_), host_.c_str(), port_, nullptr,
                                                                nullptr, INTERNET_SERVICE_HTTP, 0, kContext));
    if (connection == nullptr) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"InternetConnectW %s:%u failed, error = %lu", host_.c_str(), static_cast<unsigned>(port_), error);
        if (sink_ != nullptr) {
            sink_->onHttpError(kStageConnect, error);
        }
        return false;
    }

    const std::wstring headerText = buildHeaders();
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    const DWORD flags = requestFlags_;
    HINTERNET request = adopt(request_, ::HttpOpenRequestW(connection, L"GET", path_.c_str(), L"HTTP/1.1", nullptr,
                                                           acceptTypes, flags, kContext));
    if (request == nullptr ||
        !::HttpSendRequestW(request, headerText.c_str(), static_cast<DWORD>(headerText.size()), nullptr, 0)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"request for %s failed, error = %lu", path_.c_str(), error);
        if (sink_ != nullptr) {
            sink_->onHttpError(kStageRequest, error);
        }
        return false;
    }

    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize, nullptr)) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"no status for %s, error = %lu", path_.c_str(), error);
        if (sink_ != nullptr) {
            sink_->onHttpError(kStageStatus, error);
        }
        return false;
    }
    contentLength_ = queryContentLength(request);
    if (sink_ != nullptr && !sink_->onHttpRecvHeader(contentLength_, static_cast<int>(status))) {
        return false;
    }
    WRITE_LOG(L"total %lld", static_cast<long long>(contentLength_));
    return readResponse();
}

bool CHttpClient::readResponse()
{
    HINTERNET request = current(request_);
    DWORD timeout = kReceiveTimeoutMs;
    ::InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));

    char buffer[kReadChunkBytes];
    std::int64_t received = 0;
    for (;;) {
        DWORD count = 0;
        if (!::InternetReadFile(request, buffer, kReadChunkBytes, &count)) {
            WRITE_LOG(L"read failed after %lld bytes, error = %lu", static_cast<long long>(received),
                      ::GetLastError());
            return false;
        }
        if (count == 0) {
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
        if (sink_ != nullptr && !sink_->onHttpRecvData(buffer, count)) {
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
    closeRequest();
    closeSlot(internet_);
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

void CHttpClient::closeSlot(ScopedInternetHandle& slot)
{
    CriticalSectionLock lock(handleLock_);
    slot.reset();
}

void CHttpClient::closeRequest()
{
    closeSlot(request_);
    closeSlot(connection_);
}

}  // namespace utility
