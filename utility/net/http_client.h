#pragma once

#include "utility/tasks/critical_section.h"
#include "utility/net/internet_handle.h"
#include "utility/net/internet_handle_closer.h"

#include <cstdint>
#include <map>
#include <string>

namespace utility {

// A synchronous HTTP GET over WinINet with a pluggable receiver. One request
// at a time: open() a URL, then sendRequest(), which streams the body into the
// receiver. Every call blocks the calling thread; close() from another thread
// is how a transfer is cancelled. It breaks off no read: while the transfer
// thread is inside a read of the body, close() returns at once and leaves the
// close to that thread, which carries it out when the read returns (with the
// next bytes, at the end of the body or at the receive time-out); the request
// then fails. Outside a read, close() lets go of the handles at once (see
// close()).
class CHttpClient {
public:
    // Steps that report a failure through IHttpClientSink::onHttpError.
    enum Stage {
        kStageOpen = 0,       // InternetOpenW
        kStageCrackUrl = 1,   // the URL is not an absolute http(s) URL
        kStageConnect = 2,    // InternetConnectW
        kStageRequest = 6,    // HttpOpenRequestW or HttpSendRequestW
        kStageStatus = 7,     // the status code could not be read
    };

    // Content length reported when the server sent none.
    static constexpr std::int64_t kUnknownLength = -1;

    // The time a request gets from its first hop to the end of its body
    // unless setTimeLimit says otherwise.
    static constexpr DWORD kDefaultTimeLimitMs = 2 * 60 * 60 * 1000;

    class IHttpClientSink {
    public:
        // code is GetLastError() of the failed step.
        virtual void onHttpError(int stage, unsigned long code) = 0;
        // False ends the request quietly (sendRequest answers false).
        virtual bool onHttpRecvHeader(std::int64_t contentLength, int status) = 0;
        // False ends the request.
        virtual bool onHttpRecvData(const void* bytes, unsigned count) = 0;
        // The whole body has arrived.
        virtual void onHttpComplete() = 0;

    protected:
        ~IHttpClientSink() = default;
    };

    CHttpClient() = default;
    // Owners call close(); the handles are released here as well so that a
    // forgotten one never outlives its owner.
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // Headers persist across requests of this object.
    void setHeader(const std::wstring& name, const std::wstring& value);
    void removeHeader(const std::wstring& name);

    // Bounds each later sendRequest, redirects and body included; a request
    // past it fails. 0: no bound.
    void setTimeLimit(DWORD milliseconds) { timeLimitMs_ = milliseconds; }
    DWORD timeLimit() const { return timeLimitMs_; }

    // Closes what an earlier open() left (as close() does), opens the root
    // handle and takes the URL apart; sink may be null (every callback then
    // counts as "go on").
    [[nodiscard]] bool open(const std::wstring& url, IHttpClientSink* sink);

    // Connects, sends the GET (following at most kMaxHttpRedirects
    // redirects, to http and https URLs only) and streams the reply into the
    // sink. The
    // request and connection are closed on every way out; the root handle
    // stays open until close().
    [[nodiscard]] bool sendRequest();

    // Reads the body of the current request into the sink. A body that ends
    // before its declared Content-Length is a failure, never a completion.
    [[nodiscard]] bool readResponse();

    // Adds the default Content-Type and User-Agent when absent (they stay in
    // the map), then writes "name: value\r\n" for every header in name order.
    std::wstring buildHeaders();

    // Closes the root handle (and a request in progress with it). Safe to
    // call from another thread while a request runs. While the transfer
    // thread is inside a read, the close is left to it: it closes everything
    // as soon as that read returns (with data, at the end of the body or at
    // the receive time-out) and the request fails. Closing the handle under
    // the read would make the reading thread the last owner of the request,
    // and the last owner may have to read the rest of the body (see
    // internet_handle_closer.h). Requests given up before the end of their
    // body (redirects included) and their connections wait, open, for the
    // root; then all of them and the root go to a closer as one chain.
    void close();

private:
    // Handles are read by the transfer thread and closed by close() from any
    // thread, so both go through the lock: a handle is closed exactly once.
    void* adopt(ScopedInternetHandle& slot, void* handle);
    void* current(const ScopedInternetHandle& slot) const;
    void closeRequest();
    // True (and the close left to the transfer thread) while a read runs.
    bool deferWhileReading();
    // Around each read of the body: false when a close came first (before,
    // nothing is read; after, the data read is dropped).
    bool beginRead();
    bool endRead();
    bool sendAndDispatch();
    bool pastDeadline() const;

    mutable CriticalSection handleLock_;
    ScopedInternetHandle internet_;
    ScopedInternetHandle connection_;
    ScopedInternetHandle request_;
    bool readInFlight_ = false;  // the transfer thread is inside InternetReadFile
    bool closeAsked_ = false;    // close() came during a read; the transfer thread carries it out
    bool replyUnread_ = false;   // the current request's body has not been read to its end
    InternetHandleChain leftBehind_;  // given up under the root, closed with it

    std::wstring url_;
    DWORD timeLimitMs_ = kDefaultTimeLimitMs;
    ULONGLONG deadline_ = 0;  // GetTickCount64() value of the current request; 0: none
    IHttpClientSink* sink_ = nullptr;
    std::map<std::wstring, std::wstring> headers_;
    std::int64_t contentLength_ = kUnknownLength;
};

}  // namespace utility
