#pragma once

#include <windows.h>

#include <functional>

// The progress record of KQCurlDownloader::downloadFile and the rule that
// turns libcurl's progress calls into at most one report a second.
namespace engine {

// percent is 0..99: a finished transfer is told by the fetch's result, never
// by a report of 100.
using KQCurlProgressFunction = std::function<void(int percent, double received, double total)>;

struct KQCurlProgress {
    // 32-bit tick count of the last report; 0 makes the first one immediate.
    DWORD lastReportTick = 0;
    KQCurlProgressFunction function;  // may be empty
};

// Minimum time between two reports, in milliseconds.
constexpr DWORD kCurlProgressIntervalMs = 1000;

// One libcurl progress call at tick count `now`. Nothing is reported while
// the total is unknown (libcurl gives 0), nor within the interval of the last
// report (the difference is taken unsigned, so a tick count that wrapped
// around still counts forward).
void onCurlProgress(KQCurlProgress& progress, double total, double received, DWORD now);

}  // namespace engine
