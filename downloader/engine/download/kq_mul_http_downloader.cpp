/*
 * Fetches byte ranges of a package over WinINet for the scheme in KQMulDownloader, and answers
 * size queries on its own. A HEAD gives the size; after that a worker per part sends a ranged GET,
 * checks the reply against the range, and only then opens the part file and copies chunks into it.
 * The part's handles live in item->transport under its lock, because the download thread may let
 * go of them to break a blocked read. The worker therefore treats a vanished request or a failed
 * read during a stop as an end without an error code.
 */
#include "downloader/engine/download/kq_mul_http_downloader.h"

#include "downloader/engine/download/kq_mul_range_reply.h"
#include "downloader/engine/download/kq_mul_url.h"
#include "downloader/engine/download/kq_mul_part_writer.h"
#include "utility/net/http_client.h"
#include "utility/net/internet_handle_closer.h"
#include "utility/net/wininet_redirects.h"
#include "utility/net/wininet_reply.h"
#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <wininet.h>

#include <utility>

namespace {

constexpr DWORD kConnectTimeoutMs = 8000;
constexpr DWORD kTransferTimeoutMs = 60000;
constexpr DWORD kReadChunkBytes = 0x8000;
constexpr DWORD kSecurityFlagSsl = 2;
constexpr DWORD kSecurityFlagSsl3 = 4;

enum ProbeCode { kProbeOpenFailed = -1, kProbeOpenUrlFailed = -2 };

// kPartRangeIgnored with status 200 as detail makes runDownload start over with one stream, if
// there was more than one part. A part that stops short keeps code 0, which none of these use.
enum PartCode {
    kPartOpenFailed = -3,
    kPartCrackFailed = -4,
    kPartConnectFailed = -5,
    kPartOpenRequestFailed = -6,
    kPartSendFailed = -7,
    kPartQueryFailed = -8,
    kPartBadStatus = -9,
    kPartFileFailed = -10,
    kPartReadFailed = -11,
    kPartWriteFailed = -12,
    kPartRangeIgnored = -13,
    kPartReplyTooLong = -14,
};

constexpr KQMulMergeCodes kMergeCodes{-21, -22, -23};

// The size probe, redirects included.
constexpr ULONGLONG kProbeTimeLimitMs = 30000;

struct PartStepFailure {
    int code;
    const wchar_t* what;
};

// The size probe's handles. A redirect's request and connection stay open
// until the probe ends and then close with the root as one chain, every
// handle before its parent: closing the root first would free their values,
// and a closer thread reaching them late could then close whatever handle of
// the next request had been given the same value.
struct ProbeHandles {
    // Declared root first because members are destroyed in reverse: the request and the connection
    // must go before the handle they came from.
    utility::ScopedInternetHandle root;
    utility::ScopedInternetHandle connection;
    utility::ScopedInternetHandle request;
    utility::InternetHandleChain hops;

    explicit ProbeHandles(HINTERNET internet) : root(internet) {}
    ProbeHandles(const ProbeHandles&) = delete;
    ProbeHandles& operator=(const ProbeHandles&) = delete;
    // Without a redirect behind them the members close in place, the
    // request first.
    ~ProbeHandles()
    {
        if (hops.empty()) {
            return;
        }
        hops.push_back(std::move(request));
        hops.push_back(std::move(connection));
        hops.push_back(std::move(root));
        utility::closeInternetHandlesLater(std::move(hops));
    }
};

PartStepFailure partStepFailure(utility::WinInetRequestFailure failure)
{
    switch (failure) {
    case utility::WinInetRequestFailure::kUrl:
        return {kPartCrackFailed, L"crack error"};
    case utility::WinInetRequestFailure::kConnect:
        return {kPartConnectFailed, L"connect error"};
    case utility::WinInetRequestFailure::kOpenRequest:
        return {kPartOpenRequestFailed, L"open  request error"};
    case utility::WinInetRequestFailure::kStatus:
        return {kPartQueryFailed, L"query error"};
    default:
        return {kPartSendFailed, L"send request error"};
    }
}

void setTimeouts(void* handle)
{
    DWORD timeout = kTransferTimeoutMs;
    ::InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof(timeout));
    ::InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
    ::InternetSetOptionW(handle, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
}

// A failure is only logged: the request then runs with the connect time-out WinINet already had.
void setConnectTimeout(HINTERNET internet)
{
    DWORD timeout = kConnectTimeoutMs;
    if (!::InternetSetOptionW(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout))) {
        WRITE_LOG(L"setup timeout fail");
    }
}

void logLastResponse()
{
    DWORD error = 0;
    wchar_t text[1024] = {};
    DWORD chars = ARRAYSIZE(text);
    ::InternetGetLastResponseInfoW(&error, text, &chars);
    WRITE_LOG(L"response info: %d content: %s", static_cast<int>(error), text);
}

// An empty string means that the header is missing or too long for the buffer.
std::string queryText(HINTERNET request, DWORD query)
{
    wchar_t text[256] = {};
    // The size is in bytes: 510 of the 512 are offered, so the last zeroed character always ends
    // the text.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!::HttpQueryInfoW(request, query, text, &size, nullptr)) {
        return {};
    }
    return utility::ustring::wideToMultiByte(text, -1, CP_ACP).c_str();
}

}  // namespace

KQMulHttpDownloader::KQMulHttpDownloader(IKQMulDownloadHost& host) : KQMulDownloader(host) {}

bool KQMulHttpDownloader::downloadFile(const std::wstring& url, const std::wstring& target, bool keepCache,
                                       int* errorCode, int* errorDetail)
{
    WRITE_LOG(L"multi download start cache:%d", keepCache ? 1 : 0);
    // A minimum of 1 lets small files through, which the libcurl route refuses. With keepCache
    // false the old part files go when the items are made, before their first run, so a retry can
    // still continue what this call fetched.
    return runDownload(url, target, Route{1, keepCache, kMergeCodes, kPartRangeIgnored}, errorCode, errorDetail);
}

bool KQMulHttpDownloader::probeSize(const std::wstring& url, DWORD* size, int* errorCode, int* errorDetail)
{
    return getFileSize(url, size, errorCode, errorDetail);
}

// Can return true with a size of 0, for an unknown length or one past MAXDWORD; runDownload
// refuses 0 like a failed probe.
bool KQMulHttpDownloader::getFileSize(const std::wstring& url, DWORD* size, int* errorCode, int* errorDetail)
{
    std::uint64_t length = 0;
    // The 64-bit pointer selects the other overload, so this is not a recursion.
    if (!getFileSize(url, &length, errorCode, errorDetail)) {
        return false;
    }
    if (size != nullptr) {
        // A size of 4 GiB or more is no package of ours: 0 refuses it.
        *size = length > MAXDWORD ? 0 : static_cast<DWORD>(length);
    }
    return true;
}

// The status is handed out, not judged, and a reply without a length gives size 0 with a return of
// true.
bool KQMulHttpDownloader::getFileSize(const std::wstring& url, std::uint64_t* size, int* errorCode,
                                      int* errorDetail, DWORD* status)
{
    ProbeHandles handles(::InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!handles.root) {
        kqMulSetOutputs(errorCode, errorDetail, kProbeOpenFailed, static_cast<int>(::GetLastError()));
        return false;
    }
    WRITE_LOG(L"getFileSize 2");
    setConnectTimeout(handles.root.get());
    // A HEAD, not a GET: WinINet reads whatever is left of a body when its
    // handle closes, so a GET would fetch the whole package just to learn
    // its size (and look like a slow line doing so).
    utility::WinInetRequest head;
    head.verb = L"HEAD";
    head.deadline = ::GetTickCount64() + kProbeTimeLimitMs;
    head.configure = &setTimeouts;
    DWORD replyStatus = 0;
    // No lock is passed because these handles belong to this call alone; the part worker has to
    // pass its transport's lock.
    if (utility::sendFollowingRedirects(handles.root.get(), url, head,
                                        {&handles.connection, &handles.request, nullptr, &handles.hops},
                                        replyStatus) != utility::WinInetRequestFailure::kNone) {
        kqMulSetOutputs(errorCode, errorDetail, kProbeOpenUrlFailed, static_cast<int>(::GetLastError()));
        logLastResponse();
        return false;
    }
    WRITE_LOG(L"getFileSize 3");
    const std::int64_t length = utility::queryContentLength(handles.request.get());
    if (size != nullptr) {
        *size = length < 0 ? 0 : static_cast<std::uint64_t>(length);
    }
    if (status != nullptr) {
        *status = replyStatus;
    }
    WRITE_LOG(L"getFileSize 4");
    return true;
}

std::wstring KQMulHttpDownloader::buildHeaders(std::map<std::wstring, std::wstring> headers)
{
    utility::CHttpClient client;
    for (const auto& header : headers) {
        client.setHeader(header.first, header.second);
    }
    return client.buildHeaders();
}

void KQMulHttpDownloader::_threadItemDownload(KQMultiDownloadItemInfo* item)
{
    WRITE_LOG(L"thread start download %s", item->partPath.c_str());
    const KQMulPartIdentity identity = identityOf(*item);
    const DWORD length = identity.segment.length();
    const DWORD cached = kqMulReusablePartBytes(item->partPath, identity);
    // Only records and logs; each caller must leave the function or the loop itself.
    const auto fail = [item](int code, DWORD detail, const wchar_t* what) {
        item->errorCode = code;
        item->errorDetail = static_cast<int>(detail);
        WRITE_LOG(L"%s %d", what, static_cast<int>(detail));
    };
    if (cached == length) {
        WRITE_LOG(L"has downloaded");
        addReceived(cached);
        item->downloaded = cached;
        item->done = true;
        return;
    }

    HINTERNET internet = ::InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (internet == nullptr) {
        fail(kPartOpenFailed, ::GetLastError(), L"open error");
        return;
    }
    KQMulPartTransport& transport = item->transport;
    {
        // From here on abortParts can reach the handle from the download thread, so the worker
        // stores and reads the transport's handles under the lock.
        CriticalSectionLock guard(transport.lock);
        transport.root.reset(internet);
    }
    // Every way out lets go of the handles; only a reply read to its end
    // lets them close here.
    struct TransportRelease {
        KQMulPartTransport& transport;
        bool replyReadToEnd = false;
        ~TransportRelease() { kqMulLetGoOfPartTransport(transport, replyReadToEnd); }
    } transportRelease{transport};
    // abortParts sets the flag and then lets go of the handles, while the worker stores its handle
    // and then reads the flag. An abort that came too early to find the handle is therefore
    // noticed here.
    if (item->abortRequested) {
        return;
    }
    WRITE_LOG(L"open sucess");
    setConnectTimeout(internet);

    // Continues behind the kept bytes: start 2000, end 2999 and 400 cached ask for
    // bytes=2400-2999, both ends included.
    const DWORD first = item->start + cached;
    // Gets no deadline, unlike the probe: a large part may take long, so it is bounded by the
    // time-outs and by the wait limit in runParts.
    utility::WinInetRequest get;
    get.headers = buildHeaders({{L"Range", L"bytes=" + std::to_wstring(first) + L"-" + std::to_wstring(item->end)}});
    get.configure = &setTimeouts;
    DWORD status = 0;
    WRITE_LOG(L"start send request");
    const utility::WinInetRequestFailure failure = utility::sendFollowingRedirects(
        internet, item->url, get, {&transport.connection, &transport.request, &transport.lock, &transport.hops},
        status);
    if (failure != utility::WinInetRequestFailure::kNone) {
        const PartStepFailure step = partStepFailure(failure);
        fail(step.code, ::GetLastError(), step.what);
        return;
    }
    HINTERNET request = nullptr;
    {
        CriticalSectionLock guard(transport.lock);
        request = transport.request.get();
    }
    // An abort can take the request away right after a good reply. errorCode stays 0, since a stop
    // from outside is not the part's failure.
    if (request == nullptr) {
        WRITE_LOG(L"part %s stopped", item->partPath.c_str());
        return;
    }
    WRITE_LOG(L"send request sucess");
    WRITE_LOG(L"query sucess code  %d", static_cast<int>(status));
    if (status < 200 || status > 299) {
        fail(kPartBadStatus, static_cast<DWORD>(status), L"http status");
        return;
    }
    DWORD securityFlags = 0;
    DWORD flagsSize = sizeof(securityFlags);
    if (::InternetQueryOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &securityFlags, &flagsSize)) {
        if (securityFlags & kSecurityFlagSsl) {
            WRITE_LOG(L"useing SSL");
        }
        if (securityFlags & kSecurityFlagSsl3) {
            WRITE_LOG(L"useing SSL3.0");
        }
        WRITE_LOG(L"ssl flag is %d", static_cast<int>(securityFlags));
    }
    const std::int64_t contentLength = utility::queryContentLength(request);
    WRITE_LOG(L"query sucess2  code  %d", static_cast<int>(contentLength));
    const KQMulRangeReply reply{static_cast<int>(status), queryText(request, HTTP_QUERY_CONTENT_RANGE),
                                contentLength};
    // Checked before the part file is opened, so a wrong reply cannot add to or replace the bytes
    // kept there. The status as detail matters: 200 is what anyPartGotTheWholeFile looks for.
    if (!kqMulRangeReplyMatches(reply, first, item->end, fileSize())) {
        fail(kPartRangeIgnored, static_cast<DWORD>(status), L"reply is not the range asked for, status");
        return;
    }

    KQMulPartWriter file;
    // Appending continues the kept bytes. Without any, the part is tagged with its identity first,
    // and a failed tag skips the creation.
    if (cached > 0) {
        if (!file.append(item->partPath)) {
            fail(kPartFileFailed, ::GetLastError(), L"open file error");
            return;
        }
    } else if (!kqMulTagPart(item->partPath, identity) || !file.create(item->partPath)) {
        fail(kPartFileFailed, ::GetLastError(), L"open file error");
        return;
    }

    // Counted only now, so a worker that failed earlier has added nothing and leaves downloaded at
    // 0, which is what runDownload subtracts before the retry.
    addReceived(cached);
    item->downloaded = cached;
    char buffer[kReadChunkBytes];
    for (;;) {
        DWORD count = 0;
        const bool read = ::InternetReadFile(request, buffer, kReadChunkBytes, &count) != FALSE;
        // Tested before the read result, because letting go of the handle makes a blocked read
        // fail and that must not be recorded as kPartReadFailed. A chunk that did arrive is
        // dropped and not counted.
        if (shouldStop(*item)) {
            WRITE_LOG(L"part %s stopped", item->partPath.c_str());
            break;
        }
        if (!read) {
            const DWORD error = ::GetLastError();
            item->errorCode = kPartReadFailed;
            item->errorDetail = static_cast<int>(error);
            WRITE_LOG(L"error read %d error:%d", static_cast<int>(item->downloaded), static_cast<int>(error));
            logLastResponse();
            break;
        }
        // A successful read of 0 bytes is how WinINet marks the end of the reply.
        if (count == 0) {
            transportRelease.replyReadToEnd = true;
            if (item->downloaded == length) {
                WRITE_LOG(L"part %s end", item->partPath.c_str());
                item->done = true;
            } else {
                // A body cut short ends like a complete one; the part stays
                // incomplete (code 0) and is continued by the retry.
                WRITE_LOG(L"part %s ended after %lu of %lu bytes", item->partPath.c_str(), item->downloaded,
                          length);
            }
            break;
        }
        // The subtraction cannot wrap, as downloaded never exceeds length. With 1000 bytes in the
        // part, 900 present and a chunk of 150, the detail is 50 and none of the chunk is written.
        if (count > length - item->downloaded) {
            fail(kPartReplyTooLong, count - (length - item->downloaded), L"reply runs past the range by");
            break;
        }
        if (!file.write(buffer, count)) {
            fail(kPartWriteFailed, ::GetLastError(), L"write part file error");
            break;
        }
        // Both counters grow only after a successful write and by the same amount, so a retry can
        // take back exactly what was counted.
        addReceived(count);
        item->downloaded += count;
    }
    WRITE_LOG(L"thread end");
}
