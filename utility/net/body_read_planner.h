#pragma once

#include <windows.h>

#include <cstdint>

namespace utility {

// Sizes the reads of one reply body. A synchronous WinINet read returns only
// once its buffer is full, and a cancellation cannot break it off, so the
// safe read asks first what has arrived; but WinINet answers that from its
// own 8 KB buffer, one socket receive per answer, and under Wine a receive
// costs a third of what a whole 256 KB read does: asking before every read
// cuts a fast download to a third. Once the body has been arriving fast
// enough that a large read fills within kWaitBudgetMs, reads of that size
// skip the question; a body that slows down goes back to asking at the end
// of the next window.
class BodyReadPlanner {
public:
    // The largest read, asked or not.
    static constexpr DWORD kMaxReadBytes = 0x40000;
    // What a read asked about takes at most, and the smallest read worth
    // making without asking: below it, asking costs little.
    static constexpr DWORD kAskedReadBytes = 0x8000;
    // How long a read made without asking should wait for its bytes, at the
    // rate of the last window.
    static constexpr double kWaitBudgetMs = 50.0;
    // The rate is measured over at least this long, so that the bytes that
    // came with the headers, or one burst, do not pass for a fast body.
    static constexpr double kWindowMs = 100.0;

    // startMs: when the body's first read begins, on the clock of recordRead.
    explicit BodyReadPlanner(double startMs) : windowStartMs_(startMs) {}

    // 0: ask what has arrived and read that; otherwise read this many bytes.
    DWORD readWithoutAsking() const { return readWithoutAsking_; }

    // After each read that brought data, with the time it returned.
    void recordRead(DWORD count, double nowMs);

private:
    double windowStartMs_;
    std::uint64_t windowBytes_ = 0;
    DWORD readWithoutAsking_ = 0;
};

}  // namespace utility
