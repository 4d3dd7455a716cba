/*
 * Sends a request hop by hop with WinINet's own redirect handling switched off, so the hop count,
 * the deadline and each target's scheme are checked here. Each hop cracks the current URL, opens a
 * connection and a request into the caller's slots, sends, and reads the status. A redirect with a
 * Location is resolved into the next URL, and its handles are given up with the body unread. The
 * slots change under the caller's lock when there is one, and the final hop's handles stay in them
 * for reading the reply.
 */
#include "utility/net/wininet_redirects.h"

#include "utility/log/log.h"
#include "utility/net/http_limits.h"
#include "utility/net/wininet_request_flags.h"
#include "utility/tasks/critical_section.h"

#include <wininet.h>

#include <utility>
#include <vector>

namespace utility {

namespace {

constexpr DWORD kHostChars = 255;
constexpr DWORD_PTR kContext = 1;

template <typename Change>
void changeSlots(const WinInetRequestSlots& slots, Change&& change)
{
    if (slots.lock != nullptr) {
        CriticalSectionLock guard(*slots.lock);
        change();
    } else {
        change();
    }
}

void replace(const WinInetRequestSlots& slots, ScopedInternetHandle& slot, HINTERNET handle)
{
    // The reset closes the old handle while the lock is held, so a thread taking the same lock
    // finds the old handle or the new one, not one already closed.
    changeSlots(slots, [&] { slot.reset(handle); });
}

// A redirect's body is never read; closing its request here could read it
// to the end first (see internet_handle_closer.h).
void leaveHopBehind(const WinInetRequestSlots& slots)
{
    // Declared outside the locked step, so that the hand-over to the closer runs after the lock is
    // released. It stays empty when leftBehind takes the handles, and the closer ignores an empty
    // chain.
    InternetHandleChain hop;
    changeSlots(slots, [&] {
        InternetHandleChain& kept = slots.leftBehind != nullptr ? *slots.leftBehind : hop;
        // The request goes first because a chain must list every handle before its parent.
        kept.push_back(std::move(*slots.request));
        kept.push_back(std::move(*slots.connection));
    });
    closeInternetHandlesLater(std::move(hop));
}

// The Location header of the current reply; empty when there is none.
std::wstring queryLocation(HINTERNET request)
{
    // Without a buffer the query fails but reports the bytes needed; an absent header leaves 0.
    DWORD bytes = 0;
    ::HttpQueryInfoW(request, HTTP_QUERY_LOCATION, nullptr, &bytes, nullptr);
    if (bytes == 0) {
        return {};
    }
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!::HttpQueryInfoW(request, HTTP_QUERY_LOCATION, text.data(), &bytes, nullptr)) {
        return {};
    }
    return std::wstring(text.data());
}

// The Location resolved against the URL it came from.
std::wstring resolveLocation(const std::wstring& base, const std::wstring& location)
{
    DWORD chars = 0;
    ::InternetCombineUrlW(base.c_str(), location.c_str(), nullptr, &chars, ICU_NO_ENCODE);
    if (chars == 0) {
        return {};
    }
    std::vector<wchar_t> text(chars + 1, L'\0');
    if (!::InternetCombineUrlW(base.c_str(), location.c_str(), text.data(), &chars, ICU_NO_ENCODE)) {
        return {};
    }
    // After success chars excludes the terminator, which the size from the first call included.
    return std::wstring(text.data(), chars);
}

}  // namespace

bool crackHttpUrl(const std::wstring& url, HttpUrlParts& out)
{
    wchar_t host[kHostChars + 1] = {};
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = kHostChars;
    // Non-zero lengths with null pointers: path and query point into url.
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        return false;
    }
    // Cracking also succeeds for schemes such as ftp, so this refusal has to set the error code
    // itself.
    if ((parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0) {
        ::SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return false;
    }
    out.host.assign(host, parts.dwHostNameLength);
    out.port = parts.nPort;
    out.path.clear();
    if (parts.lpszUrlPath != nullptr) {
        out.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    }
    if (parts.lpszExtraInfo != nullptr) {
        out.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    }
    if (out.path.empty()) {
        out.path = L"/";
    }
    return true;
}

// True for 301, 302, 303, 307 and 308; other 3xx codes, such as 304, count as final replies.
bool isRedirectStatus(DWORD status)
{
    return status == HTTP_STATUS_MOVED || status == HTTP_STATUS_REDIRECT || status == HTTP_STATUS_REDIRECT_METHOD ||
           status == HTTP_STATUS_REDIRECT_KEEP_VERB || status == HTTP_STATUS_PERMANENT_REDIRECT;
}

WinInetRequestFailure sendFollowingRedirects(void* internet, const std::wstring& url, const WinInetRequest& request,
                                            const WinInetRequestSlots& slots, DWORD& status)
{
    std::wstring current = url;
    // hop counts the redirects already followed. With a limit of 10, up to 11 requests go out, and
    // a redirect in reply to the last of them fails.
    for (int hop = 0;; ++hop) {
        if (request.deadline != 0 && ::GetTickCount64() >= request.deadline) {
            WRITE_LOG(L"no time left for %s", current.c_str());
            ::SetLastError(ERROR_INTERNET_TIMEOUT);
            return WinInetRequestFailure::kSend;
        }
        HttpUrlParts parts;
        if (!crackHttpUrl(current, parts)) {
            return WinInetRequestFailure::kUrl;
        }
        // The old request must go before its connection is replaced, as closing a parent lets go
        // of its children. After a redirect both slots are already empty.
        replace(slots, *slots.request, nullptr);
        HINTERNET connection = ::InternetConnectW(internet, parts.host.c_str(), parts.port, nullptr, nullptr,
                                                  INTERNET_SERVICE_HTTP, 0, kContext);
        replace(slots, *slots.connection, connection);
        if (connection == nullptr) {
            return WinInetRequestFailure::kConnect;
        }
        const wchar_t* acceptTypes[] = {L"*/*", nullptr};
        // The flags are worked out from the current URL, so a redirect from http to https gains
        // INTERNET_FLAG_SECURE.
        HINTERNET handle =
            ::HttpOpenRequestW(connection, request.verb, parts.path.c_str(), L"HTTP/1.1", nullptr, acceptTypes,
                               winInetRequestFlags(current) | INTERNET_FLAG_NO_AUTO_REDIRECT, kContext);
        replace(slots, *slots.request, handle);
        if (handle == nullptr) {
            return WinInetRequestFailure::kOpenRequest;
        }
        // Runs before the send, so that time-outs set here cover it.
        if (request.configure != nullptr) {
            request.configure(handle);
        }
        if (!::HttpSendRequestW(handle, request.headers.c_str(), static_cast<DWORD>(request.headers.size()), nullptr,
                                0)) {
            return WinInetRequestFailure::kSend;
        }
        status = 0;
        DWORD size = sizeof(status);
        if (!::HttpQueryInfoW(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
            return WinInetRequestFailure::kStatus;
        }
        // A 404 or 500 also ends here as kNone; the caller has to judge the status.
        if (!isRedirectStatus(status)) {
            return WinInetRequestFailure::kNone;
        }
        const std::wstring location = queryLocation(handle);
        if (location.empty()) {
            // Nowhere to go: the redirect itself is the reply.
            return WinInetRequestFailure::kNone;
        }
        if (hop >= kMaxHttpRedirects) {
            WRITE_LOG(L"more than %d redirects from %s", kMaxHttpRedirects, url.c_str());
            ::SetLastError(ERROR_HTTP_REDIRECT_FAILED);
            return WinInetRequestFailure::kSend;
        }
        const std::wstring next = resolveLocation(current, location);
        if (next.empty()) {
            ::SetLastError(ERROR_INTERNET_INVALID_URL);
            return WinInetRequestFailure::kUrl;
        }
        // Only now may the handles go: the Location was read from this request.
        leaveHopBehind(slots);
        current = next;
    }
}

}  // namespace utility
