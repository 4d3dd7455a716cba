#include "image/metafile/metafile_playback.h"

#include <algorithm>
#include <chrono>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_player_limits.h"
#include "image/metafile/metafile_record_weight.h"
#include "image/metafile/metafile_text_bound.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The backstop against what the charges miss: the playing thread's
// processor time, kPlaybackBackstopFactor times the budget. A file it stops
// is a fault of the charges (a record they price too low or not at all),
// to be priced. Asking for that time costs a system call, so it is asked
// only once as much wall time has passed as the backstop has left.
class ProcessorTimeBackstop {
public:
    explicit ProcessorTimeBackstop(double budgetNanoseconds)
        : wallStart_(Clock::now()),
          processorStart_(threadProcessorTime(wallStart_)),
          limit_(static_cast<int64_t>(std::min(budgetNanoseconds * kPlaybackBackstopFactor, 1e15))),
          nextCheck_(wallStart_ + limit_)
    {
    }

    bool passed()
    {
        const Clock::time_point now = Clock::now();
        if (now < nextCheck_) {
            return false;
        }
        const std::chrono::nanoseconds used = threadProcessorTime(wallStart_) - processorStart_;
        if (used >= limit_) {
            return true;
        }
        nextCheck_ = now + (limit_ - used);
        return false;
    }

private:
    Clock::time_point wallStart_;
    std::chrono::nanoseconds processorStart_;
    std::chrono::nanoseconds limit_;
    Clock::time_point nextCheck_;
};

struct PlaybackState {
    double budgetNanoseconds;
    double chargedNanoseconds;
    ProcessorTimeBackstop backstop;
    const volatile int32_t* escapeCode;
    MetafileRecordWeigher weigher;
    MetafilePlayback outcome;
};

int CALLBACK playOneRecord(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* state = reinterpret_cast<PlaybackState*>(data);
    if (*state->escapeCode != 0) {
        state->outcome = MetafilePlayback::Cancelled;
        return 0;
    }
    // The end-of-file record draws nothing: a file whose drawing records
    // have all played is not refused for the time they took.
    if (record->iType != EMR_EOF && state->backstop.passed()) {
        state->outcome = MetafilePlayback::OutOfTime;
        return 0;
    }
    const RecordWeight weight =
        state->weigher.weigh(dc, *record, state->budgetNanoseconds - state->chargedNanoseconds);
    // Written so that a charge gone to NaN counts as past the budget.
    if (!weight.withinReach || !(weight.regionBytes <= kRegionMostBytes)) {
        state->outcome = MetafilePlayback::OutOfReach;
        return 0;
    }
    const BoundedTextFont font(dc, *record, state->weigher.pathOpen());
    if (!font.drawable() || !playerHoldsRecord(dc, *record)) {
        state->outcome = MetafilePlayback::OutOfReach;
        return 0;
    }
    const double charge = weight.nanoseconds + font.glyphPixels() * kGlyphNanosecondsPerPixel;
    if (!(state->chargedNanoseconds + charge <= state->budgetNanoseconds)) {
        state->outcome = MetafilePlayback::OutOfTime;
        return 0;
    }
    state->chargedNanoseconds += charge;
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    return 1;
}

}  // namespace

uint32_t metafileBytesBudgetMilliseconds(uint64_t metafileBytes)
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

double metafilePlaybackBudgetNanoseconds(uint64_t metafileBytes, const RECT& area)
{
    const double pixels = static_cast<double>(area.right - area.left) * (area.bottom - area.top);
    return metafileBytesBudgetMilliseconds(metafileBytes) * 1e6 + pixels * kPlaybackBudgetNanosecondsPerPixel;
}

MetafilePlayback playMetafileWithinBudget(HDC dc, HENHMETAFILE metafile, const RECT& area,
                                          const volatile int32_t& escapeCode, double budgetNanoseconds)
{
    PlaybackState state{budgetNanoseconds,      0, ProcessorTimeBackstop(budgetNanoseconds), &escapeCode,
                        MetafileRecordWeigher(area), MetafilePlayback::Played};
    EnumEnhMetaFile(dc, metafile, playOneRecord, &state, &area);
    return state.outcome;
}
