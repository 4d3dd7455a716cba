#include "downloader/engine/transfer/kq_curl_downloader.h"

#include "downloader/engine/transfer/curl_handle.h"
#include "downloader/engine/transfer/curl_options.h"
#include "utility/files/file_open.h"
#include "utility/log/log.h"
#include "utility/net/http_limits.h"
#include "utility/scoped_resource.h"
#include "utility/strings/ustring.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>

using engine::ScopedCurl;
using engine::ScopedCurlHeaders;

namespace {

constexpr char kUserAgentHeader[] =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/69.0.2228.0 Safari/537.36";
constexpr char kFormContentType[] = "Content-Type: application/x-www-form-urlencoded";
// The collection and API services expect it without a blank after the colon.
constexpr char kJsonContentType[] = "Content-Type:application/json;charset=UTF-8";
constexpr char kContentTypePrefix[] = "Content-Type: ";

constexpr long kConnectTimeoutMs = 8000;
constexpr long kMemoryTotalTimeoutMs = 8000;
// A post's answer is a few bytes; a server that holds it must not hold the
// reporter's or the log upload's thread.
constexpr long kPostTotalTimeoutMs = 30000;
constexpr curl_off_t kFileMaxBytesPerSecond = 20971520;  // 20 MiB/s
constexpr long kFileMaxRedirects = 5;
// The file fetch (pictures, game packages): ends when nothing arrives for a
// minute, and in any case after two hours.
constexpr long kFileTotalTimeoutMs = 2 * 60 * 60 * 1000;
constexpr long kFileStallSeconds = 60;
// The upload (a zipped log of a few hundred kilobytes).
constexpr long kUploadTotalTimeoutMs = 10 * 60 * 1000;

struct StdioFileTraits {
    using pointer = FILE*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer file) noexcept { std::fclose(file); }
};
using ScopedStdioFile = utility::ScopedResource<StdioFileTraits>;

std::wstring curlErrorText(CURLcode code)
{
    return utility::ustring::ansiToWide(curl_easy_strerror(code));
}

// Received bytes of a memory transfer, at most kMaxInMemoryReplyBytes.
struct MemorySink {
    std::string bytes;
};

// Grows the sink by the new bytes; 0 (libcurl then ends the transfer with a
// write error) when the memory cannot be had.
size_t appendToSink(const char* data, size_t size, size_t count, MemorySink& sink)
{
    if (count != 0 && size > std::numeric_limits<size_t>::max() / count) {
        return 0;
    }
    const size_t bytes = size * count;
    if (bytes > utility::kMaxInMemoryReplyBytes - sink.bytes.size()) {
        WRITE_LOG(L"reply refused: runs past %u bytes", static_cast<unsigned>(utility::kMaxInMemoryReplyBytes));
        return 0;
    }
    try {
        sink.bytes.append(data, bytes);
    } catch (const std::exception&) {
        return 0;
    }
    return bytes;
}

size_t WriteMemoryCallback(char* data, size_t size, size_t count, void* sink)
{
    const size_t written = appendToSink(data, size, count, *static_cast<MemorySink*>(sink));
    if (written != size * count) {
        WRITE_LOG(L"not enough memory error %d", static_cast<int>(::GetLastError()));
    }
    return written;
}

size_t WriteMemoryCallbackPost(char* data, size_t size, size_t count, void* sink)
{
    const size_t written = appendToSink(data, size, count, *static_cast<MemorySink*>(sink));
    if (written != size * count) {
        WRITE_LOG(L"not enough memory error %d", static_cast<int>(::GetLastError()));
    }
    return written;
}

// The file a fetch writes its body to, and what the caller's limit has let
// through so far.
struct FileTarget {
    HANDLE file;
    CURL* curl;
    utility::IDownloadBodyLimit* limit;  // may be null
    std::uint64_t received = 0;
    bool lengthAsked = false;
};

// The body's declared length once its first piece is here (libcurl then has
// the final reply's headers, after any redirect); -1 when it declares none.
std::int64_t declaredLength(CURL* curl)
{
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
        return -1;
    }
    return length;
}

bool admittedByLimit(FileTarget& target, size_t bytes)
{
    if (target.limit == nullptr) {
        return true;
    }
    if (!target.lengthAsked) {
        target.lengthAsked = true;
        if (!target.limit->admitsDeclaredLength(declaredLength(target.curl))) {
            return false;
        }
    }
    target.received += bytes;
    return target.limit->admitsReceived(target.received);
}

// A short count makes libcurl end the transfer with a write error.
size_t writeFileCallback(char* data, size_t size, size_t count, void* record)
{
    FileTarget& target = *static_cast<FileTarget*>(record);
    const size_t bytes = size * count;
    if (bytes > MAXDWORD || !admittedByLimit(target, bytes)) {
        return 0;
    }
    DWORD written = 0;
    if (!::WriteFile(target.file, data, static_cast<DWORD>(bytes), &written, nullptr) || written != bytes) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"write file error %lu", error);
        if (target.limit != nullptr) {
            target.limit->onWriteFailed(error);
        }
        return 0;
    }
    return bytes;
}

int progressCallback(void* record, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    engine::onCurlProgress(*static_cast<engine::KQCurlProgress*>(record), static_cast<double>(total),
                           static_cast<double>(received), ::GetTickCount());
    // Progress never ends a transfer.
    return 0;
}

size_t readFileCallback(char* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, 1, size * count, static_cast<FILE*>(file));
}

// The fixed lines first, then the caller's in order.
ScopedCurlHeaders headerList(const char* contentType, const KQCurlDownloader::HeaderLines& extra)
{
    ScopedCurlHeaders list;
    engine::appendCurlHeader(list, contentType);
    engine::appendCurlHeader(list, kUserAgentHeader);
    for (const std::string& line : extra) {
        engine::appendCurlHeader(list, line);
    }
    return list;
}

// The common end of the memory fetch and the post.
bool finishMemoryTransfer(CURLcode code, MemorySink& sink, std::string& reply)
{
    if (code != CURLE_OK) {
        WRITE_LOG(L"curl download error %s", curlErrorText(code).c_str());
        return false;
    }
    WRITE_LOG(L"curl download sucess %d", static_cast<int>(sink.bytes.size()));
    reply.swap(sink.bytes);
    return true;
}

// The memory fetch and the post: a fresh handle, the reply in memory, the
// fixed headers and options; `totalTimeoutMs` and `ownOptions` add what
// differs.
template <typename OwnOptions>
bool runMemoryTransfer(std::string& reply, const std::string& url, const char* contentType,
                       const KQCurlDownloader::HeaderLines& headers, curl_write_callback write, long totalTimeoutMs,
                       OwnOptions ownOptions)
{
    ScopedCurl curl = engine::openCurlEasy();
    if (!curl) {
        WRITE_LOG(L"curl init error");
        return false;
    }
    MemorySink sink;
    const ScopedCurlHeaders list = headerList(contentType, headers);
    engine::CurlTransferOptions options;
    options.write = write;
    options.writeData = &sink;
    options.followRedirects = true;
    options.maxRedirects = utility::kMaxHttpRedirects;
    options.forbidReuse = true;
    options.noSignal = true;
    options.connectTimeoutMs = kConnectTimeoutMs;
    options.totalTimeoutMs = totalTimeoutMs;
    engine::applyCurlOptions(curl.get(), options);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
    ownOptions(curl.get());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    return finishMemoryTransfer(curl_easy_perform(curl.get()), sink, reply);
}

}  // namespace

bool KQCurlDownloader::downloadMemory(std::string& reply, const std::string& url, const HeaderLines& headers)
{
    WRITE_LOG(L"KQCurlDownloader::downloadMemory start");
    return runMemoryTransfer(reply, url, kFormContentType, headers, WriteMemoryCallback, kMemoryTotalTimeoutMs,
                             [](CURL*) {});
}

bool KQCurlDownloader::postRequest(const std::string& ansiBody, std::string& reply, const std::string& url,
                                   const HeaderLines& headers)
{
    return postUtf8Request(utility::ustring::ansiToUtf8(ansiBody), reply, url, headers);
}

bool KQCurlDownloader::postUtf8Request(const std::string& utf8Body, std::string& reply, const std::string& url,
                                       const HeaderLines& headers)
{
    WRITE_LOG(L"KQCurlDownloader::postRequest start");
    return runMemoryTransfer(reply, url, kJsonContentType, headers, WriteMemoryCallbackPost, kPostTotalTimeoutMs,
                             [&utf8Body](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, utf8Body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(utf8Body.size()));
    });
}

bool KQCurlDownloader::downloadFile(const std::wstring& path, const std::string& url,
                                    const engine::KQCurlProgressFunction& progress,
                                    utility::IDownloadBodyLimit* limit)
{
    WRITE_LOG(L"KQCurlDownloader::downloadfile start");
    ScopedCurl curl = engine::openCurlEasy();
    if (!curl) {
        WRITE_LOG(L"curl init error");
        return false;
    }
    utility::ScopedFileHandle file = utility::ufile::openForReadWrite(path, CREATE_ALWAYS);
    if (!file) {
        const DWORD error = ::GetLastError();
        WRITE_LOG(L"openfile error path : %s. %d", path.c_str(), static_cast<int>(error));
        return false;
    }
    engine::KQCurlProgress record;
    record.function = progress;
    engine::CurlTransferOptions options;
    FileTarget target{file.get(), curl.get(), limit};
    options.write = writeFileCallback;
    options.writeData = &target;
    options.progress = progressCallback;
    options.progressData = &record;
    options.followRedirects = true;
    options.maxRedirects = kFileMaxRedirects;
    options.forbidReuse = true;
    options.noSignal = true;
    options.maxBytesPerSecond = kFileMaxBytesPerSecond;
    options.totalTimeoutMs = kFileTotalTimeoutMs;
    options.lowSpeedBytes = 1;
    options.lowSpeedSeconds = kFileStallSeconds;
    engine::applyCurlOptions(curl.get(), options);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    const CURLcode code = curl_easy_perform(curl.get());
    file.reset();
    if (code != CURLE_OK) {
        WRITE_LOG(L"download error %s", curlErrorText(code).c_str());
        WRITE_LOG(L"curl download file error %s", curlErrorText(code).c_str());
        return false;
    }
    WRITE_LOG(L"curl download  file sucess");
    return true;
}

bool KQCurlDownloader::uploadFile(const std::wstring& path, const std::string& url, const std::string& contentType)
{
    WRITE_LOG(L"uploadFile start");
    ScopedCurl curl = engine::openCurlEasy();
    if (!curl) {
        WRITE_LOG(L"curl init error");
        return false;
    }
    // The wide name: the log archive lives under the user's profile folder,
    // whose name need not fit the ANSI code page.
    ScopedStdioFile file(::_wfopen(path.c_str(), L"rb"));
    if (!file) {
        WRITE_LOG(L"failed to open file: %s", path.c_str());
        return false;
    }
    ::_fseeki64(file.get(), 0, SEEK_END);
    const curl_off_t size = ::_ftelli64(file.get());
    std::rewind(file.get());

    const ScopedCurlHeaders list = headerList((kContentTypePrefix + contentType).c_str(), {});
    // No redirects, connection reuse allowed and signals left alone: the
    // upload is the one transfer that keeps libcurl's defaults for them.
    engine::CurlTransferOptions options;
    options.read = readFileCallback;
    options.readData = file.get();
    options.totalTimeoutMs = kUploadTotalTimeoutMs;
    options.lowSpeedBytes = 1;
    options.lowSpeedSeconds = kFileStallSeconds;
    engine::applyCurlOptions(curl.get(), options);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, size);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        WRITE_LOG(L"request error %s", curlErrorText(code).c_str());
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        WRITE_LOG(L"request error code(%d)", static_cast<int>(status));
        return false;
    }
    WRITE_LOG(L"request sucess");
    return true;
}
