#pragma once

#include "downloader/engine/download/kq_mul_download_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The engine's side of a segmented download, with a fixed part count and a
// quit flag the test sets.
class FakeDownloadHost : public IKQMulDownloadHost {
public:
    explicit FakeDownloadHost(int count, std::wstring version = L"1.0.0") : count_(count), version_(std::move(version))
    {
    }

    int calcThreadCount(DWORD) override
    {
        ++countRequests;
        return count_;
    }
    bool isQuitting() const override { return quitting.load(); }
    std::wstring packageVersion() const override { return version_; }

    std::atomic<bool> quitting{false};
    std::atomic<int> countRequests{0};

private:
    int count_;
    std::wstring version_;
};

enum class SegmentedRoute { WinInet, Curl };

const char* routeName(SegmentedRoute route);

struct ProgressReport {
    int percent;
    DWORD total;
    DWORD received;
    DWORD thread;
};

struct SegmentedOutcome {
    bool finished = false;  // the call returned within the time given
    bool result = false;
    int errorCode = 12345;  // untouched outputs keep these
    int errorDetail = 12345;
    std::vector<ProgressReport> reports;
    // Reports that arrived after the call had returned.
    int lateReports = 0;
};

struct SegmentedRun {
    SegmentedRoute route = SegmentedRoute::WinInet;
    std::wstring url;
    std::wstring target;
    bool keepCache = true;   // WinINet only
    DWORD timeoutMs = 120000;
    // Runs on the calling (UI) thread while the download runs, every 10 ms
    // or so, until it answers true.
    std::function<bool(const SegmentedOutcome&)> whileRunning;
    ULONGLONG partWaitLimitMs = 0;  // 0: the downloader's own bound
};

// Runs the download on a thread of its own while the calling thread, which
// owns the UI-thread dispatcher, pumps messages, as the engine does.
SegmentedOutcome runSegmented(FakeDownloadHost& host, const SegmentedRun& run);

// True when the file holds exactly /gen/<size>/<seed>; says where not.
::testing::AssertionResult holdsGeneratedBytes(const std::wstring& path, std::uint64_t size, std::uint64_t seed);

bool fileExists(const std::wstring& path);

// The number of threads of this process.
int processThreadCount();

// True when the process has at most `count` threads within a few seconds
// (Wine starts and ends helper threads of its own now and then).
::testing::AssertionResult threadsSettleAt(int count);

}  // namespace testsupport
