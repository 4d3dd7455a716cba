/*
 * Downloads a package in byte ranges over libcurl, as the transport half of the segmented scheme
 * in KQMulDownloader. downloadFile hands its limits and codes to runDownload, which asks probeSize
 * for the length and then runs _threadItemDownload for the parts, on a thread each. The worker
 * blocks in curl_easy_perform while writePart judges the reply and stores the bytes and checkStop
 * watches for an abort; both reach their state through one PartTransfer on the worker's stack. The
 * part threads share the base's received counter and errorText_, which errorLock_ guards.
 */
#include "downloader/engine/download/kq_mul_curl_downloader.h"

#include "downloader/engine/transfer/curl_global.h"
#include "downloader/engine/transfer/curl_handle.h"
#include "downloader/engine/transfer/curl_options.h"
#include "downloader/engine/download/kq_mul_range_reply.h"
#include "downloader/engine/download/kq_mul_part_writer.h"
#include "utility/log/log.h"
#include "utility/net/http_limits.h"
#include "utility/strings/ustring.h"

#include <curl/curl.h>

#include <string>

namespace {

// Smaller files are not worth splitting.
constexpr DWORD kMinimumSize = 0x100000;
constexpr curl_off_t kPartSpeedCap = 20971520;  // 20 MiB/s per part
constexpr long kMaxRedirects = 5;
// The WinINet route's connect and receive time-outs: a server that stops
// sending ends the part instead of holding the download for hours.
constexpr long kConnectTimeoutMs = 8000;
constexpr long kStallSeconds = 60;
// The size probe, redirects included.
constexpr long kProbeTimeLimitMs = 30000;

// These end up in item->errorCode. kPartRangeIgnored has a second role: with status 200 as detail
// it makes runDownload drop a set of several parts and fetch the file in one stream.
enum PartCode {
    kPartInitFailed = -100,
    kPartFileFailed = -101,
    kPartTransferFailed = -102,
    kPartBadStatus = -103,
    kPartRangeIgnored = -104,
    kPartReplyTooLong = -106,
};

constexpr KQMulMergeCodes kMergeCodes{-31, -32, -33};

using engine::ScopedCurl;

size_t discardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

bool isSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

// The state of one part transfer, seen by libcurl's callbacks.
struct PartTransfer {
    // A callback can only tell libcurl to stop, which then reports a plain write error, so the
    // true reason is kept here for the worker to turn into a code.
    enum class Refusal { None, BadStatus, WrongRange, TooLong };

    KQMulDownloader::KQMultiDownloadItemInfo* item;
    CURL* handle;
    KQMulPartWriter* file;
    DWORD first;       // the first byte asked for
    DWORD last;        // the part's last byte
    DWORD partLength;  // the whole part, kept bytes included
    DWORD total;       // the file
    std::function<void(DWORD)> addReceived;
    std::function<bool()> shouldStop;
    // Set before the reply is judged, so judging happens once; after the transfer, false means
    // that no body bytes came and status was never filled in.
    bool replyChecked = false;
    Refusal refusal = Refusal::None;
    long status = 0;
};

// The headers are complete when the first body bytes arrive: the reply is
// judged then, so that nothing of a wrong reply reaches the part file.
bool acceptReply(PartTransfer& transfer)
{
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &transfer.status);
    if (!isSuccessStatus(transfer.status)) {
        transfer.refusal = PartTransfer::Refusal::BadStatus;
        return false;
    }
    KQMulRangeReply reply{static_cast<int>(transfer.status), {}, -1};
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        reply.contentLength = length;
    }
    struct curl_header* header = nullptr;
    // Request -1 picks the last reply of a redirect chain, so a header of an earlier hop is not
    // taken for the final one.
    if (curl_easy_header(transfer.handle, "Content-Range", 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
        header != nullptr) {
        reply.contentRange = header->value;
    }
    if (!kqMulRangeReplyMatches(reply, transfer.first, transfer.last, transfer.total)) {
        transfer.refusal = PartTransfer::Refusal::WrongRange;
        return false;
    }
    return true;
}

// Returning 0 for a chunk that holds bytes makes libcurl end the transfer with CURLE_WRITE_ERROR;
// that is how a refusal stops the download.
size_t writePart(char* bytes, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<PartTransfer*>(context);
    const size_t total = size * count;
    if (!transfer.replyChecked) {
        transfer.replyChecked = true;
        if (!acceptReply(transfer)) {
            return 0;
        }
    }
    if (transfer.refusal != PartTransfer::Refusal::None) {
        return 0;
    }
    KQMulDownloader::KQMultiDownloadItemInfo& item = *transfer.item;
    // downloaded never passes partLength, so the unsigned subtraction cannot wrap. With 1000 bytes
    // in the part and 900 present, a chunk of 101 exceeds the 100 left and is refused whole.
    if (total > transfer.partLength - item.downloaded) {
        transfer.refusal = PartTransfer::Refusal::TooLong;
        return 0;
    }
    // A failed write leaves refusal at None, so the worker reports it as kPartTransferFailed with
    // libcurl's write error as detail.
    if (!transfer.file->write(bytes, static_cast<DWORD>(total))) {
        return 0;
    }
    // Counted only after the write, and by the same amount in both counters: runDownload takes
    // item.downloaded back from the shared one before a retry.
    transfer.addReceived(static_cast<DWORD>(total));
    item.downloaded += static_cast<DWORD>(total);
    return total;
}

// A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which the worker tells apart
// from a failure of the part.
int checkStop(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<PartTransfer*>(context)->shouldStop() ? 1 : 0;
}

}  // namespace

KQMulCurlDownloader::KQMulCurlDownloader(IKQMulDownloadHost& host) : KQMulDownloader(host) {}

bool KQMulCurlDownloader::downloadFile(const std::wstring& url, const std::wstring& target, int* errorCode,
                                       int* errorDetail)
{
    return runDownload(url, target, Route{kMinimumSize, true, kMergeCodes, kPartRangeIgnored}, errorCode, errorDetail);
}

std::string KQMulCurlDownloader::getErrorText() const
{
    CriticalSectionLock guard(errorLock_);
    return errorText_;
}

// Leaves both error outputs alone, so after a failed probe the caller's codes keep the values they
// came with. The raw handle passes to queryFileSize, which owns it from then on.
bool KQMulCurlDownloader::probeSize(const std::wstring& url, DWORD* size, int*, int*)
{
    if (!engine::ensureCurlGlobalInit()) {
        WRITE_LOG(L"curl global init error");
        return false;
    }
    return queryFileSize(url, size, engine::openCurlEasy().release());
}

bool KQMulCurlDownloader::queryFileSize(const std::wstring& url, DWORD* size, CURL* handle)
{
    const ScopedCurl curl(handle);
    if (!curl) {
        return false;
    }
    const std::string ansiUrl = utility::ustring::wideToAnsi(url);
    engine::CurlTransferOptions options;
    options.write = &discardBody;
    options.followRedirects = true;
    options.maxRedirects = utility::kMaxHttpRedirects;
    options.connectTimeoutMs = kConnectTimeoutMs;
    options.totalTimeoutMs = kProbeTimeLimitMs;
    engine::applyCurlOptions(curl.get(), options);
    curl_easy_setopt(curl.get(), CURLOPT_URL, ansiUrl.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    if (curl_easy_perform(curl.get()) != CURLE_OK) {
        return false;
    }
    curl_off_t length = -1;
    // Part offsets and sizes are DWORDs, so a length above 4294967295 cannot be represented and
    // fails the probe, as a missing one (-1) does.
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length <= 0 ||
        length > static_cast<curl_off_t>(MAXDWORD)) {
        return false;
    }
    if (size != nullptr) {
        *size = static_cast<DWORD>(length);
    }
    return true;
}

void KQMulCurlDownloader::_threadItemDownload(KQMultiDownloadItemInfo* item)
{
    WRITE_LOG(L"start download %s", item->partPath.c_str());
    const ScopedCurl curl = engine::openCurlEasy();
    if (!curl) {
        const DWORD error = ::GetLastError();
        item->errorCode = kPartInitFailed;
        item->errorDetail = static_cast<int>(error);
        WRITE_LOG(L"curl init error");
        WRITE_LOG(L"curl init error %d %d", kPartInitFailed, static_cast<int>(error));
        return;
    }
    const KQMulPartIdentity identity = identityOf(*item);
    const DWORD length = identity.segment.length();
    const DWORD cached = kqMulReusablePartBytes(item->partPath, identity);
    // Kept bytes count as received at once, and downloaded gets the same value so that a later
    // subtractReceived cancels them exactly.
    addReceived(cached);
    item->downloaded = cached;
    // A full part must not reach the request: for bytes 0 to 999 with 1000 cached, the range would
    // read 1000-999.
    if (cached == length) {
        WRITE_LOG(L"has downloaded");
        item->done = true;
        return;
    }

    KQMulPartWriter file;
    // Cached bytes are kept by appending. A fresh part is tagged first and created only when that
    // worked; a failure of either step gets the same code.
    const bool opened = cached > 0 ? file.append(item->partPath)
                                   : kqMulTagPart(item->partPath, identity) && file.create(item->partPath);
    if (!opened) {
        const DWORD error = ::GetLastError();
        item->errorCode = kPartFileFailed;
        item->errorDetail = static_cast<int>(error);
        WRITE_LOG(L"openfile error path : %s. %d", item->partPath.c_str(), static_cast<int>(error));
        return;
    }

    // Resumes behind the kept bytes: start 1000, end 1999 and 300 cached give first 1300 and the
    // range 1300-1999.
    const DWORD first = item->start + cached;
    PartTransfer transfer{item,   curl.get(), &file, first, item->end, length, fileSize(),
                          [this](DWORD count) { addReceived(count); },
                          [this, item]() { return shouldStop(*item); }};
    const std::string range = std::to_string(first) + "-" + std::to_string(item->end);
    const std::string ansiUrl = utility::ustring::wideToAnsi(item->url);
    engine::CurlTransferOptions options;
    options.write = &writePart;
    options.writeData = &transfer;
    options.progress = &checkStop;
    options.progressData = &transfer;
    options.followRedirects = true;
    options.maxRedirects = kMaxRedirects;
    options.forbidReuse = true;
    options.noSignal = true;
    options.connectTimeoutMs = kConnectTimeoutMs;
    options.maxBytesPerSecond = kPartSpeedCap;
    options.lowSpeedBytes = 1;
    options.lowSpeedSeconds = kStallSeconds;
    engine::applyCurlOptions(curl.get(), options);
    curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_URL, ansiUrl.c_str());

    const CURLcode result = curl_easy_perform(curl.get());
    long status = transfer.status;
    // A reply without a body never calls writePart, so its status has to be fetched here; an empty
    // 404 would otherwise show as 0.
    if (!transfer.replyChecked) {
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    }
    // Refusals are tested before the other results because a refused chunk also leaves result at
    // CURLE_WRITE_ERROR, which would hide the reason.
    if (transfer.refusal == PartTransfer::Refusal::BadStatus ||
        (result == CURLE_OK && !isSuccessStatus(status))) {
        item->errorCode = kPartBadStatus;
        item->errorDetail = static_cast<int>(status);
        WRITE_LOG(L"http error : %ld", status);
    } else if (transfer.refusal == PartTransfer::Refusal::WrongRange) {
        item->errorCode = kPartRangeIgnored;
        item->errorDetail = static_cast<int>(status);
        WRITE_LOG(L"reply is not the range asked for, status %ld", status);
    } else if (transfer.refusal == PartTransfer::Refusal::TooLong) {
        item->errorCode = kPartReplyTooLong;
        WRITE_LOG(L"reply runs past the range");
    } else if (result == CURLE_ABORTED_BY_CALLBACK && shouldStop(*item)) {
        // Cut short from outside: incomplete, but not a failure of its own.
        WRITE_LOG(L"part %s stopped", item->partPath.c_str());
    } else if (result != CURLE_OK) {
        item->errorCode = kPartTransferFailed;
        item->errorDetail = static_cast<int>(result);
        const char* text = curl_easy_strerror(result);
        {
            // Several parts can fail at the same time; the last one to get here sets the text.
            CriticalSectionLock guard(errorLock_);
            errorText_ = text;
        }
        WRITE_LOG(L"download error code:%d content: %s", static_cast<int>(result),
                  utility::ustring::ansiToWide(text).c_str());
    } else if (item->downloaded != length) {
        // errorCode stays 0 and done stays false, so runDownload sees an unfinished part and
        // retries it; if the retry ends short too, the download fails with code 0.
        WRITE_LOG(L"part %s ended after %lu of %lu bytes", item->partPath.c_str(), item->downloaded, length);
    } else {
        WRITE_LOG(L"curl download sucess %s", item->partPath.c_str());
        item->done = true;
    }
    file.close();
    WRITE_LOG(L"curl thread end");
}
