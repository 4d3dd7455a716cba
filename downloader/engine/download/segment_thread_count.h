#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace engine {

// How many parts (and so threads) a segmented package download uses. The
// count is chosen once from the size probe's duration and the processors, and
// remembered for the rest of the run and in "th_count_<ver>.ini" in the
// install folder, so that a later run of the same version starts with it.
//
// The engine object holds one and answers the downloaders' calcThreadCount
// through it. Used from the download thread only.
class SegmentThreadCount {
public:
    // Counts outside this range are never used.
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 8;
    static constexpr int kNoCount = -1;

    // The number of processors; a seam so that the choice can be tested for
    // any machine. Empty means GetSystemInfo.
    using ProcessorCount = std::function<int()>;

    explicit SegmentThreadCount(ProcessorCount processors = {});

    // Where the count is remembered; an empty version keeps it for the run,
    // and so does a version that fails the file-name check or a cache file
    // that would lie outside the install folder.
    void setCacheLocation(const std::wstring& installPath, const std::wstring& version);

    // The number of parts for one download; also stored as the cached count.
    int calcThreadCount(DWORD probeMs);

    // The cached count, read from the file while none is known; kNoCount
    // when there is none.
    int getThreadCount();

    // Stores the count for the run and, with a version, in the file.
    void setThreadCount(int count);

    // The cache file: install path + "\\th_count_" + version + ".ini".
    std::wstring cacheFilePath() const;

private:
    ProcessorCount processors_;
    std::wstring installPath_;
    std::wstring version_;
    int count_ = kNoCount;
};

}  // namespace engine
