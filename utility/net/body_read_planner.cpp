/*
 * Turns the bytes counted in each window into the size of the following reads.
 */
#include "utility/net/body_read_planner.h"

namespace utility {

void BodyReadPlanner::recordRead(DWORD count, double nowMs)
{
    windowBytes_ += count;
    const double elapsedMs = nowMs - windowStartMs_;
    if (elapsedMs < kWindowMs) {
        return;
    }
    // 400,000 bytes in 100 ms give 200,000 for the budget, read without asking; 50,000 give
    // 25,000, below the minimum, so asking resumes.
    const double bytesInBudget = static_cast<double>(windowBytes_) / elapsedMs * kWaitBudgetMs;
    if (bytesInBudget < kAskedReadBytes) {
        readWithoutAsking_ = 0;
    } else {
        readWithoutAsking_ = bytesInBudget < kMaxReadBytes ? static_cast<DWORD>(bytesInBudget) : kMaxReadBytes;
    }
    windowStartMs_ = nowMs;
    windowBytes_ = 0;
}

}  // namespace utility
