/*
 * Runs one segmented download the way the engine does: a worker thread makes the blocking call
 * while the calling thread pumps messages for the UI dispatcher. Progress reports and results meet
 * in a shared record under a lock, and the caller gets a copy once the worker has ended and
 * leftover messages have been pumped. The other helpers check the downloaded bytes and whether the
 * process is back to its earlier thread count.
 */
#include "tests/downloader/engine/support/segmented_download_run.h"

#include "downloader/engine/download/kq_mul_curl_downloader.h"
#include "downloader/engine/download/kq_mul_http_downloader.h"
#include "tests/support/standin.h"
#include "tests/utility/support/message_pump.h"
#include "utility/tasks/ui_task_dispatcher.h"

#include <tlhelp32.h>

#include <memory>
#include <mutex>
#include <thread>

namespace testsupport {

const char* routeName(SegmentedRoute route)
{
    return route == SegmentedRoute::WinInet ? "WinInet" : "Curl";
}

SegmentedOutcome runSegmented(FakeDownloadHost& host, const SegmentedRun& run)
{
    // Has to happen on this thread and before the worker starts, because this is the thread that
    // pumps the messages.
    EXPECT_TRUE(UiTaskDispatcher::createInstance());
    struct Shared {
        std::mutex lock;
        SegmentedOutcome outcome;
        bool returned = false;
    };
    // Shared ownership lets a progress callback that outlives the download still write to a valid
    // record.
    auto shared = std::make_shared<Shared>();
    std::atomic<bool> done{false};
    std::thread worker([&host, &run, shared, &done]() {
        std::unique_ptr<KQMulDownloader> downloader;
        if (run.route == SegmentedRoute::WinInet) {
            downloader = std::make_unique<KQMulHttpDownloader>(host);
        } else {
            downloader = std::make_unique<KQMulCurlDownloader>(host);
        }
        if (run.partWaitLimitMs != 0) {
            downloader->setPartWaitLimit(run.partWaitLimitMs);
        }
        downloader->setProgress([shared](int percent, DWORD total, DWORD received) {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->outcome.reports.push_back({percent, total, received, ::GetCurrentThreadId()});
            // The flag is set under the same lock as the results, so a report counts as late
            // exactly when it takes the lock after them.
            if (shared->returned) {
                ++shared->outcome.lateReports;
            }
        });
        // A recognizable start value, so a test can tell an output that was never written from one
        // set to 0.
        int code = 12345;
        int detail = 12345;
        bool result = false;
        if (run.route == SegmentedRoute::WinInet) {
            result = static_cast<KQMulHttpDownloader&>(*downloader)
                         .downloadFile(run.url, run.target, run.keepCache, &code, &detail);
        } else {
            result = static_cast<KQMulCurlDownloader&>(*downloader).downloadFile(run.url, run.target, &code, &detail);
        }
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->returned = true;
            shared->outcome.result = result;
            shared->outcome.errorCode = code;
            shared->outcome.errorDetail = detail;
        }
        // Destroyed before done is set, so the calling thread keeps pumping messages while the
        // destructor runs.
        downloader.reset();
        done = true;
    });
    bool watching = static_cast<bool>(run.whileRunning);
    const bool finished = pumpMessagesUntil(
        [&]() {
            if (watching) {
                // The test's function gets a copy and runs without the lock, so it cannot hold up
                // a progress report.
                SegmentedOutcome snapshot;
                {
                    std::lock_guard<std::mutex> guard(shared->lock);
                    snapshot = shared->outcome;
                }
                watching = !run.whileRunning(snapshot);
            }
            return done.load();
        },
        run.timeoutMs);
    if (!finished) {
        ADD_FAILURE() << "the download did not return within " << run.timeoutMs << " ms";
        // Asks the download to give up. Otherwise the join below could wait without end.
        host.quitting = true;
    }
    worker.join();
    // Ticks that were queued when the call returned must find nothing to do.
    pumpMessagesFor(1500);
    std::lock_guard<std::mutex> guard(shared->lock);
    SegmentedOutcome outcome = shared->outcome;
    outcome.finished = finished;
    return outcome;
}

::testing::AssertionResult holdsGeneratedBytes(const std::wstring& path, std::uint64_t size, std::uint64_t seed)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ::testing::AssertionFailure() << "cannot open the file, error " << ::GetLastError();
    }
    std::vector<unsigned char> buffer(1 << 20);
    std::uint64_t offset = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr) || count == 0) {
            break;
        }
        for (DWORD i = 0; i < count; ++i, ++offset) {
            // The offset check comes first and catches a file that is too long: with size 10, an
            // eleventh byte fails at offset 10.
            if (offset >= size || buffer[i] != test_support::generatedByte(offset, seed)) {
                result = ::testing::AssertionFailure() << "wrong byte at offset " << offset;
                break;
            }
        }
        // The inner break leaves only the loop over the buffer, so reading has to be stopped here.
        if (!result) {
            break;
        }
    }
    ::CloseHandle(file);
    // Reached without a wrong byte, this catches a file that is too short or a read that failed
    // early.
    if (result && offset != size) {
        return ::testing::AssertionFailure() << "the file holds " << offset << " bytes instead of " << size;
    }
    return result;
}

bool fileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int processThreadCount()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in.
    entry.dwSize = sizeof(entry);
    int count = 0;
    const DWORD self = ::GetCurrentProcessId();
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        // A thread snapshot covers the whole system whatever process id is passed, so other
        // processes are filtered out here.
        if (entry.th32OwnerProcessID == self) {
            ++count;
        }
    }
    ::CloseHandle(snapshot);
    return count;
}

::testing::AssertionResult threadsSettleAt(int count)
{
    int now = processThreadCount();
    // Up to 30 waits of 100 ms, about 3 seconds. Ending with fewer threads than before is fine
    // too.
    for (int attempt = 0; attempt < 30 && now > count; ++attempt) {
        ::Sleep(100);
        now = processThreadCount();
    }
    if (now > count) {
        return ::testing::AssertionFailure() << now << " threads still run, " << count << " before the download";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
