#pragma once

#include "utility/net/internet_handle.h"
#include "utility/net/internet_handle_closer.h"

#include <windows.h>

#include <string>

class CriticalSection;

// One WinINet request that follows redirects itself instead of leaving them
// to WinINet, which follows a redirect loop without end: at most
// kMaxHttpRedirects hops, each to an absolute http or https URL only, and no
// new hop after the deadline.
namespace utility {

// Where a request failed; GetLastError() holds the reason afterwards.
enum class WinInetRequestFailure {
    kNone,
    kUrl,          // not an absolute http(s) URL (also a redirect's target)
    kConnect,      // InternetConnectW
    kOpenRequest,  // HttpOpenRequestW
    kSend,         // HttpSendRequestW, too many redirects (ERROR_HTTP_REDIRECT_FAILED)
                   // or the deadline (ERROR_INTERNET_TIMEOUT)
    kStatus,       // the status code cannot be read
};

// The handles of the current hop. They are replaced at every hop; when
// another thread may close them (a cancel), lock guards every change.
struct WinInetRequestSlots {
    ScopedInternetHandle* connection;
    ScopedInternetHandle* request;
    CriticalSection* lock;  // may be null
    // A redirect's request (its body unread) and connection go here, still
    // open, for the caller to close later with the root as one chain (see
    // internet_handle_closer.h). Null: they go to the closer at once, and the
    // caller must then not close the root on a thread that a body may hold.
    InternetHandleChain* leftBehind = nullptr;
};

struct WinInetRequest {
    const wchar_t* verb = L"GET";
    std::wstring headers;        // sent on every hop
    ULONGLONG deadline = 0;      // a GetTickCount64() value; 0: none
    void (*configure)(void* request) = nullptr;  // called on each new request handle (time-outs)
};

// The URL parts a request needs; false (GetLastError set) for anything but
// an absolute http or https URL.
struct HttpUrlParts {
    std::wstring host;
    WORD port = 0;
    std::wstring path;  // path and query; "/" when the URL has none
};
bool crackHttpUrl(const std::wstring& url, HttpUrlParts& parts);

// Sends the request on internet and follows redirects. On success the slots
// hold the final hop's connection and request, and status its status code.
WinInetRequestFailure sendFollowingRedirects(void* internet, const std::wstring& url, const WinInetRequest& request,
                                            const WinInetRequestSlots& slots, DWORD& status);

// Whether the reply status asks the client to go elsewhere.
bool isRedirectStatus(DWORD status);

}  // namespace utility
