// Times one segmented download of a URL with one of our two routes and
// prints one line of figures for tools/bench/segmented_bench.sh:
//   route=<r> parts=<n> bytes=<b> seconds=<s> mbps=<MB/s> probe_seconds=<s> merge_seconds=<s> peak_ws_mib=<MiB> ok=<0|1>
// Usage: segmented_bench.exe wininet|curl <url> <target path> [parts]
// Without a part count the engine's own choice is used (no cached count).

#include "downloader/engine/download/kq_mul_curl_downloader.h"
#include "downloader/engine/download/kq_mul_http_downloader.h"
#include "downloader/engine/download/segment_thread_count.h"
#include "utility/log/log.h"
#include "utility/tasks/ui_task_dispatcher.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

namespace {

// Supplies the downloader with its part count and remembers the answer for the result line. The
// fields have no lock, so main reads them only after joining the worker.
class BenchHost : public IKQMulDownloadHost {
public:
    explicit BenchHost(int parts) : parts_(parts) {}
    // A positive count from the command line wins, and probeMs then has no effect. 0, which is
    // also what a missing or non-numeric argument gives, leaves the choice to SegmentThreadCount.
    int calcThreadCount(DWORD probeMs) override
    {
        chosen = parts_ > 0 ? parts_ : counts_.calcThreadCount(probeMs);
        return chosen;
    }
    bool isQuitting() const override { return false; }
    std::wstring packageVersion() const override { return L"bench"; }

    // Stays 0 if the downloader never asks for a count; the result line then shows parts=0.
    int chosen = 0;

private:
    int parts_;
    engine::SegmentThreadCount counts_;
};

// The merge is timed from its first part to the download's last line.
std::atomic<ULONGLONG> mergeStart{0};
std::atomic<ULONGLONG> mergeEnd{0};

// As with the merge times, 0 means that the matching log line has not been seen.
std::atomic<ULONGLONG> probeEnd{0};
bool echoLog = false;
ULONGLONG benchStart = ::GetTickCount64();

// Phase times are taken from the wording of log lines, so these strings must stay equal to what
// the downloaders log; if one no longer matches, its figure prints as 0.000. The times are atomic
// because the download runs on a thread other than the one that reads them.
void watchLog(const char* function, int, const wchar_t* text)
{
    if (echoLog) {
        std::fprintf(stderr, "%8.3f %s: %ls\n", (::GetTickCount64() - benchStart) / 1000.0, function, text);
    }
    if (std::wcscmp(text, L"get file size start end") == 0) {
        probeEnd = ::GetTickCount64();
    }
    if (std::wcsncmp(text, L"add file: ", 10) == 0) {
        ULONGLONG none = 0;
        // Succeeds only while the value is still 0, so the first added part sets the start and
        // later parts leave it alone.
        mergeStart.compare_exchange_strong(none, ::GetTickCount64());
    } else if (std::wcscmp(text, L"heart thread end") == 0) {
        mergeEnd = ::GetTickCount64();
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: segmented_bench wininet|curl <url> <target> [parts]\n");
        return 2;
    }
    const std::wstring route = argv[1];
    const std::wstring url = argv[2];
    const std::wstring target = argv[3];
    const int parts = argc > 4 ? _wtoi(argv[4]) : 0;

    // Without a buffer the call returns the size needed, so a value of 0 turns the echo on too.
    echoLog = ::GetEnvironmentVariableW(L"BENCH_LOG", nullptr, 0) != 0;
    common::setLogSink(&watchLog);
    if (!UiTaskDispatcher::createInstance()) {
        std::fprintf(stderr, "no dispatcher\n");
        return 1;
    }
    BenchHost host(parts);
    std::atomic<bool> done{false};
    bool ok = false;
    int code = 0;
    int detail = 0;
    const ULONGLONG started = ::GetTickCount64();
    benchStart = started;
    std::thread worker([&]() {
        if (route == L"curl") {
            KQMulCurlDownloader downloader(host);
            ok = downloader.downloadFile(url, target, &code, &detail);
        } else {
            KQMulHttpDownloader downloader(host);
            ok = downloader.downloadFile(url, target, true, &code, &detail);
        }
        done = true;
    });
    // The progress timer runs on this thread, as on the engine's UI thread.
    while (!done) {
        MSG message;
        // The queue is emptied before each wait because the wait wakes only for newly arrived
        // messages. The worker's end posts nothing here, so the 20 ms limit bounds how late it is
        // noticed.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    worker.join();
    const double seconds = (::GetTickCount64() - started) / 1000.0;

    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    unsigned long long bytes = 0;
    if (::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &attributes)) {
        // Widened before the shift, which would otherwise lose the high half: high 1 and low 5
        // give 4294967301.
        bytes = (static_cast<unsigned long long>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof(memory));
    // The ticks are unsigned, so a missing end must not be subtracted from; without a complete
    // merge the figure is 0.
    const double mergeSeconds =
        mergeStart != 0 && mergeEnd >= mergeStart ? (mergeEnd - mergeStart) / 1000.0 : 0.0;
    // Rates use 1e6 bytes and memory uses 1048576: 50000000 bytes in 4 seconds print as 12.5.
    std::printf("route=%ls parts=%d bytes=%llu seconds=%.3f mbps=%.1f probe_seconds=%.3f merge_seconds=%.3f peak_ws_mib=%.1f ok=%d "
                "code=%d detail=%d\n",
                route.c_str(), host.chosen, bytes, seconds, seconds > 0 ? bytes / 1e6 / seconds : 0.0,
                probeEnd != 0 ? (probeEnd - started) / 1000.0 : 0.0, mergeSeconds, memory.PeakWorkingSetSize / 1048576.0, ok ? 1 : 0, code, detail);
    return ok ? 0 : 1;
}
