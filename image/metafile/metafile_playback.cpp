#include "image/metafile/metafile_playback.h"

#include <chrono>

namespace {

struct PlaybackState {
    std::chrono::steady_clock::time_point deadline;
    const volatile int32_t* escapeCode;
    MetafilePlayback outcome;
};

int CALLBACK playOneRecord(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* state = reinterpret_cast<PlaybackState*>(data);
    if (*state->escapeCode != 0) {
        state->outcome = MetafilePlayback::Cancelled;
        return 0;
    }
    if (std::chrono::steady_clock::now() > state->deadline) {
        state->outcome = MetafilePlayback::OutOfTime;
        return 0;
    }
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    return 1;
}

}  // namespace

MetafilePlayback playMetafileWithinBudget(HDC dc, HENHMETAFILE metafile, const RECT& area,
                                          const volatile int32_t& escapeCode, uint32_t budgetMilliseconds)
{
    PlaybackState state{std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMilliseconds), &escapeCode,
                        MetafilePlayback::Played};
    EnumEnhMetaFile(dc, metafile, playOneRecord, &state, &area);
    return state.outcome;
}
