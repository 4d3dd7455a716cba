// Times one download of a URL to a file and prints one line of figures for
// tools/bench/http_client_bench.sh:
//   route=<r> bytes=<b> seconds=<s> mbps=<MB/s> reads=<n> reads_per_mb=<n> cpu_ms=<ms> ok=<0|1>
// Routes: "ours", CHttpDownloader::download2file as the game package takes it;
// "reference", the plainest WinINet loop (32 KB blocking reads, no query of
// what has arrived) with the same request flags and the same file writer, so
// that the read loop is all that differs.
// Usage: http_client_bench.exe ours|reference <url> <target path>

#include "bench_clock.h"

#include "utility/files/file_handle.h"
#include "utility/net/http_downloader.h"
#include "utility/net/internet_handle.h"
#include "utility/net/wininet_request_flags.h"

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The chunk the client reads at most, so that the reference differs from it
// only in how much each read asks for.
constexpr DWORD kReferenceChunkBytes = 0x8000;

struct Transfer {
    bool ok = false;
    std::uint64_t bytes = 0;
    std::uint64_t reads = 0;  // reads that brought data
};

// Each progress report is one read that brought data.
class ReadCounter : public utility::CHttpDownloader::IHttpDownloadSink {
public:
    bool onDownloadProgress(const void*, unsigned count, std::int64_t, std::int64_t) override
    {
        ++transfer.reads;
        transfer.bytes += count;
        return true;
    }

    Transfer transfer;
};

Transfer downloadOurs(const std::wstring& url, const std::wstring& target)
{
    utility::CHttpDownloader downloader;
    ReadCounter counter;
    counter.transfer.ok = downloader.download2file(url, target, &counter, false);
    return counter.transfer;
}

Transfer downloadReference(const std::wstring& url, const std::wstring& target)
{
    Transfer transfer;
    utility::ScopedInternetHandle internet(::InternetOpenW(L"", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet) {
        return transfer;
    }
    utility::ScopedInternetHandle request(
        ::InternetOpenUrlW(internet.get(), url.c_str(), nullptr, 0, utility::winInetRequestFlags(url), 0));
    utility::ufile::FileHandle file;
    if (!request || !file.create(target)) {
        return transfer;
    }
    std::vector<char> buffer(kReferenceChunkBytes);
    for (;;) {
        DWORD count = 0;
        if (::InternetReadFile(request.get(), buffer.data(), kReferenceChunkBytes, &count) == FALSE) {
            return transfer;
        }
        if (count == 0) {
            transfer.ok = true;
            return transfer;
        }
        ++transfer.reads;
        transfer.bytes += count;
        if (!file.write(buffer.data(), count)) {
            return transfer;
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: http_client_bench ours|reference <url> <target>\n");
        return 2;
    }
    const std::wstring route = argv[1];
    if (route != L"ours" && route != L"reference") {
        std::fprintf(stderr, "unknown route %ls\n", route.c_str());
        return 2;
    }
    const double cpuBefore = benchProcessCpuMs();
    const double started = benchNowMs();
    const Transfer transfer = route == L"ours" ? downloadOurs(argv[2], argv[3]) : downloadReference(argv[2], argv[3]);
    const double seconds = (benchNowMs() - started) / 1000.0;
    const double cpuMs = benchProcessCpuMs() - cpuBefore;
    const double megabytes = static_cast<double>(transfer.bytes) / 1e6;
    std::printf("route=%ls bytes=%llu seconds=%.3f mbps=%.1f reads=%llu reads_per_mb=%.1f cpu_ms=%.0f ok=%d\n",
                route.c_str(), static_cast<unsigned long long>(transfer.bytes), seconds,
                seconds > 0 ? megabytes / seconds : 0.0, static_cast<unsigned long long>(transfer.reads),
                megabytes > 0 ? static_cast<double>(transfer.reads) / megabytes : 0.0, cpuMs, transfer.ok ? 1 : 0);
    return transfer.ok ? 0 : 1;
}
