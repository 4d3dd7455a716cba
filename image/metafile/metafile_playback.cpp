#include "image/metafile/metafile_playback.h"

#include <algorithm>
#include <chrono>

#include "image/metafile/metafile_device_reach.h"
#include "image/metafile/metafile_gradient_weight.h"
#include "image/metafile/metafile_text_bound.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFarRecordMostNanoseconds = kPlaybackBudgetMilliseconds * 1e6;

// A charge in nanoseconds, NaN and the absurd taken as far more than any
// budget.
std::chrono::nanoseconds nanosecondsOf(double charge)
{
    return std::chrono::nanoseconds(static_cast<int64_t>(charge < 1e15 ? charge : 1e15));
}

// The processor time the calling thread has used. Should the system not say,
// the time since `wallStart` stands in: a thread never uses more processor
// time than the time that passes.
std::chrono::nanoseconds threadProcessorTime(Clock::time_point wallStart)
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return Clock::now() - wallStart;
    }
    const auto hundreds = [](const FILETIME& time) {
        return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return std::chrono::nanoseconds((hundreds(kernel) + hundreds(user)) * 100);
}

// The budget is counted in the playing thread's processor time, so a loaded
// machine that lets the thread run less often does not cut a picture short.
// Asking for that time costs a system call, so it is asked only once as much
// wall time has passed as the budget has left.
struct PlaybackState {
    Clock::time_point wallStart;
    std::chrono::nanoseconds processorStart;
    std::chrono::nanoseconds budget;
    Clock::time_point nextCheck;
    const volatile int32_t* escapeCode;
    DeviceReachGuard reach;
    MetafilePlayback outcome;

    // Whether the processor time used and `ahead` more would pass the budget.
    bool outOfTimeWith(std::chrono::nanoseconds ahead)
    {
        return threadProcessorTime(wallStart) - processorStart + ahead >= budget;
    }

    // Whether the budget still holds a far record charged `nanoseconds`.
    // However large the file's budget, one such record may take no more
    // than a small file's: what the player spends there goes mostly into
    // the region it builds, some 27 bytes a row, and the rows of a longer
    // charge would take the region to gigabytes.
    bool holds(double nanoseconds)
    {
        return nanoseconds < kFarRecordMostNanoseconds && !outOfTimeWith(nanosecondsOf(nanoseconds));
    }

    bool outOfTime()
    {
        const Clock::time_point now = Clock::now();
        if (now < nextCheck) {
            return false;
        }
        const std::chrono::nanoseconds used = threadProcessorTime(wallStart) - processorStart;
        if (used >= budget) {
            return true;
        }
        nextCheck = now + (budget - used);
        return false;
    }
};

int CALLBACK playOneRecord(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* state = reinterpret_cast<PlaybackState*>(data);
    if (*state->escapeCode != 0) {
        state->outcome = MetafilePlayback::Cancelled;
        return 0;
    }
    if (state->outOfTime()) {
        state->outcome = MetafilePlayback::OutOfTime;
        return 0;
    }
    const ReachVerdict reach = state->reach.judge(dc, *record);
    if (!reach.allowed || (reach.chargeNanoseconds != 0 && !state->holds(reach.chargeNanoseconds))) {
        state->outcome = MetafilePlayback::OutOfReach;
        return 0;
    }
    if (record->iType == EMR_GRADIENTFILL) {
        const double pixels = gradientDevicePixels(*record, DeviceMapping::of(dc), state->reach.area());
        if (state->outOfTimeWith(nanosecondsOf(pixels * kGradientNanosecondsPerPixel))) {
            state->outcome = MetafilePlayback::OutOfTime;
            return 0;
        }
    }
    const BoundedTextFont font(dc, *record);
    if (!font.drawable()) {
        state->outcome = MetafilePlayback::OutOfReach;
        return 0;
    }
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    return 1;
}

}  // namespace

uint32_t metafilePlaybackBudget(uint64_t metafileBytes)
{
    if (metafileBytes <= kPlaybackBudgetFreeBytes) {
        return kPlaybackBudgetMilliseconds;
    }
    const uint64_t kibibytes = (metafileBytes - kPlaybackBudgetFreeBytes) / 1024;
    const uint64_t kibibytesToCeiling =
        uint64_t{kPlaybackBudgetCeilingMilliseconds - kPlaybackBudgetMilliseconds} * 1024 / kPlaybackMillisecondsPerMebibyte;
    if (kibibytes >= kibibytesToCeiling) {
        return kPlaybackBudgetCeilingMilliseconds;
    }
    return kPlaybackBudgetMilliseconds + static_cast<uint32_t>(kibibytes * kPlaybackMillisecondsPerMebibyte / 1024);
}

MetafilePlayback playMetafileWithinBudget(HDC dc, HENHMETAFILE metafile, const RECT& area,
                                          const volatile int32_t& escapeCode, uint32_t budgetMilliseconds)
{
    const Clock::time_point wallStart = Clock::now();
    const std::chrono::nanoseconds budget = std::chrono::milliseconds(budgetMilliseconds);
    PlaybackState state{wallStart,   threadProcessorTime(wallStart), budget, wallStart + budget,
                        &escapeCode, DeviceReachGuard(area),         MetafilePlayback::Played};
    EnumEnhMetaFile(dc, metafile, playOneRecord, &state, &area);
    return state.outcome;
}
